#pragma once

// The texts the installation runs after the app has exited: the waiting script and the swap of
// the old installation for the new one, which puts the old one back when the second move fails.

#include <QString>

#include <optional>

namespace brivane {

// In single quotes, each single quote inside written as '\''.
QString shellQuote(const QString& value);

// "installa.sh": waits (0.3 s steps, at most 600) for the process to end, then runs `command`.
QString installerScript(qint64 processId, const QString& command);

// Moves old to backup, new to old; on a failed second move, backup back to old. The relaunch
// command runs only after a successful swap; without one the last line is empty.
QString swapCommand(const QString& oldPath, const QString& newPath, const QString& backupPath,
                    const std::optional<QString>& relaunch);

} // namespace brivane
