#pragma once

// PDF files for the tests, drawn with QPdfWriter at 72 dots per inch so that one unit is one
// point: real text that the engine can extract, and flat colour areas whose pixels show where a
// render came from. Encrypted copies are made with the qpdf tool.

#include <QColor>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

namespace brivane::testing {

struct TestPdfPage {
    QString text;                // drawn near the top left, one line per "\n"
    QColor top = Qt::white;      // fills the upper half left of x = 300 ...
    QColor topRight = Qt::white; // ... and right of it; the lower half stays unpainted
    QSizeF size = QSizeF(595, 842);
};

inline void writeTestPdf(const QString& path, const std::vector<TestPdfPage>& pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(pages.front().size, QPageSize::Point));
    QPainter painter(&writer);
    for (size_t i = 0; i < pages.size(); ++i) {
        const TestPdfPage& page = pages[i];
        if (i > 0) {
            writer.setPageSize(QPageSize(page.size, QPageSize::Point));
            writer.newPage();
        }
        const double half = page.size.height() / 2;
        if (page.top != Qt::white)
            painter.fillRect(QRectF(0, 0, 300, half), page.top);
        if (page.topRight != Qt::white)
            painter.fillRect(QRectF(300, 0, page.size.width() - 300, half), page.topRight);
        if (!page.text.isEmpty()) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSizeF(14);
            painter.setFont(font);
            painter.setPen(Qt::black);
            double y = half + 40;
            for (const QString& line : page.text.split(QLatin1Char('\n'))) {
                painter.drawText(QPointF(40, y), line);
                y += 24;
            }
        }
    }
}

inline QString qpdfTool()
{
    return QStandardPaths::findExecutable(QStringLiteral("qpdf"));
}

// A copy of `source` that opens only with `userPassword` (AES-256). False when qpdf failed.
inline bool encryptPdf(const QString& source, const QString& destination, const QString& userPassword)
{
    QProcess qpdf;
    qpdf.start(qpdfTool(),
               {QStringLiteral("--encrypt"), userPassword, QStringLiteral("owner-secret"), QStringLiteral("256"),
                QStringLiteral("--"), source, destination});
    return qpdf.waitForFinished(30000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace brivane::testing
