/*
 * Turns a title into a file name by replacing characters first, then joining white space, then
 * cutting the length.
 */
#include "app/pages/export_file_name.h"

#include <QRegularExpression>

namespace brivane {

QString exportFileName(const QString& title, const QString& extension)
{
    QString name = title;
    // Runs before the white space step, so a tab becomes "-" and not a space.
    for (QChar& ch : name) {
        const char16_t u = ch.unicode();
        if (u <= 0x1F || u == u'\\' || u == u'/' || u == u':' || u == u'*' || u == u'?' || u == u'"' || u == u'<' ||
            u == u'>' || u == u'|')
            ch = QLatin1Char('-');
    }
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    name.replace(whiteSpace, QStringLiteral(" "));
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Brivane");
    else
        name = name.left(80).trimmed();
    return name + QLatin1Char('.') + extension;
}

} // namespace brivane
