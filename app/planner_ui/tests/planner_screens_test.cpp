// The hub and the section pages in a window: the first opening, the header's two forms, the
// date label of each view and the add buttons' tags.

#include "app/planner_ui/planner_screens.h"

#include "app/planner/planner_repository.h"
#include "app/planner_ui/day_view.h"
#include "app/planner_ui/month_view.h"

#include "app/base/app_clock.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/floating_action_button.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace brivane {
namespace {

using testing::drainEvents;

// Opens the planner hub, its section pages, the week grid and the agenda in windows with the clock
// fixed at 5 March 2025, 10:00, and checks labels, positions and sizes. The fixture keeps one
// window and one container; show() adds a screen to that window, and tests change view or day
// through the container's notifiers and expect the screens to follow. A test that shows several
// screens in turn deletes each before the next, as they share one layout. Tests with their own
// events, tasks or subjects build their own container, which has to outlive the widgets made from
// it.
class PlannerScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        new QVBoxLayout(&window);
        // Without margins a screen is exactly as wide as its window, which the checks at 640 and
        // 639 depend on.
        window.layout()->setContentsMargins(0, 0, 0, 0);
    }
    // Returns the screen it was given, with its own type, so a test can create and show it in one
    // expression. The window becomes its parent and deletes it if the test does not. Screens shown
    // earlier stay in the layout, which is why loops delete theirs.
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
    // Comes after the container so that it is destroyed first: a screen still in the window goes
    // while the container it refers to is alive.
    QWidget window;
};

TEST_F(PlannerScreensTest, FirstOpeningIsTheDayOfTodayWithoutAnAddButton)
{
    auto* hub = show(new PlannerHubScreen(container), 1000);
    EXPECT_TRUE(hub->isWide());
    EXPECT_EQ(hub->dateLabel(), u"Wednesday, March 5, 2025");
    EXPECT_FALSE(hub->addButton()->isVisible());
    EXPECT_EQ(hub->addButton()->objectName(), u"planner-fab");

    // Each check follows its change directly, with no drainEvents() between, so the hub has to
    // update within the notifier's call.
    container.read(plannerViewProvider.notifier())->selectView(PlannerView::week);
    EXPECT_TRUE(hub->addButton()->isVisible());
    EXPECT_EQ(hub->dateLabel(), QString::fromUtf8("Mar 3 – Mar 9 2025"));
    container.read(plannerCalendarProvider.notifier())->selectDay(QDateTime(QDate(2025, 12, 31), QTime(0, 0)));
    // 31 December 2025 is a Wednesday, so its week ends on 4 January; the one year in the label is
    // that of the week's end.
    EXPECT_EQ(hub->dateLabel(), QString::fromUtf8("Dec 29 – Jan 4 2026"));

    container.read(plannerViewProvider.notifier())->selectView(PlannerView::month);
    EXPECT_EQ(hub->dateLabel(), u"December 2025");
    // A click on the date goes back to today, here from December to March, and leaves the month
    // view selected.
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
    // This layout keeps its default margins, so the hub is somewhat narrower than the widths given
    // to the window.
    auto* layout = new QVBoxLayout(&window);
    auto* hub = new PlannerHubScreen(container);
    layout->addWidget(hub);
    window.resize(1300, 900);
    window.show();
    drainEvents();

    // The hub opens on the day view, so its body is the dashboard. The same pointer is read after
    // each resize below, which means a change of form has to rearrange this dashboard and not
    // replace it.
    auto* dashboard = qobject_cast<DayDashboard*>(hub->viewBody());
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->form(), DashboardForm::threeColumns);
    EXPECT_EQ(dashboard->columns().size(), 3);
    // The study timer sits under the day's progress in every form.
    ASSERT_EQ(dashboard->columns()[2].size(), 3);
    EXPECT_EQ(dashboard->columns()[2][1]->objectName(), u"studyTimerCard");
    // In two columns the timer is third of four in the second column; in one column it is fourth
    // of seven.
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
    // Six rows of seven days. 1 March 2025 is a Saturday, so the first row starts on Monday 24
    // February and the last cell is 6 April.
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
    // Midnight at the start of 10 March still counts that Monday as a day of the trip, as the
    // check on the next week shows.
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
    // Index 0 is Monday 3 March, so Friday is 4. The trip fills 4, 5 and 6, and the days before it
    // hold empty lists.
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(days[d].size(), d >= 4 ? 1 : 0) << d;
    }
    EXPECT_TRUE(days[4].front().endsWith(u"Field trip"));

    // The next week holds only the trip's Monday; the one after has no row at all.
    container.read(plannerCalendarProvider.notifier())->selectDay(QDateTime(QDate(2025, 3, 12), QTime(0, 0)));
    drainEvents();
    ASSERT_NE(grid->allDayRow(), nullptr);
    // The week of 12 March starts on the 10th, the trip's last day, so its first list holds one
    // text.
    EXPECT_EQ(grid->allDayTexts().front().size(), 1);
    container.read(plannerCalendarProvider.notifier())->selectDay(QDateTime(QDate(2025, 3, 19), QTime(0, 0)));
    drainEvents();
    // The week from 17 to 23 March has no all-day event: the row is gone, and allDayTexts() gives
    // no lists at all instead of seven empty ones. Code that indexes by day has to check for that.
    EXPECT_EQ(grid->allDayRow(), nullptr);
    EXPECT_TRUE(grid->allDayTexts().isEmpty());
}

TEST_F(PlannerScreensTest, HeaderIsWideFrom640)
{
    auto* hub = show(new PlannerHubScreen(container), 640);
    EXPECT_TRUE(hub->isWide());
    // One pixel under the limit is enough to turn the header narrow, with a shortened weekday and
    // no year in the date.
    window.resize(639, 700);
    drainEvents();
    EXPECT_FALSE(hub->isWide());
    EXPECT_EQ(hub->dateLabel(), u"Wed, Mar 5");
    EXPECT_EQ(hub->buildMenu()->actions().size(), 6) << "no guide in a build without a web site";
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
    // The widths fall on both sides of the header's limit of 640: 1000 gives the wide form, 400
    // and 360 the narrow one.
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
            // Taken anew for each view once it is laid out: the arrows have to hold still within a
            // view, but may sit elsewhere in another.
            const QPoint nextAt = next->mapTo(hub, QPoint());
            const QPoint previousAt = previous->mapTo(hub, QPoint());
            QStringList labels{hub->dateLabel()};
            // Seven day steps from Wednesday 5 March end on Wednesday 12 March, so the label
            // passes through every weekday name. The week view then carries on from the day
            // reached.
            for (int i = 0; i < 7; ++i) {
                qobject_cast<QAbstractButton*>(next)->click();
                drainEvents();
                labels << hub->dateLabel();
                const std::string where =
                    std::to_string(c.width) + ' ' + c.language + ' ' + hub->dateLabel().toStdString();
                EXPECT_EQ(next->mapTo(hub, QPoint()), nextAt) << where;
                EXPECT_EQ(previous->mapTo(hub, QPoint()), previousAt) << where;
                // The whole label shows.
                auto* date = hub->findChild<QPushButton*>(QStringLiteral("plannerDateLabel"));
                // Fixed arrows alone could be had by cutting the date short, so the button must
                // also be as wide as its text.
                EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(date->text())) << where;
            }
            // removeDuplicates() returns how many entries it removed, so 0 means that the eight
            // labels all differ and no click was lost.
            EXPECT_EQ(labels.removeDuplicates(), 0) << "each click one step on";
        }
        container.read(plannerViewProvider.notifier())->selectView(PlannerView::day);
        // The container is shared by the four cases, so view and day are put back for the next hub
        // to start from the day view of 5 March.
        container.read(plannerCalendarProvider.notifier())->goToToday();
        delete hub;
        // The views each language change replaced go now, while their container is alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
        // The pattern forbids a letter directly before or after the button's text, so "Task"
        // matches in "+ Task" but not in "Tasks". \p{L} also covers accented letters, which \b
        // would not treat as part of a word by default, and escape() keeps any special character
        // in the text literal.
        EXPECT_TRUE(named.match(hint->text()).hasMatch()) << language << ": " << hint->text().toStdString();
        // `empty` belongs to this test while the window belongs to the fixture, so the page has to
        // go before the test ends.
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
    // If both themes had the same line colour, the pixel check below would pass with either one,
    // so this makes sure that it can tell them apart.
    EXPECT_NE(line.rgb(), lightAppPalette().line.rgb()) << "the dark line differs from the light one";
    // Reads the painted pixel instead of a property, at the left edge and half the height. rgb()
    // drops the alpha, so only the colour itself is compared.
    EXPECT_EQ(divider->grab().toImage().pixelColor(0, divider->height() / 2).rgb(), line.rgb());
}

// The hub's more menu opens under its button at the header's end and stays inside the window.
TEST_F(PlannerScreensTest, TheMenuStaysInsideTheWindow)
{
    for (const int width : {400, 1000}) {
        auto* hub = show(new PlannerHubScreen(container), width);
        auto* button = hub->findChild<QWidget*>(QStringLiteral("plannerMenuButton"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        drainEvents();
        QMenu* menu = nullptr;
        // The hub may own other menus that are not open, so visibility picks out the one that the
        // click brought up.
        for (QMenu* shown : hub->findChildren<QMenu*>())
            if (shown->isVisible())
                menu = shown;
        ASSERT_NE(menu, nullptr) << width;
        // A menu is a window of its own with its geometry in screen coordinates, so the window's
        // rectangle and the button's lower edge are mapped to the screen as well.
        const QRect inWindow(window.mapToGlobal(QPoint()), window.size());
        EXPECT_LE(menu->geometry().right(), inWindow.right()) << width;
        EXPECT_GE(menu->geometry().left(), inWindow.left()) << width;
        EXPECT_EQ(menu->geometry().top(), button->mapToGlobal(QPoint(0, button->height())).y()) << width;
        menu->close();
        drainEvents();
        delete hub;
        // Runs the deletions queued by deleteLater() at once; without it they could wait until
        // after the next round has begun.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A week grid alone in a window as narrow as a phone's, in `language`, on the light theme with
// the app's style sheet (its button padding), shown and laid out.
struct NarrowWeek {
    QWidget window;
    std::shared_ptr<const AppLocalizations> texts;
    WeekTimeGrid* grid = nullptr;

    // Builds the grid on the caller's container without owning it, so the container has to outlive
    // this object.
    NarrowWeek(ProviderContainer& container, const char* language)
        : texts(lookupAppTexts(QString::fromLatin1(language)))
    {
        installAppTexts(&window, texts);
        installAppTheme(&window, lightAppTheme());
        window.setStyleSheet(lightAppTheme().styleSheet);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new WeekTimeGrid(container);
        layout->addWidget(grid);
        window.resize(360, 700);
        window.show();
        drainEvents();
    }
};

// A week as narrow as a phone's window, in English and German: seven day pills side by side,
// each naming its weekday whole; a block shows its start time whole or not at all.
TEST(PlannerViews, ANarrowWeekShowsWholePillsAndBlocks)
{
    PlannerEvent lecture;
    lecture.id = QStringLiteral("lecture");
    lecture.title = QStringLiteral("Linear algebra");
    lecture.kind = CalendarEventKind::lecture;
    lecture.location = QStringLiteral("Building 7, lecture hall 2.14");
    lecture.start = QDateTime(QDate(2025, 3, 3), QTime(9, 0));
    lecture.end = QDateTime(QDate(2025, 3, 3), QTime(10, 30));
    ProviderContainer container{
        {appClockProvider.overrideWithValue(AppClock([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 0)); })),
         plannerEventsProvider.overrideWithValue({lecture}), subjectsProvider.overrideWithValue({})}};
    for (const char* language : {"en", "de"}) {
        NarrowWeek week(container, language);
        WeekTimeGrid* grid = week.grid;
        const AppLocalizations& texts = *week.texts;

        QList<QPushButton*> pills = grid->findChildren<QPushButton*>(QStringLiteral("weekDayPill"));
        ASSERT_EQ(pills.size(), 7) << language;
        // findChildren() follows the order of the object tree, not of the screen. Sorted by x,
        // each pill can be compared with its right-hand neighbour.
        std::sort(pills.begin(), pills.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        for (qsizetype i = 0; i < pills.size(); ++i) {
            const QString weekday = pills[i]->text().section(u'\n', 0, 0);
            EXPECT_FALSE(weekday.isEmpty()) << language;
            EXPECT_LE(pills[i]->fontMetrics().horizontalAdvance(weekday), pills[i]->width())
                << language << ' ' << weekday.toStdString();
            if (i + 1 < pills.size()) {
                // right() is x + width - 1: a pill at 0 with width 50 ends at 49, so a neighbour
                // starting at 50 passes.
                EXPECT_LE(pills[i]->geometry().right(), pills[i + 1]->x()) << language;
            }
            EXPECT_LE(pills[i]->mapTo(grid, QPoint(pills[i]->width(), 0)).x(), grid->width()) << language;
        }

        const QList<WeekEventBlock*> blocks = grid->findChildren<WeekEventBlock*>();
        ASSERT_EQ(blocks.size(), 1) << language;
        const WeekEventBlock* block = blocks.front();
        const WeekEventBlock::ShownLines lines = block->shownLines();
        ASSERT_GE(lines.titleLines, 1);
        const QString start = DateTexts(texts).formatTimeOfDay(lecture.start);
        // The first titleLines entries are the title. Each line after it has to be the start time,
        // the whole place, or a text cut with an ellipsis.
        for (qsizetype i = lines.titleLines; i < lines.texts.size(); ++i) {
            const QString& line = lines.texts[i];
            EXPECT_TRUE(line == start || line.endsWith(QChar(0x2026)) || line == *lecture.location)
                << language << ": " << line.toStdString();
            // Gives a cut time its own message: "9:0" from a start of "9:00" would be such a line.
            // An empty line counts as one too.
            EXPECT_FALSE(start.startsWith(line) && line != start) << "a cut time: " << line.toStdString();
        }
    }
}

// The week grid opens at 07:00 with that hour's label whole under the day header, on the
// clock of the language.
TEST(PlannerViews, TheWeekOpensWithItsFirstHourWhole)
{
    ProviderContainer container{
        {appClockProvider.overrideWithValue(AppClock([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 0)); })),
         plannerEventsProvider.overrideWithValue({}), subjectsProvider.overrideWithValue({})}};
    for (const char* language : {"en", "de"}) {
        NarrowWeek week(container, language);
        WeekTimeGrid* grid = week.grid;
        const AppLocalizations& texts = *week.texts;
        auto* scroll = grid->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // Only the hour is formatted, so the date does not matter. "j" asks for the hour in the
        // language's own style, "Hm" for hours and minutes on a 24-hour clock. string_view
        // compares the characters, where == on two const char* would compare addresses.
        const QString seven =
            DateTexts(texts).formatSkeleton(QDateTime(QDate(2024, 1, 1), QTime(7, 0)),
                                            QString::fromLatin1(std::string_view(language) == "en" ? "j" : "Hm"));
        QLabel* sevenLabel = nullptr;
        for (QLabel* label : scroll->widget()->findChildren<QLabel*>())
            if (label->text() == seven)
                sevenLabel = label;
        ASSERT_NE(sevenLabel, nullptr) << language << ' ' << seven.toStdString();
        EXPECT_GE(sevenLabel->mapTo(scroll->viewport(), QPoint()).y(), 0) << language;
    }
}

// The subject chips of the task list: each subject's chip carries a dot of its colour, and at a
// phone's width they stay on one line that scrolls sideways.
TEST_F(PlannerScreensTest, TaskSubjectChipsShowTheirColourOnOneLine)
{
    const std::vector<Subject> subjects{
        {QStringLiteral("a"), QStringLiteral("Calculus 1"), 0xFF5B5FEF, std::nullopt},
        {QStringLiteral("b"), QStringLiteral("Physics"), 0xFF00897B, std::nullopt},
        {QStringLiteral("c"), QStringLiteral("Linear algebra"), 0xFFE53935, std::nullopt}};
    ProviderContainer withSubjects{
        {appClockProvider.overrideWithValue(AppClock([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 0)); })),
         plannerTasksProvider.overrideWithValue({}), subjectsProvider.overrideWithValue(subjects)}};
    auto* page = show(new PlannerSectionPage(withSubjects, PlannerSection::tasks, [] {}), 360);
    auto* chips = page->findChild<ChipGroup*>(QStringLiteral("taskSubjectChips"));
    ASSERT_NE(chips, nullptr);
    // One chip for "All" and one for each of the three subjects, so chip i belongs to subject i -
    // 1.
    ASSERT_EQ(chips->count(), 4);
    EXPECT_FALSE(chips->chip(0)->dotColor().has_value()) << "All has no dot";
    for (int i = 1; i < chips->count(); ++i) {
        EXPECT_EQ(chips->chip(i)->text(), subjects[i - 1].name);
        ASSERT_TRUE(chips->chip(i)->dotColor().has_value());
        EXPECT_EQ(chips->chip(i)->dotColor()->rgba(), subjects[i - 1].colorArgb);
        EXPECT_EQ(chips->chip(i)->y(), chips->chip(0)->y()) << "one line";
        EXPECT_LE(chips->chip(i)->geometry().bottom(), chips->height());
    }
    auto* row = page->findChild<QScrollArea*>(QStringLiteral("taskSubjectChipRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_GE(row->viewport()->height(), chips->height()) << "the chips show to their bottom";
    // Chips that all fit would be on one line without scrolling, so this makes sure that the width
    // really puts the row to the test.
    EXPECT_GT(chips->width(), row->viewport()->width()) << "the line scrolls sideways at this width";
    // The page refers to withSubjects, which ends with this test, while the window lasts as long
    // as the fixture.
    delete page;
}

// The agenda beside or below the calendar keeps its rows and add buttons within its width, with
// a long place and the German names of the adds, at the agenda's width and a phone's.
TEST(PlannerViews, TheAgendaKeepsWithinItsWidth)
{
    PlannerEvent seminar;
    seminar.id = QStringLiteral("seminar");
    seminar.title = QStringLiteral("Seminar on numerical methods for differential equations");
    seminar.location = QStringLiteral("Mathematikgebäude, Hörsaal Süd, Erdgeschoss links neben dem Eingang");
    seminar.start = QDateTime(QDate(2025, 3, 5), QTime(14, 0));
    seminar.end = QDateTime(QDate(2025, 3, 5), QTime(16, 0));
    PlannerTask task;
    task.id = QStringLiteral("task");
    task.title = QStringLiteral("Übungsblatt 7 zur linearen Algebra abgeben und besprechen");
    // Both entries fall on 5 March, the clock's day, so the agenda has an event row and a task row
    // to lay out.
    task.dueAt = QDateTime(QDate(2025, 3, 5), QTime(18, 0));
    ProviderContainer container{
        {appClockProvider.overrideWithValue(AppClock([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 0)); })),
         plannerEventsProvider.overrideWithValue({seminar}), plannerTasksProvider.overrideWithValue({task}),
         subjectsProvider.overrideWithValue({})}};
    for (const int width : {300, 360}) {
        QWidget window;
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("de"))));
        installAppTheme(&window, lightAppTheme());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new DayAgendaPanel(container);
        layout->addWidget(panel);
        window.resize(width, 700);
        window.show();
        drainEvents();
        auto* scroll = panel->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        int checked = 0;
        for (QWidget* widget : scroll->widget()->findChildren<QWidget*>()) {
            // Hidden widgets may never have been laid out, so their geometry says nothing.
            if (!widget->isVisible())
                continue;
            ++checked;
            const QRect shown(widget->mapTo(scroll->viewport(), QPoint()), widget->size());
            // right() names the last column covered: in a viewport 300 wide that is at most 299.
            EXPECT_LE(shown.right(), scroll->viewport()->width() - 1)
                << width << ' ' << widget->metaObject()->className() << ' ' << widget->objectName().toStdString();
        }
        // Keeps the loop from passing by finding nothing to check.
        EXPECT_GT(checked, 5);
        auto* add = scroll->widget()->findChild<QPushButton*>(QStringLiteral("agendaNewTask"));
        ASSERT_NE(add, nullptr);
        EXPECT_GE(add->width(), add->fontMetrics().horizontalAdvance(add->text())) << "+ Aufgabe shows whole";
    }
}

} // namespace
} // namespace brivane
