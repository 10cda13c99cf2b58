// The replay's stroke links: the search over them, the binding's updates, and the query that
// reads them from a real database.

#include "app/editor/wiring/playback_links.h"

#include "app/core/tests/database_fixture.h"

namespace brivane {
namespace {

using namespace std::chrono_literals;
using testing::await;

// Page ids follow the argument order, since the size is read before the link is added: {5000,
// 1000} gives p0 at 5000 ms and p1 at 1000 ms. Nothing is sorted here.
std::vector<PlaybackLink> linksAt(std::initializer_list<int> ms)
{
    std::vector<PlaybackLink> links;
    for (int at : ms)
        links.push_back({QStringLiteral("p%1").arg(links.size()), std::chrono::milliseconds(at)});
    return links;
}

TEST(PlaybackLinksTest, UpperBoundCountsLinksAtOrBeforeTheTime)
{
    PlaybackBinding binding;
    // Written straight into the field, past the sorting in `setPlaybackLinks`, so the times must
    // be given in ascending order for the search to work.
    binding.links = linksAt({1000, 1000, 5000});
    struct Case {
        std::chrono::microseconds at;
        // 999999us is one microsecond short of the first two links and must not be rounded up to
        // them. At 1000ms both duplicates count at once, so the result goes from 0 to 2.
        int passed;
    } cases[] = {{0us, 0}, {999ms, 0}, {999999us, 0}, {1000ms, 2}, {4999ms, 2}, {5000ms, 3}, {1h, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.count());
        EXPECT_EQ(upperBoundByTime(binding, c.at), c.passed);
    }
    EXPECT_EQ(upperBoundByTime(binding, 1000ms), 2); // the millisecond form
    EXPECT_EQ(upperBoundByTime(PlaybackBinding{}, 1000ms), 0);
}

TEST(PlaybackLinksTest, BindingRecountsAndNotifiesOnlyOnANewCount)
{
    PlaybackBinding binding;
    int notified = 0;
    binding.addListener([&] { ++notified; });
    // Setting the field directly neither recounts nor notifies. The single notification below
    // therefore comes from `setPlaybackLinks`, which counts against this position.
    binding.position = 1000ms;
    setPlaybackLinks(binding, linksAt({5000, 1000, 1000})); // sorted on the way in
    EXPECT_EQ(binding.passedCount, 2);
    EXPECT_EQ(binding.links.front().at, 1000ms);
    EXPECT_EQ(binding.links.back().at, 5000ms);
    EXPECT_EQ(notified, 1);

    setPlaybackPosition(binding, 3000ms); // still two passed: no notification
    EXPECT_EQ(binding.position, 3000ms);
    EXPECT_EQ(notified, 1);
    setPlaybackPosition(binding, 5000ms);
    EXPECT_EQ(binding.passedCount, 3);
    EXPECT_EQ(notified, 2);
    // Moving backwards recounts too: 999 ms lies before every link, so the count drops from 3 to 0
    // in one notification.
    setPlaybackPosition(binding, 999ms);
    EXPECT_EQ(binding.passedCount, 0);
    EXPECT_EQ(notified, 3);
}

class PlaybackLinksQueryTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The rows below refer to notebook n1 and its pages p1 and p2, so this has to come first.
        addNotebookWithPages();
        exec("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n2', 'Other', 0, 0)");
        exec("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('q1', 'n2', 0, 'ruled')");
        for (const char* id : {"r1", "r2"})
            exec("INSERT INTO recordings (id, notebook_id, title, created_at, duration_ms, status) "
                 "VALUES (?, 'n1', 'R', 0, 0, 'done')",
                 {QString::fromLatin1(id)});
        addStroke("late", "p1");
        addStroke("early", "p2");
        addStroke("elsewhere", "q1");
        addStroke("otherRecording", "p1");
        addStroke("unlinked", "p2");
        // The later offset is inserted first, so the ascending order expected from the query
        // cannot come from insertion order. The stroke "unlinked" gets no row here and must not
        // turn up in any result.
        link("late", "r1", 5000);
        link("early", "r1", 1000);
        link("elsewhere", "r1", 3000);
        link("otherRecording", "r2", 2000);
    }
    void link(const char* stroke, const char* recording, qint64 ms)
    {
        exec("INSERT INTO stroke_audio (stroke_id, recording_id, at_ms) VALUES (?, ?, ?)",
             {QString::fromLatin1(stroke), QString::fromLatin1(recording), ms});
    }
    std::vector<PlaybackLink> load(const char* notebook, const char* recording)
    {
        return await(loadPlaybackLinks(db, QString::fromLatin1(notebook), QString::fromLatin1(recording)));
    }
};

TEST_F(PlaybackLinksQueryTest, LinksOfTheNotebookAndRecordingByOffset)
{
    EXPECT_EQ(load("n1", "r1"), (std::vector<PlaybackLink>{{"p2", 1000ms}, {"p1", 5000ms}}));
    // Recording r1 belongs to n1, yet its link to a stroke on q1 is found under n2: the notebook
    // is matched through the stroke's page, not through the recording.
    EXPECT_EQ(load("n2", "r1"), (std::vector<PlaybackLink>{{"q1", 3000ms}}));
    EXPECT_EQ(load("n1", "r2"), (std::vector<PlaybackLink>{{"p1", 2000ms}}));
    EXPECT_TRUE(load("n1", "none").empty());
}

} // namespace
} // namespace brivane
