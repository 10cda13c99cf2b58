/*
 * Decides whether a picked file can be converted through Google Drive, and gives the names, limits
 * and texts that go with a conversion. One extension table feeds the picker's list, the lookup by
 * extension and the types returned by content detection, so a row added there reaches them
 * together. When the name settles nothing, detection moves on to the first bytes and, for a ZIP,
 * to its directory, without unpacking anything. The ZIP readers throw on malformed input, and
 * detectZipOfficeType turns that into "no type", so a damaged archive is not reported as an error.
 */
#include "app/pages/import/conversion_types.h"

#include "app/l10n/app_localizations.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <utility>

namespace brivane {

namespace {

// Extensions are kept in lower case without the dot, because the lookup compares them exactly.
struct ExtensionEntry {
    const char* extension;
    ConvertibleKind kind;
    const char* mimeType;
};

// The row order is the order shown by the picker. The array size must equal the number of rows: a
// larger size would add rows with a null extension, which would then match a file name that has no
// extension.
constexpr std::array<ExtensionEntry, 22> kExtensions{{
    {"doc", ConvertibleKind::document, "application/msword"},
    {"docx", ConvertibleKind::document, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"dot", ConvertibleKind::document, "application/msword"},
    {"dotx", ConvertibleKind::document, "application/vnd.openxmlformats-officedocument.wordprocessingml.template"},
    {"odt", ConvertibleKind::document, "application/vnd.oasis.opendocument.text"},
    {"rtf", ConvertibleKind::document, "application/rtf"},
    {"txt", ConvertibleKind::document, "text/plain"},
    {"ppt", ConvertibleKind::presentation, "application/vnd.ms-powerpoint"},
    {"pptx", ConvertibleKind::presentation,
     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"pps", ConvertibleKind::presentation, "application/vnd.ms-powerpoint"},
    {"ppsx", ConvertibleKind::presentation, "application/vnd.openxmlformats-officedocument.presentationml.slideshow"},
    {"pot", ConvertibleKind::presentation, "application/vnd.ms-powerpoint"},
    {"potx", ConvertibleKind::presentation, "application/vnd.openxmlformats-officedocument.presentationml.template"},
    {"odp", ConvertibleKind::presentation, "application/vnd.oasis.opendocument.presentation"},
    {"xls", ConvertibleKind::spreadsheet, "application/vnd.ms-excel"},
    {"xlsx", ConvertibleKind::spreadsheet, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xlsm", ConvertibleKind::spreadsheet, "application/vnd.ms-excel.sheet.macroEnabled.12"},
    {"xlt", ConvertibleKind::spreadsheet, "application/vnd.ms-excel"},
    {"xltx", ConvertibleKind::spreadsheet, "application/vnd.openxmlformats-officedocument.spreadsheetml.template"},
    {"ods", ConvertibleKind::spreadsheet, "application/vnd.oasis.opendocument.spreadsheet"},
    {"csv", ConvertibleKind::spreadsheet, "text/csv"},
    {"tsv", ConvertibleKind::spreadsheet, "text/tab-separated-values"},
}};

// Dereferences the lookup unchecked, so it may be given only extensions that have a row in the
// table, as the literals passed below do.
ConvertibleType typeOf(const char* extension)
{
    return *convertibleTypeForExtension(QLatin1String(extension));
}

// Low byte first, as ZIP stores its numbers. The cast to quint8 comes first because a signed char
// such as 0xFF would otherwise widen to 0xFFFFFFFF and spoil the upper bits. The caller must have
// checked that both bytes exist.
quint32 readU16(const QByteArray& bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8;
}

// The bytes 50 4B 05 06 give 0x4B50 and 0x0605, joined to 0x06054B50, which is kEndOfDirectory.
quint32 readU32(const QByteArray& bytes, qsizetype at)
{
    return readU16(bytes, at) | readU16(bytes, at + 2) << 16;
}

constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr qint64 kEndRecordSize = 22;
// Bounds the memory taken by the directory, whose size is read from the file itself.
constexpr qint64 kLargestDirectory = 16 * 1024 * 1024; // far beyond any Office file's

// Filled from the central directory alone; the local header is consulted later, just to find where
// the data starts.
struct ZipEntry {
    QString name;
    quint32 method = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    quint32 localHeaderOffset = 0;
};

// The entries of the central directory; throws on anything that does not add up.
std::vector<ZipEntry> readCentralDirectory(QFile& file)
{
    const qint64 fileSize = file.size();
    if (fileSize < kEndRecordSize)
        throw std::runtime_error("zip too short");
    // An archive comment of up to 65,535 bytes may follow the 22-byte end record, so the record
    // starts within the last 65,557 bytes. A smaller file is read whole.
    const qint64 tailSize = std::min<qint64>(fileSize, kEndRecordSize + 0xFFFF);
    if (!file.seek(fileSize - tailSize))
        throw std::runtime_error("zip seek");
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        throw std::runtime_error("zip read");
    qsizetype end = -1;
    // Starts at the last position where a full record fits and walks backwards, so an archive
    // without a comment is matched on the first step.
    for (qsizetype at = tail.size() - kEndRecordSize; at >= 0; --at) {
        if (readU32(tail, at) == kEndOfDirectory) {
            end = at;
            break;
        }
    }
    if (end < 0)
        throw std::runtime_error("zip end record");
    const quint32 count = readU16(tail, end + 10);
    const qint64 directorySize = readU32(tail, end + 12);
    const qint64 directoryOffset = readU32(tail, end + 16);
    // Turns the position within the tail into one within the file. For 100,000 bytes the tail
    // starts at 34,443; a record at 65,535 in it lies at 99,978, which is 22 bytes before the end.
    const qint64 endOffset = fileSize - tailSize + end;
    // The directory has to end before the end record begins. The sum is made in 64 bits, so two
    // large 32-bit values cannot wrap round and pass.
    if (directorySize > kLargestDirectory || directoryOffset + directorySize > endOffset)
        throw std::runtime_error("zip directory bounds");
    if (!file.seek(directoryOffset))
        throw std::runtime_error("zip seek");
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != directorySize)
        throw std::runtime_error("zip read");

    std::vector<ZipEntry> entries;
    qsizetype at = 0;
    for (quint32 i = 0; i < count; ++i) {
        // The 46 fixed bytes must be present before any field is read, and the size test comes
        // first to guard readU32. It also catches a previous entry whose extra field or comment
        // ran past the directory, since that leaves the position too far on.
        if (at + 46 > directory.size() || readU32(directory, at) != kDirectoryEntry)
            throw std::runtime_error("zip directory entry");
        ZipEntry entry;
        entry.method = readU16(directory, at + 10);
        entry.compressedSize = readU32(directory, at + 20);
        entry.size = readU32(directory, at + 24);
        const qsizetype nameLength = readU16(directory, at + 28);
        const qsizetype extraLength = readU16(directory, at + 30);
        const qsizetype commentLength = readU16(directory, at + 32);
        entry.localHeaderOffset = readU32(directory, at + 42);
        // Without this check mid() would quietly return a shortened name.
        if (at + 46 + nameLength > directory.size())
            throw std::runtime_error("zip entry name");
        entry.name = QString::fromUtf8(directory.mid(at + 46, nameLength));
        entries.push_back(std::move(entry));
        // An entry named "mimetype" with no extra field or comment takes 46 + 8 = 54 bytes.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

// The bytes of an entry stored without compression.
QByteArray readStoredEntry(QFile& file, const ZipEntry& entry)
{
    if (!file.seek(entry.localHeaderOffset))
        throw std::runtime_error("zip seek");
    const QByteArray header = file.read(30);
    if (header.size() != 30 || readU32(header, 0) != kLocalHeader)
        throw std::runtime_error("zip local header");
    // The local header carries its own name and extra lengths, and the extra field may differ from
    // the directory's, so both are read here. With the header at 0, an 8-byte name and no extra
    // field, the data starts at 38.
    const qint64 dataOffset = qint64(entry.localHeaderOffset) + 30 + readU16(header, 26) + readU16(header, 28);
    if (!file.seek(dataOffset))
        throw std::runtime_error("zip seek");
    // The size is not capped here; the caller accepts at most 100 bytes before calling.
    const QByteArray data = file.read(entry.compressedSize);
    if (data.size() != qsizetype(entry.compressedSize))
        throw std::runtime_error("zip entry data");
    return data;
}

} // namespace

QString driveTargetMimeType(ConvertibleKind kind)
{
    switch (kind) {
    case ConvertibleKind::document:
        return QStringLiteral("application/vnd.google-apps.document");
    case ConvertibleKind::presentation:
        return QStringLiteral("application/vnd.google-apps.presentation");
    case ConvertibleKind::spreadsheet:
        return QStringLiteral("application/vnd.google-apps.spreadsheet");
    }
    return {};
}

// The figure is in MiB, so 50 stands for 52,428,800 bytes.
qint64 convertibleKindLimitMiB(ConvertibleKind kind)
{
    return kind == ConvertibleKind::document ? 50 : 100;
}

QString convertibleKindText(ConvertibleKind kind)
{
    switch (kind) {
    case ConvertibleKind::document:
        return QStringLiteral("ConvertibleKind.document");
    case ConvertibleKind::presentation:
        return QStringLiteral("ConvertibleKind.presentation");
    case ConvertibleKind::spreadsheet:
        return QStringLiteral("ConvertibleKind.spreadsheet");
    }
    return {};
}

// The comparison is case-sensitive: "DOCX" finds nothing, which is why detectConvertibleType
// lowers the extension first.
std::optional<ConvertibleType> convertibleTypeForExtension(const QString& extension)
{
    for (const ExtensionEntry& entry : kExtensions)
        if (extension == QLatin1String(entry.extension))
            return ConvertibleType{entry.kind, QString::fromLatin1(entry.mimeType)};
    return std::nullopt;
}

const QStringList& convertibleExtensions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList extensions = [] {
        QStringList list;
        for (const ExtensionEntry& entry : kExtensions)
            list << QString::fromLatin1(entry.extension);
        return list;
    }();
    return extensions;
}

QStringList importableExtensions(bool conversionAvailable)
{
    QStringList list{QStringLiteral("pdf")};
    if (conversionAvailable)
        list << convertibleExtensions();
    return list;
}

std::optional<ConvertibleType> detectConvertibleType(const QString& path, const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "Notes.v2.DOCX" gives "docx". A name without a dot, or ending in one, gives an empty
    // extension and falls through to the content check.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension == QStringLiteral("pdf"))
        return std::nullopt;
    // A known extension is believed without opening the file, so the contents of a "docx" are not
    // compared with its name.
    if (auto known = convertibleTypeForExtension(extension))
        return known;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Eight bytes cover both marks, five for RTF and four for ZIP. A shorter or empty file simply
    // matches neither.
    const QByteArray head = file.read(8);
    file.close();
    if (QString::fromLatin1(head).startsWith(QStringLiteral("{\\rtf")))
        return typeOf("rtf");
    if (head.size() >= 4 && head.startsWith(QByteArray("PK\x03\x04", 4)))
        return detectZipOfficeType(path);
    return std::nullopt;
}

std::optional<ConvertibleType> detectZipOfficeType(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Whatever the ZIP readers throw ends in the catch below and becomes "no type".
    try {
        const std::vector<ZipEntry> entries = readCentralDirectory(file);
        const std::array<std::pair<const char*, const char*>, 3> prefixes{
            {{"word/", "docx"}, {"ppt/", "pptx"}, {"xl/", "xlsx"}}};
        // The prefixes form the outer loop, so "word/" wins over "ppt/" and "xl/" wherever the
        // entries stand in the directory. The answer is the plain document type, even for a
        // template that keeps its parts under the same folder.
        for (const auto& [prefix, extension] : prefixes)
            for (const ZipEntry& entry : entries)
                if (entry.name.startsWith(QLatin1String(prefix)))
                    return typeOf(extension);
        for (const ZipEntry& entry : entries) {
            if (entry.name != QStringLiteral("mimetype"))
                continue;
            // Method 0 means stored, so the bytes can be compared as they are, with no
            // decompression, and for such an entry both sizes must agree.
            if (entry.method != 0 || entry.compressedSize > 100 || entry.size != entry.compressedSize)
                return std::nullopt;
            const QString mime = QString::fromLatin1(readStoredEntry(file, entry)).trimmed();
            if (mime == QStringLiteral("application/vnd.oasis.opendocument.text"))
                return typeOf("odt");
            if (mime == QStringLiteral("application/vnd.oasis.opendocument.presentation"))
                return typeOf("odp");
            if (mime == QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"))
                return typeOf("ods");
            // The first entry with this exact name decides; an unlisted type ends the search.
            return std::nullopt;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

QString conversionFailureName(ConversionFailure failure)
{
    switch (failure) {
    case ConversionFailure::cancelled:
        return QStringLiteral("cancelled");
    case ConversionFailure::network:
        return QStringLiteral("network");
    case ConversionFailure::tooLarge:
        return QStringLiteral("tooLarge");
    case ConversionFailure::unreadable:
        return QStringLiteral("unreadable");
    case ConversionFailure::driveFull:
        return QStringLiteral("driveFull");
    case ConversionFailure::failed:
        return QStringLiteral("failed");
    }
    return {};
}

QString conversionFailureQualifiedName(ConversionFailure failure)
{
    return QStringLiteral("ConversionFailure.") + conversionFailureName(failure);
}

namespace {

// failed with the detail "no converter" gives "DocumentConversionException(failed: no converter)";
// an empty detail leaves out the colon and gives "DocumentConversionException(failed)".
std::string conversionMessage(ConversionFailure failure, const QString& detail)
{
    QString text = QStringLiteral("DocumentConversionException(") + conversionFailureName(failure);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    text += QLatin1Char(')');
    return text.toStdString();
}

} // namespace

// The base class is initialised before the members, so the message is built while detail still
// holds its text; the move into detail_ comes after.
DocumentConversionException::DocumentConversionException(ConversionFailure failure, QString detail)
    : std::runtime_error(conversionMessage(failure, detail))
    , failure_(failure)
    , detail_(std::move(detail))
{
}

// An empty result means there is nothing to show, so callers must test it before using the text.
std::optional<QString> conversionFailureText(const AppLocalizations& texts, ConversionFailure failure)
{
    switch (failure) {
    case ConversionFailure::cancelled:
        return std::nullopt;
    case ConversionFailure::network:
        return texts.pagesConversionNeedsInternet();
    case ConversionFailure::tooLarge:
        return texts.pagesConversionFileTooLarge();
    case ConversionFailure::unreadable:
        return texts.pagesConversionGoogleCannotOpen();
    case ConversionFailure::driveFull:
        return texts.pagesConversionDriveFull();
    case ConversionFailure::failed:
        return texts.pagesConversionFailed();
    }
    return std::nullopt;
}

} // namespace brivane
