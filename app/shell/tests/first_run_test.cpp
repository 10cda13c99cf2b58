/*
 * Drives the first-run screens through a real app scope over a fake preference store, and checks
 * the rules behind them directly. The App fixture mounts the root and shows it, and tests then
 * find buttons by object name on the router's current page and click them. Storing and navigating
 * finish later, so tests spin until the location or the stored value appears before they go on.
 * The damaged-file test goes another way: it boots the app over a real JSON file in a temporary
 * directory, twice with the same store.
 */
#include "app/shell/tests/shell_fixtures.h"

#include "app/base/app_clock.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/onboarding/input_setup_screen.h"
#include "app/onboarding/welcome_screen.h"
#include "app/shell/app_root.h"
#include "app/shell/routes.h"
#include "app/ui/art/animation_clock.h"
#include "app/ui/components/controls.h"
#include "platform/async/task_chain.h"
#include "platform/router/router_view.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <QAbstractButton>
#include <QFile>
#include <QGraphicsEffect>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

// One running app for one test. The startup values passed in decide which page it opens on: with
// none it starts at the privacy question, with an age band it goes on to the input choice, and
// with an input setup as well to the welcome pages.
struct App {
    // Declared before the scope so that it is destroyed after it, since the scope is built on this
    // store.
    FakeStore fake;
    std::unique_ptr<AppScope> scope;

    explicit App(StartupValues values = {})
    {
        std::vector<Override> extra;
        // A fixed time of day, 9:00 on one date, keeps whatever reads the app clock independent of
        // when the tests run.
        extra.push_back(appClockProvider.overrideWithValue([] { return QDateTime(QDate(2026, 2, 10), QTime(9, 0)); }));
        scope = scopeFor(values, fake.store, nullptr, std::move(extra));
        scope->resize(1100, 800);
        // The root has to be mounted before router() or page() is used, because both cast
        // scope->root() without a check.
        scope->mountRoot();
        scope->show();
        drainEvents();
    }
    Router& router() { return static_cast<AppRoot*>(scope->root())->router(); }
    QWidget* page() { return static_cast<AppRoot*>(scope->root())->routerView()->currentPage(); }
    template <class W>
    W* find(const char* name)
    {
        // Searches the page shown at the moment of the call, so pointers found earlier belong to
        // the earlier page and have to be looked up again after navigating. Gives null while no
        // page is shown or when the name is not on it.
        return page() ? page()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
    // The assertions here end only this function, not the calling test, which carries on after a
    // failed click. Checking isEnabled first matters because click() on a disabled button does
    // nothing, and the failure would otherwise surface later as a location that never changes.
    void click(const char* name)
    {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }
};

} // namespace

// Follows one student through the whole path with a pen and checks at each step what has been
// stored and what has not yet.
TEST(FirstRun, WalksPrivacyInputWelcomeAndHomeStoringEachAnswer)
{
    App app;
    ASSERT_EQ(app.router().location(), u"/privacy-setup");
    app.click("privacy-age-minor");
    app.click("privacy-setup-continue");
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/input"; }));

    auto* screen = qobject_cast<InputSetupScreen*>(app.page());
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(app.find<QAbstractButton>("input-setup-confirm")->isEnabled()) << "nothing chosen yet";
    EXPECT_FALSE(app.find<QAbstractButton>("input-setup-pen")->isEnabled()) << "no pen seen on this computer";
    EXPECT_FALSE(app.find<QAbstractButton>("input-setup-touch")->isEnabled());
    // A pen on the try pad proves the pen and selects it.
    screen->tryPad()->pointerDown(PointerSample{PointerKind::stylus, 0.4, 0.0, 1.0}, QPointF(10, 10));
    // Selection follows within the pointerDown call, so it is checked at once, whereas the proof
    // reaches the store later and needs the spin below.
    EXPECT_EQ(screen->selected(), InputSetup::pen);
    ASSERT_TRUE(spinUntil([&] { return app.fake.backend->values.value("input.proven") == u"pen"; }));
    EXPECT_TRUE(app.find<QAbstractButton>("input-setup-pen")->isEnabled());
    EXPECT_FALSE(app.fake.backend->values.contains("input.setup")) << "nothing stored while only choosing";
    app.click("input-setup-confirm");
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/welcome"; }));
    EXPECT_EQ(app.fake.backend->values.value("input.setup"), u"pen");

    auto* welcome = qobject_cast<WelcomeScreen*>(app.page());
    ASSERT_NE(welcome, nullptr);
    // The pen tour has 11 pages, which shows that the choice just confirmed already shapes the
    // welcome screen.
    EXPECT_EQ(welcome->pageCount(), 11);
    app.click("welcome-skip");
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/home"; }));
    EXPECT_EQ(app.fake.backend->values.value("onboarding.seen"), u"true");
    EXPECT_EQ(app.fake.backend->values.value("privacy.age_band"), u"minor");
    // Asks where a start would lead with the state now held in the container: with all three
    // answers given, none of the setup pages comes up again.
    EXPECT_EQ(startLocation(app.scope->container()), u"/home");
}

TEST(FirstRun, KeyboardIsChosenByCardAndNeverProven)
{
    // Age band and welcome pages are already settled, so the input choice is the only step left
    // and confirming it leads straight home.
    StartupValues values;
    values.ageBand = AgeBand::adult;
    values.onboardingSeen = true;
    App app(values);
    ASSERT_EQ(app.router().location(), u"/input");
    auto* screen = qobject_cast<InputSetupScreen*>(app.page());
    ASSERT_NE(screen, nullptr);
    // Kept so that the click further down can be shown to leave the same pad in place. A pad built
    // anew would have another address and would have lost its strokes.
    InputTryPad* before = screen->tryPad();
    screen->tryPad()->pointerDown(PointerSample{PointerKind::mouse, 0.0, 0.0, 0.0}, QPointF(5, 5));
    EXPECT_EQ(screen->lastDetected(), InputSetup::keyboard);
    app.click("input-setup-keyboard"); // already selected: nothing changes
    EXPECT_EQ(screen->tryPad(), before);
    // Lets queued work run first. Without it the check that nothing was stored could pass merely
    // because a write had not happened yet.
    drainEvents();
    EXPECT_FALSE(app.fake.backend->values.contains("input.proven"));
    app.click("input-setup-confirm");
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/home"; })) << "welcome pages already seen";
    EXPECT_EQ(app.fake.backend->values.value("input.setup"), u"keyboard");
}

TEST(FirstRun, InputCardsShowTheSelectionAndWhatCannotBeUsedYet)
{
    // Switches animations off so that the cards' looks can be read right after a click. The
    // nullopt at the end of the test takes this setting back for the tests that follow.
    setAnimationsDisabled(true);
    StartupValues values;
    values.ageBand = AgeBand::adult;
    App app(values);
    ASSERT_EQ(app.router().location(), u"/input");
    auto* pen = app.find<QAbstractButton>("input-setup-pen");
    auto* keyboard = app.find<QAbstractButton>("input-setup-keyboard");
    ASSERT_NE(pen, nullptr);
    ASSERT_NE(keyboard, nullptr);
    // The dimming is an opacity effect attached to each card that is switched on or off, so
    // isEnabled on the effect means "drawn faded" and is the reverse of the card being usable.
    const auto fade = [](QAbstractButton* card) { return card->findChild<QGraphicsOpacityEffect*>(); };
    ASSERT_NE(fade(pen), nullptr);
    ASSERT_NE(fade(keyboard), nullptr);
    EXPECT_TRUE(fade(pen)->isEnabled()) << "an unseen pen is drawn at half strength";
    EXPECT_FALSE(fade(keyboard)->isEnabled());
    EXPECT_FALSE(keyboard->isChecked());

    app.click("input-setup-keyboard");
    EXPECT_TRUE(keyboard->isChecked()) << "announced as selected";
    EXPECT_FALSE(pen->isChecked());
    // A plain checkable button would turn itself off on a second click, so this guards the card's
    // radio-like behaviour.
    app.click("input-setup-keyboard");
    EXPECT_TRUE(keyboard->isChecked()) << "a second tap does not unselect";
    // The cast checks that the button really is a PillButton, whose trailing icon is read below.
    auto* proceed = qobject_cast<PillButton*>(app.find<QAbstractButton>("input-setup-confirm"));
    ASSERT_NE(proceed, nullptr);
    EXPECT_TRUE(proceed->isEnabled());
    EXPECT_EQ(proceed->trailingIcon(), char32_t(0xE049)) << "first run: continue with an arrow";
    setAnimationsDisabled(std::nullopt);
}

TEST(FirstRun, WelcomeAgainClosesWithoutStoring)
{
    StartupValues values;
    values.ageBand = AgeBand::adult;
    values.inputSetup = InputSetup::keyboard;
    values.onboardingSeen = false;
    App app(values);
    ASSERT_EQ(app.router().location(), u"/welcome");
    // Puts home on the router first, so that the pushed welcome page has a page beneath it to
    // return to when it closes.
    app.router().go(QStringLiteral("/home"));
    drainEvents();
    // The router is passed as an argument instead of being captured. A coroutine keeps its
    // parameters in its own frame, but captures live in the lambda object, which is a temporary
    // that is gone once this statement ends, while the push is still waiting.
    runDetached([](Router* router) -> QCoro::Task<> {
        co_await router->push(QStringLiteral("/welcome?again=1"));
    }(&app.router()));
    // Waits for the page itself, since the push runs detached and the next line needs the widget.
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<WelcomeScreen*>(app.page()) != nullptr; }));
    auto* welcome = qobject_cast<WelcomeScreen*>(app.page());
    EXPECT_EQ(welcome->pageCount(), 9) << "keyboard tour";
    // Jumps to the last page, index 8 of 9, where the next button closes the tour.
    welcome->setCurrentIndex(welcome->pageCount() - 1);
    EXPECT_FALSE(app.find<QAbstractButton>("welcome-skip")->isEnabled()) << "no skip on the last page";
    app.click("welcome-next");
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/home"; }));
    // The app started with onboardingSeen false and no such key in the store, so a write made on
    // closing would show up here.
    EXPECT_FALSE(app.fake.backend->values.contains("onboarding.seen"));
}

TEST(InputSetupRules, DetectionAndAvailability)
{
    struct Case {
        PointerSample sample;
        bool penDown;
        std::optional<InputSetup> expected;
    };
    // Kind comes first, but a mouse can still be a pen. With the pen flag set, a mouse counts as
    // pen and a trackpad stays keyboard. Without it the numbers decide: 0.5 between 0 and 1 is a
    // pen, while 1.0 at the top of that range, or 0.5 with both ends at 0, is a keyboard. An
    // unknown kind gives no answer even with a pen-like 0.5.
    const Case cases[] = {
        {{PointerKind::stylus, 0, 0, 0}, false, InputSetup::pen},
        {{PointerKind::invertedStylus, 0, 0, 0}, false, InputSetup::pen},
        {{PointerKind::touch, 0, 0, 0}, false, InputSetup::touch},
        {{PointerKind::mouse, 0, 0, 0}, true, InputSetup::pen},
        {{PointerKind::trackpad, 0, 0, 0}, true, InputSetup::keyboard},
        {{PointerKind::mouse, 0.5, 0, 1}, false, InputSetup::pen},
        {{PointerKind::mouse, 1.0, 0, 1}, false, InputSetup::keyboard},
        {{PointerKind::mouse, 0.5, 0, 0}, false, InputSetup::keyboard},
        {{PointerKind::unknown, 0.5, 0, 1}, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectInputKind(c.sample, c.penDown), c.expected) << static_cast<int>(c.sample.kind);

    // The keyboard is in the result even with no evidence at all. Pen and touch are added by what
    // was proven, by an already stored choice, or by the two flags of the first argument, which
    // together give all three.
    EXPECT_EQ(availableInputSetups({}, {}, std::nullopt), InputSetupSet{InputSetup::keyboard});
    EXPECT_EQ(availableInputSetups({}, {InputSetup::pen}, std::nullopt),
              (InputSetupSet{InputSetup::pen, InputSetup::keyboard}));
    EXPECT_EQ(availableInputSetups({}, {}, InputSetup::touch),
              (InputSetupSet{InputSetup::keyboard, InputSetup::touch}));
    EXPECT_EQ(availableInputSetups({true, true}, {}, std::nullopt).size(), 3u);

    InputTryPad pad;
    // Fourteen presses leave twelve strokes, so the pad's count stops growing at 12 however long
    // someone tries it.
    for (int i = 0; i < 14; ++i)
        pad.pointerDown(PointerSample{PointerKind::mouse, 0, 0, 0}, QPointF(i, i));
    EXPECT_EQ(pad.strokeCount(), 12);
}

// A preferences file that cannot be read must not keep the student at the privacy question:
// they hear once why they see it again, and answering it stores a fresh file.
TEST(FirstRun, ADamagedPreferencesFileIsToldOnceAndStartsOver)
{
    // Declared first so that the directory outlives the store and the scopes that use the file in
    // it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        // The inner block closes the file at its end, which writes out the buffered text before
        // the store first reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Cut off in the middle of the second key. The first entry is complete, yet the text as a
        // whole is not valid JSON.
        file.write("{\"onboarding.seen\": \"true\", \"privacy.age");
    }
    auto store = std::make_shared<PreferenceStore>(std::make_shared<JsonFilePreferences>(path));
    // Both starts share this one store object and this one path, so what differs between them is
    // only what the first run left behind.
    const auto boot = [&] {
        return brivane::testing::await(
            bootstrapApp(std::make_shared<SilentNotificationService>(), noRestart(), store, quietSteps()));
    };
    std::unique_ptr<AppScope> scope = boot();
    EXPECT_TRUE(scope->startupValues().preferencesSetAside);
    scope->resize(1100, 800);
    scope->mountRoot();
    scope->show();
    auto* root = static_cast<AppRoot*>(scope->root());
    ASSERT_TRUE(spinUntil([&] { return root->snackBarHost()->isShowing(); }));
    EXPECT_EQ(root->snackBarHost()->currentMessage(), lookupAppTexts(u"en")->preferencesReset());

    ASSERT_EQ(root->router().location(), u"/privacy-setup");
    QWidget* page = root->routerView()->currentPage();
    page->findChild<QAbstractButton*>(QStringLiteral("privacy-age-adult"))->click();
    page->findChild<QAbstractButton*>(QStringLiteral("privacy-setup-continue"))->click();
    ASSERT_TRUE(spinUntil([&] { return root->router().location() == u"/input"; }));
    // Reads through a second JsonFilePreferences on the same path, so the answer has to be in the
    // file and not just in the store's memory.
    EXPECT_EQ(JsonFilePreferences(path).read(QStringLiteral("privacy.age_band")), QStringLiteral("adult"));

    // Ends the first app before the second one starts, as on a real restart.
    scope.reset();
    EXPECT_FALSE(boot()->startupValues().preferencesSetAside) << "told once, not at every start";
}

TEST(WelcomeRules, PagesFollowTheInputModeAndLayoutTheSpace)
{
    const auto keyboard = welcomePagesFor(InputSetup::keyboard);
    ASSERT_EQ(keyboard.size(), 9u);
    EXPECT_FALSE(keyboard[0].scene.has_value());
    EXPECT_EQ(keyboard[1].scene, OnboardingScene::keyboard);
    EXPECT_EQ(keyboard.back().scene, OnboardingScene::study);
    // Pen and touch share the writing tour of 11 pages, two more than the keyboard's 9.
    for (InputSetup setup : {InputSetup::pen, InputSetup::touch}) {
        const auto pages = welcomePagesFor(setup);
        ASSERT_EQ(pages.size(), 11u);
        EXPECT_EQ(pages[1].scene, OnboardingScene::write);
        EXPECT_EQ(pages[2].scene, OnboardingScene::scribble);
        EXPECT_EQ(pages[2].labels.size(), 2u);
        EXPECT_EQ(pages[3].scene, OnboardingScene::ruler);
    }
    EXPECT_EQ(welcomePagesFor(effectiveInputSetup(std::nullopt)).size(), 11u) << "no choice follows pen";
    // Width alone does not decide: at 1000 wide the pages sit side by side at a height of 500 but
    // no longer at 520.
    EXPECT_TRUE(welcomeSideBySide(QSize(1000, 500)));
    EXPECT_FALSE(welcomeSideBySide(QSize(700, 900)));
    EXPECT_FALSE(welcomeSideBySide(QSize(1000, 520)));
}
