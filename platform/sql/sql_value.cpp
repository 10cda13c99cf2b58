/*
 * Converts a value of any storage class to an integer, a double, text, bytes or a form for logs.
 * Each conversion switches on type(), which is the index of the variant, so the enum and the
 * variant's alternatives must keep the same order.
 */
#include "platform/sql/sql_value.h"

#include <cmath>

namespace brivane {

qint64 SqlValue::toInteger() const
{
    switch (type()) {
    case Type::null:
        return 0;
    case Type::integer:
        return integer();
    case Type::real:
        // The fraction is cut off, so 2.9 gives 2 and -2.9 gives -2; infinities and NaN give 0.
        return std::isfinite(real()) ? qint64(real()) : 0;
    case Type::text:
        return text().trimmed().toLongLong();
    case Type::blob:
        return blob().trimmed().toLongLong();
    }
    return 0;
}

double SqlValue::toReal() const
{
    switch (type()) {
    case Type::null:
        return 0.0;
    case Type::integer:
        return double(integer());
    case Type::real:
        return real();
    case Type::text:
        return text().trimmed().toDouble();
    case Type::blob:
        return blob().trimmed().toDouble();
    }
    return 0.0;
}

QString SqlValue::toText() const
{
    switch (type()) {
    case Type::null:
        return {};
    case Type::integer:
        return QString::number(integer());
    case Type::real:
        // Seventeen significant digits bring a finite double back unchanged when parsed, though
        // 0.1 then reads 0.10000000000000001.
        return QString::number(real(), 'g', 17);
    case Type::text:
        return text();
    case Type::blob:
        return QString::fromUtf8(blob());
    }
    return {};
}

QByteArray SqlValue::toBytes() const
{
    switch (type()) {
    case Type::null:
        return {};
    case Type::blob:
        return blob();
    case Type::text:
        return text().toUtf8();
    default:
        return toText().toUtf8();
    }
}

QString SqlValue::debugText() const
{
    switch (type()) {
    case Type::null:
        return QStringLiteral("NULL");
    case Type::integer:
    case Type::real:
        return toText();
    case Type::text:
        // Quotes inside the text are not doubled, so this form is for reading and not for use as
        // SQL.
        return QLatin1Char('\'') + text() + QLatin1Char('\'');
    case Type::blob:
        return QStringLiteral("x'") + QString::fromLatin1(blob().toHex()) + QLatin1Char('\'');
    }
    return {};
}

} // namespace brivane
