#pragma once

// A file copy that lands under its final name only when every byte was written: it writes a
// temporary file beside the target and renames it over the target at the end, so a failed or
// interrupted copy leaves no partial file and an existing target whole. Blocking: run it on a
// worker thread.

#include <QString>
#include <QtGlobal>

namespace brivane {

struct FileCopyResult {
    bool ok = false;
    qint64 size = 0;
    QString error;
};

// Creates the target's folder when missing.
FileCopyResult copyFileAtomically(const QString& source, const QString& target);

} // namespace brivane
