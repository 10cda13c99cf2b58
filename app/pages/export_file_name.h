#pragma once

// The file name of anything the app exports: the title made safe for every file system
// (path separators, reserved characters and control characters become "-", white space runs
// one space), at most 80 UTF-16 units, "Brivane" when nothing is left, then "." + extension.

#include <QString>

namespace brivane {

QString exportFileName(const QString& title, const QString& extension);

} // namespace brivane
