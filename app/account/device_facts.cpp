/*
 * Supplies the device name and language code for account requests. The name is built from two
 * firmware fields or the host name, and either source passes through the same clean-up.
 */
#include "app/account/device_facts.h"

#include "app/l10n/app_texts_lookup.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace brivane {

std::optional<QString> sanitizeDeviceName(const QString& raw)
{
    QString text = raw;
    // Done before simplified(), which then folds these spaces into one with their neighbours.
    for (QChar& c : text)
        if (c.unicode() <= 0x1F || c.unicode() == 0x7F)
            c = u' ';
    text = text.simplified();
    if (text.isEmpty())
        return std::nullopt;
    // Cutting by code point instead of UTF-16 unit never splits a surrogate pair; trimming again
    // drops a space left at the cut.
    const QList<uint> points = text.toUcs4();
    if (points.size() > 40)
        text = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 40).trimmed();
    return text;
}

namespace {

// One DMI field; empty for an unreadable file or a maker's placeholder.
QString dmiField(const QString& folder, const char* name)
{
    QFile file(folder + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString value = QString::fromUtf8(file.read(256)).trimmed();
    if (value == u"To be filled by O.E.M.")
        return {};
    return value;
}

} // namespace

std::optional<QString> readDeviceName(const QString& dmiFolder)
{
    const QString vendor = dmiField(dmiFolder, "sys_vendor");
    const QString product = dmiField(dmiFolder, "product_name");
    // One field alone is not enough: the host name then replaces both.
    if (!vendor.isEmpty() && !product.isEmpty())
        return sanitizeDeviceName(vendor + u' ' + product);
    return sanitizeDeviceName(QSysInfo::machineHostName());
}

QString accountLanguage(const QString& appLocale)
{
    // Without a separator the index is -1 and the whole string is the code.
    const qsizetype end = appLocale.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    return canonicalLanguageCode(QStringView(appLocale).left(end < 0 ? appLocale.size() : end));
}

} // namespace brivane
