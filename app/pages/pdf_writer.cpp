/*
 * Writes a PDF strictly front to back and ends it with the table of object offsets from which
 * readers find everything. The calls go startPdfFile, writePdfImagePage for each page, then
 * finishPdfFile, or abortPdfFile when the export gives up. PdfWriter carries the shared state: the
 * byte position, the offset of each object and the object numbers of the pages. Objects 1 to 3
 * (catalog, page tree, document information) are written last, because the page tree must list
 * pages that are known only then.
 */
#include "app/pages/pdf_writer.h"

#include <QTimeZone>

namespace brivane {

namespace {

void ensureOpen(const PdfWriter& writer)
{
    if (!writer.file || !writer.file->isOpen())
        throw PdfFileError(QStringLiteral("PDF file is not open"));
}

} // namespace

PdfWriter startPdfFile(const QString& path)
{
    PdfWriter writer;
    writer.file = std::make_unique<QFile>(path);
    if (!writer.file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw PdfFileError(writer.file->errorString());
    // The comment line with bytes above 127 is the customary sign that a PDF holds binary data.
    QByteArray header("%PDF-1.4\n%");
    header.append("\xE2\xE3\xCF\xD3\n", 5);
    writePdfBytes(writer, header);
    return writer;
}

// All output must pass through here: a direct write to `file` would leave `position` behind and
// make the later offsets in the table wrong.
void writePdfBytes(PdfWriter& writer, const QByteArray& bytes)
{
    ensureOpen(writer);
    if (writer.file->write(bytes) != bytes.size())
        throw PdfFileError(writer.file->errorString());
    writer.position += bytes.size();
}

// Object n is kept at index n - 1, so numbers start at 1. Call it before writing the object's
// first byte; skipped numbers hold 0 until their object is written.
static void recordOffset(PdfWriter& writer, int number)
{
    if (writer.offsets.size() < size_t(number))
        writer.offsets.resize(size_t(number), 0);
    writer.offsets[size_t(number) - 1] = writer.position;
}

void writePdfObject(PdfWriter& writer, int number, const QByteArray& body)
{
    recordOffset(writer, number);
    writePdfBytes(writer, QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
}

// `dictionary` must state data.size() as its /Length; the line break before endstream is not
// counted.
void writePdfStream(PdfWriter& writer, int number, const QByteArray& dictionary, const QByteArray& data)
{
    recordOffset(writer, number);
    writePdfBytes(writer, QByteArray::number(number) + " 0 obj\n" + dictionary + "\nstream\n");
    writePdfBytes(writer, data);
    writePdfBytes(writer, "\nendstream\nendobj\n");
}

void writePdfImagePage(PdfWriter& writer, const QByteArray& jpeg, int pixelHeight, int pixelWidth, double pageHeight,
                       double pageWidth)
{
    // The highest number so far, read before the writes below enlarge `offsets`. The vector must
    // already have slots for objects 1 to 3: then the first page is object 4, its content 5 and
    // its image 6, and the second page starts at 7.
    const int m = int(writer.offsets.size());
    const QByteArray w = formatPdfNumber(pageWidth);
    const QByteArray h = formatPdfNumber(pageHeight);
    writePdfObject(writer, m + 1,
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Resources << /XObject << /Im0 " +
                       pdfObjectRef(m + 3) + " >> /ProcSet [/PDF /ImageC] >> /Contents " + pdfObjectRef(m + 2) + " >>");
    // PDF draws an image into a unit square, so this matrix stretches it over the page, as in "595
    // 0 0 842 0 0 cm". The pixel size affects only the sharpness.
    const QByteArray content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q";
    writePdfStream(writer, m + 2, "<< /Length " + QByteArray::number(content.size()) + " >>", content);
    // The JPEG bytes are stored as they are, so they must be a three-channel image with 8 bits per
    // channel to fit this dictionary.
    writePdfStream(writer, m + 3,
                   "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(pixelWidth) + " /Height " +
                       QByteArray::number(pixelHeight) +
                       " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                       QByteArray::number(jpeg.size()) + " >>",
                   jpeg);
    writer.pageObjectNumbers.push_back(m + 1);
}

void finishPdfFile(PdfWriter& writer, const QDateTime& creationTime, const QString& title)
{
    try {
        writePdfObject(writer, 1, "<< /Type /Catalog /Pages 2 0 R >>");
        QByteArray kids;
        for (const int number : writer.pageObjectNumbers) {
            if (!kids.isEmpty())
                kids += ' ';
            kids += pdfObjectRef(number);
        }
        writePdfObject(writer, 2,
                       "<< /Type /Pages /Kids [" + kids + "] /Count " +
                           QByteArray::number(qsizetype(writer.pageObjectNumbers.size())) + " >>");
        writePdfObject(writer, 3,
                       "<< /Title " + pdfTextString(title) +
                           " /Producer (Brivane) /CreationDate (D:" + pdfDate(creationTime) + ") >>");
        const qint64 xrefOffset = writer.position;
        // One more than the object count, for the free entry 0. Two pages give 3 + 2 * 3 = 9
        // objects and a size of 10.
        const QByteArray size = QByteArray::number(qsizetype(writer.offsets.size()) + 1);
        QByteArray table = "xref\n0 " + size + "\n0000000000 65535 f \n";
        // Each entry must take exactly 20 bytes, hence the space before the line break. Ten digits
        // hold offsets up to 9999999999.
        for (const qint64 offset : writer.offsets)
            table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        table += "trailer\n<< /Size " + size + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
            QByteArray::number(xrefOffset) + "\n%%EOF\n";
        writePdfBytes(writer, table);
    } catch (...) {
        abortPdfFile(writer);
        throw;
    }
    // QFile buffers writes, so a full disk may show only at this flush. The error text is read
    // before close(), which clears it.
    const bool flushed = writer.file->flush();
    const QString error = writer.file->errorString();
    writer.file->close();
    if (!flushed)
        throw PdfFileError(error);
}

void abortPdfFile(PdfWriter& writer)
{
    if (writer.file)
        writer.file->close();
}

// 300.50 becomes 300.5 and 595.00 becomes 595; for 100.00 the stripping stops at the point,
// leaving 100. QByteArray::number ignores the locale, so the separator is a point.
QByteArray formatPdfNumber(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 2);
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    return text;
}

// UTF-16 in hex after a byte order mark, so parentheses and accents need no escaping: "Aè" gives
// <FEFF004100E8>.
QByteArray pdfTextString(const QString& text)
{
    QByteArray out = "<FEFF";
    for (const QChar unit : text)
        out += QByteArray::number(unit.unicode(), 16).toUpper().rightJustified(4, '0');
    out += '>';
    return out;
}

// Converted to UTC to match the final Z: 14:30:05 at two hours ahead ends in 123005Z.
QByteArray pdfDate(const QDateTime& time)
{
    const QDateTime utc = time.toTimeZone(QTimeZone::utc());
    const QDate d = utc.date();
    const QTime t = utc.time();
    auto two = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
    return QByteArray::number(d.year()) + two(d.month()) + two(d.day()) + two(t.hour()) + two(t.minute()) +
        two(t.second()) + "Z";
}

QByteArray pdfObjectRef(int number)
{
    return QByteArray::number(number) + " 0 R";
}

} // namespace brivane
