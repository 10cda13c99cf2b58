/*
 * Checks how quick notes are read from JSON, kept as one stored text and added to a bounded list.
 * Single items go through readQuickNoteItem, whole texts through encodeQuickNotes and
 * parseQuickNotes, and additions through withQuickNote. Times are fixed milliseconds, so order and
 * round trips can be compared exactly.
 */
#include "app/planner/quick_notes.h"

#include <gtest/gtest.h>

using namespace brivane;

namespace {

using Json = nlohmann::ordered_json;

// Notes lie one second apart, so a larger i is a later note.
QuickNote noteAt(int i)
{
    return QuickNote{QStringLiteral("n%1").arg(i), QStringLiteral("note %1").arg(i),
                     QDateTime::fromMSecsSinceEpoch(1767225600000 + i * 1000).toLocalTime()};
}

} // namespace

TEST(QuickNotes, ItemNeedsStringIdAndTextAndAWholeAt)
{
    // A whole number written as a double, 1767225600000.0, counts as a time, while 1.5 below is
    // refused for its fraction.
    const auto note = readQuickNoteItem(Json{{"id", "n1"}, {"text", "buy chalk"}, {"at", 1767225600000.0}});
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->id, QStringLiteral("n1"));
    EXPECT_EQ(note->at.toMSecsSinceEpoch(), 1767225600000);
    EXPECT_EQ(note->at.timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(readQuickNoteItem(Json{{"id", "a"}, {"text", "x"}, {"at", 1}})); // an integer too
    EXPECT_FALSE(readQuickNoteItem(Json{{"id", 3}, {"text", "x"}, {"at", 1}}));
    EXPECT_FALSE(readQuickNoteItem(Json{{"id", "a"}, {"text", "x"}, {"at", "1"}}));
    EXPECT_FALSE(readQuickNoteItem(Json{{"id", "a"}, {"text", "x"}, {"at", 1.5}}));
    EXPECT_FALSE(readQuickNoteItem(Json{{"id", "a"}, {"text", "x"}}));
    EXPECT_FALSE(readQuickNoteItem(Json::array({1})));
}

TEST(QuickNotes, StoredTextsThatAreNoListReadAsNoNotes)
{
    struct Case {
        std::optional<QString> text;
        std::vector<QString> ids;
    };
    const Case cases[] = {
        {std::nullopt, {}},
        {QString(), {}},
        {QStringLiteral("[{\"id\":\"a\""), {}}, // cut off
        {QStringLiteral("{\"id\":\"a\",\"text\":\"x\",\"at\":1}"), {}},
        {QStringLiteral("\"[]\""), {}},
        {QStringLiteral("[{\"id\":\"a\",\"text\":\"x\",\"at\":1},{\"id\":\"b\",\"text\":\"y\",\"at\":\"2\"},"
                        "{\"id\":\"c\",\"text\":\"z\",\"at\":3}]"),
         {QStringLiteral("a"), QStringLiteral("c")}},
    };
    // The last case shows that a bad item costs only itself: "b" has a text as its time and is
    // dropped, while "a" and "c" stay in their stored order.
    for (const Case& c : cases) {
        std::vector<QString> ids;
        for (const QuickNote& note : parseQuickNotes(c.text))
            ids.push_back(note.id);
        EXPECT_EQ(ids, c.ids) << (c.text ? c.text->toStdString() : "none");
    }
}

TEST(QuickNotes, EncodesCompactKeysInOrderAndReadsBack)
{
    // The quotes and the line break need escaping, and the odd 123 ms would be lost if times were
    // stored in seconds.
    const QuickNote note{QStringLiteral("id-1"), QStringLiteral("Buy \"pens\"\nand ink"),
                         QDateTime::fromMSecsSinceEpoch(1767225600123).toLocalTime()};
    const QString text = encodeQuickNotes({note});
    EXPECT_EQ(text, QStringLiteral(R"([{"id":"id-1","text":"Buy \"pens\"\nand ink","at":1767225600123}])"));
    EXPECT_EQ(parseQuickNotes(text), std::vector<QuickNote>{note});
    EXPECT_EQ(encodeQuickNotes({}), QStringLiteral("[]"));
}

TEST(QuickNotes, NewestFirstAndTheOldestBeyondFiftyDropped)
{
    std::vector<QuickNote> notes;
    // Added oldest first, n0 to n49, so the last one added must end up in front; the fifty-first
    // then pushes out n0.
    for (int i = 0; i < kMaxQuickNotes; ++i)
        notes = withQuickNote(std::move(notes), noteAt(i));
    ASSERT_EQ(notes.size(), size_t(kMaxQuickNotes));
    EXPECT_EQ(notes.front().id, QStringLiteral("n49"));
    EXPECT_EQ(notes.back().id, QStringLiteral("n0"));
    notes = withQuickNote(std::move(notes), noteAt(50));
    ASSERT_EQ(notes.size(), size_t(kMaxQuickNotes));
    EXPECT_EQ(notes.front().id, QStringLiteral("n50"));
    EXPECT_EQ(notes.back().id, QStringLiteral("n1"));
    EXPECT_EQ(parseQuickNotes(encodeQuickNotes(notes)).size(), size_t(kMaxQuickNotes));
}
