#pragma once

// The ZIP of a data export: every regular file below a folder, named by its path from the
// folder's parent with "/" separators, mode 0644, deflated only when it is text (".txt",
// ".ics"; PDF and AAC are compressed already). Links are never followed or stored, and no
// folder entries are written.

#include <QCoro/QCoroTask>
#include <QString>

namespace brivane {

// Blocking. On any error no file is left at zipPath and the error is thrown.
void writeExportZip(const QString& folder, const QString& zipPath);

// writeExportZip on a worker that receives only the two paths.
QCoro::Task<> zipExportFolder(QString folder, QString zipPath);

} // namespace brivane
