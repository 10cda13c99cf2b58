/*
 * Unpacks WOFF data into plain sfnt bytes, reads a font's family and subfamily, and renames a
 * font. Both toSfnt and withFamilyName end in writeSfnt, which sorts and pads the tables and
 * computes offsets and checksums afresh. Numbers are big-endian throughout, and the parsers check
 * a range with has before u16 or u32 reads it. Input that does not fit its own directory gives
 * nullopt rather than a partial font.
 */
#include "app/ui/theme/internal/sfnt_font.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace brivane::fontfile {

namespace {

constexpr quint32 kWoff = 0x774F4646; // "wOFF"
constexpr quint32 kTrueType = 0x00010000;
constexpr quint32 kOpenType = 0x4F54544F;  // "OTTO"
constexpr quint32 kAppleTrue = 0x74727565; // "true"
constexpr quint32 kHead = 0x68656164;      // "head"
constexpr quint32 kName = 0x6E616D65;      // "name"

// Weight words that end a legacy family name, longest first.
constexpr const char* kWeightWords[] = {"ExtraLight", "Extra Light", "UltraLight", "SemiBold",  "Semi Bold",
                                        "DemiBold",   "ExtraBold",   "Extra Bold", "UltraBold", "Thin",
                                        "Light",      "Medium",      "Bold",       "Black",     "Heavy"};

struct Table {
    quint32 tag;
    QByteArray data;
};

// A range may end exactly at the end of the data: four bytes satisfy has(data, 0, 4), and an empty
// range at the very end passes too.
bool has(const QByteArray& data, qsizetype offset, qsizetype length)
{
    return offset >= 0 && length >= 0 && offset + length <= data.size();
}

// Byte by byte: callers check the range first, and g++ cannot see through an unaligned load of
// a QByteArray that might be the shared empty one.
quint16 u16(const QByteArray& data, qsizetype offset)
{
    return quint16((quint8(data.at(offset)) << 8) | quint8(data.at(offset + 1)));
}

quint32 u32(const QByteArray& data, qsizetype offset)
{
    return (quint32(u16(data, offset)) << 16) | u16(data, offset + 2);
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Adds the data up as big-endian 32-bit words, wrapping on overflow, with zeros filling the last
// word. The bytes 00 00 00 01 02 give 0x00000001 + 0x02000000 = 0x02000001. The padding goes onto
// a copy, so the table keeps its length.
quint32 checksum(const QByteArray& data)
{
    quint32 sum = 0;
    QByteArray padded = data;
    while (padded.size() % 4 != 0)
        padded.append('\0');
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += u32(padded, i);
    return sum;
}

// Takes the tables by value because it reorders them and clears a field in one. The result is a
// 12-byte header, a 16-byte record for each table, then the table data.
QByteArray writeSfnt(quint32 flavor, std::vector<Table> tables)
{
    // The sfnt directory is kept in ascending tag order, which the search fields below rely on:
    // they describe a binary search.
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const auto count = static_cast<quint16>(tables.size());
    quint16 entrySelector = 0;
    // Finds the largest power of two not above the count. With 10 tables entrySelector is 3,
    // searchRange 16 * 8 = 128 and rangeShift 160 - 128 = 32.
    while ((2u << entrySelector) <= count)
        ++entrySelector;
    const quint16 searchRange = static_cast<quint16>(16u << entrySelector);
    const quint16 rangeShift = static_cast<quint16>(count * 16 - searchRange);

    QByteArray out;
    put32(out, flavor);
    put16(out, count);
    put16(out, searchRange);
    put16(out, entrySelector);
    put16(out, rangeShift);

    // Offsets count from the start of the file, so the first table lies behind the header and all
    // records: at 172 with 10 tables.
    qsizetype offset = 12 + 16 * qsizetype(count);
    qsizetype headOffset = -1;
    QByteArray body;
    for (Table& table : tables) {
        // The field fills bytes 8 to 11, hence the minimum of 12. Where the data is a view of the
        // caller's font, replace makes its own copy first and the caller's bytes stay as they
        // were.
        if (table.tag == kHead && table.data.size() >= 12) {
            // The whole-file adjustment is computed over the file with this field at zero.
            table.data.replace(8, 4, QByteArray(4, '\0'));
            headOffset = offset;
        }
        put32(out, table.tag);
        put32(out, checksum(table.data));
        put32(out, static_cast<quint32>(offset));
        // The record holds the true length, without padding; the checksum is the same either way,
        // since the padding is zeros.
        put32(out, static_cast<quint32>(table.data.size()));
        body.append(table.data);
        // Header and records together are a multiple of 4 bytes long, so padding the body alone
        // puts each table at a multiple of 4 in the file.
        while (body.size() % 4 != 0)
            body.append('\0');
        offset = 12 + 16 * qsizetype(count) + body.size();
    }
    out.append(body);
    if (headOffset >= 0) {
        // Must come after the body is appended: the field makes the sum over the whole finished
        // file equal 0xB1B0AFBA. The checksum in the head record was taken with the field at zero
        // and is left so.
        const quint32 adjustment = 0xB1B0AFBA - checksum(out);
        qToBigEndian(adjustment, out.data() + headOffset + 8);
    }
    return out;
}

// The tables point into `sfnt` rather than copying it (the glyph table of an icon font is most of
// a megabyte, read at every start for the name table alone): both callers keep `sfnt` while they
// use them.
std::optional<std::vector<Table>> readTables(const QByteArray& sfnt)
{
    if (!has(sfnt, 0, 12))
        return std::nullopt;
    const int count = u16(sfnt, 4);
    if (!has(sfnt, 12, 16 * qsizetype(count)))
        return std::nullopt;
    std::vector<Table> tables;
    for (int i = 0; i < count; ++i) {
        // A record is tag, checksum, offset and length, 4 bytes each. The checksum is not compared
        // with the data.
        const qsizetype record = 12 + 16 * qsizetype(i);
        const quint32 offset = u32(sfnt, record + 8);
        const quint32 length = u32(sfnt, record + 12);
        // One table reaching outside the file rejects the whole font.
        if (!has(sfnt, offset, length))
            return std::nullopt;
        tables.push_back({u32(sfnt, record), QByteArray::fromRawData(sfnt.constData() + offset, length)});
    }
    return tables;
}

// The text stays in the encoding of its platform; decode and encode translate it.
struct NameRecord {
    quint16 platform, encoding, language, nameId;
    QByteArray bytes;
};

std::optional<std::vector<NameRecord>> readNameRecords(const QByteArray& table)
{
    if (!has(table, 0, 6))
        return std::nullopt;
    const int count = u16(table, 2);
    const int strings = u16(table, 4);
    if (!has(table, 6, 12 * qsizetype(count)))
        return std::nullopt;
    std::vector<NameRecord> records;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + 12 * qsizetype(i);
        // Record offsets count from the string area, not from the table start: with the area at
        // 30, an offset of 10 means byte 40 of the table.
        const qsizetype start = strings + qsizetype(u16(table, at + 10));
        const qsizetype length = u16(table, at + 8);
        if (!has(table, start, length))
            return std::nullopt;
        records.push_back(
            {u16(table, at), u16(table, at + 2), u16(table, at + 4), u16(table, at + 6), table.mid(start, length)});
    }
    return records;
}

// Platform 0 is Unicode and 3 is Windows, both with big-endian UTF-16 text. Records of other
// platforms are handled as Latin-1.
bool isUtf16(const NameRecord& record)
{
    return record.platform == 0 || record.platform == 3;
}

QString decode(const NameRecord& record)
{
    if (isUtf16(record)) {
        QString text;
        // Stops before an odd last byte, which cannot form a UTF-16 unit.
        for (qsizetype i = 0; i + 1 < record.bytes.size(); i += 2)
            text.append(QChar(u16(record.bytes, i)));
        return text;
    }
    return QString::fromLatin1(record.bytes);
}

// The counterpart of decode. In a Latin-1 record, characters outside that set are lost.
QByteArray encode(const NameRecord& record, const QString& text)
{
    QByteArray bytes;
    if (isUtf16(record)) {
        for (QChar c : text)
            put16(bytes, c.unicode());
    } else {
        bytes = text.toLatin1();
    }
    return bytes;
}

// The preferred record's text for one of the ids: Windows US English, then any Windows or
// Unicode record, then any other.
std::optional<QString> pick(const std::vector<NameRecord>& records, quint16 nameId)
{
    const NameRecord* best = nullptr;
    int bestRank = 99;
    for (const NameRecord& record : records) {
        if (record.nameId != nameId)
            continue;
        const int rank = record.platform == 3 && record.language == 0x409 ? 0 : isUtf16(record) ? 1 : 2;
        // Strictly less, so the first of several records with the same rank is kept.
        if (rank < bestRank) {
            best = &record;
            bestRank = rank;
        }
    }
    if (!best)
        return std::nullopt;
    return decode(*best);
}

// Writes format 0, with the strings in one block behind the records. For two records the block
// starts at 6 + 24 = 30. Records keep the order they are given in.
QByteArray writeNameTable(const std::vector<NameRecord>& records)
{
    QByteArray out;
    QByteArray strings;
    put16(out, 0);
    put16(out, static_cast<quint16>(records.size()));
    put16(out, static_cast<quint16>(6 + 12 * records.size()));
    for (const NameRecord& record : records) {
        put16(out, record.platform);
        put16(out, record.encoding);
        put16(out, record.language);
        put16(out, record.nameId);
        put16(out, static_cast<quint16>(record.bytes.size()));
        // The offset is the block's length before this string is appended, so the two steps cannot
        // change places.
        put16(out, static_cast<quint16>(strings.size()));
        strings.append(record.bytes);
    }
    out.append(strings);
    return out;
}

// Points into the vector, so the result lasts only while the vector is left unchanged.
const QByteArray* findTable(const std::vector<Table>& tables, quint32 tag)
{
    for (const Table& table : tables) {
        if (table.tag == tag)
            return &table.data;
    }
    return nullptr;
}

} // namespace

std::optional<QByteArray> toSfnt(const QByteArray& data)
{
    if (!has(data, 0, 4))
        return std::nullopt;
    const quint32 signature = u32(data, 0);
    // Data that already carries an sfnt signature is returned unchanged; its tables are not
    // examined here.
    if (signature == kTrueType || signature == kOpenType || signature == kAppleTrue)
        return data;
    if (signature != kWoff || !has(data, 0, 44))
        return std::nullopt;
    const quint32 flavor = u32(data, 4);
    const int count = u16(data, 12);
    if (!has(data, 44, 20 * qsizetype(count)))
        return std::nullopt;
    std::vector<Table> tables;
    for (int i = 0; i < count; ++i) {
        // Behind the 44-byte header, each 20-byte entry holds tag, offset, stored length, original
        // length and the original checksum, which is not used because writeSfnt computes its own.
        const qsizetype entry = 44 + 20 * qsizetype(i);
        const quint32 offset = u32(data, entry + 4);
        const quint32 compressed = u32(data, entry + 8);
        const quint32 original = u32(data, entry + 12);
        // WOFF stores a table uncompressed when compression would not make it smaller, so a stored
        // length above the original marks a broken file, and equal lengths mean plain bytes.
        if (!has(data, offset, compressed) || compressed > original)
            return std::nullopt;
        QByteArray table;
        if (compressed == original) {
            table = data.mid(offset, compressed);
        } else {
            // qUncompress takes the expected size as a 4-byte big-endian prefix of the zlib stream.
            QByteArray stream;
            put32(stream, original);
            stream.append(data.mid(offset, compressed));
            table = qUncompress(stream);
            // qUncompress returns an empty array for a damaged stream, which fails this test as
            // well as a stream of the wrong length does.
            if (table.size() != qsizetype(original))
                return std::nullopt;
        }
        tables.push_back({u32(data, entry), table});
    }
    return writeSfnt(flavor, std::move(tables));
}

std::optional<FontNames> readFontNames(const QByteArray& sfnt)
{
    const auto tables = readTables(sfnt);
    if (!tables)
        return std::nullopt;
    const QByteArray* name = findTable(*tables, kName);
    if (!name)
        return std::nullopt;
    const auto records = readNameRecords(*name);
    if (!records)
        return std::nullopt;
    // Ids 16 and 17 are the typographic family and subfamily; 1 and 2 are the older pair. If 16
    // exists but 17 does not, the subfamily comes from 2, and failing that is "Regular".
    if (const auto typographic = pick(*records, 16)) {
        const auto subfamily = pick(*records, 17) ? pick(*records, 17) : pick(*records, 2);
        return FontNames{*typographic, subfamily.value_or(QStringLiteral("Regular"))};
    }
    const auto legacy = pick(*records, 1);
    if (!legacy)
        return std::nullopt;
    // Without typographic names a weight file is its own legacy family ("Figtree SemiBold",
    // subfamily "Regular"): take the weight word off and make it the subfamily.
    QString family = *legacy;
    QString subfamily = pick(*records, 2).value_or(QStringLiteral("Regular"));
    // The first match ends the loop, so "Extra Light" has to be tried before "Light": otherwise
    // "Figtree Extra Light" would become "Figtree Extra". The leading space keeps "Bold" from
    // matching "SemiBold", and the size test keeps a family from being emptied.
    for (const char* word : kWeightWords) {
        const QString suffix = u' ' + QString::fromLatin1(word);
        if (family.endsWith(suffix) && family.size() > suffix.size()) {
            family.chop(suffix.size());
            const QString weight = QString(QString::fromLatin1(word)).remove(u' ');
            // Slant survives: family "Figtree Light" with subfamily "Italic" becomes "Figtree"
            // with "Light Italic".
            subfamily = subfamily.contains(QLatin1String("Italic")) ? weight + QStringLiteral(" Italic") : weight;
            break;
        }
    }
    return FontNames{family, subfamily};
}

std::optional<QByteArray> withFamilyName(const QByteArray& sfnt, const QString& family)
{
    const auto names = readFontNames(sfnt);
    auto tables = readTables(sfnt);
    if (!names || !tables)
        return std::nullopt;
    // The first four bytes are known to exist, since readTables has already accepted the header.
    const quint32 flavor = u32(sfnt, 0);
    const QString subfamily = names->subfamily;
    // Family "Figtree Ext" with subfamily "SemiBold" gives the full name "Figtree Ext SemiBold"
    // and the PostScript name "FigtreeExt-SemiBold".
    const QString fullName = subfamily == QLatin1String("Regular") ? family : family + u' ' + subfamily;
    const QString postScript = QString(family + u'-' + subfamily).remove(u' ');
    for (Table& table : *tables) {
        if (table.tag != kName)
            continue;
        const auto records = readNameRecords(table.data);
        if (!records)
            return std::nullopt;
        std::vector<NameRecord> rewritten;
        // Each record is a copy that can be edited. Ids 16 and 17 are dropped because they would
        // still carry the old family, and readFontNames prefers them over id 1.
        for (NameRecord record : *records) {
            // Language-tagged records (format 1) point into a table that is not kept.
            if (record.language >= 0x8000 || record.nameId == 16 || record.nameId == 17)
                continue;
            // Only records already present are rewritten; a missing id is not added, and the
            // remaining ids pass through as they are.
            if (record.nameId == 1)
                record.bytes = encode(record, family);
            else if (record.nameId == 2)
                record.bytes = encode(record, subfamily);
            else if (record.nameId == 4)
                record.bytes = encode(record, fullName);
            else if (record.nameId == 6)
                record.bytes = encode(record, postScript);
            rewritten.push_back(std::move(record));
        }
        table.data = writeNameTable(rewritten);
    }
    // The new name table may differ in length, so offsets and checksums are worked out again for
    // the whole file.
    return writeSfnt(flavor, std::move(*tables));
}

} // namespace brivane::fontfile
