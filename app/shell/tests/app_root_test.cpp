/*
 * Mounts the real app root over a fake store and checks where navigation ends, which screen is
 * shown and how the root reacts to language, theme, notifications, painting and closing. Most
 * tests fill StartupValues, hand them to MountedApp, then act through the router, the container or
 * a fake service and read the router's location and the current page. The last two tests mount the
 * scope by hand, because they need a moment before the first frame, no frame at all, or a window
 * around the scope.
 */
#include "app/shell/tests/shell_fixtures.h"
#include "app/study/study_screen.h"

#include "app/ai/pending_study_jobs.h"
#include "app/base/app_state.h"
#include "app/focus/focus_lock.h"
#include "app/focus/reminder_scheduler.h"
#include "app/home/home_screen.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/lectures/transcription_queue.h"
#include "app/library/handwriting/handwriting_index_scheduler.h"
#include "app/library/library_ports.h"
#include "app/library/notebooks_screen.h"
#include "app/library/pdf_text_index_job.h"
#include "app/library/search_screen.h"
#include "app/onboarding/privacy_setup_screen.h"
#include "app/shell/app_root.h"
#include "app/shell/placeholder_pages.h"
#include "app/shell/routes.h"
#include "app/ui/components/pushed_page_bar.h"
#include "platform/router/router_view.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <coroutine>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

// A notification service whose taps the test sends.
class TappableNotifications : public NotificationService {
public:
    // Public so that a test can send a tap with add(); taps() hands the app the stream of this
    // same controller.
    StreamController<QString> taps_;
    // What launchRoute() answers. It has to be set before the app is mounted; none means that no
    // notification started the app.
    std::optional<QString> launch;
    QCoro::Task<> replaceScheduledNotifications(QList<ScheduledNotification>, QMap<NotificationChannel, QString>,
                                                QString) override
    {
        co_return;
    }
    QCoro::Task<bool> requestNotificationPermission() override { co_return true; }
    Stream<QString> taps() const override { return taps_.stream(); }
    QCoro::Task<std::optional<QString>> launchRoute() const override { co_return launch; }
};

// Holds the update install until the test opens it.
class InstallGate {
public:
    auto wait()
    {
        struct Awaiter {
            InstallGate& gate;
            bool await_ready() const noexcept { return gate.open_; }
            // Only the handle is kept, so a waiting coroutine goes on only when open() resumes it.
            // A test that leaves one here has to open the gate before it ends.
            void await_suspend(std::coroutine_handle<> handle) { gate.waiting_.push_back(handle); }
            void await_resume() const noexcept { }
        };
        return Awaiter{*this};
    }
    void open()
    {
        open_ = true;
        // The gate is marked open and the list emptied before anything is resumed. A resumed
        // coroutine may then wait again without being suspended or changing the list that is being
        // walked.
        for (auto handle : std::exchange(waiting_, {}))
            handle.resume();
    }
    // The number of coroutines held right now. A count of 1 tells a test that the install was
    // started, and started once; after open() it is 0.
    std::size_t waiting() const { return waiting_.size(); }

private:
    bool open_ = false;
    std::vector<std::coroutine_handle<>> waiting_;
};

// One running app for a test. The fake store is declared before the scope, so it is destroyed
// after it and outlives everything in the app that uses it.
struct MountedApp {
    FakeStore fake;
    std::unique_ptr<AppScope> scope;

    explicit MountedApp(const StartupValues& values, std::shared_ptr<NotificationService> notifications = nullptr,
                        std::vector<Override> extra = {})
    {
        // The scope gets its size before the root is mounted and is shown only after that, so the
        // first layout already has the final size. Draining the events at the end lets a test look
        // at a settled first page.
        scope = scopeFor(values, fake.store, std::move(notifications), std::move(extra));
        scope->resize(1000, 700);
        scope->mountRoot();
        scope->show();
        drainEvents();
    }
    // The cast is unchecked: it relies on mountRoot() having made an AppRoot, which the
    // constructor sees to.
    AppRoot& root() { return *static_cast<AppRoot*>(scope->root()); }
    Router& router() { return root().router(); }
    QWidget* page() { return root().routerView()->currentPage(); }
};

// A missing band and the band under 14 are both refused. The list of locations mixes sections,
// pushed pages and a path that no route has, so the redirect has to come before the error page for
// unknown paths.
TEST(AppRoutes, WithoutAnAdmittingBandEveryLocationEndsOnThePrivacySetUp)
{
    for (const std::optional<AgeBand> band : {std::optional<AgeBand>(), std::optional<AgeBand>(AgeBand::under14)}) {
        StartupValues values = settledStudent();
        values.ageBand = band;
        MountedApp app(values);
        EXPECT_EQ(app.router().location(), u"/privacy-setup");
        for (const char* location : {"/home", "/notebook/x", "/planner/tasks", "/notebooks/folder/f1", "/settings",
                                     "/recording/live", "/no/such/place"}) {
            app.router().go(QString::fromLatin1(location));
            EXPECT_EQ(app.router().location(), u"/privacy-setup") << location;
        }
        EXPECT_NE(qobject_cast<PrivacySetupScreen*>(app.page()), nullptr);
        // Only the path is compared.
        app.router().go(QStringLiteral("/privacy-setup?x=1"));
        // The redirect leaves this location alone, query included. If it compared the whole
        // location, the query would make it look like another page.
        EXPECT_EQ(app.router().location(), u"/privacy-setup?x=1");
    }
}

// The input question comes before the welcome pages: without an input setup the app starts at
// "/input" whether or not the welcome was seen. Only with a setup does the welcome flag choose
// between "/welcome" and "/home".
TEST(AppRoutes, TheStartLocationFollowsInputSetupAndWelcome)
{
    struct Case {
        std::optional<InputSetup> input;
        bool welcomeSeen;
        const char* expected;
    };
    for (const Case& c : {Case{InputSetup::pen, true, "/home"}, Case{InputSetup::keyboard, false, "/welcome"},
                          Case{std::nullopt, true, "/input"}, Case{std::nullopt, false, "/input"}}) {
        StartupValues values = settledStudent();
        values.inputSetup = c.input;
        values.onboardingSeen = c.welcomeSeen;
        MountedApp app(values);
        EXPECT_EQ(app.router().location(), QString::fromLatin1(c.expected));
        // startLocation() must name the same place the router reached, so that no redirect changes
        // the start behind its back.
        EXPECT_EQ(startLocation(app.scope->container()), QString::fromLatin1(c.expected));
    }
}

TEST(AppRoutes, HomeOpensInsideTheSectionFrame)
{
    MountedApp app(settledStudent());
    ASSERT_EQ(app.router().location(), u"/home");
    auto* page = qobject_cast<HomeScreen*>(app.page());
    ASSERT_NE(page, nullptr);
    // Searched from the root, because page() gives only the current page and the frame is not
    // expected inside it.
    EXPECT_NE(app.root().findChild<QWidget*>(QStringLiteral("sectionFrame")), nullptr);
    EXPECT_NE(app.root().findChild<QWidget*>(QStringLiteral("nav-2")), nullptr);
}

// "/recording/live" also fits "/recording/:recordingId" with "live" as the id, and "/study/new"
// fits "/study/:docId". The object name of the page tells which pattern won.
TEST(AppRoutes, FixedPathsComeBeforeParameterPaths)
{
    MountedApp app(settledStudent());
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"/recording/live", "/recording/live"},
        {"/recording/r1?at=90000", "/recording/:recordingId"},
        {"/study/new?kind=pdf&id=d1", "studyScreen"},
        {"/study/d7", "/study/:docId"},
        {"/sharing/n1/history", "/sharing/:notebookId/history"},
        {"/planner/timetable", "/planner/timetable"},
    };
    for (const auto& [location, pattern] : cases) {
        app.router().go(QString::fromLatin1(location));
        ASSERT_NE(app.page(), nullptr) << location;
        EXPECT_EQ(app.page()->objectName(), QString::fromLatin1(pattern)) << location;
    }
    // The creation screen starts with the source of its query.
    app.router().go(QStringLiteral("/study/new?kind=pdf&id=d1&output=outline"));
    auto* study = qobject_cast<StudyScreen*>(app.page());
    ASSERT_NE(study, nullptr);
    // The query carries a kind and an id but no title, so the selected source has an empty one.
    EXPECT_EQ(study->selection(),
              (QList<StudySource>{StudySource{QStringLiteral("d1"), AiSourceKind::pdf, QString()}}));
    EXPECT_EQ(study->kind(), AiOutputKind::outline);
    app.router().go(QStringLiteral("/notebooks/folder/f1"));
    auto* folder = qobject_cast<NotebooksScreen*>(app.page());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->folderId(), std::optional<QString>(QStringLiteral("f1")));
    // The folder page exists only below "/notebooks"; the short path has to end on the error page.
    app.router().go(QStringLiteral("/folder/f1"));
    EXPECT_EQ(app.page()->objectName(), u"routerErrorPage");
}

TEST(AppRoutes, TwoPagesOfOneNotebookAreTwoScreens)
{
    MountedApp app(settledStudent());
    app.router().go(QStringLiteral("/notebook/abc?page=2"));
    QWidget* first = app.page();
    app.router().go(QStringLiteral("/notebook/abc?page=3"));
    drainEvents();
    // The two locations differ only in the query. The old pointer is compared and never followed,
    // as its page may be gone by now.
    EXPECT_NE(app.page(), first);
}

TEST(AppRoutes, EveryPushedPageCanBeLeftByButtonKeyOrMouse)
{
    MountedApp app(settledStudent());
    const auto pushed = [&app](const char* location) {
        // push() is awaited in a detached task, because it ends only when the pushed page is left
        // and the test has to go on before that. The router and target are passed as parameters,
        // which are copied into the coroutine's frame; captures would live in the temporary
        // lambda, which is gone after this statement while the coroutine still waits.
        runDetached([](Router* router, QString target) -> QCoro::Task<> {
            co_await router->push(target);
        }(&app.router(), QString::fromLatin1(location)));
        drainEvents();
        // Gives the bar of the page now on top, or null when there is no page or it has no bar.
        return app.page() ? app.page()->findChild<PushedPageBar*>() : nullptr;
    };
    // The key goes to the page itself, not to a chosen child, so the page or something above it
    // has to handle it.
    const auto press = [&app](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(app.page(), Qt::Key(key), modifiers);
        drainEvents();
    };
    // Each way of leaving ends at "/home", so the next push starts from the same place. The page
    // is pushed anew every time, and the bar found at first is not used after its button was
    // clicked.
    for (const char* location : {"/settings/drive-backup", "/sharing/n1/history"}) {
        SCOPED_TRACE(location);
        PushedPageBar* page = pushed(location);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->backButton(), nullptr);
        EXPECT_EQ(page->backButton()->toolTip(), u"Back");
        page->backButton()->click();
        drainEvents();
        EXPECT_EQ(app.router().location(), u"/home") << "the back button";
        pushed(location);
        press(Qt::Key_Escape);
        EXPECT_EQ(app.router().location(), u"/home") << "Escape";
        pushed(location);
        press(Qt::Key_Left, Qt::AltModifier);
        EXPECT_EQ(app.router().location(), u"/home") << "Alt+Left";
        pushed(location);
        QTest::mouseClick(app.page(), Qt::BackButton);
        drainEvents();
        EXPECT_EQ(app.router().location(), u"/home") << "the mouse's back button";
    }
    // Nothing is pushed at this point, so Escape has nothing to leave.
    press(Qt::Key_Escape);
    EXPECT_EQ(app.router().location(), u"/home") << "a section's own page stays";

    // Reached without a page below it, the back button still leads home.
    app.router().go(QStringLiteral("/sharing/n1"));
    drainEvents();
    auto* sharing = app.page() ? app.page()->findChild<PushedPageBar*>() : nullptr;
    ASSERT_NE(sharing, nullptr);
    sharing->backButton()->click();
    drainEvents();
    EXPECT_EQ(app.router().location(), u"/home");
}

TEST(AppRoot, SearchHitsOpenTheRecordingAtTheSegmentOrTheNotebookAtThePage)
{
    MountedApp app(settledStudent(), nullptr, baseProviderOverrides());
    const SearchHitOpener open = app.scope->container().read(openSearchHitProvider);
    ASSERT_TRUE(open);
    // Builds a hit with either a time or a page: lectures carry the first, the notebook kinds the
    // second. The title and snippet have no part in the location.
    const auto hit = [](SearchHitKind kind, const char* owner, std::optional<std::chrono::milliseconds> at,
                        std::optional<int> page) {
        return SearchHit{kind, QString::fromLatin1(owner), QStringLiteral("T"), QStringLiteral("s"), at, page};
    };
    // Times and pages go into the location unchanged: 75500 milliseconds stay 75500, and the first
    // page, index 0, is written as page=0 rather than left out.
    const std::vector<std::pair<SearchHit, const char*>> cases = {
        {hit(SearchHitKind::lecture, "r1", std::chrono::milliseconds(75500), std::nullopt), "/recording/r1?at=75500"},
        {hit(SearchHitKind::typedText, "n1", std::nullopt, 0), "/notebook/n1?page=0"},
        {hit(SearchHitKind::pdf, "n2", std::nullopt, 4), "/notebook/n2?page=4"},
        {hit(SearchHitKind::handwriting, "n3", std::nullopt, 11), "/notebook/n3?page=11"},
    };
    for (const auto& [searchHit, location] : cases) {
        SCOPED_TRACE(location);
        // Every case starts from the search page again, so the location of the case before cannot
        // make this one pass.
        app.router().go(QStringLiteral("/search?q=luna"));
        drainEvents();
        open(app.page(), searchHit);
        drainEvents();
        EXPECT_EQ(app.router().location(), QString::fromLatin1(location));
        // The location alone would match even if no route took it, so the page must also not be
        // the error page.
        EXPECT_NE(app.page()->objectName(), u"routerErrorPage");
    }

    // The notebooks screen's content search lands on this screen with the typed words.
    const ContentSearchOpener searchContents = app.scope->container().read(contentSearchOpenerProvider);
    ASSERT_TRUE(searchContents);
    app.router().go(QStringLiteral("/notebooks"));
    drainEvents();
    // The ampersand is there on purpose: put into the query unescaped, it would end the value and
    // the field would show only the first word.
    searchContents(QStringLiteral("luna & sole"));
    drainEvents();
    auto* search = qobject_cast<SearchScreen*>(app.page());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->field()->text(), u"luna & sole");
    // Leaving ends the push that opened the screen, which holds the router while it waits.
    app.router().go(QStringLiteral("/home"));
    drainEvents();
}

TEST(AppRoot, TappedNotificationsOpenTheirSection)
{
    auto notifications = std::make_shared<TappableNotifications>();
    MountedApp app(settledStudent(), notifications);
    ASSERT_EQ(app.router().location(), u"/home");

    notifications->taps_.add(QStringLiteral("/planner"));
    // Read without draining the events first, so a tap on a section has to be handled within add()
    // itself.
    EXPECT_EQ(app.router().location(), u"/planner");
    EXPECT_EQ(app.router().currentBranch(), 2);
    ASSERT_NE(app.page(), nullptr);
    EXPECT_EQ(app.page()->objectName(), u"/planner");
    EXPECT_TRUE(app.page()->isVisible());

    // A real route, but not one that a notification may open. The app has to stay where the last
    // tap brought it.
    notifications->taps_.add(QStringLiteral("/settings"));
    EXPECT_EQ(app.router().location(), u"/planner") << "other routes do nothing";

    notifications->taps_.add(QStringLiteral("/focus"));
    // This one is pushed, which may take some turns of the event loop, so the test waits for the
    // location instead of reading it at once.
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/focus"; }));
    EXPECT_TRUE(app.router().canPop()) << "the focus screen is pushed over the current one";

    notifications->taps_.add(QStringLiteral("/ai"));
    EXPECT_EQ(app.router().currentBranch(), 4);
}

// No tap is sent here, so only the answer of launchRoute() can bring the app to this location. It
// is set before MountedApp mounts the root.
TEST(AppRoot, TheLaunchNotificationOpensItsRoute)
{
    auto notifications = std::make_shared<TappableNotifications>();
    notifications->launch = QStringLiteral("/ai");
    MountedApp app(settledStudent(), notifications);
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/ai"; }));
}

TEST(AppRoot, TheThemeFollowsTheStoredModeAndIsLightWhenUnset)
{
    StartupValues values = settledStudent();
    {
        // In a block of its own, so the first app is gone before the second is mounted.
        MountedApp app(values);
        EXPECT_FALSE(app.root().darkThemeShown());
        EXPECT_EQ(appPaletteOf(app.page()), lightAppPalette());
    }
    values.themeModeText = QStringLiteral("dark");
    MountedApp app(values);
    EXPECT_TRUE(app.root().darkThemeShown());
    EXPECT_EQ(appPaletteOf(app.page()), darkAppPalette());
    app.scope->container().readNotifier(themeModeProvider)->setThemeMode(ThemeMode::light);
    // The change has to reach the page that is already shown, with no new navigation and no event
    // drained in between.
    EXPECT_EQ(appPaletteOf(app.page()), lightAppPalette());
}

// The language is fixed to English, so the texts do not depend on the device that runs the test.
TEST(AppRoot, TheRestoreOutcomeShowsItsNoticeOnce)
{
    const auto en = lookupAppTexts(u"en");
    struct Case {
        std::optional<RestoreOutcome> outcome;
        QString text;
    };
    for (const Case& c : {Case{RestoreOutcome::failed, en->backupRestoreFailed()},
                          Case{RestoreOutcome::restored, en->backupRestored()}, Case{std::nullopt, QString()}}) {
        StartupValues values = settledStudent();
        values.restoreOutcome = c.outcome;
        values.localeText = QStringLiteral("en");
        MountedApp app(values);
        SnackBarHost* snacks = app.root().snackBarHost();
        if (c.text.isEmpty()) {
            // MountedApp has already drained the events, so a notice posted at the start would be
            // showing by now.
            EXPECT_FALSE(snacks->isShowing());
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
        EXPECT_EQ(snacks->currentMessage(), c.text);
        // A notice posted twice would show one copy and leave the other in the queue, which the
        // shown message alone would not tell.
        EXPECT_EQ(snacks->queuedCount(), 0);
    }
}

TEST(AppRoot, ScreensSpeakTheChosenLanguageAndFollowAChange)
{
    // No age band is set, so the app opens the privacy set-up, the screen that holds this heading.
    StartupValues values;
    values.localeText = QStringLiteral("it");
    MountedApp app(values);
    auto* heading = app.page()->findChild<QLabel*>(QStringLiteral("privacy-heading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), lookupAppTexts(u"it")->privacySetupTitle());
    app.scope->container().readNotifier(chosenLocaleProvider)->setChosenLocale(QStringLiteral("de"));
    // The same label is read again, so the shown screen must change its text in place; a rebuilt
    // screen would have a new label.
    EXPECT_EQ(heading->text(), lookupAppTexts(u"de")->privacySetupTitle());
}

TEST(AppRoot, QtsOwnTextsAndNumbersFollowTheLanguage)
{
    StartupValues values;
    values.localeText = QStringLiteral("de");
    {
        MountedApp app(values);
        // German writes the decimal sign as a comma. The language has to reach the default
        // QLocale, which a QLocale made without arguments copies.
        EXPECT_EQ(QLocale().toString(8.0, 'f', 1), u"8,0");
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), u"Datei&name:")
            << "Qt's translations are installed (qt6-translations-l10n)";
        app.scope->container().readNotifier(chosenLocaleProvider)->setChosenLocale(QStringLiteral("en"));
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), u"File &name:");
        EXPECT_EQ(QLocale().toString(8.0, 'f', 1), u"8.0");
        // Back to German before the app goes, so its translator is in place when the scope is
        // destroyed. Left in English, the check after the block would pass without showing that
        // anything was removed.
        app.scope->container().readNotifier(chosenLocaleProvider)->setChosenLocale(QStringLiteral("de"));
    }
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), u"File &name:")
        << "a root that goes takes its translator along";
    // The default locale belongs to the whole process and outlives the app, so it is put back for
    // the tests that follow.
    QLocale::setDefault(QLocale::c());
}

// The services start from one timer. It is set to a second when the root is mounted, and the first
// painted frame shortens it to 150 ms. The test checks both ways to the start by watching the
// timer's interval.
TEST(AppRoot, BackgroundServicesFollowTheFirstFrameOrStartUnpaintedAfterASecond)
{
    // The test asks the container whether these exist instead of reading them, since reading a
    // provider could itself bring the service up.
    const std::initializer_list<const ProviderBase*> services{
        &pdfTextIndexJobProvider, &handwritingIndexSchedulerProvider, &transcriptionQueueProvider,
        &pendingStudyJobsProvider, &notificationSchedulerProvider};
    // Painted: none of them is up while the first frame is made, all of them a moment after.
    {
        FakeStore fake;
        auto scope = scopeFor(settledStudent(), fake.store, nullptr, {});
        scope->resize(1000, 700);
        // Mounted but not yet shown, so no frame can have been painted when the services are
        // checked below.
        scope->mountRoot();
        ProviderContainer& container = scope->container();
        QTimer& start = static_cast<AppRoot*>(scope->root())->backgroundServicesTimer();
        EXPECT_TRUE(container.exists(focusLockStatusProvider)) << "the focus lock is there from the start";
        for (const ProviderBase* service : services)
            EXPECT_FALSE(container.exists(*service));
        ASSERT_TRUE(start.isActive());
        EXPECT_EQ(start.interval(), 1000) << "a second at the latest";
        // Far from due, however long the build took: only the frame can bring it forward now.
        start.start(60'000);
        scope->show();
        ASSERT_TRUE(spinUntil([&] { return start.interval() != 60'000; })) << "the first frame is painted";
        EXPECT_EQ(start.interval(), 150) << "the first frame brings them forward";
        // The wait above runs the event loop, so the 150 ms may already be over and the timer
        // fired. It is fired by hand only while it is still pending.
        if (start.isActive()) {
            ASSERT_TRUE(fireTimer(start));
        }
        for (const ProviderBase* service : services)
            EXPECT_TRUE(container.exists(*service));
    }
    // Never painted: they start all the same, when the second is up.
    FakeStore fake;
    auto scope = scopeFor(settledStudent(), fake.store, nullptr, {});
    // show() is not called in this half, so nothing is ever painted.
    scope->mountRoot();
    QTimer& start = static_cast<AppRoot*>(scope->root())->backgroundServicesTimer();
    ASSERT_TRUE(start.isActive());
    EXPECT_EQ(start.interval(), 1000);
    start.start(60'000);
    drainEvents();
    EXPECT_FALSE(scope->container().exists(notificationSchedulerProvider));
    EXPECT_EQ(start.interval(), 60'000) << "no frame, nothing brought forward";
    // Fired by hand, which stands for the second running out without the test having to wait for
    // it.
    ASSERT_TRUE(fireTimer(start));
    for (const ProviderBase* service : services)
        EXPECT_TRUE(scope->container().exists(*service));
}

// Closing is first refused and the install started; the window then closes when the install ends
// or the limit is reached, whichever comes first. Each case leaves only one of these possible, as
// a limit of 600000 ms is ten minutes and far beyond the test.
TEST(AppRoot, ClosingWaitsForAnUpdateInstallOnlyForABoundedTime)
{
    // The install ends only when the test lets it, or at once (nothing ready: "Update now" has
    // already started it); the limit is the only other way out.
    enum class Install { endsWhenLet, never, atOnce };
    struct Case {
        int limitMs;
        Install install;
    };
    for (const Case& c :
         {Case{600'000, Install::endsWhenLet}, Case{50, Install::never}, Case{600'000, Install::atOnce}}) {
        SCOPED_TRACE(int(c.install));
        // Shared between the test and the install function, so the gate is there for as long as
        // either one needs it.
        auto gate = std::make_shared<InstallGate>();
        BackgroundUpdateInstall install = [gate]() -> QCoro::Task<> { co_await gate->wait(); };
        // Ends without ever being suspended, so the install is over before the call that started
        // it returns.
        if (c.install == Install::atOnce)
            install = []() -> QCoro::Task<> { co_return; };
        // Updates have to count as supported for the close to wait at all; the other two put in
        // the install and the limit of this case.
        std::vector<Override> extra = {
            updatesSupportedProvider.overrideWithValue(true),
            backgroundUpdateInstallProvider.overrideWithValue(install),
            updateExitWaitMsProvider.overrideWithValue(c.limitMs),
        };
        QWidget window;
        FakeStore fake;
        auto scope = scopeFor(settledStudent(), fake.store, nullptr, std::move(extra));
        // The close is asked of a window around the scope, as in the app. The window now owns the
        // scope as its child while the unique_ptr owns it too, so the scope must be destroyed
        // first. Being declared after the window it is, also when an assertion leaves the test
        // early, and a destroyed child takes itself off its parent.
        scope->setParent(&window);
        scope->mountRoot();
        window.show();
        drainEvents();
        // QWidget::close() returns false when the close event was ignored, which is how the window
        // is held open.
        EXPECT_FALSE(window.close()) << "the first close waits";
        EXPECT_TRUE(window.isVisible());
        switch (c.install) {
        case Install::endsWhenLet:
            ASSERT_EQ(gate->waiting(), 1u) << "the install was started";
            // With the gate still shut, running the pending events must not close the window.
            drainEvents();
            EXPECT_TRUE(window.isVisible()) << "still installing";
            gate->open();
            ASSERT_TRUE(spinUntil([&] { return !window.isVisible(); }));
            break;
        case Install::never:
            ASSERT_EQ(gate->waiting(), 1u) << "the install was started";
            // The install never ends by itself: only the 50 ms limit can close the window.
            ASSERT_TRUE(spinUntil([&] { return !window.isVisible(); }));
            // The coroutine is still held by the gate, so the install cannot be what closed the
            // window.
            EXPECT_EQ(gate->waiting(), 1u) << "closed while the install still runs";
            // Let the install end too, so nothing is left running past the test.
            gate->open();
            break;
        case Install::atOnce:
            // Ended inside the close it held: the window closes all the same, long before the limit.
            ASSERT_TRUE(spinUntil([&] { return !window.isVisible(); }));
            break;
        }
        drainEvents();
        EXPECT_FALSE(window.isVisible());
        // Deleted here, before the window and the fake store go at the end of the round. release()
        // gives up the pointer first, so the unique_ptr does not delete it again.
        delete scope.release();
    }
}

} // namespace
