#pragma once

// A PDF 1.4 file whose every page is one JPEG image filling the page, streamed to disk page by
// page. Objects 1 (catalog), 2 (page tree) and 3 (document information) are written last;
// page k is objects 3k + 1 (page), 3k + 2 (content) and 3k + 3 (image). Every line ends with
// a single line feed.
//
//   PdfWriter pdf = startPdfFile(path);
//   writePdfImagePage(pdf, jpeg, 1754, 1240, 842, 595);
//   finishPdfFile(pdf, QDateTime::currentDateTime(), title);

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace brivane {

// A file the writer could not create or write, with the platform's error text.
class PdfFileError : public std::runtime_error {
public:
    explicit PdfFileError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

struct PdfWriter {
    std::unique_ptr<QFile> file;
    std::vector<qint64> offsets{0, 0, 0}; // entry n - 1 is object n; 1-3 are reserved
    std::vector<int> pageObjectNumbers;
    qint64 position = 0;
};

// Creates (or empties) the file and writes the 15-byte header. Throws PdfFileError.
PdfWriter startPdfFile(const QString& path);
// Appends one page of `jpeg` (pixel size w x h) on a page of width x height points.
void writePdfImagePage(PdfWriter& writer, const QByteArray& jpeg, int pixelHeight, int pixelWidth, double pageHeight,
                       double pageWidth);
// Writes objects 1-3, the cross-reference table and the trailer; closes the file in any case.
void finishPdfFile(PdfWriter& writer, const QDateTime& creationTime, const QString& title);
// Closes the file unfinished; deleting it is the caller's work.
void abortPdfFile(PdfWriter& writer);

void writePdfBytes(PdfWriter& writer, const QByteArray& bytes);
void writePdfObject(PdfWriter& writer, int number, const QByteArray& body);
void writePdfStream(PdfWriter& writer, int number, const QByteArray& dictionary, const QByteArray& data);

// Two decimals, trailing zeros (and a lone point) removed: 595, 841.89, 12.5, 0.
QByteArray formatPdfNumber(double value);
// "<FEFF" + the UTF-16 units as four upper-case hex digits each + ">".
QByteArray pdfTextString(const QString& text);
// YYYYMMDDHHmmSSZ in UTC.
QByteArray pdfDate(const QDateTime& time);
QByteArray pdfObjectRef(int number);

} // namespace brivane
