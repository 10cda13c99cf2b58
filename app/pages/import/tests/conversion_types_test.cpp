// Recognising convertible files by name, by first bytes and by ZIP entries; the failure type.

#include "app/l10n/app_texts_lookup.h"
#include "app/pages/import/conversion_types.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivane {
namespace {

// One file for zipOf to put into a test archive. Its data is written exactly as given, whatever
// the method field says.
struct ZipEntrySpec {
    QByteArray name;
    QByteArray data;
    quint16 method = 0; // 8 marks the entry as deflated (the bytes are not inflated by anyone)
};

// Appends the low 16 bits in ZIP's little-endian order and drops the rest: 0x0403 becomes the
// bytes 03 04.
void appendU16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// The low half goes first, so 0x04034b50 comes out as 50 4b 03 04, the "PK" signature that opens a
// local header.
void appendU32(QByteArray& out, quint32 value)
{
    appendU16(out, value & 0xFFFF);
    appendU16(out, value >> 16);
}

// A ZIP with local headers, a central directory and its end record (CRCs left at 0).
QByteArray zipOf(const std::vector<ZipEntrySpec>& entries, const QByteArray& comment = {})
{
    // Local entries and central directory records are built side by side. The directory is
    // appended after the last entry, as the format places it behind the file data.
    QByteArray out;
    QByteArray directory;
    for (const ZipEntrySpec& entry : entries) {
        // Taken before the local header is written, because the central record must point at the
        // header's first byte.
        const quint32 offset = quint32(out.size());
        appendU32(out, 0x04034b50);
        appendU16(out, 20);
        appendU16(out, 0);
        appendU16(out, entry.method);
        appendU32(out, 0); // time, date
        appendU32(out, 0); // crc
        // Compressed size, then uncompressed size. They are equal because nothing is really
        // compressed, even in an entry marked as deflated.
        appendU32(out, quint32(entry.data.size()));
        appendU32(out, quint32(entry.data.size()));
        appendU16(out, quint32(entry.name.size()));
        appendU16(out, 0);
        out += entry.name + entry.data;

        // The central record repeats the local fields with a "made by" version in front, so
        // method, sizes and name must match those written above.
        appendU32(directory, 0x02014b50);
        appendU16(directory, 20);
        appendU16(directory, 20);
        appendU16(directory, 0);
        appendU16(directory, entry.method);
        appendU32(directory, 0);
        appendU32(directory, 0);
        appendU32(directory, quint32(entry.data.size()));
        appendU32(directory, quint32(entry.data.size()));
        appendU16(directory, quint32(entry.name.size()));
        // Lengths of the extra field and the comment, the disk number and the file attributes, all
        // unused here.
        appendU16(directory, 0);
        appendU16(directory, 0);
        appendU16(directory, 0);
        appendU16(directory, 0);
        appendU32(directory, 0);
        appendU32(directory, offset);
        directory += entry.name;
    }
    // Equals the total length of the local entries. A single "xl/workbook.xml" holding
    // "<workbook/>" gives 30 + 15 + 11 = 56.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    // The end record takes 22 bytes before the comment: disk numbers, the entry count twice,
    // directory size and offset, and comment length.
    appendU32(out, 0x06054b50);
    appendU16(out, 0);
    appendU16(out, 0);
    appendU16(out, quint32(entries.size()));
    appendU16(out, quint32(entries.size()));
    appendU32(out, quint32(directory.size()));
    appendU32(out, directoryOffset);
    appendU16(out, quint32(comment.size()));
    // A comment pushes the end record away from the last 22 bytes of the file, so a reader has to
    // search backwards for it.
    out += comment;
    return out;
}

class DetectionTest : public ::testing::Test {
protected:
    // Writes the bytes under the test's temporary folder. The QFile closes on return, so the
    // contents are on disk before the path is used.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    QTemporaryDir folder;
};

TEST(ConvertibleTypes, ExtensionsInPickerOrderWithKindsAndLimits)
{
    // With false, PDF is the single type on offer; with true the convertible types follow it.
    EXPECT_EQ(importableExtensions(false), QStringList{QStringLiteral("pdf")});
    const QStringList all = importableExtensions(true);
    ASSERT_EQ(all.size(), 23);
    EXPECT_EQ(all.first(), QStringLiteral("pdf"));
    EXPECT_EQ(all.mid(1, 8).join(','), QStringLiteral("doc,docx,dot,dotx,odt,rtf,txt,ppt"));
    EXPECT_EQ(all.last(), QStringLiteral("tsv"));
    EXPECT_EQ(convertibleTypeForExtension(QStringLiteral("xlsm"))->mimeType,
              QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.12"));
    EXPECT_EQ(convertibleTypeForExtension(QStringLiteral("csv"))->kind, ConvertibleKind::spreadsheet);
    EXPECT_EQ(convertibleTypeForExtension(QStringLiteral("potx"))->kind, ConvertibleKind::presentation);
    // The lookup is case-sensitive. Detection nevertheless accepts "Report.DOCX", as the next test
    // shows, so it has to normalise the name before looking it up.
    EXPECT_FALSE(convertibleTypeForExtension(QStringLiteral("DOCX")).has_value());
    EXPECT_EQ(convertibleKindLimitMiB(ConvertibleKind::document), 50);
    EXPECT_EQ(convertibleKindLimitMiB(ConvertibleKind::spreadsheet), 100);
    EXPECT_EQ(driveTargetMimeType(ConvertibleKind::presentation),
              QStringLiteral("application/vnd.google-apps.presentation"));
    EXPECT_EQ(convertibleKindText(ConvertibleKind::spreadsheet), QStringLiteral("ConvertibleKind.spreadsheet"));
}

// A recognised extension decides without regard to the contents; otherwise the first bytes and the
// ZIP entries are examined.
TEST_F(DetectionTest, NameFirstThenContent)
{
    const QByteArray word = zipOf({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document/>"}});
    const QByteArray slides = zipOf({{"ppt/slides/slide1.xml", "<p:sld/>"}, {"docProps/app.xml", "<x/>"}});
    const QByteArray sheet = zipOf({{"xl/workbook.xml", "<workbook/>"}});
    // The ppt/ entry comes first in the archive and docx is still expected, so the order of the
    // entries doesn't decide.
    const QByteArray both = zipOf({{"ppt/presentation.xml", "x"}, {"word/document.xml", "x"}});
    const QByteArray odt = zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}});
    // Whitespace around the media type is tolerated.
    const QByteArray odsPadded = zipOf({{"mimetype", "  application/vnd.oasis.opendocument.spreadsheet\n"}});
    const QByteArray odpWithComment =
        zipOf({{"mimetype", "application/vnd.oasis.opendocument.presentation"}}, "a comment");
    // The entry is marked as deflated, so its bytes may not be taken as plain text and no type is
    // expected.
    const QByteArray odtCompressed = zipOf({{"mimetype", "application/vnd.oasis.opendocument.text", 8}});
    // 39 characters plus 80 spaces make 119 bytes. Trimming would leave a valid type, so the
    // expected refusal comes from the length of the entry.
    const QByteArray odtTooLong =
        zipOf({{"mimetype", "application/vnd.oasis.opendocument.text" + QByteArray(80, ' ')}});
    const QByteArray otherZip = zipOf({{"readme.txt", "hello"}, {"mimetype", "application/epub+zip"}});
    // Starts like a ZIP but has neither a usable header nor a directory; detection must give up
    // without a type.
    const QByteArray brokenZip = QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x');

    // Each case holds the file name, its contents and the extension of the expected type, or
    // nullopt where nothing convertible should be found.
    const std::vector<std::tuple<const char*, QByteArray, std::optional<QString>>> cases{
        {"Report.DOCX", "anything", QStringLiteral("docx")},
        {"slides.pptx", "", QStringLiteral("pptx")},
        {"data.tsv", "a\tb", QStringLiteral("tsv")},
        {"paper.pdf", word, std::nullopt}, // a name saying PDF is imported as a PDF
        {"paper.PDF", "{\\rtf1", std::nullopt},
        {"notes", "{\\rtf1\\ansi hello", QStringLiteral("rtf")},
        {"notes.bin", word, QStringLiteral("docx")},
        {"download", slides, QStringLiteral("pptx")},
        {"download", sheet, QStringLiteral("xlsx")},
        {"download", both, QStringLiteral("docx")}, // word/ is looked for first
        {"download", odt, QStringLiteral("odt")},
        {"download", odsPadded, QStringLiteral("ods")},
        {"download", odpWithComment, QStringLiteral("odp")},
        {"download", odtCompressed, std::nullopt},
        {"download", odtTooLong, std::nullopt},
        {"book.epub", otherZip, std::nullopt},
        {"download", brokenZip, std::nullopt},
        {"short", "PK", std::nullopt},
        {"image.png", "\x89PNG\r\n\x1a\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& [name, bytes, expected] : cases) {
        SCOPED_TRACE(name);
        const QString fileName = QString::fromLatin1(name);
        const std::optional<ConvertibleType> wanted =
            expected ? convertibleTypeForExtension(*expected) : std::optional<ConvertibleType>();
        EXPECT_EQ(detectConvertibleType(file(fileName, bytes), fileName), wanted);
    }
    // A file that can't be opened gives no type instead of an error.
    EXPECT_FALSE(detectConvertibleType(folder.path() + QStringLiteral("/missing"), QStringLiteral("missing")));
}

TEST(ConversionFailures, TextFormsAndMessages)
{
    // The detail follows the failure name after a colon; without a detail, as in the next check,
    // the colon goes too.
    EXPECT_EQ(DocumentConversionException(ConversionFailure::tooLarge, QStringLiteral("export link")).toString(),
              QStringLiteral("DocumentConversionException(tooLarge: export link)"));
    EXPECT_EQ(DocumentConversionException(ConversionFailure::cancelled).toString(),
              QStringLiteral("DocumentConversionException(cancelled)"));
    EXPECT_EQ(conversionFailureQualifiedName(ConversionFailure::driveFull),
              QStringLiteral("ConversionFailure.driveFull"));

    const std::unique_ptr<AppLocalizations> texts = lookupAppTexts(QStringLiteral("en"));
    // A cancelled conversion has no text, which lets callers end without showing a message.
    EXPECT_FALSE(conversionFailureText(*texts, ConversionFailure::cancelled).has_value());
    EXPECT_EQ(conversionFailureText(*texts, ConversionFailure::network),
              QStringLiteral("Converting the file needs the internet. Check your connection and try again."));
    EXPECT_EQ(conversionFailureText(*texts, ConversionFailure::tooLarge),
              QStringLiteral("The file is too large to convert. Save it as a PDF and import that."));
    EXPECT_EQ(conversionFailureText(*texts, ConversionFailure::unreadable),
              QStringLiteral("Google can’t open this file. Save it as a PDF and import that."));
    EXPECT_EQ(conversionFailureText(*texts, ConversionFailure::driveFull),
              QStringLiteral("Your Google Drive is full: converting the file needs a little free space."));
    EXPECT_EQ(conversionFailureText(*texts, ConversionFailure::failed),
              QStringLiteral("Conversion failed. Try again in a moment."));
}

} // namespace
} // namespace brivane
