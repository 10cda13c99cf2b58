#pragma once

// A real database with notebook "n1", helpers that write pages and strokes, a scripted
// recogniser and pauses on a clock the test moves.

#include "app/core/tests/database_fixture.h"
#include "app/library/handwriting/handwriting_indexer.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <stdexcept>

namespace brivane::testing {

// A stroke through the points (x, y pairs).
inline InkPoints inkPath(std::initializer_list<std::pair<double, double>> points)
{
    std::vector<InkPoint> list;
    qint64 t = 0;
    for (const auto& [x, y] : points)
        list.push_back(InkPoint{x, y, 0.5, t += 8});
    return InkPoints(std::span<const InkPoint>(list));
}

// Answers each line with `answer` (by default the number of the line's strokes as text, so a
// test sees which line it got); counts calls; can be held, made to throw, or be not ready.
class ScriptedRecognizer final : public HandwritingRecognizer {
public:
    QCoro::Task<bool> isModelReady(QString language) override
    {
        readyChecks.append(language);
        co_return ready;
    }
    QCoro::Task<bool> downloadModel(QString language) override
    {
        downloads.append(language);
        while (downloadHeld) {
            auto tick = QCoro::sleepFor(std::chrono::milliseconds(2));
            co_await tick;
        }
        co_return downloadSucceeds;
    }
    QCoro::Task<> deleteModel(QString language) override
    {
        deletions.append(language);
        if (deleteThrows)
            throw std::runtime_error("cannot delete");
        co_return;
    }
    QCoro::Task<QString> recognize(std::vector<InkPoints> strokes, QString language, QString context, double,
                                   double) override
    {
        languages.append(language);
        contexts.append(context);
        ++inFlight;
        while (held) {
            auto tick = QCoro::sleepFor(std::chrono::milliseconds(2));
            co_await tick;
        }
        --inFlight;
        if (throws)
            throw std::runtime_error("recogniser failed");
        const int line = int(contexts.size()) - 1;
        co_return answer ? answer(line, strokes) : QString::number(strokes.size());
    }

    bool ready = true;
    bool downloadSucceeds = true;
    bool downloadHeld = false;
    bool deleteThrows = false;
    bool throws = false;
    bool held = false;
    int inFlight = 0;
    std::function<QString(int line, const std::vector<InkPoints>&)> answer;
    QStringList readyChecks, downloads, deletions, languages, contexts;
};

// Pauses on a clock the test moves: each ends when advanceTo() reaches its end; each records
// what it asked for.
class ManualPauses {
public:
    qint64 now() const { return now_; }
    const std::vector<qint64>& asked() const { return asked_; }

    QCoro::Task<> pause(std::chrono::milliseconds duration)
    {
        asked_.push_back(duration.count());
        co_await Wait{this, now_ + duration.count()};
    }

    // Moves the clock and resumes, in order, the pauses that end by then.
    void advanceTo(qint64 time)
    {
        now_ = time;
        std::vector<std::pair<qint64, std::coroutine_handle<>>> due;
        std::erase_if(waiting_, [&](const auto& entry) {
            if (entry.first > now_)
                return false;
            due.push_back(entry);
            return true;
        });
        for (const auto& entry : due)
            entry.second.resume();
    }
    size_t waiting() const { return waiting_.size(); }

private:
    struct Wait {
        ManualPauses* pauses;
        qint64 until;
        bool await_ready() const { return until <= pauses->now_; }
        void await_suspend(std::coroutine_handle<> handle) { pauses->waiting_.emplace_back(until, handle); }
        void await_resume() const { }
    };

    qint64 now_ = 0;
    std::vector<qint64> asked_;
    std::vector<std::pair<qint64, std::coroutine_handle<>>> waiting_;
};

class HandwritingDatabaseTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Notes', 0, 0)"));
    }

    void addPage(const QString& id)
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) "
                            "VALUES (?, 'n1', (SELECT count(*) FROM pages), 'blank')"),
             {id}, {{QStringLiteral("pages"), UpdateKind::insert}});
    }
    void deletePage(const QString& id)
    {
        exec(QStringLiteral("DELETE FROM pages WHERE id = ?"), {id}, {{QStringLiteral("pages"), UpdateKind::delete_}});
    }
    void addStroke(const QString& pageId, const InkPoints& points, const QString& tool = QStringLiteral("pen"))
    {
        const QString id = pageId + QStringLiteral("-s") + QString::number(++strokeCount_);
        exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) "
                            "VALUES (?, ?, ?, ?, -16777216, 2.5, ?)"),
             {id, pageId, strokeCount_, tool, encodeInkPoints(points)},
             {{QStringLiteral("strokes"), UpdateKind::insert}});
    }
    // Two lines of one stroke each, 40 apart: the page reads as two texts.
    void addTwoLines(const QString& pageId)
    {
        addStroke(pageId, inkPath({{10, 50}, {60, 70}}));
        addStroke(pageId, inkPath({{10, 100}, {60, 120}}));
    }

    // Body and signature of a page's stored text; none when it has no row.
    std::optional<std::pair<QString, QString>> inkText(const QString& pageId)
    {
        const SqlRows rows =
            query(QStringLiteral("SELECT body, signature FROM ink_page_texts WHERE page_id = ?"), {pageId});
        if (rows.isEmpty())
            return std::nullopt;
        return std::make_pair(rows.at(0, 0).toText(), rows.at(0, 1).toText());
    }
    qint64 version(const QString& pageId)
    {
        return scalar(QStringLiteral("SELECT version FROM ink_changes WHERE page_id = ?"), {pageId}).toInteger();
    }
    QStringList pagesMatching(const QString& words)
    {
        const SqlRows rows = query(QStringLiteral("SELECT t.page_id FROM ink_text_fts f JOIN ink_page_texts t ON "
                                                  "t.rowid = f.rowid WHERE ink_text_fts MATCH ? ORDER BY t.page_id"),
                                   {words});
        QStringList ids;
        for (int i = 0; i < rows.size(); ++i)
            ids.push_back(rows.at(i, 0).toText());
        return ids;
    }

private:
    int strokeCount_ = 0;
};

} // namespace brivane::testing
