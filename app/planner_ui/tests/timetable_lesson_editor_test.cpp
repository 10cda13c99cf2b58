// The lesson form: moving the start keeps the length within 15 minutes to 24:00, a start after
// 23:45 is refused, the save rules for the subject, the end and blank texts, and deleting.

#include "app/planner_ui/timetable_lesson_editor.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/theme/app_theme.h"
#include "platform/testing/test_support.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;

TEST(LessonTimesTest, MovingTheStart)
{
    struct Case {
        int start, end, chosen;
        std::optional<std::pair<int, int>> expected;
    };
    // Times are minutes after midnight, and a row gives the old start, the old end and the chosen
    // start. In the last row the length is 1440 - 540 = 900 minutes, so the new end is 480 + 900 =
    // 1380.
    const Case cases[] = {
        {540, 660, 600, std::pair{600, 720}},    // 10:00 keeps two hours
        {540, 660, 1410, std::pair{1410, 1440}}, // 23:30 ends at 24:00
        {540, 660, 1425, std::pair{1425, 1440}}, // 23:45 still 15 minutes
        {540, 660, 1426, std::nullopt},          // 23:46 refused
        {540, 545, 300, std::pair{300, 315}},    // at least 15 minutes
        {540, 1440, 480, std::pair{480, 1380}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(moveLessonStart(c.start, c.end, c.chosen), c.expected) << c.chosen;
}

class LessonEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.show();
    }
    // Passing std::nullopt opens the form for a new lesson. Each result is appended to the
    // fixture's list, so a test can count saves and deletions as well as read them.
    LessonEditor* open(std::optional<TimetableLesson> lesson)
    {
        auto* editor = new LessonEditor(std::move(lesson), &window);
        editor->onResult = [this](const LessonEditorResult& result) { results.push_back(result); };
        editor->show();
        return editor;
    }
    void pickWith(LessonEditor* editor, std::optional<QTime> time)
    {
        // Answers with the given time without showing a dialog; std::nullopt plays a picker closed
        // without a choice.
        editor->setTimePicker([time](QWidget*, QTime) -> QCoro::Task<std::optional<QTime>> { co_return time; });
    }
    QWidget window;
    std::vector<LessonEditorResult> results;
};

TEST_F(LessonEditorTest, ANewLessonNeedsASubjectAndDefaultsToMondayMorning)
{
    LessonEditor* editor = open(std::nullopt);
    editor->subjectField()->setText(QStringLiteral("   "));
    editor->save();
    // A subject of spaces alone counts as blank: the form marks the field and reports no result.
    EXPECT_TRUE(editor->subjectErrorShown());
    EXPECT_TRUE(results.empty());
    editor->subjectField()->setText(QStringLiteral(" Fisica "));
    // QLineEdit sends textEdited only for typing, not for setText, so the test emits it to have
    // the error cleared.
    emit editor->subjectField()->textEdited(editor->subjectField()->text());
    EXPECT_FALSE(editor->subjectErrorShown());
    editor->roomField()->setText(QStringLiteral("  B2 "));
    editor->save();
    ASSERT_EQ(results.size(), 1u);
    // The untouched day and times give Monday, 9:00 to 11:00, and the spaces around both texts are
    // trimmed.
    EXPECT_EQ(results[0].lesson,
              (TimetableLesson{1, 540, 660, QStringLiteral("Fisica"), QStringLiteral("B2"), std::nullopt}));
}

TEST_F(LessonEditorTest, PickedTimesAndTheSavedEnd)
{
    LessonEditor* editor = open(TimetableLesson{3, 540, 660, QStringLiteral("A"), std::nullopt, std::nullopt});
    pickWith(editor, QTime(23, 50));
    await(editor->pickLessonTime(LessonTimeField::start));
    // 23:50 is minute 1430, past the last allowed start of 1425, so neither time moves.
    EXPECT_EQ(std::pair(editor->start(), editor->end()), std::pair(540, 660));
    pickWith(editor, std::nullopt);
    await(editor->pickLessonTime(LessonTimeField::start));
    EXPECT_EQ(editor->start(), 540);
    pickWith(editor, QTime(8, 0));
    await(editor->pickLessonTime(LessonTimeField::end));
    // An end before the start is held as picked; only saving corrects it.
    EXPECT_EQ(editor->end(), 480);
    editor->save();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].lesson->day, 3);
    // The end of 480 lies before the start, so the saved end becomes an hour after it: 540 + 60 =
    // 600.
    EXPECT_EQ(std::pair(results[0].lesson->start, results[0].lesson->end), std::pair(540, 600));

    LessonEditor* late = open(TimetableLesson{1, 1410, 1440, QStringLiteral("B"), std::nullopt, std::nullopt});
    pickWith(late, QTime(23, 0));
    await(late->pickLessonTime(LessonTimeField::end));
    late->save();
    // An hour after 1410 would be 1470, so the end stops at 1440. Index 1 is used because the
    // first editor's save filled index 0.
    EXPECT_EQ(std::pair(results[1].lesson->start, results[1].lesson->end), std::pair(1410, 1440));
}

TEST_F(LessonEditorTest, DeletingGivesAResultWithoutALesson)
{
    LessonEditor* editor = open(TimetableLesson{2, 540, 660, QStringLiteral("A"), std::nullopt, std::nullopt});
    editor->remove();
    ASSERT_EQ(results.size(), 1u);
    // The empty lesson is what marks a deletion; a refused save gives no result at all.
    EXPECT_FALSE(results[0].lesson);
    LessonEditor* fresh = open(std::nullopt);
    fresh->remove(); // a new lesson has nothing to delete
    EXPECT_EQ(results.size(), 1u);
}

} // namespace
} // namespace brivane
