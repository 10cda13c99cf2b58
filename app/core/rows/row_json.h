#pragma once

// Row JSON: the form in which rows leave the database (version snapshots, planner and shared
// notebook sync). A value serializer turns one field value into JSON and back. There are two:
// the default one of the SQL layer (bytes as a list of byte values, strict about numbers) and
// RowJsonSerializer (bytes as Base64 text, any number accepted and truncated where an integer
// or a date-time is wanted). Date-times are integer milliseconds since the epoch either way.
// JSON objects keep their keys in insertion order, and integers stay apart from reals.

#include "platform/sql/sql_schema.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <variant>

namespace brivane {

using RowJson = nlohmann::ordered_json;

// type: wrong JSON type, or null/absent for a field that is not nullable; format: bytes that are
// not Base64, or (default serializer) a date-time that is neither an integer nor ISO 8601 text;
// range: an instant beyond 100,000,000 days from the epoch, or a number beyond 64 bits.
enum class RowJsonFailure { type, format, range };

class RowJsonException : public std::runtime_error {
public:
    RowJsonException(RowJsonFailure kind, const QString& message)
        : std::runtime_error(message.toStdString())
        , kind_(kind)
        , message_(message)
    {
    }
    RowJsonFailure kind() const { return kind_; }
    const QString& message() const { return message_; }

private:
    RowJsonFailure kind_;
    QString message_;
};

// One field value; monostate is null. Each column kind has its alternative.
using RowFieldValue = std::variant<std::monostate, QString, qint64, double, bool, QDateTime, QByteArray>;

inline constexpr qint64 kMaxInstantMs = 8'640'000'000'000'000;

class ValueSerializer {
public:
    virtual ~ValueSerializer() = default;
    virtual RowJson toJson(const RowFieldValue& value) const = 0;
    // The value of `kind` held by `json` (null JSON also stands for an absent key).
    virtual RowFieldValue fromJson(const RowJson& json, ColumnKind kind, bool nullable) const = 0;
};

// The SQL layer's default serializer (one shared constant; date-times are never written as text).
const ValueSerializer& defaultValueSerializer();

class RowJsonSerializer final : public ValueSerializer {
public:
    RowJson encodeRowJsonValue(const RowFieldValue& value) const;
    RowFieldValue decodeRowJsonValue(const RowJson& json, ColumnKind kind, bool nullable) const;

    RowJson toJson(const RowFieldValue& value) const override { return encodeRowJsonValue(value); }
    RowFieldValue fromJson(const RowJson& json, ColumnKind kind, bool nullable) const override
    {
        return decodeRowJsonValue(json, kind, nullable);
    }
};

// The app's one instance.
const RowJsonSerializer& rowJsonSerializer();

// Helpers of the generated row code.
template <class T>
RowFieldValue fieldValue(const T& value)
{
    return RowFieldValue(value);
}
template <class T>
RowFieldValue fieldValue(const std::optional<T>& value)
{
    return value ? RowFieldValue(*value) : RowFieldValue();
}

// The entry under `key` (null when absent); a `json` that is no object is a type error.
const RowJson& jsonEntry(const RowJson& object, const char* key);
RowFieldValue decodeEntry(const ValueSerializer& serializer, const RowJson& object, const char* key, ColumnKind kind,
                          bool nullable);

template <class T>
T decodeRequired(const ValueSerializer& serializer, const RowJson& object, const char* key, ColumnKind kind)
{
    return std::get<T>(decodeEntry(serializer, object, key, kind, false));
}
template <class T>
std::optional<T> decodeOptional(const ValueSerializer& serializer, const RowJson& object, const char* key,
                                ColumnKind kind)
{
    RowFieldValue value = decodeEntry(serializer, object, key, kind, true);
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    return std::get<T>(std::move(value));
}

} // namespace brivane
