#pragma once

// What the generated row classes and companions share: reading a field from a result row under
// an optional table prefix, the text form of a field value, field hashing, and the integrity
// check that typed writes run. Row code calls these; other code rarely needs them directly.

#include "app/core/rows/value_slot.h"
#include "platform/sql/sql_rows.h"
#include "platform/sql/sql_schema.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace brivane {

// Reading a row failed: a NULL (or missing key) in a NOT NULL column, or a value that does not
// convert to the column's kind (text that is no integer, a date-time out of range...).
enum class RowReadFailure { nullValue, badValue };

class RowReadException : public std::runtime_error {
public:
    RowReadException(RowReadFailure kind, const QString& message)
        : std::runtime_error(message.toStdString())
        , kind_(kind)
        , message_(message)
    {
    }
    RowReadFailure kind() const { return kind_; }
    const QString& message() const { return message_; }

private:
    RowReadFailure kind_;
    QString message_;
};

// Seconds either side of the epoch that a stored date-time may hold (100,000,000 days).
inline constexpr qint64 kMaxDateTimeSeconds = 8'640'000'000'000;

// Converts a value that is not NULL by the kind its field holds: text (an integer gives its
// digits), integer (a real truncated toward zero, text parsed), real (any number), boolean (0 is
// false, anything else true), date-time (integer seconds, in local time), bytes (a blob as it
// is; text gives the low 8 bits of each UTF-16 unit). False when the value does not convert.
bool readSqlValue(const SqlValue& value, QString& out);
bool readSqlValue(const SqlValue& value, qint64& out);
bool readSqlValue(const SqlValue& value, double& out);
bool readSqlValue(const SqlValue& value, bool& out);
bool readSqlValue(const SqlValue& value, QDateTime& out);
bool readSqlValue(const SqlValue& value, QByteArray& out);

// Reads the fields of one result row for one row class. With a prefix, the column "id" is looked
// up as "prefix.id"; a key the result lacks reads as NULL.
class RowReader {
public:
    RowReader(const SqlRow& row, QStringView prefix, const char* rowClass)
        : row_(row)
        , prefix_(prefix)
        , rowClass_(rowClass)
    {
    }

    template <class T>
    T required(std::u16string_view column) const
    {
        const SqlValue& value = lookup(column);
        if (value.isNull())
            failNull(column);
        return convert<T>(value, column);
    }
    template <class T>
    std::optional<T> optional(std::u16string_view column) const
    {
        const SqlValue& value = lookup(column);
        if (value.isNull())
            return std::nullopt;
        return convert<T>(value, column);
    }

private:
    const SqlValue& lookup(std::u16string_view column) const;
    [[noreturn]] void failNull(std::u16string_view column) const;
    [[noreturn]] void failValue(std::u16string_view column, const SqlValue& value) const;

    template <class T>
    T convert(const SqlValue& value, std::u16string_view column) const
    {
        T result{};
        if (!readSqlValue(value, result))
            failValue(column, value);
        return result;
    }

    const SqlRow& row_;
    QStringView prefix_;
    const char* rowClass_;
};

// Text forms of field values, as row and companion text forms print them: text as it stands,
// 595.0 for a whole real, 2024-03-05 14:07:09.000 for a date-time, [0, 17, 255] for bytes,
// null for none.
void appendValueText(QString& out, const QString& value);
void appendValueText(QString& out, qint64 value);
void appendValueText(QString& out, double value);
void appendValueText(QString& out, bool value);
void appendValueText(QString& out, const QDateTime& value);
void appendValueText(QString& out, const QByteArray& value);
template <class T>
void appendValueText(QString& out, const std::optional<T>& value)
{
    if (value)
        appendValueText(out, *value);
    else
        out += QLatin1String("null");
}
// "Value(x)" for a present slot, "Value.absent()" for an absent one.
template <class T>
void appendSlotText(QString& out, const Value<T>& slot)
{
    if (!slot.present()) {
        out += QLatin1String("Value.absent()");
        return;
    }
    out += QLatin1String("Value(");
    appendValueText(out, slot.value());
    out += QLatin1Char(')');
}
QString realText(double value);

// Field hashes combined in column order. Equal fields hash alike: 0.0 and -0.0 hash the same,
// bytes and date-times by content and instant.
size_t hashValue(const QString& value, size_t seed);
size_t hashValue(qint64 value, size_t seed);
size_t hashValue(double value, size_t seed);
size_t hashValue(bool value, size_t seed);
size_t hashValue(const QDateTime& value, size_t seed);
size_t hashValue(const QByteArray& value, size_t seed);
template <class T>
size_t hashValue(const std::optional<T>& value, size_t seed)
{
    return value ? hashValue(*value, seed ^ 0x51ed270b) : seed ^ 0x2545f491;
}
inline size_t hashCombine(size_t seed, size_t hash)
{
    return seed ^ (hash + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// The outcome of an integrity check: the failures in column order, each with the field name.
enum class IntegrityReason { requiredValueMissing, nullForNotNull };

struct IntegrityFailure {
    const char* field;
    IntegrityReason reason;
    bool operator==(const IntegrityFailure& other) const;
};

struct VerificationOutcome {
    std::vector<IntegrityFailure> failures;
    bool isValid() const { return failures.empty(); }
    // "createdAt: required value missing; name: null given for a NOT NULL column"
    QString describe() const;
};

// Whether a column must be given when inserting: NOT NULL, without a default, and not the
// table's single INTEGER key (which SQLite fills as the row id).
bool requiredWhenInserting(const TableDef& table, const ColumnDef& column);

// The check of one write: `fieldNames` are the field names of the table's columns, in column
// order. A NULL for a NOT NULL column always fails; a missing required column fails an insert.
// The "rowid" entry is never examined.
VerificationOutcome checkColumnValues(const TableDef& table, std::span<const char* const> fieldNames,
                                      const ColumnValues& values, bool forInsert);

// The invalid-data error of a refused write, naming the value by its text form.
[[noreturn]] void throwInvalidData(const QString& valueText, const VerificationOutcome& outcome);

// `"notebooks"."id" AS "notebooks.id", ...`: every column of `table` labelled for reading
// with the prefix `alias`.
QString prefixedColumnsSql(const TableDef& table, const QString& alias);

} // namespace brivane
