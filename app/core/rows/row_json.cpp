/*
 * Turns field values into JSON and back for two serializers that share one encoder and one
 * decoder. Encoding differs only for bytes. Decoding goes through decodeValue, which settles null,
 * and then decodeCommon, where the lenient flag chooses between the two sets of rules. Callers
 * that hold a whole row object come in through decodeEntry, which looks up the key and adds its
 * name to a failure. The checks report through RowJsonException, whose kind tells type, format and
 * range failures apart.
 */
#include "app/core/rows/row_json.h"

#include <array>
#include <cmath>
#include <optional>

namespace brivane {

namespace {

[[noreturn]] void fail(RowJsonFailure kind, const QString& message)
{
    throw RowJsonException(kind, message);
}

QString jsonText(const RowJson& json)
{
    return QString::fromStdString(json.dump());
}

RowJson commonToJson(const RowFieldValue& value)
{
    struct Visitor {
        RowJson operator()(std::monostate) const { return nullptr; }
        RowJson operator()(const QString& v) const { return v.toStdString(); }
        RowJson operator()(qint64 v) const { return std::int64_t(v); }
        RowJson operator()(double v) const { return v; }
        RowJson operator()(bool v) const { return v; }
        RowJson operator()(const QDateTime& v) const { return std::int64_t(v.toMSecsSinceEpoch()); }
        RowJson operator()(const QByteArray& v) const
        {
            RowJson list = RowJson::array();
            // Goes through uchar because char may be signed: the byte 0xFF has to be written as
            // 255, and a -1 would be refused when the list is read back.
            for (char byte : v)
                list.push_back(int(uchar(byte)));
            return list;
        }
    };
    return std::visit(Visitor{}, value);
}

// Padded standard Base64 in one pass, or nothing when the text is anything else. Qt's decoder
// is about four times slower, and a pulled page of strokes is a megabyte of points: the common
// form is read here and every other text goes to Qt's, so what is accepted does not change.
std::optional<QByteArray> decodePaddedBase64(const char* text, qsizetype size)
{
    // Maps each character code to its six-bit digit, and all others to -1, '=' included. The loop
    // stops at 64, so the alphabet's closing NUL is not taken for a digit.
    static constexpr std::array<signed char, 256> kDigit = [] {
        std::array<signed char, 256> digits{};
        digits.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            digits[uchar(alphabet[i])] = static_cast<signed char>(i);
        return digits;
    }();
    // Also guards the look at the last two characters below: a size that passes is either zero or
    // at least four.
    if (size % 4 != 0)
        return std::nullopt;
    // Each '=' stands for one byte fewer: "TWE=" has size 4 and padding 1, so 4 / 4 * 3 - 1 = 2
    // bytes. Empty text gives an empty array, not a failure.
    const int padding = size == 0 || text[size - 1] != '=' ? 0 : text[size - 2] == '=' ? 2 : 1;
    QByteArray bytes(size / 4 * 3 - padding, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    const auto digit = [&](qsizetype at) { return int(kDigit[uchar(text[at])]); };
    // A padded last group is left out of the main loop, which would refuse its '='.
    const qsizetype whole = padding == 0 ? size : size - 4;
    for (qsizetype at = 0; at < whole; at += 4) {
        const int a = digit(at), b = digit(at + 1), c = digit(at + 2), d = digit(at + 3);
        // One test covers four digits: -1 has its sign bit set, and the OR keeps it. An '=' before
        // the end is refused this way too.
        if ((a | b | c | d) < 0)
            return std::nullopt;
        const unsigned group = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
        *out++ = uchar(group >> 16);
        *out++ = uchar(group >> 8);
        *out++ = uchar(group);
    }
    // The last group yields one or two bytes. For "TWE=" the digits 19, 22 and 4 make 0x4D6100, of
    // which 0x4D and 0x61 are written. With two '=' the third digit counts as zero and only the
    // first byte is written.
    if (padding != 0) {
        const int a = digit(whole), b = digit(whole + 1), c = padding == 2 ? 0 : digit(whole + 2);
        if ((a | b | c) < 0)
            return std::nullopt;
        const unsigned group = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6;
        *out++ = uchar(group >> 16);
        if (padding == 1)
            *out++ = uchar(group >> 8);
    }
    return bytes;
}

// A JSON number truncated toward zero to a 64-bit integer.
qint64 truncatedNumber(const RowJson& json)
{
    // Must come before the signed test: is_number_integer is also true for unsigned numbers, and
    // reading one above the signed maximum as int64 would turn it negative.
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail(RowJsonFailure::range, QStringLiteral("%1 is beyond a 64-bit integer").arg(jsonText(json)));
        return qint64(value);
    }
    if (json.is_number_integer())
        return json.get<std::int64_t>();
    // Both bounds are powers of two that a double holds exactly; the upper one is 2^63 itself and
    // so is excluded. The negated test also catches NaN, and it has to run before the cast, which
    // is undefined outside the range. -2.7 becomes -2.
    const double value = std::trunc(json.get<double>());
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        fail(RowJsonFailure::range, QStringLiteral("%1 is beyond a 64-bit integer").arg(jsonText(json)));
    return qint64(value);
}

QDateTime instant(qint64 ms)
{
    if (ms < -kMaxInstantMs || ms > kMaxInstantMs)
        fail(RowJsonFailure::range, QStringLiteral("The instant %1 is out of range").arg(ms));
    // Kept in UTC: a decoded row is written, not shown, and a local-time value asks the C library
    // to re-read the time zone on every conversion, which dominates applying a pulled page.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

[[noreturn]] void typeError(const RowJson& json, const char* wanted)
{
    fail(RowJsonFailure::type, QStringLiteral("%1 is not %2").arg(jsonText(json), QLatin1String(wanted)));
}

// Expects a JSON value that is not null, as decodeValue has dealt with null before the call. Each
// case returns or throws, so none falls into the next.
RowFieldValue decodeCommon(const RowJson& json, ColumnKind kind, bool lenient)
{
    switch (kind) {
    case ColumnKind::text:
        if (!json.is_string())
            typeError(json, "a text");
        return QString::fromStdString(json.get<std::string>());
    case ColumnKind::boolean:
        if (!json.is_boolean())
            typeError(json, "true or false");
        return json.get<bool>();
    case ColumnKind::real:
        if (!json.is_number())
            typeError(json, "a number");
        return json.get<double>();
    case ColumnKind::integer:
        // is_number_integer looks at how the number was stored, not at its value: 2.0 is a real
        // and fails when strict, but gives 2 when lenient.
        if (lenient ? !json.is_number() : !json.is_number_integer())
            typeError(json, lenient ? "a number" : "an integer");
        return truncatedNumber(json);
    case ColumnKind::dateTime:
        if (lenient) {
            if (!json.is_number())
                typeError(json, "a number of milliseconds");
            return instant(truncatedNumber(json));
        }
        if (json.is_number_integer())
            return instant(truncatedNumber(json));
        {
            // A value that is neither integer nor text is tried as its own JSON text, so 1.5 or
            // true ends as a format failure rather than a type failure.
            const QString text = json.is_string() ? QString::fromStdString(json.get<std::string>()) : jsonText(json);
            const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!parsed.isValid())
                fail(RowJsonFailure::format, QStringLiteral("%1 is not an ISO 8601 date-time").arg(text));
            // The same instant in local time, whereas an integer date-time comes back in UTC.
            return parsed.toLocalTime();
        }
    case ColumnKind::bytes:
        if (lenient) {
            if (!json.is_string())
                typeError(json, "Base64 text");
            // Read in place: a stroke's points run to kilobytes, and each copy costs a pass.
            const std::string& held = json.get_ref<const std::string&>();
            if (std::optional<QByteArray> bytes = decodePaddedBase64(held.data(), qsizetype(held.size())))
                return std::move(*bytes);
            // Wraps the JSON string's characters without copying them, so this array must not
            // outlive json. The decoder and the message below make data of their own.
            const QByteArray text = QByteArray::fromRawData(held.data(), qsizetype(held.size()));
            auto decoded = QByteArray::fromBase64Encoding(
                text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
            if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
                fail(RowJsonFailure::format, QStringLiteral("%1 is not Base64").arg(QString::fromLatin1(text)));
            return std::move(decoded.decoded);
        } else {
            if (!json.is_array())
                typeError(json, "a list of bytes");
            QByteArray bytes;
            bytes.reserve(qsizetype(json.size()));
            for (const auto& item : json) {
                // An unsigned number too large for int64 turns negative in this read, so the test
                // for below zero refuses it. The item itself, not the whole list, is named in the
                // message.
                if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255)
                    typeError(item, "a byte value");
                bytes.append(char(item.get<int>()));
            }
            return bytes;
        }
    }
    // Reached only by a kind that has no case above.
    typeError(json, "a field value");
}

// Null is settled before the kind is looked at, so the rule is the same for all kinds and both
// serializers. An absent key arrives here as null as well.
RowFieldValue decodeValue(const RowJson& json, ColumnKind kind, bool nullable, bool lenient)
{
    if (json.is_null()) {
        if (nullable)
            return std::monostate{};
        fail(RowJsonFailure::type, QStringLiteral("A value is required"));
    }
    return decodeCommon(json, kind, lenient);
}

class DefaultValueSerializer final : public ValueSerializer {
public:
    RowJson toJson(const RowFieldValue& value) const override { return commonToJson(value); }
    RowFieldValue fromJson(const RowJson& json, ColumnKind kind, bool nullable) const override
    {
        return decodeValue(json, kind, nullable, false);
    }
};

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const ValueSerializer& defaultValueSerializer()
{
    static const DefaultValueSerializer serializer;
    return serializer;
}

const RowJsonSerializer& rowJsonSerializer()
{
    static const RowJsonSerializer serializer;
    return serializer;
}

RowJson RowJsonSerializer::encodeRowJsonValue(const RowFieldValue& value) const
{
    // Bytes are the one type that differs from the default form: 77, 97 becomes "TWE=" here and
    // [77,97] there. Neither serializer reads the other's form of bytes.
    if (const auto* bytes = std::get_if<QByteArray>(&value))
        return bytes->toBase64().toStdString();
    return commonToJson(value);
}

RowFieldValue RowJsonSerializer::decodeRowJsonValue(const RowJson& json, ColumnKind kind, bool nullable) const
{
    return decodeValue(json, kind, nullable, true);
}

// Returns a reference into object, or to one shared null, so nothing is copied. The result is
// valid only while object lives and is not changed.
const RowJson& jsonEntry(const RowJson& object, const char* key)
{
    static const RowJson null;
    if (!object.is_object())
        fail(RowJsonFailure::type, QStringLiteral("Row JSON must be an object, not %1").arg(jsonText(object)));
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

RowFieldValue decodeEntry(const ValueSerializer& serializer, const RowJson& object, const char* key, ColumnKind kind,
                          bool nullable)
{
    // Stays outside the try: when the row is no object at all, the failure is not about this key
    // and gets no key name.
    const RowJson& entry = jsonEntry(object, key);
    try {
        return serializer.fromJson(entry, kind, nullable);
    } catch (const RowJsonException& e) {
        // Thrown anew with the same kind, so callers can still tell failures apart, and with the
        // key in front, as in "title: A value is required".
        throw RowJsonException(e.kind(), QLatin1String(key) + QLatin1String(": ") + e.message());
    }
}

} // namespace brivane
