// The PDF writer's exact bytes, its number and text helpers, and real readers (qpdf, pdftoppm)
// accepting its files.

#include "app/pages/pdf_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

namespace brivane {
namespace {

// Paints the top-left quarter black on white, so a flipped or turned page can be told from a
// correct one. The painter is a temporary that ends with its statement, before the image is saved.
QByteArray jpegOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(QRect(0, 0, w / 2, h / 2), Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// A file that cannot be opened reads as empty, which then fails the caller's comparison.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fixed time in UTC keeps the creation date the same on every run and in every time zone.
const QDateTime kTime(QDate(2026, 12, 19), QTime(12, 4, 15), QTimeZone::utc());

class PdfWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Writes the same A4 image page several times. Sizes go in height first: 1754 x 1240 pixels on
    // 842 x 595 points.
    QString writePages(const char* name, int pages, const QByteArray& jpeg, const QString& title = "T")
    {
        const QString file = path(name);
        PdfWriter writer = startPdfFile(file);
        for (int i = 0; i < pages; ++i)
            writePdfImagePage(writer, jpeg, 1754, 1240, 842, 595);
        finishPdfFile(writer, kTime, title);
        return file;
    }
};

TEST_F(PdfWriterTest, OnePageA4HasTheExactLayout)
{
    const QByteArray jpeg = jpegOf(1240, 1754);
    const QByteArray bytes = readAll(writePages("one.pdf", 1, jpeg, QStringLiteral("Ab")));

    // The first line is 9 bytes and the second 6: a percent sign, four bytes above 127 that mark
    // the file as binary, and the line feed.
    QByteArray expected("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    ASSERT_EQ(expected.size(), 15);
    // The length so far is the offset of the next object, so each offset is taken just before its
    // object is added. Object 4 starts at 15.
    const qint64 o4 = expected.size();
    expected += "4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 6 0 R "
                ">> /ProcSet [/PDF /ImageC] >> /Contents 5 0 R >>\nendobj\n";
    const qint64 o5 = expected.size();
    // The length of 30 covers "q 595 0 0 842 0 0 cm /Im0 Do Q" and leaves out the line feed before
    // endstream.
    expected += "5 0 obj\n<< /Length 30 >>\nstream\nq 595 0 0 842 0 0 cm /Im0 Do Q\nendstream\nendobj\n";
    const qint64 o6 = expected.size();
    expected += "6 0 obj\n<< /Type /XObject /Subtype /Image /Width 1240 /Height 1754 /ColorSpace /DeviceRGB "
                "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
        QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream\nendobj\n";
    // The page tree lists the pages and their count, which are known once the last page is
    // written.
    const qint64 o1 = expected.size();
    expected += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const qint64 o2 = expected.size();
    expected += "2 0 obj\n<< /Type /Pages /Kids [4 0 R] /Count 1 >>\nendobj\n";
    const qint64 o3 = expected.size();
    expected += "3 0 obj\n<< /Title <FEFF00410062> /Producer (Brivane) /CreationDate (D:20261219120415Z) >>\nendobj\n";
    const qint64 xref = expected.size();
    // Each entry is exactly 20 bytes, as readers find one by its position. Offset 15 becomes
    // "0000000015 00000 n " and a line feed.
    auto entry = [](qint64 o) { return QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n"; };
    // The table goes by object number and not by place in the file, so object 1 comes before
    // object 4 although it was written later. Six objects and the free entry 0 make 7.
    expected += "xref\n0 7\n0000000000 65535 f \n" + entry(o1) + entry(o2) + entry(o3) + entry(o4) + entry(o5) +
        entry(o6) + "trailer\n<< /Size 7 /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) +
        "\n%%EOF\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_GT(o1, o4);
    EXPECT_FALSE(bytes.contains('\r'));
}

TEST_F(PdfWriterTest, TwoPagesNumberTheirObjectsByThree)
{
    // The second page starts at 3 x 2 + 1 = 7 and its image is object 9. With the free entry 0 the
    // table has 10 entries.
    const QByteArray bytes = readAll(writePages("two.pdf", 2, jpegOf(10, 10)));
    EXPECT_TRUE(bytes.contains("7 0 obj\n<< /Type /Page"));
    EXPECT_TRUE(bytes.contains("/Kids [4 0 R 7 0 R] /Count 2"));
    EXPECT_TRUE(bytes.contains("xref\n0 10\n"));
    EXPECT_TRUE(bytes.contains("/Size 10 "));
}

TEST(PdfTextHelpers, NumbersTextsDatesAndRefs)
{
    // Values are rounded, not cut: 595.2756 gives 595.28. A value that rounds to nothing is
    // written as a plain 0.
    const std::vector<std::pair<double, const char*>> numbers{
        {595, "595"}, {841.89, "841.89"}, {12.5, "12.5"},  {595.2756, "595.28"},
        {0.001, "0"}, {419.53, "419.53"}, {10.10, "10.1"}, {100, "100"}};
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(formatPdfNumber(value), QByteArray(text)) << value;

    EXPECT_EQ(pdfTextString(QString()), "<FEFF>");
    EXPECT_EQ(pdfTextString(QStringLiteral("Ab")), "<FEFF00410062>");
    EXPECT_EQ(pdfTextString(QStringLiteral("Città")), "<FEFF004300690074007400E0>");
    // A character above FFFF takes two UTF-16 units, here D83D and DE00.
    EXPECT_EQ(pdfTextString(QString::fromUcs4(U"\U0001F600")), "<FEFFD83DDE00>");

    // Rome is one hour ahead of UTC in December, so 13:04:15 there is written as 12:04:15.
    const QDateTime rome(QDate(2026, 12, 19), QTime(13, 4, 15), QTimeZone("Europe/Rome"));
    EXPECT_EQ(pdfDate(rome), "20261219120415Z");
    EXPECT_EQ(pdfObjectRef(12), "12 0 R");
}

TEST_F(PdfWriterTest, NarrowPageWritesItsWidthInBothPlaces)
{
    const QString file = path("narrow.pdf");
    PdfWriter writer = startPdfFile(file);
    // Height comes first in the call, but the PDF puts width first, both in the page box and in
    // the matrix that scales the image. Swapped values would show in either place.
    writePdfImagePage(writer, jpegOf(10, 10), 10, 10, 595.28, 419.53);
    finishPdfFile(writer, kTime, QString());
    const QByteArray bytes = readAll(file);
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 419.53 595.28]"));
    EXPECT_TRUE(bytes.contains("q 419.53 0 0 595.28 0 0 cm /Im0 Do Q"));
}

TEST_F(PdfWriterTest, UnwritableFileFails)
{
    // The writer does not create missing folders, so opening the file fails at the start and not
    // at the first page.
    EXPECT_THROW(startPdfFile(path("missing/folder/x.pdf")), PdfFileError);
}

TEST_F(PdfWriterTest, QpdfAcceptsOneAndThirtyPagesAndPdftoppmRendersThePage)
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (qpdf.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "qpdf or pdftoppm not installed";
    const QByteArray jpeg = jpegOf(1240, 1754);
    // Thirty pages make 3 x 30 + 3 = 93 objects, so the object numbers and offsets are also
    // checked with more digits.
    for (const int pages : {1, 30}) {
        const QString file = writePages(pages == 1 ? "q1.pdf" : "q30.pdf", pages, jpeg, QStringLiteral("Città"));
        QProcess check;
        check.start(qpdf, {QStringLiteral("--check"), file});
        ASSERT_TRUE(check.waitForFinished(60000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                       << check.readAllStandardError().toStdString();
    }
    QProcess render;
    const QString prefix = path("page");
    // At 150 dpi pdftoppm rounds 842 pt up to 1755 rows; ask for the rasteriser's own size.
    render.start(pdftoppm,
                 {QStringLiteral("-scale-to-x"), QStringLiteral("1240"), QStringLiteral("-scale-to-y"),
                  QStringLiteral("1754"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                  QStringLiteral("1"), QStringLiteral("-png"), path("q1.pdf"), prefix});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0);
    // pdftoppm adds the page number to the prefix, so the exact name is matched with a pattern.
    const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("page*.png")});
    ASSERT_EQ(pngs.size(), 1);
    const QImage page(dir.filePath(pngs.front()));
    EXPECT_EQ(page.size(), QSize(1240, 1754));
    // The black quarter covers 620 x 877 pixels from the top left. Finding it there shows that the
    // image stands upright, although PDF coordinates grow upwards. The limits of 40 and 215 allow
    // for JPEG loss.
    EXPECT_LT(qGray(page.pixel(100, 100)), 40);    // the black quarter, top-left
    EXPECT_GT(qGray(page.pixel(1100, 1600)), 215); // white elsewhere
}

} // namespace
} // namespace brivane
