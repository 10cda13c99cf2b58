/*
 * Builds shell text as plain strings and runs none of it. swapCommand passes its three paths
 * through shellQuote, and installerScript puts the command it is given after the waiting loop.
 */
#include "app/updates/update_install.h"

#include <QStringList>

namespace brivane {

QString shellQuote(const QString& value)
{
    QString quoted = value;
    // Closes the quoted text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString installerScript(qint64 processId, const QString& command)
{
    // The loop gives up with exit 1 after about 180 s (600 steps of 0.3 s), so the command does
    // not run beside a live process. Only the kill line goes through arg(), so a %1 inside the
    // command stays as it is.
    const QStringList lines{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Aggiornamento di Brivane (ADR-077)."),
        QStringLiteral("i=0"),
        QStringLiteral("while kill -0 %1 2>/dev/null; do").arg(processId),
        QStringLiteral("  sleep 0.3"),
        QStringLiteral("  i=$((i + 1))"),
        QStringLiteral("  [ $i -gt 600 ] && exit 1"),
        QStringLiteral("done"),
        command,
    };
    return lines.join(u'\n') + u'\n';
}

QString swapCommand(const QString& oldPath, const QString& newPath, const QString& backupPath,
                    const std::optional<QString>& relaunch)
{
    const QStringList lines{
        QStringLiteral("old=") + shellQuote(oldPath),
        QStringLiteral("new=") + shellQuote(newPath),
        QStringLiteral("backup=") + shellQuote(backupPath),
        QStringLiteral("mv \"$old\" \"$backup\" || exit 1"),
        QStringLiteral("if mv \"$new\" \"$old\"; then"),
        QStringLiteral("  rm -rf \"$backup\""),
        QStringLiteral("else"),
        QStringLiteral("  mv \"$backup\" \"$old\""),
        QStringLiteral("  exit 1"),
        QStringLiteral("fi"),
        relaunch.value_or(QString()),
    };
    return lines.join(u'\n') + u'\n';
}

} // namespace brivane
