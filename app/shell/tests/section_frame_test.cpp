/*
 * Checks the frame around the app's main sections and the home screen in it, partly through pure
 * measuring functions and partly in a real window. Limits are tested on both sides, such as 599
 * and 600, first as plain numbers and then, for the frame's form, by resizing one running app.
 * Settled supplies that app with a clock, a size and an already set-up student. Its events must be
 * drained after a resize or a change of route, before the widgets are read.
 */
#include "app/shell/tests/shell_fixtures.h"

#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/base/daily_quotes.h"
#include "app/home/home_screen.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/planner/planner_repository.h"
#include "app/shell/app_root.h"
#include "app/shell/navigation_tiles.h"
#include "app/shell/routes.h"
#include "app/shell/section_rail.h"
#include "app/shell/section_scaffold.h"
#include "app/ui/fitted_text.h"
#include "platform/router/router_view.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <cmath>

using namespace brivane;
using namespace brivane::testing;

namespace {

// The store stands before the scope so that it is destroyed after it. The clock is shared with the
// override, which reads it anew at each call.
struct Settled {
    FakeStore fake;
    std::shared_ptr<QDateTime> now;
    std::unique_ptr<AppScope> scope;

    // The size is fixed at construction because the window is shown here; a later resize would
    // come after the first show.
    explicit Settled(QDateTime at = QDateTime(QDate(2026, 3, 2), QTime(10, 0)), QSize size = QSize(1280, 820))
        : now(std::make_shared<QDateTime>(at))
    {
        std::vector<Override> extra;
        extra.push_back(appClockProvider.overrideWithValue([now = now] { return *now; }));
        scope = scopeFor(settledStudent(), fake.store, nullptr, std::move(extra));
        scope->resize(size);
        scope->mountRoot();
        scope->show();
        drainEvents();
    }
    Router& router() { return static_cast<AppRoot*>(scope->root())->router(); }
    // Searched for at each call and null when there is no such widget below the root, so tests
    // check the result before relying on it.
    SectionScaffold* frame() { return scope->root()->findChild<SectionScaffold*>(); }
    HomeScreen* home() { return scope->root()->findChild<HomeScreen*>(); }
};

} // namespace

TEST(SectionFrame, FormFollowsTheWindowWidth)
{
    struct Case {
        int width;
        SectionFrameForm form;
    };
    const Case cases[] = {{400, SectionFrameForm::bar},           {599, SectionFrameForm::bar},
                          {600, SectionFrameForm::compactRail},   {999, SectionFrameForm::compactRail},
                          {1000, SectionFrameForm::expandedRail}, {1400, SectionFrameForm::expandedRail}};
    for (const Case& c : cases)
        EXPECT_EQ(sectionFrameFormFor(c.width), c.form) << c.width;

    Settled app;
    ASSERT_NE(app.frame(), nullptr);
    // One window passes through all three forms in turn, so switching from one to the next is
    // covered as well as each form.
    for (const Case& c : cases) {
        app.scope->resize(c.width, 800);
        drainEvents();
        SectionScaffold* frame = app.frame();
        EXPECT_EQ(frame->form(), c.form) << c.width;
        EXPECT_EQ(frame->bar()->isVisible(), c.form == SectionFrameForm::bar) << c.width;
        EXPECT_EQ(frame->rail()->isVisible(), c.form != SectionFrameForm::bar) << c.width;
        if (c.form == SectionFrameForm::expandedRail) {
            EXPECT_EQ(frame->rail()->width(), expandedRailWidth(c.width));
        }
        if (c.form == SectionFrameForm::compactRail) {
            EXPECT_EQ(frame->rail()->width(), SectionRail::kCompactWidth);
        }
        // Every form names its destinations "nav-0" to "nav-4".
        SectionNavigation* view = c.form == SectionFrameForm::bar ? static_cast<SectionNavigation*>(frame->bar())
                                                                  : static_cast<SectionNavigation*>(frame->rail());
        // Stops the test here if the count is off, since the next line reaches for the fifth
        // destination by index.
        ASSERT_EQ(view->count(), 5);
        EXPECT_EQ(view->destinationButton(4)->objectName(), u"nav-4");
    }
}

TEST(SectionFrame, RailMeasures)
{
    EXPECT_EQ(expandedRailWidth(1000), 180);
    // The rail does not widen evenly with the window: it gains 22 between 1000 and 1300, then 14
    // over the next 100 alone.
    EXPECT_EQ(expandedRailWidth(1300), 202);
    EXPECT_EQ(expandedRailWidth(1400), 216);
    EXPECT_EQ(expandedRailLayout(699).waveHeight, 0);
    EXPECT_EQ(expandedRailLayout(699).bottomMargin, 18);
    EXPECT_EQ(expandedRailLayout(700).waveHeight, 140);
    // The wave's height is added to the plain margin: 140 + 18 = 158.
    EXPECT_EQ(expandedRailLayout(700).bottomMargin, 158);
    EXPECT_FALSE(compactRailLayout(519).brandMark);
    EXPECT_TRUE(compactRailLayout(520).brandMark);
    // The sprout needs more height than the brand mark, so between 520 and 639 the mark stands
    // without it.
    EXPECT_FALSE(compactRailLayout(639).sprout);
    EXPECT_TRUE(compactRailLayout(640).sprout);
}

TEST(SectionFrame, FittedTextScales)
{
    struct Case {
        double needed;
        double available;
        std::optional<double> scale;
    };
    // Text that fits keeps scale 1, even with nothing to spare. Otherwise the scale leaves 2% of
    // slack: 110 in 100 gives 0.98 / 1.1, about 0.891. Below 0.85 there is no scale: 120 in 100
    // would need about 0.817. 86.735 for 100 lands just on that limit, as 0.98 * 0.86735 is 0.85.
    // A width that is not a number gives none either.
    const Case cases[] = {
        {100, 120, 1.0},          {100, 100, 1.0},     {110, 100, 0.98 / 1.1},
        {120, 100, std::nullopt}, {100, 86.735, 0.85}, {100, std::nan(""), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto scale = fittedTextScale(c.needed, c.available);
        ASSERT_EQ(scale.has_value(), c.scale.has_value()) << c.needed << " in " << c.available;
        if (scale) {
            EXPECT_NEAR(*scale, *c.scale, 1e-3);
        }
    }
    // The first variant that fits wins, not the shortest: 300 is too wide for 210, 200 fits, so
    // the index is 1 although 150 and 120 would fit too.
    EXPECT_EQ(pickFittingVariant({300, 200, 150, 120}, 210), 1);
    EXPECT_EQ(pickFittingVariant({300, 200, 150, 120}, 100), 3) << "none fits: the last, scaled down";
    EXPECT_EQ(pickFittingVariant({300, 200}, 400), 0);
}

// Records the size a widget of the given name has when it is first shown.
class FirstShowSize : public QObject {
public:
    explicit FirstShowSize(QString name)
        : name_(std::move(name))
    {
        // A filter on the application sees events before the objects they are meant for, so the
        // widget can be watched before it exists. QObject takes the filter away when this object
        // is destroyed.
        qApp->installEventFilter(this);
    }
    std::optional<QSize> size;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once a size is held, later shows are ignored. The cast is unchecked and relies on the
        // watched name belonging to a widget.
        if (event->type() == QEvent::Show && !size && watched->objectName() == name_)
            size = static_cast<QWidget*>(watched)->size();
        // Only looks on: false lets the event go on to its receiver.
        return false;
    }

private:
    QString name_;
};

TEST(SectionFrame, TheSectionScreenIsShownAtItsFinalSize)
{
    // Qt shows a frame's children before the frame hears of its own show; a screen shown at a stale
    // size lays itself out twice. Every form places it before.
    for (const QSize size : {QSize(1280, 820), QSize(800, 700), QSize(420, 800)}) {
        // Must come before the app, whose constructor already shows the window; created later, it
        // would miss the first show.
        FirstShowSize seen(QStringLiteral("homeScreen"));
        Settled app(QDateTime(QDate(2026, 3, 2), QTime(10, 0)), size);
        ASSERT_NE(app.home(), nullptr);
        ASSERT_TRUE(seen.size.has_value()) << size.width();
        EXPECT_EQ(*seen.size, app.home()->size()) << size.width();
        // Equal sizes alone would also hold if the screen had stayed small, so it must fill more
        // than half the window too.
        EXPECT_GT(app.home()->width(), size.width() / 2) << size.width();
    }
}

TEST(SectionFrame, SelectingTheShownSectionReturnsToItsFirstScreen)
{
    Settled app;
    app.router().go(QStringLiteral("/notebooks/folder/f1"));
    drainEvents();
    ASSERT_EQ(app.router().location(), u"/notebooks/folder/f1");
    switchSection(app.router(), 0);
    drainEvents();
    EXPECT_EQ(app.router().location(), u"/home");
    switchSection(app.router(), 1);
    drainEvents();
    EXPECT_EQ(app.router().location(), u"/notebooks/folder/f1") << "each branch keeps its stack";
    // Section 1 is already the one shown, so this click changes no section but leaves the folder
    // for the section's first screen.
    app.frame()->rail()->destinationButton(1)->click();
    drainEvents();
    EXPECT_EQ(app.router().location(), u"/notebooks");
}

TEST(HomeScreen, GreetingAndSayingFollowTheClock)
{
    const auto en = lookupAppTexts(u"en");
    struct Case {
        QTime time;
        QString greeting;
    };
    // Each greeting starts on its hour: morning at 5, afternoon at 12, evening at 18. Evening runs
    // on past midnight, so 4:59 still belongs to it.
    const Case cases[] = {{QTime(4, 59), en->homeGreetingEvening()},    {QTime(5, 0), en->homeGreetingMorning()},
                          {QTime(11, 59), en->homeGreetingMorning()},   {QTime(12, 0), en->homeGreetingAfternoon()},
                          {QTime(17, 59), en->homeGreetingAfternoon()}, {QTime(18, 0), en->homeGreetingEvening()}};
    for (const Case& c : cases) {
        const QDate day(2026, 1, 2);
        Settled app(QDateTime(day, c.time));
        ASSERT_NE(app.home(), nullptr);
        EXPECT_EQ(app.home()->greetingText(), c.greeting) << c.time.toString().toStdString();
        // 2 January is one day after the start of the year, hence the saying at index 1.
        EXPECT_EQ(app.home()->quoteText(), dailyQuotes(*en).at(1));
    }
    // 2 March 2026 lies 31 + 28 + 1 = 60 days after 1 January. Index 60 comes back to 0, so the
    // number of sayings divides 60.
    Settled later(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    EXPECT_EQ(later.home()->quoteText(), dailyQuotes(*en).at(0)) << "day 60 wraps to the first saying";
    EXPECT_TRUE(later.home()->dateText().startsWith(u"Monday")) << later.home()->dateText().toStdString();
}

TEST(HomeScreen, LayoutByWidthAndHeight)
{
    EXPECT_EQ(homeLayoutFor(639), HomeLayout::narrow);
    EXPECT_EQ(homeLayoutFor(640), HomeLayout::medium);
    EXPECT_EQ(homeLayoutFor(899), HomeLayout::medium);
    EXPECT_EQ(homeLayoutFor(900), HomeLayout::wide);
    EXPECT_TRUE(homeHeaderStacked(QSize(899, 600)));
    EXPECT_FALSE(homeHeaderStacked(QSize(900, 600)));
    // Narrower than the 899 that stacks above, yet not stacked at height 500: the height has a say
    // as well as the width.
    EXPECT_FALSE(homeHeaderStacked(QSize(700, 500)));
}

TEST(HomeScreen, PlannerCardsFollowTheirListsAndTheRemindersSheetTellsWhenOff)
{
    // 9:15 lies after the task's reminder and 45 minutes before the lecture, which gives both the
    // "In 45m" badge and the empty reminders sheet.
    Settled app(QDateTime(QDate(2026, 3, 2), QTime(9, 15)));
    ASSERT_NE(app.home(), nullptr);
    EXPECT_TRUE(app.home()->nextClassBadgeText().isEmpty());
    EXPECT_EQ(app.home()->todayTasksText(), u"Nothing to do today.");

    const auto planner = app.scope->container().read(plannerRepositoryProvider);
    PlannerEvent lecture;
    lecture.id = QStringLiteral("lecture");
    lecture.title = QStringLiteral("Algebra");
    lecture.kind = CalendarEventKind::lecture;
    lecture.start = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    lecture.end = lecture.start.addSecs(3600);
    await(planner->saveEvent(lecture));
    PlannerTask task;
    task.id = QStringLiteral("task");
    task.title = QStringLiteral("Read chapter 2");
    task.createdAt = *app.now;
    task.dueAt = QDateTime(QDate(2026, 3, 2), QTime(0, 0));
    task.reminderMinutes = 0;
    await(planner->saveTask(task));
    // The cards follow the repository through the event loop, so a finished save does not mean
    // that the text has changed yet.
    ASSERT_TRUE(spinUntil([&] { return app.home()->nextClassBadgeText() == u"In 45m"; }));
    ASSERT_TRUE(spinUntil([&] { return app.home()->todayTasksText().contains(u"Read chapter 2"); }));

    const auto sheetNote = [&]() -> QString {
        // Looked up at each call because each opening is checked on a sheet of its own; without a
        // sheet the text is empty.
        auto* label = app.scope->findChild<QLabel*>(QStringLiteral("upcomingRemindersNote"));
        return label ? label->text() : QString();
    };
    app.home()->openUpcomingReminders();
    drainEvents();
    // The task's 09:00 reminder has passed; nothing else is coming.
    EXPECT_EQ(sheetNote(), u"No reminders in the coming days.");
    // The old sheet has to go first, or the search by name could find its note instead of the new
    // one.
    delete app.scope->findChild<QWidget*>(QStringLiteral("upcomingRemindersSheet"));

    app.scope->container().readNotifier(notificationsEnabledProvider)->setEnabled(false);
    app.home()->openUpcomingReminders();
    drainEvents();
    EXPECT_EQ(sheetNote(), u"Reminders are turned off in Settings.");
}
