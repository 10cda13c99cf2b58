// The PDF export of 30 A4 pages (ruled, each with a few strokes and a text box) against
// rasterising the same pages and encoding them as JPEG with the export's parallelism (pages
// painted one after another on this thread while up to two encodings run on workers), in the
// same run: the export's own work (loading, writing the file, its bookkeeping) should add at most
// 30 % to that.

#include "app/core/app_database.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/notebook/ink_points.h"
#include "app/notebook/stroke_painter.h"
#include "app/pages/pdf_export.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>

namespace {

using namespace brivane;
using Clock = std::chrono::steady_clock;
// Both sides take their page count from here: the fixture inserts this many rows and the reference
// paints this many images, so the ratio stays comparable when it changes.
constexpr int kPages = 30;
// If painting and encoding take 1000 ms, the export may take up to 1300 ms. The failure message at
// the end spells out 1.3 as text and has to be changed along with this value.
constexpr double kLimit = 1.3;
constexpr int kStrokesPerPage = 3; // a few words of ink: the stroke painter is measured by bench_ink

// Only hands on the task of the statement, so callers await it before they insert the next row.
QCoro::Task<SqlExecResult> run(AppDatabase& db, QString sql, SqlArgs args)
{
    return db.customStatement(std::move(sql), std::move(args), TableUpdates{});
}

// A notebook on disk that the export can read, filled once before any timing. The folder is
// declared first and so destroyed last, after the database and the service that use it.
struct ExportFixture {
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db;
    PdfExportService service;
    std::unique_ptr<AppLocalizations> texts = lookupAppTexts(QStringLiteral("en"));

    ExportFixture()
    {
        const QString path = folder.path();
        // The database is told to use this subfolder for temporary files, so it is created before
        // the connection opens.
        QDir(path).mkpath(QStringLiteral("tmp"));
        db = std::make_shared<AppDatabase>(openDatabaseConnection(
            DatabaseLocations{[path] { return path + QStringLiteral("/tmp"); }, [path] { return path; }}));
        service = PdfExportService{db, std::make_shared<PageContentStore>(db), std::make_shared<AssetStore>(db, path)};
        testing::await(run(
            *db, QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n', 'N', 0, 0)"),
            {}));
        // Rows go in from parent to child: the notebook, then each page, then the strokes and the
        // text box that name that page.
        for (int p = 0; p < kPages; ++p) {
            const QString page = QStringLiteral("p%1").arg(p);
            testing::await(
                run(*db,
                    QStringLiteral(
                        "INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, 'n', ?, 'ruled')"),
                    {page, qint64(p)}));
            for (int s = 0; s < kStrokesPerPage; ++s) {
                // 60 points run from x = 70 to 542, inside the 595-wide page; the strokes wave 6
                // units around y = 90, 118 and 146. pageStrokes() repeats this formula, and the
                // two must stay equal or the sides draw different ink.
                std::vector<InkPoint> points;
                for (int i = 0; i < 60; ++i)
                    points.push_back(InkPoint{70.0 + i * 8, 90.0 + s * 28 + 6 * std::sin(i * 0.5), 0.5, i * 8});
                // The colour 4278190080 is 0xFF000000, the opaque black that pageStrokes() sets.
                testing::await(run(
                    *db,
                    QStringLiteral(
                        "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, "
                        "points, pen_type, line_style) VALUES (?, ?, ?, 'pen', 4278190080, 2, ?, 'ballpoint', 'solid')"),
                    {page + QStringLiteral("-s%1").arg(s), page, qint64(s), encodeInkPoints(points)}));
            }
            // Same text, position, width and size as the line paintPage() draws.
            testing::await(
                run(*db,
                    QStringLiteral(
                        "INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb, bold) "
                        "VALUES (?, ?, 70, 700, 400, 'Appunti della lezione', 'sans', 18, 4278190080, 0)"),
                    {page + QStringLiteral("-t"), page}));
        }
    }
    // The database is closed here, before the members go and the temporary folder is deleted.
    ~ExportFixture() { testing::await(db->close()); }
};

// One page as the rasteriser paints it: white, the ruled lines, the strokes through the stroke
// painter, the text line; RGBA pixels as the encoder takes them.
QByteArray paintPage(int w, int h, const std::vector<InkStroke>& strokes)
{
    // Four bytes per pixel leave no padding between rows, so the buffer is exactly w * h * 4
    // bytes: 8,699,840 for 1240 x 1754.
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // From here on coordinates are in page units, 595 across. At w = 1240 one unit is about
        // 2.08 pixels, on both axes.
        painter.scale(w / 595.0, w / 595.0);
        painter.setPen(QPen(QColor(0xC5, 0xD3, 0xE8), 0.6));
        // 28 rules, from y = 72 to y = 828.
        for (double y = 72; y < 840; y += 28)
            painter.drawLine(QPointF(6, y), QPointF(589, y));
        for (const InkStroke& stroke : strokes)
            paintStroke(painter, stroke);
        painter.setPen(Qt::black);
        QFont font = painter.font();
        // A pixel size follows the painter's scale and not the image's resolution: 18 becomes
        // about 37.5 pixels at w = 1240.
        font.setPixelSize(18);
        painter.setFont(font);
        painter.drawText(QRectF(70, 700, 400, 40), QStringLiteral("Appunti della lezione"));
    }
    // This constructor copies the bytes, so the result outlives the local image.
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

// The strokes the fixture stores, built in memory so that the reference reads nothing from the
// database.
std::vector<InkStroke> pageStrokes()
{
    std::vector<InkStroke> strokes;
    for (int s = 0; s < kStrokesPerPage; ++s) {
        std::vector<InkPoint> points;
        for (int i = 0; i < 60; ++i)
            points.push_back(InkPoint{70.0 + i * 8, 90.0 + s * 28 + 6 * std::sin(i * 0.5), 0.5, i * 8});
        InkStroke stroke;
        stroke.id = QString::number(s);
        stroke.tool = InkTool::pen;
        stroke.penType = InkPenType::ballpoint;
        stroke.colorArgb = 0xFF000000;
        stroke.baseWidth = 2;
        stroke.points = InkPoints(std::span<const InkPoint>(points));
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

// Every page painted here and encoded on the workers, at most two encodings in flight.
QCoro::Task<> paintAndEncodeAll(const JpegEncoder& encoder, int w, int h)
{
    constexpr size_t kInFlight = 2;
    // Built once, as all pages carry the same ink.
    const std::vector<InkStroke> strokes = pageStrokes();
    std::deque<QCoro::Task<QByteArray>> pending;
    for (int p = 0; p < kPages; ++p) {
        QByteArray rgba = paintPage(w, h, strokes);
        // The page is painted before this wait, so painting overlaps the encodings still running.
        // Page 2, for example, is painted while pages 0 and 1 encode, then waits for page 0 before
        // its own encoding starts.
        if (pending.size() >= kInFlight) {
            // Moved out first, because pop_front() destroys the element and the task has to live
            // until its result is taken.
            QCoro::Task<QByteArray> oldest = std::move(pending.front());
            pending.pop_front();
            benchmark::DoNotOptimize(co_await oldest);
        }
        pending.push_back(encoder.encodeRgbaToJpeg(std::move(rgba), w, h, 85));
    }
    // Up to two encodings are still pending after the last page; awaiting them puts all 30 inside
    // the measured time.
    while (!pending.empty()) {
        QCoro::Task<QByteArray> next = std::move(pending.front());
        pending.pop_front();
        benchmark::DoNotOptimize(co_await next);
    }
}

void BM_ExportThirtyPagesVersusEncoding(benchmark::State& state)
{
    // Built outside the loop, so filling the database is not timed.
    ExportFixture fixture;
    const int w = 1240, h = 1754;
    // Each iteration exports to this same path, inside the temporary folder.
    const QString destination = fixture.folder.path() + QStringLiteral("/Notes.pdf");
    double exportMs = 0, encodeMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        testing::await(exportPdfToFile(fixture.service, {}, fixture.texts.get(), QStringLiteral("n"), destination,
                                       QStringLiteral("Notes")),
                       600000);
        exportMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        start = Clock::now();
        // Uses the encoder of the export service itself, with no database or file access in the
        // timed part.
        testing::await(paintAndEncodeAll(*fixture.service.encoder, w, h), 600000);
        encodeMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    const double n = double(state.iterations());
    state.counters["export_ms"] = exportMs / n;
    state.counters["encode_ms"] = encodeMs / n;
    // The ratio of the sums equals the ratio of the means, as both sides ran the same number of
    // times.
    const double ratio = exportMs / encodeMs;
    state.counters["ratio"] = ratio;
    std::printf("pdf_export_ratio: %d pages exported %.1f ms, painted and encoded %.1f ms (means of %d), ratio %.3f "
                "(limit %.1f) %s\n",
                kPages, exportMs / n, encodeMs / n, int(n), ratio, kLimit, ratio <= kLimit ? "PASS" : "FAIL");
    // Checked after the printout, so the figures appear on a failed run too.
    if (ratio > kLimit)
        state.SkipWithError("the export costs more than 1.3 times painting and encoding its pages");
}
// The count is fixed at three, which makes the printed times means of three runs; otherwise the
// library would choose it.
BENCHMARK(BM_ExportThirtyPagesVersusEncoding)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
