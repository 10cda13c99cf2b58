// Answering one card of a 500-card deck through the saved row (the card reviewed, the material
// encoded and written by the study store) against what the write costs anyway: an nlohmann dump
// of the same content and a plain sqlite3 UPDATE of that text. Both take turns in each round on
// the same file; the best of each is compared, and the verdict reports an error above 1.5 times
// the floor.

#include "app/ai/study_material.h"
#include "app/ai/study_run.h"
#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/study/study_review.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace brivane;
using Json = nlohmann::ordered_json;

constexpr int kCards = 500;
// plainWrite binds the same id as a literal, so the two must change together or its UPDATE matches
// no row.
const QString kId = QStringLiteral("deck-1");

// Every card differs by its number, so no two texts are alike. Card 37, for example, gets 37 % 6 =
// 1, the date 8 March 2026 (1 March plus 37 % 30 = 7 days) and a source position of 37,000 ms.
StudyMaterial deck()
{
    StudyMaterial m;
    for (int i = 0; i < kCards; ++i)
        m.cards.append(Flashcard{QStringLiteral("What does the membrane of cell %1 keep apart?").arg(i),
                                 QStringLiteral("The inside of cell %1 from its surroundings, letting some molecules "
                                                "through.")
                                     .arg(i),
                                 SourceRef{QStringLiteral("The membrane keeps the cell apart."), 0,
                                           std::chrono::milliseconds(1000 * i), std::nullopt},
                                 i % 6, QDate(2026, 3, 1).addDays(i % 30)});
    return m;
}

struct Setup {
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db;
    // Initialised before the constructor's body runs, which encodes it into the row. Both sides
    // later start from this same deck.
    StudyMaterial material = deck();

    Setup()
    {
        QDir(folder.path()).mkpath("tmp");
        const QString path = folder.path();
        db = std::make_shared<AppDatabase>(
            openDatabaseConnection(DatabaseLocations{[path] { return path + "/tmp"; }, [path] { return path; }}));
        // In the order of the question marks: id, title, sources, content. The kind, the engine
        // and both times are fixed in the SQL.
        SqlArgs args{kId, QStringLiteral("Cells"), encodeStudySourcesText({}), encodeStudyMaterialText(material)};
        // Waited for, so that the row exists before either side updates it.
        testing::await(db->customStatement(
            QStringLiteral("INSERT INTO study_docs (id, title, kind, engine, sources, content, created_at, updated_at) "
                           "VALUES (?, ?, 'flashcards', 'cloud', ?, ?, 0, 0)"),
            std::move(args), {}));
    }
    QByteArray path() const { return (folder.path() + "/varnelode.sqlite").toUtf8(); }
};

// The deck's row is written on the first call, which the benchmark makes before its rounds.
Setup& data()
{
    static Setup setup;
    return setup;
}

// The floor: the same content as JSON text, dumped and written by one prepared UPDATE.
double plainWrite(int round)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(data().path().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The app's own connection to this file is still open. If it holds a lock, the write waits up
    // to five seconds instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    // The JSON tree is built before the clock starts, so the floor counts the dump to text and not
    // the encoding.
    const Json content = encodeStudyMaterial(data().material);
    QElapsedTimer clock;
    clock.start();
    const std::string text = content.dump();
    sqlite3_stmt* statement = nullptr;
    // There is no BEGIN, so the UPDATE is a transaction of its own and its commit falls within the
    // measured step.
    sqlite3_prepare_v2(db, "UPDATE study_docs SET content = ?, updated_at = ? WHERE id = ?", -1, &statement, nullptr);
    // SQLITE_STATIC makes no copy, so the text must stay alive and unchanged until the statement
    // is finalized.
    sqlite3_bind_text(statement, 1, text.data(), int(text.size()), SQLITE_STATIC);
    sqlite3_bind_int64(statement, 2, round);
    sqlite3_bind_text(statement, 3, "deck-1", -1, SQLITE_STATIC);
    sqlite3_step(statement);
    // Must come before sqlite3_close, which refuses to close a connection that still has a
    // statement.
    sqlite3_finalize(statement);
    const double elapsed = double(clock.nsecsElapsed());
    sqlite3_close(db);
    return elapsed;
}

// Writes the same row as plainWrite, but times the copy of the deck, the review, and the save
// through the store until it has finished.
double answerThroughStore(int round)
{
    StudyDocStore store(data().db);
    QElapsedTimer clock;
    clock.start();
    // A copy, so the shared deck keeps its first state and each round saves a deck with just one
    // card reviewed, not one that gathers the answers of earlier rounds.
    StudyMaterial material = data().material;
    // The remainder keeps the index inside the deck: round 3 answers card 3, and round 500 would
    // begin again at card 0.
    const int index = round % kCards;
    // The time of the answer is fixed, so a run does not depend on today's date.
    material.cards[index] =
        reviewFlashcard(material.cards[index], ReviewAnswer::easy, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // Answers how many rows changed. The deck has one row, so another count means the time is not
    // that of a real save.
    const qint64 changed = testing::await(store.saveStudyMaterial(kId, std::move(material)));
    const double elapsed = double(clock.nsecsElapsed());
    if (changed != 1)
        std::printf("unexpected change count\n");
    return elapsed;
}

void BM_AnswerOneCardOverPlainWrite(benchmark::State& state)
{
    data();
    // One untimed turn for each side as round 0, so first-run costs stay out of the comparison.
    plainWrite(0);
    answerThroughStore(0);
    double bestPlain = 1e30;
    double bestStore = 1e30;
    // Runs on across iterations and is shared by both sides: the 15 turns use rounds 1 to 15,
    // which become the plain write's updated_at and the index of the card answered.
    int round = 1;
    for (auto _ : state) {
        for (int i = 0; i < 15; ++i, ++round) {
            bestPlain = std::min(bestPlain, plainWrite(round));
            bestStore = std::min(bestStore, answerThroughStore(round));
        }
    }
    // The best times are compared, so a single slow turn, such as a delayed sync, does not decide
    // the verdict.
    const double ratio = bestStore / bestPlain;
    state.counters["store_ms"] = bestStore / 1e6;
    state.counters["plain_ms"] = bestPlain / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("one card of a %d-card deck answered and saved: %.2f ms; nlohmann dump and plain sqlite3 UPDATE: "
                "%.2f ms; ratio %.2f (limit 1.5) %s\n",
                kCards, bestStore / 1e6, bestPlain / 1e6, ratio, ratio <= 1.5 ? "PASS" : "FAIL");
    if (ratio > 1.5)
        state.SkipWithError("answering a card costs more than 1.5 times a plain write of the deck");
}
BENCHMARK(BM_AnswerOneCardOverPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
