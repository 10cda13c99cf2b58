// The hub and the section pages in a window: the first opening, the header's two forms, the
// date label of each view and the add buttons' tags.

#include "app/planner_ui/planner_screens.h"

#include "app/planner/planner_repository.h"
#include "app/planner_ui/day_view.h"
#include "app/planner_ui/month_view.h"

#include "app/base/app_clock.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/floating_action_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

namespace brivane {
namespace {

using testing::drainEvents;

class PlannerScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
    }
    template <class Screen>
    Screen* show(Screen* screen, int width)
    {
        window.layout()->addWidget(screen);
        window.resize(width, 700);
        window.show();
        drainEvents();
        return screen;
    }

    // Wednesday 5 March 2025.
    ProviderContainer container{
        {appClockProvider.overrideWithValue(AppClock([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 0)); }))}};
    QWidget window;
};

TEST_F(PlannerScreensTest, FirstOpeningIsTheDayOfTodayWithoutAnAddButton)
{
    auto* hub = show(new PlannerHubScreen(container), 1000);
    EXPECT_TRUE(hub->isWide());
    EXPECT_EQ(hub->dateLabel(), u"Wednesday, March 5, 2025");
    EXPECT_FALSE(hub->addButton()->isVisible());
    EXPECT_EQ(hub->addButton()->objectName(), u"planner-fab");

    container.read(plannerViewProvider.notifier())->selectView(PlannerView::week);
    EXPECT_TRUE(hub->addButton()->isVisible());
    EXPECT_EQ(hub->dateLabel(), QString::fromUtf8("Mar 3 – Mar 9 2025"));
    container.read(plannerCalendarProvider.notifier())->selectDay(QDateTime(QDate(2025, 12, 31), QTime(0, 0)));
    EXPECT_EQ(hub->dateLabel(), QString::fromUtf8("Dec 29 – Jan 4 2026"));

    container.read(plannerViewProvider.notifier())->selectView(PlannerView::month);
    EXPECT_EQ(hub->dateLabel(), u"December 2025");
    qobject_cast<QPushButton*>(hub->findChild<QWidget*>(QStringLiteral("plannerDateLabel")))->click();
    EXPECT_EQ(hub->dateLabel(), u"March 2025");
    EXPECT_EQ(container.read(plannerViewProvider), PlannerView::month);
}

TEST(PlannerViews, MonthShowsTheExamOnItsDayAndTheDayViewFollowsTheWidth)
{
    PlannerEvent exam;
    exam.id = QStringLiteral("exam-1");
    exam.title = QStringLiteral("Calculus");
    exam.kind = CalendarEventKind::exam;
    exam.start = QDateTime(QDate(2025, 3, 15), QTime(9, 0));
    exam.end = QDateTime(QDate(2025, 3, 15), QTime(11, 0));
    ProviderContainer container{
        {appClockProvider.overrideWithValue(AppClock([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 0)); })),
         plannerEventsProvider.overrideWithValue({exam}), plannerTasksProvider.overrideWithValue({}),
         subjectsProvider.overrideWithValue({})}};
    QWidget window;
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    installAppTheme(&window, lightAppTheme());
    auto* layout = new QVBoxLayout(&window);
    auto* hub = new PlannerHubScreen(container);
    layout->addWidget(hub);
    window.resize(1300, 900);
    window.show();
    drainEvents();

    auto* dashboard = qobject_cast<DayDashboard*>(hub->viewBody());
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->form(), DashboardForm::threeColumns);
    EXPECT_EQ(dashboard->columns().size(), 3);
    // The study timer sits under the day's progress in every form.
    ASSERT_EQ(dashboard->columns()[2].size(), 3);
    EXPECT_EQ(dashboard->columns()[2][1]->objectName(), u"studyTimerCard");
    window.resize(850, 900);
    drainEvents();
    EXPECT_EQ(dashboard->form(), DashboardForm::twoColumns);
    ASSERT_EQ(dashboard->columns()[1].size(), 4);
    EXPECT_EQ(dashboard->columns()[1][2]->objectName(), u"studyTimerCard");
    window.resize(500, 900);
    drainEvents();
    EXPECT_EQ(dashboard->form(), DashboardForm::oneColumn);
    ASSERT_EQ(dashboard->columns()[0].size(), 7);
    EXPECT_EQ(dashboard->columns()[0][3]->objectName(), u"studyTimerCard");

    window.resize(1300, 900);
    container.read(plannerViewProvider.notifier())->selectView(PlannerView::month);
    drainEvents();
    auto* grid = hub->findChild<MonthGrid*>();
    ASSERT_NE(grid, nullptr);
    const QList<MonthDayCell*> cells = grid->cells();
    ASSERT_EQ(cells.size(), 42);
    EXPECT_EQ(cells.front()->day().date(), QDate(2025, 2, 24));
    for (MonthDayCell* cell : cells) {
        const bool examDay = cell->day().date() == QDate(2025, 3, 15);
        EXPECT_EQ(!cell->shownTexts().isEmpty(), examDay) << cell->day().toString().toStdString();
        if (examDay) {
            EXPECT_TRUE(cell->shownTexts().front().endsWith(u"Calculus"));
        }
    }
}

TEST(PlannerViews, WeekGridHasAnAllDayRowOnlyForAWeekWithAllDayEvents)
{
    PlannerEvent trip;
    trip.id = QStringLiteral("trip");
    trip.title = QStringLiteral("Field trip");
    trip.allDay = true;
    trip.start = QDateTime(QDate(2025, 3, 7), QTime(0, 0)); // Friday to Monday
    trip.end = QDateTime(QDate(2025, 3, 10), QTime(0, 0));
    ProviderContainer container{
        {appClockProvider.overrideWithValue(AppClock([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 0)); })),
         plannerEventsProvider.overrideWithValue({trip}), subjectsProvider.overrideWithValue({})}};
    QWidget window;
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    installAppTheme(&window, lightAppTheme());
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new WeekTimeGrid(container);
    layout->addWidget(grid);
    window.resize(900, 700);
    window.show();
    drainEvents();

    ASSERT_NE(grid->allDayRow(), nullptr);
    const QList<QStringList> days = grid->allDayTexts();
    ASSERT_EQ(days.size(), 7);
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(days[d].size(), d >= 4 ? 1 : 0) << d;
    }
    EXPECT_TRUE(days[4].front().endsWith(u"Field trip"));

    // The next week holds only the trip's Monday; the one after has no row at all.
    container.read(plannerCalendarProvider.notifier())->selectDay(QDateTime(QDate(2025, 3, 12), QTime(0, 0)));
    drainEvents();
    ASSERT_NE(grid->allDayRow(), nullptr);
    EXPECT_EQ(grid->allDayTexts().front().size(), 1);
    container.read(plannerCalendarProvider.notifier())->selectDay(QDateTime(QDate(2025, 3, 19), QTime(0, 0)));
    drainEvents();
    EXPECT_EQ(grid->allDayRow(), nullptr);
    EXPECT_TRUE(grid->allDayTexts().isEmpty());
}

TEST_F(PlannerScreensTest, HeaderIsWideFrom640)
{
    auto* hub = show(new PlannerHubScreen(container), 640);
    EXPECT_TRUE(hub->isWide());
    window.resize(639, 700);
    drainEvents();
    EXPECT_FALSE(hub->isWide());
    EXPECT_EQ(hub->dateLabel(), u"Wed, Mar 5");
    EXPECT_EQ(hub->buildMenu()->actions().size(), 7);
}

TEST_F(PlannerScreensTest, EachSectionPageHasItsOwnAddTag)
{
    const std::pair<PlannerSection, const char*> sections[] = {
        {PlannerSection::tasks, "Task"}, {PlannerSection::exams, "Exam"}, {PlannerSection::timetable, "Lecture"}};
    for (const auto& [section, label] : sections) {
        auto* page = show(new PlannerSectionPage(container, section, [] {}), 800);
        EXPECT_EQ(page->addButton()->objectName(), QStringLiteral("planner-section-") + plannerSectionName(section));
        EXPECT_EQ(page->addButton()->text(), QString::fromLatin1(label));
        delete page;
    }
}

// Clicking through the days and weeks on one spot: the date between the arrows keeps its width,
// so neither arrow moves from under the pointer as weekday and month names change length.
TEST_F(PlannerScreensTest, TheArrowsKeepTheirPlaceAsTheDateChanges)
{
    const struct {
        int width;
        const char* language;
    } cases[] = {{1000, "en"}, {400, "en"}, {1000, "de"}, {360, "de"}};
    for (const auto& c : cases) {
        installAppTexts(&window,
                        std::shared_ptr<const AppLocalizations>(lookupAppTexts(QString::fromLatin1(c.language))));
        auto* hub = show(new PlannerHubScreen(container), c.width);
        auto* next = hub->findChild<QWidget*>(QStringLiteral("plannerNext"));
        auto* previous = hub->findChild<QWidget*>(QStringLiteral("plannerPrevious"));
        ASSERT_NE(next, nullptr);
        ASSERT_NE(previous, nullptr);
        for (const PlannerView view : {PlannerView::day, PlannerView::week}) {
            container.read(plannerViewProvider.notifier())->selectView(view);
            drainEvents();
            const QPoint nextAt = next->mapTo(hub, QPoint());
            const QPoint previousAt = previous->mapTo(hub, QPoint());
            QStringList labels{hub->dateLabel()};
            for (int i = 0; i < 7; ++i) {
                QTest::mouseClick(next, Qt::LeftButton);
                drainEvents();
                labels << hub->dateLabel();
                const std::string where =
                    std::to_string(c.width) + ' ' + c.language + ' ' + hub->dateLabel().toStdString();
                EXPECT_EQ(next->mapTo(hub, QPoint()), nextAt) << where;
                EXPECT_EQ(previous->mapTo(hub, QPoint()), previousAt) << where;
                // The whole label shows.
                auto* date = hub->findChild<QPushButton*>(QStringLiteral("plannerDateLabel"));
                EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(date->text())) << where;
            }
            EXPECT_EQ(labels.removeDuplicates(), 0) << "each click one step on";
        }
        container.read(plannerViewProvider.notifier())->selectView(PlannerView::day);
        container.read(plannerCalendarProvider.notifier())->goToToday();
        delete hub;
    }
}

// The empty task list names the button that adds one (not the hub's "New"), in each language.
TEST_F(PlannerScreensTest, TheEmptyTaskListNamesItsAddButton)
{
    ProviderContainer empty{
        {appClockProvider.overrideWithValue(AppClock([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 0)); })),
         plannerTasksProvider.overrideWithValue({}), subjectsProvider.overrideWithValue({})}};
    for (const char* language : {"en", "de", "fr", "it", "es", "pt", "pl", "ro"}) {
        installAppTexts(&window,
                        std::shared_ptr<const AppLocalizations>(lookupAppTexts(QString::fromLatin1(language))));
        auto* page = show(new PlannerSectionPage(empty, PlannerSection::tasks, [] {}), 800);
        auto* hint = page->findChild<QLabel*>(QStringLiteral("noticeText"));
        ASSERT_NE(hint, nullptr) << language;
        // The button's word on its own, not inside a longer one ("Aufgabe" in "Aufgaben").
        const QRegularExpression named(QStringLiteral("(?<!\\p{L})") +
                                       QRegularExpression::escape(page->addButton()->text()) +
                                       QStringLiteral("(?!\\p{L})"));
        EXPECT_TRUE(named.match(hint->text()).hasMatch()) << language << ": " << hint->text().toStdString();
        delete page;
    }
}

// In the dark theme the line between the month and its agenda is the dark theme's line.
TEST_F(PlannerScreensTest, TheAgendasDividerTakesTheWindowsTheme)
{
    installAppTheme(&window, darkAppTheme());
    auto* hub = show(new PlannerHubScreen(container), 1300); // wide: the agenda beside the month
    container.read(plannerViewProvider.notifier())->selectView(PlannerView::month);
    drainEvents();
    auto* divider = hub->findChild<QWidget*>(QStringLiteral("calendarAgendaDivider"));
    ASSERT_NE(divider, nullptr);
    ASSERT_TRUE(divider->isVisible());
    const QColor line = appPaletteOf(hub).line;
    EXPECT_NE(line.rgb(), lightAppPalette().line.rgb()) << "the dark line differs from the light one";
    EXPECT_EQ(divider->grab().toImage().pixelColor(0, divider->height() / 2).rgb(), line.rgb());
}

} // namespace
} // namespace brivane
