/*
 * Converts SQL values to the C++ types of row fields, gives those types a text form and a hash,
 * and checks column values against a table definition. The readSqlValue overloads return false for
 * a value that does not convert; failNull and failValue raise the exceptions that name the row
 * class and column. RowReader::lookup and prefixedColumnsSql have to agree on the form
 * alias.column, since the one looks up names that the other gives to result columns.
 * checkColumnValues gathers failures into an outcome, which throwInvalidData turns into an
 * SqlException.
 */
#include "app/core/rows/row_support.h"

#include "platform/sql/sql_error.h"

#include <QHash>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstring>

namespace brivane {

namespace {

// Doubles that truncate to a 64-bit integer: [-2^63, 2^63).
bool truncatesToInteger(double value, qint64& out)
{
    // The range test has to come before the cast, which is undefined for a double outside it.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return false; // also NaN
    out = qint64(value);
    return true;
}

// Takes whole decimal numbers with blanks around them: " 42 " gives 42, while "4.2" and empty text
// fail and leave out untouched.
bool parseInteger(const QString& text, qint64& out)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (ok)
        out = value;
    return ok;
}

} // namespace

bool readSqlValue(const SqlValue& value, QString& out)
{
    out = value.toText();
    return true;
}

// A real is truncated toward zero, so 2.9 gives 2, but the text "2.9" fails. A blob is read as
// UTF-8 text. On failure out keeps its old value.
bool readSqlValue(const SqlValue& value, qint64& out)
{
    switch (value.type()) {
    case SqlValue::Type::integer:
        out = value.integer();
        return true;
    case SqlValue::Type::real:
        return truncatesToInteger(value.real(), out);
    case SqlValue::Type::text:
        return parseInteger(value.text(), out);
    case SqlValue::Type::blob:
        return parseInteger(QString::fromUtf8(value.blob()), out);
    case SqlValue::Type::null:
        break;
    }
    return false;
}

// Unlike the integer overload, this one does not parse text: "1.5" stored as text is refused.
bool readSqlValue(const SqlValue& value, double& out)
{
    switch (value.type()) {
    case SqlValue::Type::integer:
        out = double(value.integer());
        return true;
    case SqlValue::Type::real:
        out = value.real();
        return true;
    default:
        return false;
    }
}

bool readSqlValue(const SqlValue& value, bool& out)
{
    switch (value.type()) {
    case SqlValue::Type::integer:
        out = value.integer() != 0;
        break;
    case SqlValue::Type::real:
        out = value.real() != 0.0;
        break;
    default:
        out = true;
        break;
    }
    return true;
}

// The column holds seconds, not the milliseconds of row JSON. Reading goes through the integer
// overload, so a real or a numeric text works too, and the range is checked before a date-time is
// made.
bool readSqlValue(const SqlValue& value, QDateTime& out)
{
    qint64 seconds = 0;
    if (!readSqlValue(value, seconds) || seconds < -kMaxDateTimeSeconds || seconds > kMaxDateTimeSeconds)
        return false;
    out = QDateTime::fromSecsSinceEpoch(seconds);
    return true;
}

bool readSqlValue(const SqlValue& value, QByteArray& out)
{
    if (value.type() == SqlValue::Type::blob) {
        out = value.blob();
        return true;
    }
    // Other types go through their text, one byte for each UTF-16 unit, with only the low eight
    // bits kept. U+00E9 becomes the single byte 0xE9, not its two UTF-8 bytes.
    const QString text = value.toText();
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(text[i].unicode() & 0xff);
    return true;
}

// With the prefix "p" the column id is looked up as "p.id"; without a prefix the name is used as
// it is and no key is built.
const SqlValue& RowReader::lookup(std::u16string_view column) const
{
    const QStringView name(column.data(), qsizetype(column.size()));
    if (prefix_.isEmpty())
        return row_.value(name);
    QString key;
    key.reserve(prefix_.size() + 1 + name.size());
    key.append(prefix_).append(QLatin1Char('.')).append(name);
    return row_.value(key);
}

void RowReader::failNull(std::u16string_view column) const
{
    throw RowReadException(RowReadFailure::nullValue,
                           QStringLiteral("%1: the column %2 holds NULL")
                               .arg(QLatin1String(rowClass_), QStringView(column.data(), qsizetype(column.size()))));
}

// The message carries the stored value itself, as debugText gives it.
void RowReader::failValue(std::u16string_view column, const SqlValue& value) const
{
    throw RowReadException(
        RowReadFailure::badValue,
        QStringLiteral("%1: the column %2 holds %3, which does not convert")
            .arg(QLatin1String(rowClass_), QStringView(column.data(), qsizetype(column.size())), value.debugText()));
}

void appendValueText(QString& out, const QString& value)
{
    out += value;
}

void appendValueText(QString& out, qint64 value)
{
    out += QString::number(value);
}

// Gives the shortest text that reads back as the same double, always with a sign that it is a
// real: 3 becomes "3.0", while "1e+21" stays as it is because of its exponent.
QString realText(double value)
{
    // NaN and the infinities are handled first, since the ".0" step below would otherwise be
    // applied to their names.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

void appendValueText(QString& out, double value)
{
    out += realText(value);
}

void appendValueText(QString& out, bool value)
{
    out += value ? QLatin1String("true") : QLatin1String("false");
}

// Written in local time and without an offset, so the text for one instant depends on the
// machine's time zone. It suits display, not storage.
void appendValueText(QString& out, const QDateTime& value)
{
    const QDateTime local = value.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    out += QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year(), date.month(), date.day(), time.hour(),
                             time.minute(), time.second(), time.msec());
}

void appendValueText(QString& out, const QByteArray& value)
{
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i)
            out += QLatin1String(", ");
        // uchar keeps bytes above 127 positive, so 0xFF prints as 255.
        out += QString::number(uchar(value[i]));
    }
    out += QLatin1Char(']');
}

size_t hashValue(const QString& value, size_t seed)
{
    return qHash(value, seed);
}

size_t hashValue(qint64 value, size_t seed)
{
    return qHash(value, seed);
}

size_t hashValue(double value, size_t seed)
{
    // 0.0 == -0.0, so both must hash alike.
    return qHash(value == 0.0 ? 0.0 : value, seed);
}

size_t hashValue(bool value, size_t seed)
{
    return qHash(value ? 1 : 0, seed);
}

// Hashes the instant, so equal date-times in different time zones hash alike, in step with
// QDateTime's own equality.
size_t hashValue(const QDateTime& value, size_t seed)
{
    return qHash(value.toMSecsSinceEpoch(), seed);
}

size_t hashValue(const QByteArray& value, size_t seed)
{
    return qHash(value, seed);
}

bool IntegrityFailure::operator==(const IntegrityFailure& other) const
{
    // The fields are C strings: == on them would compare addresses, and equal names held in two
    // places would differ.
    return reason == other.reason && std::strcmp(field, other.field) == 0;
}

QString VerificationOutcome::describe() const
{
    QStringList parts;
    for (const auto& failure : failures) {
        parts << QLatin1String(failure.field) + QLatin1String(": ") +
                (failure.reason == IntegrityReason::requiredValueMissing
                     ? QLatin1String("required value missing")
                     : QLatin1String("null given for a NOT NULL column"));
    }
    return parts.join(QStringLiteral("; "));
}

// A column may be left out of an insert when it is nullable, has a default, or is the table's sole
// primary key column and an integer, as the database then assigns the row id. In a key of two
// columns, neither is exempt on that ground.
bool requiredWhenInserting(const TableDef& table, const ColumnDef& column)
{
    if (column.nullable || column.defaultSql)
        return false;
    const bool rowIdKey = table.primaryKey.size() == 1 && std::strcmp(table.primaryKey[0], column.name) == 0 &&
        column.kind == ColumnKind::integer;
    return !rowIdKey;
}

// Goes through all columns instead of stopping at the first failure, and adds at most one per
// column. A null for a NOT NULL column fails in any case; a missing value fails only when
// forInsert is set, so an update may name just the columns it changes.
VerificationOutcome checkColumnValues(const TableDef& table, std::span<const char* const> fieldNames,
                                      const ColumnValues& values, bool forInsert)
{
    VerificationOutcome outcome;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& column = table.columns[i];
        // Field names are matched to columns by position, so both lists must keep the same order.
        // Columns past the end of the names are reported under their SQL name.
        const char* field = i < fieldNames.size() ? fieldNames[i] : column.name;
        const ColumnValue* entry = nullptr;
        // The first entry for a column wins, and later ones for it are not checked. An entry whose
        // name matches no column is passed over without a failure.
        for (const auto& value : values) {
            if (std::strcmp(value.column, column.name) == 0) {
                entry = &value;
                break;
            }
        }
        if (entry) {
            if (entry->value.isNull() && !column.nullable)
                outcome.failures.push_back({field, IntegrityReason::nullForNotNull});
        } else if (forInsert && requiredWhenInserting(table, column)) {
            outcome.failures.push_back({field, IntegrityReason::requiredValueMissing});
        }
    }
    return outcome;
}

void throwInvalidData(const QString& valueText, const VerificationOutcome& outcome)
{
    // Both texts go into one arg call, so a "%2" inside the value text is not taken for a
    // placeholder.
    throw SqlException(SqlFailure::invalidData,
                       QStringLiteral("Invalid data for %1: %2").arg(valueText, outcome.describe()));
}

// For the alias p and the column id this gives "p"."id" AS "p.id", which keeps columns of the same
// name apart in a join. Neither name is escaped, so they must not contain a double quote.
QString prefixedColumnsSql(const TableDef& table, const QString& alias)
{
    QStringList parts;
    for (const auto& column : table.columns) {
        parts << QStringLiteral("\"%1\".\"%2\" AS \"%1.%2\"").arg(alias, QLatin1String(column.name));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace brivane
