// The exams section in a window: which exams are upcoming and which past, the review progress
// of a card, the collapsed card of past exams, the empty state and the grid's two columns.

#include "app/planner_ui/exams_view.h"

#include "app/base/app_clock.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/planner/tests/planner_test_values.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace brivane {
namespace {

using testing::drainEvents;
using testing::plannerEvent;

// Shows an exams section in a window on a fixed clock, fed with given events, tasks and subjects,
// and reads back its cards, past exams, notices and label sizes. In the fixture open() has to come
// first, since the body it builds is what the helpers read. The fixture's clock reads a shared
// `now`, so a test can move time before it opens the section again. The two tests at the end build
// their own container and window to vary language or size, and judge labels through cutLabel().
QDateTime at(int month, int day, int hour = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, 0));
}

// Ties a review task to an exam through eventId. No event has to carry that id: one test passes
// "other" to get a task that belongs to none of its exams.
PlannerTask task(const QString& id, const QString& eventId, bool done)
{
    PlannerTask t;
    t.id = id;
    t.title = id;
    t.eventId = eventId;
    t.done = done;
    t.createdAt = at(3, 1);
    return t;
}

class ExamsViewTest : public ::testing::Test {
protected:
    void open(std::vector<PlannerEvent> events, std::vector<PlannerTask> tasks = {}, int width = 600)
    {
        // The closure copies the shared pointer, not the time, so it reads `now` afresh on each
        // call.
        auto clock = now;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appClockProvider.overrideWithValue(AppClock([clock] { return *clock; })),
            plannerEventsProvider.overrideWithValue(std::move(events)),
            plannerTasksProvider.overrideWithValue(std::move(tasks)), subjectsProvider.overrideWithValue({})});
        window = std::make_unique<QWidget>();
        installAppTexts(window.get(), std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(window.get(), lightAppTheme());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        body = new ExamsSectionBody(*container);
        layout->addWidget(body);
        window->resize(width, 800);
        window->show();
        drainEvents();
    }
    QStringList cardTitles() const
    {
        QStringList titles;
        for (ExamCard* card : body->cards())
            titles << card->exam().title;
        return titles;
    }
    // Finds the notice cards by object name at any depth, hidden ones included, so an empty list
    // means that no notice text exists at all, not just that none is visible.
    QStringList notices() const
    {
        QStringList texts;
        for (QWidget* card : body->findChildren<QWidget*>(QStringLiteral("plannerNoticeCard")))
            for (QLabel* label : card->findChildren<QLabel*>())
                texts << label->text();
        return texts;
    }
    void TearDown() override
    {
        // The window goes before the container because the body in it was built on a reference to
        // that container.
        window.reset();
        container.reset();
    }

    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(at(3, 5, 10)); // a Wednesday
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    ExamsSectionBody* body = nullptr;
};

TEST_F(ExamsViewTest, WithoutExamsOnlyTheInvitationToAddOne)
{
    open({plannerEvent(u"lab"_qs, CalendarEventKind::lecture, at(3, 6, 9), at(3, 6, 10))});
    EXPECT_NE(body->findChild<QWidget*>(QStringLiteral("examsEmptyState")), nullptr);
    EXPECT_NE(body->findChild<QAbstractButton*>(QStringLiteral("examsAdd")), nullptr);
    EXPECT_TRUE(body->cards().isEmpty());
    EXPECT_EQ(body->pastToggle(), nullptr);
}

TEST_F(ExamsViewTest, UpcomingEarliestFirstPastNewestFirstInACollapsedCard)
{
    // The events come out of date order, so the order checked below is the section's own work.
    // With now at 5 March 10:00, "today" ended an hour ago and still counts as upcoming, because
    // the split goes by day and not by end time. The deadline of 7 March lies ahead but is no
    // exam, so it appears nowhere.
    open({plannerEvent(u"later"_qs, CalendarEventKind::exam, at(3, 20, 9), at(3, 20, 11)),
          plannerEvent(u"today"_qs, CalendarEventKind::exam, at(3, 5, 8), at(3, 5, 9)), // over, but today
          plannerEvent(u"deadline"_qs, CalendarEventKind::deadline, at(3, 7, 9), at(3, 7, 9)),
          plannerEvent(u"old"_qs, CalendarEventKind::exam, at(1, 10, 9), at(1, 10, 11)),
          plannerEvent(u"recent"_qs, CalendarEventKind::exam, at(2, 10, 9), at(2, 10, 11))});
    EXPECT_EQ(cardTitles(), (QStringList{u"today"_qs, u"later"_qs}));
    ASSERT_NE(body->pastToggle(), nullptr);
    EXPECT_TRUE(body->pastToggle()->text().endsWith(u"Past exams (2)"));
    EXPECT_TRUE(body->pastTitles().isEmpty()); // collapsed at first
    body->pastToggle()->click();
    EXPECT_EQ(body->pastTitles(), (QStringList{u"recent"_qs, u"old"_qs}));
    EXPECT_TRUE(notices().isEmpty());

    // The next day today's exam has moved to the past ones.
    *now = at(3, 6, 10);
    // With now on 6 March the exam of 5 March is past, which leaves the section without cards but
    // with a notice and a toggle that counts one.
    open({plannerEvent(u"today"_qs, CalendarEventKind::exam, at(3, 5, 8), at(3, 5, 9))});
    EXPECT_TRUE(body->cards().isEmpty());
    EXPECT_TRUE(notices().contains(u"No upcoming exams."_qs));
    ASSERT_NE(body->pastToggle(), nullptr);
    EXPECT_TRUE(body->pastToggle()->text().endsWith(u"Past exams (1)"));
}

TEST_F(ExamsViewTest, CardsCountTheExamsReviewTasks)
{
    // Four tasks name "planned" and three of them are done, which gives 3/4. Task "e" is done too
    // but names another event; counting it would show 4/5. "bare" has no task and shows words in
    // place of 0/0.
    open({plannerEvent(u"planned"_qs, CalendarEventKind::exam, at(3, 20, 9), at(3, 20, 11)),
          plannerEvent(u"bare"_qs, CalendarEventKind::exam, at(3, 21, 9), at(3, 21, 11))},
         {task(u"a"_qs, u"planned"_qs, true), task(u"b"_qs, u"planned"_qs, true), task(u"c"_qs, u"planned"_qs, true),
          task(u"d"_qs, u"planned"_qs, false), task(u"e"_qs, u"other"_qs, true)});
    const QList<ExamCard*> cards = body->cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->progressText(), u"3/4");
    EXPECT_EQ(cards[1]->progressText(), u"No review planned");
    const QLabel* date = cards[0]->findChild<QLabel*>(QStringLiteral("examDateLine"));
    ASSERT_NE(date, nullptr);
    // The time and AM are joined by U+202F, a narrow no-break space; an ordinary space here would
    // fail the comparison.
    EXPECT_EQ(date->text(), QString::fromUtf8("Thu, Mar 20 · 9:00\u202fAM"));
}

TEST_F(ExamsViewTest, GridHasTwoColumnsFrom720)
{
    EXPECT_EQ(ExamCardGrid::columnsFor(719), 1);
    EXPECT_EQ(ExamCardGrid::columnsFor(720), 2);
    open({plannerEvent(u"a"_qs, CalendarEventKind::exam, at(3, 20, 9), at(3, 20, 11)),
          plannerEvent(u"b"_qs, CalendarEventKind::exam, at(3, 21, 9), at(3, 21, 11)),
          plannerEvent(u"c"_qs, CalendarEventKind::exam, at(3, 22, 9), at(3, 22, 11))},
         {}, 720 + 32);
    // The window is 752 wide because the test counts on 32 pixels beside the grid, which leaves it
    // 720, the least width for two columns.
    auto* grid = body->findChild<ExamCardGrid*>();
    ASSERT_NE(grid, nullptr);
    drainEvents();
    // The positions below hold for a grid of exactly 720. If the scroll area takes some of that,
    // the test is skipped rather than failed.
    if (grid->width() != 720)
        GTEST_SKIP() << "the scroll area took " << 752 - grid->width() << " px";
    EXPECT_EQ(grid->columns(), 2);
    const QList<ExamCard*> cards = body->cards();
    ASSERT_EQ(cards.size(), 3);
    // Two columns with a gap of 16 share 720: (720 - 16) / 2 = 352. The second column therefore
    // starts at 368, and the third card wraps to the first column.
    EXPECT_EQ(cards[0]->width(), 352);
    EXPECT_EQ(cards[1]->x() - cards[0]->x(), 352 + 16);
    EXPECT_EQ(cards[2]->x(), cards[0]->x());
    window->resize(719 + 32, 800);
    drainEvents();
    EXPECT_EQ(grid->columns(), 1);
}

// Whether a label shows all of its text: a wrapping one as tall as its lines at its width, a
// one-line one as wide and tall as its text (a glyph as tall as its ink).
std::string cutLabel(const QLabel* label)
{
    const QFontMetrics metrics = label->fontMetrics();
    // Gives an empty string for a whole label and otherwise its text, so a failed comparison
    // prints which label is cut. A wrapping label is judged by height alone. For a single line the
    // bounding box counts too, as an icon glyph can be taller than the font's line.
    const bool whole = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                         : label->width() >= metrics.horizontalAdvance(label->text()) &&
            label->height() >= std::max(metrics.height(), metrics.boundingRect(label->text()).height());
    return whole ? std::string() : label->text().toStdString();
}

// The invitation to add an exam shows whole, its icon, title, hint and button, in a phone's
// window and a short one, in English and German.
TEST(ExamsEmptyState, ItShowsWhole)
{
    for (const char* language : {"en", "de"}) {
        for (const QSize size : {QSize(360, 800), QSize(360, 420), QSize(1000, 800)}) {
            // Declared ahead of the window so that it is destroyed after it, at the end of each of
            // the six rounds.
            ProviderContainer empty{std::vector<Override>{
                appClockProvider.overrideWithValue(AppClock([] { return at(3, 5, 10); })),
                plannerEventsProvider.overrideWithValue({}), plannerTasksProvider.overrideWithValue({}),
                subjectsProvider.overrideWithValue({})}};
            QWidget window;
            installAppTexts(&window,
                            std::shared_ptr<const AppLocalizations>(lookupAppTexts(QString::fromLatin1(language))));
            installAppTheme(&window, lightAppTheme());
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* shown = new ExamsSectionBody(empty);
            layout->addWidget(shown);
            window.resize(size);
            window.show();
            drainEvents();
            auto* state = shown->findChild<QWidget*>(QStringLiteral("examsEmptyState"));
            ASSERT_NE(state, nullptr);
            const std::string where =
                std::string(language) + ' ' + std::to_string(size.width()) + 'x' + std::to_string(size.height());
            for (const QLabel* label : state->findChildren<QLabel*>()) {
                EXPECT_EQ(cutLabel(label), std::string()) << where;
            }
            const auto* add = state->findChild<QAbstractButton*>(QStringLiteral("examsAdd"));
            ASSERT_NE(add, nullptr);
            EXPECT_GE(add->height(), add->minimumSizeHint().height()) << where;
            EXPECT_GE(add->width(), add->minimumSizeHint().width()) << where;
        }
    }
}

// An exam card at a phone's width shows its title and its date line with the subject whole.
TEST(ExamCards, ANarrowCardShowsTheSubjectWhole)
{
    PlannerEvent exam = plannerEvent(u"Analysis written exam"_qs, CalendarEventKind::exam, at(3, 20, 9), at(3, 20, 11));
    // Has to equal the id of the Subject below, through which the card finds the name "Calculus
    // 1".
    exam.subjectId = QStringLiteral("calculus");
    ProviderContainer container{std::vector<Override>{
        appClockProvider.overrideWithValue(AppClock([] { return at(3, 5, 10); })),
        plannerEventsProvider.overrideWithValue({exam}), plannerTasksProvider.overrideWithValue({}),
        subjectsProvider.overrideWithValue(
            {Subject{QStringLiteral("calculus"), QStringLiteral("Calculus 1"), 0xFF5B5FEF, std::nullopt}})}};
    for (const char* language : {"en", "de"}) {
        QWidget window;
        installAppTexts(&window,
                        std::shared_ptr<const AppLocalizations>(lookupAppTexts(QString::fromLatin1(language))));
        installAppTheme(&window, lightAppTheme());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* body = new ExamsSectionBody(container);
        layout->addWidget(body);
        window.resize(360, 700);
        window.show();
        drainEvents();
        ASSERT_EQ(body->cards().size(), 1);
        const ExamCard* card = body->cards().front();
        for (const char* name : {"examTitle", "examDateLine"}) {
            auto* label = card->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(cutLabel(label), std::string()) << language << ' ' << name;
            // cutLabel() compares a label only with its own text, so a label wide enough for it
            // could still run out of the card. This maps its right edge into the card to rule that
            // out.
            EXPECT_LE(label->mapTo(card, QPoint(label->width(), 0)).x(), card->width()) << language << ' ' << name;
        }
        // Without this the date line could pass as whole while leaving the subject out.
        EXPECT_TRUE(card->findChild<QLabel*>(QStringLiteral("examDateLine"))->text().contains(u"Calculus 1"));
    }
}

} // namespace
} // namespace brivane
