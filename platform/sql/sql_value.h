#pragma once

// One value bound to a statement or read from a result: NULL, a 64-bit integer, a double, text
// or bytes (SQLite's five storage classes). Booleans bind as 0/1 and date-times as whole seconds
// since the epoch, truncated toward zero, which is how every table stores them.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace brivane {

class SqlValue {
public:
    enum class Type { null, integer, real, text, blob };

    SqlValue() = default;
    SqlValue(std::nullptr_t) { }
    SqlValue(bool value)
        : value_(qint64(value ? 1 : 0))
    {
    }
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    SqlValue(I value)
        : value_(qint64(value))
    {
    }
    template <class F, std::enable_if_t<std::is_floating_point_v<F>, int> = 0>
    SqlValue(F value)
        : value_(double(value))
    {
    }
    SqlValue(QString value)
        : value_(std::move(value))
    {
    }
    SqlValue(const char* utf8)
        : value_(QString::fromUtf8(utf8))
    {
    }
    SqlValue(QByteArray value)
        : value_(std::move(value))
    {
    }
    SqlValue(const QDateTime& value)
        : value_(secondsOf(value))
    {
    }
    template <class T>
    SqlValue(const std::optional<T>& value)
    {
        if (value)
            *this = SqlValue(*value);
    }

    // Milliseconds since the epoch divided by 1000, truncated toward zero (-1500 ms gives -1).
    static qint64 secondsOf(const QDateTime& value) { return value.toMSecsSinceEpoch() / 1000; }

    Type type() const { return Type(value_.index()); }
    bool isNull() const { return type() == Type::null; }

    // Plain accessors: the held value, or a best-effort conversion (SQLite's own rules) when the
    // storage class differs. Readers that must refuse bad values check type() first.
    qint64 toInteger() const;
    double toReal() const;
    QString toText() const;
    QByteArray toBytes() const;

    // The alternatives, for code that has checked type().
    qint64 integer() const { return std::get<qint64>(value_); }
    double real() const { return std::get<double>(value_); }
    const QString& text() const { return std::get<QString>(value_); }
    const QByteArray& blob() const { return std::get<QByteArray>(value_); }

    bool operator==(const SqlValue& other) const { return value_ == other.value_; }

    // For test output and logs: NULL, 12, 1.5, 'text', x'00ff'.
    QString debugText() const;

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> value_;
};

using SqlArgs = std::vector<SqlValue>;

} // namespace brivane
