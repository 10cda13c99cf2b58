/*
 * Turns location text into decoded path segments and query pairs, and writes them back as escaped
 * text. Parsing splits on the separators first and decodes each piece afterwards, so an escaped
 * separator stays part of its segment or value. Writing escapes each piece again before joining,
 * which keeps that distinction on the way back.
 */
#include "location.h"

#include <QUrl>

#include <cctype>

namespace brivane {

namespace {

// Decodes "%XX" escapes; a '%' not followed by two hex digits stays as it is.
QString decode(QStringView text)
{
    // Escapes stand for UTF-8 bytes, not characters, so "%C3%A9" must be collected as two bytes
    // before it can become one "é".
    const QByteArray raw = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit(uchar(raw[i + 1])) &&
            std::isxdigit(uchar(raw[i + 2]))) {
            bytes.append(char(QByteArray(raw.constData() + i + 1, 2).toInt(nullptr, 16)));
            // Skips the two digits, so decoded output is not scanned again: "%2541" gives "%41",
            // not "A".
            i += 2;
        } else {
            bytes.append(raw[i]);
        }
    }
    return QString::fromUtf8(bytes);
}

QString decodeQueryPart(QStringView text)
{
    QString spaced = text.toString();
    // Must come before decoding, or an escaped plus would turn into a space too: "a+b%2Bc" gives
    // "a b+c".
    spaced.replace(u'+', u' ');
    return decode(spaced);
}

// Characters a path segment may carry as they are; '/' and '?' must stay escaped inside one.
const QByteArray pathKeep = QByteArrayLiteral("!$&'()*+,;=:@");
// Inside a query part '&', '=', '+' and '#' would change the meaning, so they are escaped.
const QByteArray queryKeep = QByteArrayLiteral("!$'()*,;:@/?");

QString encode(const QString& text, const QByteArray& keep)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

QStringList parseSegments(QStringView path)
{
    QStringList segments;
    // Empty parts are dropped, so "//a/" and "/a" give the same single segment.
    for (QStringView raw : path.split(u'/', Qt::SkipEmptyParts))
        segments.append(decode(raw));
    return segments;
}

} // namespace

Location::Location(QStringList segments, QueryItems query)
    : segments_(std::move(segments))
    , query_(std::move(query))
{
}

Location Location::parse(QStringView text)
{
    text = text.trimmed();
    // The fragment goes first, so a '?' behind the '#' does not start a query.
    if (const qsizetype hash = text.indexOf(u'#'); hash >= 0)
        text = text.first(hash);
    QStringView pathPart = text;
    QStringView queryPart;
    if (const qsizetype mark = text.indexOf(u'?'); mark >= 0) {
        pathPart = text.first(mark);
        queryPart = text.sliced(mark + 1);
    }

    QueryItems query;
    for (QStringView item : queryPart.split(u'&', Qt::SkipEmptyParts)) {
        // Only the first '=' separates: "c=1=2" gives the value "1=2", while "a" and "a=" both
        // give an empty one.
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            query.append({decodeQueryPart(item), QString()});
        else
            query.append({decodeQueryPart(item.first(eq)), decodeQueryPart(item.sliced(eq + 1))});
    }
    return Location(parseSegments(pathPart), std::move(query));
}

// The path is still decoded here, but the query items are taken as they are, so a '%' or '+' in
// them is literal.
Location Location::fromParts(QStringView path, QueryItems query)
{
    return Location(parseSegments(path), std::move(query));
}

std::optional<QString> Location::queryValue(QStringView key) const
{
    // Searches from the back, so the last duplicate wins: "a=1&a=2" yields "2".
    for (auto it = query_.crbegin(); it != query_.crend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    return std::nullopt;
}

QStringList Location::queryValues(QStringView key) const
{
    QStringList values;
    for (const auto& [k, v] : query_) {
        if (k == key)
            values.append(v);
    }
    return values;
}

QString Location::path() const
{
    if (segments_.isEmpty())
        return QStringLiteral("/");
    QString text;
    for (const QString& segment : segments_)
        text += u'/' + encode(segment, pathKeep);
    return text;
}

QString Location::toString() const
{
    QString text = path();
    for (qsizetype i = 0; i < query_.size(); ++i) {
        text += (i == 0 ? u'?' : u'&');
        // The '=' is written even for an empty value, so "?a" comes back as "?a=", which parses to
        // the same pair.
        text += encode(query_[i].first, queryKeep) + u'=' + encode(query_[i].second, queryKeep);
    }
    return text;
}

} // namespace brivane
