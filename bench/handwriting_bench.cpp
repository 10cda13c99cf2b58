// Indexing handwriting through the host's channel against Tesseract alone: 20 pages of five
// printed lines each go through the whole index (database reads, line grouping and drawing, the
// channel, the host's worker thread, the stored rows), and the same line PNGs are read by
// Tesseract directly on this thread. Both take turns in each round, so both see the same
// machine; the best of each is compared (limit 1.3).

#include "app/core/app_database.h"
#include "app/library/handwriting/handwriting_indexer.h"
#include "app/library/handwriting/ink_lines.h"
#include "app/library/handwriting/native_handwriting_recognizer.h"
#include "host/handwriting_channel.h"
#include "platform/channels/method_channel.h"
#include "platform/sql/sql_batch.h"
#include "platform/testing/test_support.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace brivane {
namespace {

constexpr int kPages = 20;
constexpr int kLines = 5;
constexpr int kWords = 4;
constexpr int kRounds = 2;

InkPoints path(std::initializer_list<std::pair<double, double>> points, double dx, double dy)
{
    std::vector<InkPoint> list;
    qint64 t = 0;
    for (const auto& [x, y] : points)
        list.push_back(InkPoint{x + dx, y + dy, 0.5, t += 8});
    return InkPoints(std::span<const InkPoint>(list));
}

// Five lines of four printed words each ("LUNA"), 30 high, lines 60 apart, words 40 apart; each
// line starts a little further right.
std::vector<InkPoints> pageStrokes()
{
    std::vector<InkPoints> strokes;
    for (int line = 0; line < kLines; ++line) {
        for (int word = 0; word < kWords; ++word) {
            const double dx = 40 + 12 * line + 142 * word;
            const double dy = 80 + 60 * line;
            strokes.push_back(path({{0, 0}, {0, 30}, {18, 30}}, dx, dy));
            strokes.push_back(path({{28, 0}, {28, 24}, {31, 29}, {37, 31}, {43, 29}, {46, 24}, {46, 0}}, dx, dy));
            strokes.push_back(path({{56, 30}, {56, 0}, {74, 30}, {74, 0}}, dx, dy));
            strokes.push_back(path({{84, 30}, {93, 0}, {102, 30}}, dx, dy));
            strokes.push_back(path({{88, 18}, {98, 18}}, dx, dy));
        }
    }
    return strokes;
}

// All pages in one transaction: the set-up is not measured, and one commit per stroke would
// sync the file thousands of times.
QCoro::Task<> writePages(std::shared_ptr<AppDatabase> db, std::vector<InkPoints> strokes)
{
    auto writing = db->batch([&strokes](SqlBatch& batch) {
        batch.customStatement(
            QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Bench', 0, 0)"),
            {}, {{QStringLiteral("notebooks"), UpdateKind::insert}});
        for (int page = 0; page < kPages; ++page) {
            const QString pageId = QStringLiteral("p%1").arg(page);
            batch.customStatement(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) "
                                                 "VALUES (?, 'n1', ?, 'blank')"),
                                  {pageId, page}, {{QStringLiteral("pages"), UpdateKind::insert}});
            for (size_t i = 0; i < strokes.size(); ++i)
                batch.customStatement(
                    QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) "
                                   "VALUES (?, ?, ?, 'pen', -16777216, 2.5, ?)"),
                    {pageId + QStringLiteral("-") + QString::number(i), pageId, int(i), encodeInkPoints(strokes[i])},
                    {{QStringLiteral("strokes"), UpdateKind::insert}});
        }
    });
    co_await std::move(writing);
}

QCoro::Task<int> indexAll(std::shared_ptr<HandwritingIndexer> indexer)
{
    int pages = 0;
    while (true) {
        auto indexing = indexer->indexNextHandwritingPage(QStringLiteral("en-US"));
        if (!co_await std::move(indexing))
            break;
        ++pages;
    }
    co_return pages;
}

void BM_IndexingThroughTheChannelOverTesseractAlone(benchmark::State& state)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("tmp"));
    const QString root = folder.path();
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(
        DatabaseLocations{[root] { return root + QStringLiteral("/tmp"); }, [root] { return root; }}));
    const std::vector<InkPoints> strokes = pageStrokes();
    testing::await(writePages(db, strokes), 600000);

    Messenger messenger;
    HandwritingChannel::registerChannel(messenger.hostEnd());
    auto recognizer = std::make_shared<NativeHandwritingRecognizer>(true, &messenger.appEnd());
    auto indexer = std::make_shared<HandwritingIndexer>(db, recognizer);

    // The same line images, drawn once, for Tesseract alone.
    std::vector<QByteArray> pngs;
    for (int page = 0; page < kPages; ++page)
        for (const InkLine& line : groupInkLines(strokes))
            pngs.push_back(renderInkLinePng(line.strokes));
    TesseractEngines engines;
    // Both sides start with their engine made.
    const QString first = engines.recognize(pngs.front(), QStringLiteral("en-US"));
    testing::await(recognizer->recognize(groupInkLines(strokes).front().strokes, QStringLiteral("en-US"), {}, 1, 1));

    double bestChannel = 1e30;
    double bestAlone = 1e30;
    int indexed = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            int lines = 0;
            for (const QByteArray& png : pngs)
                lines += engines.recognize(png, QStringLiteral("en-US")).isEmpty() ? 0 : 1;
            bestAlone = std::min(bestAlone, double(clock.nsecsElapsed()));
            benchmark::DoNotOptimize(lines);

            testing::await(indexer->clearHandwritingTexts());
            clock.restart();
            indexed = testing::await(indexAll(indexer), 600000);
            bestChannel = std::min(bestChannel, double(clock.nsecsElapsed()));
        }
    }
    const double ratio = bestChannel / bestAlone;
    state.counters["channel_ms"] = bestChannel / 1e6;
    state.counters["tesseract_ms"] = bestAlone / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("%d pages of %d lines (read as \"%s\"): through the channel %.1f ms, Tesseract alone %.1f ms; "
                "ratio %.3f (limit 1.3) %s\n",
                indexed, kLines, first.toUtf8().constData(), bestChannel / 1e6, bestAlone / 1e6, ratio,
                ratio <= 1.3 && indexed == kPages ? "PASS" : "FAIL");
    if (indexed != kPages)
        state.SkipWithError("not every page was indexed");
    else if (ratio > 1.3)
        state.SkipWithError("indexing through the channel costs more than 1.3 times Tesseract alone");
}
BENCHMARK(BM_IndexingThroughTheChannelOverTesseractAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace brivane
