/*
 * Runs the privacy set-up page inside a whole mounted app and checks what reaches the fake store,
 * what the page offers and which route the app ends on. FirstRun builds an app scope over its own
 * store and a clock the test can move; tests click widgets found by object name, then spin the
 * event loop until the route or page has changed. A restart is played by a second FirstRun whose
 * StartupValues are filled in by hand. Where the rule lies below the page, tests take a notifier
 * from the container and await it directly.
 */
#include "app/shell/tests/shell_fixtures.h"

#include "app/base/app_clock.h"
#include "app/base/external_pages.h"
#include "app/onboarding/privacy_setup_screen.h"
#include "app/shell/app_root.h"
#include "app/shell/routes.h"
#include "platform/router/router_view.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/themed_button.h"

#include <QRadioButton>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

const QDateTime kStart(QDate(2026, 2, 10), QTime(9, 0));

// The first run on a fresh machine, with a clock the test moves.
struct FirstRun {
    // Declared before scope, which is built on fake.store: members are destroyed in reverse order,
    // so the store outlives the app using it.
    FakeStore fake;
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(kStart);
    std::unique_ptr<AppScope> scope;

    explicit FirstRun(StartupValues values = {}, std::vector<Override> extra = {})
    {
        // The lambda holds its own copy of the shared pointer, not `this`, and reads through it at
        // each call. Writing to *now therefore moves the clock of an app that is already running.
        extra.push_back(appClockProvider.overrideWithValue([now = now] { return *now; }));
        scope = scopeFor(values, fake.store, nullptr, std::move(extra));
        // The size is set before the root is mounted and shown, so the page need not be laid out
        // again at 900 by 800.
        scope->resize(900, 800);
        scope->mountRoot();
        scope->show();
        drainEvents();
    }
    ProviderContainer& container() { return scope->container(); }
    Router& router() { return static_cast<AppRoot*>(scope->root())->router(); }
    // Null once another page is current, for instance after the move to /input. Needs a mounted
    // AppRoot, since the casts on the root are unchecked.
    PrivacySetupScreen* screen()
    {
        return qobject_cast<PrivacySetupScreen*>(static_cast<AppRoot*>(scope->root())->routerView()->currentPage());
    }
    // Searches below the set-up page only, and gives null when that page is not current or no
    // child has both this name and this type.
    template <class W>
    W* find(const char* name)
    {
        return screen() ? screen()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    void pressContinue()
    {
        auto* button = find<ThemedButton>("privacy-setup-continue");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }
};

TEST(PrivacySetup, AnAdultAnswerIsStoredAndTheAppGoesOn)
{
    FirstRun run;
    ASSERT_NE(run.screen(), nullptr);
    auto* proceed = run.find<ThemedButton>("privacy-setup-continue");
    EXPECT_FALSE(proceed->isEnabled()) << "no band chosen yet";
    // isVisibleTo tells whether the widget would show when the page does, so the answer comes from
    // the page's own choice and not from the state of the window.
    EXPECT_FALSE(run.find<QWidget>("privacy-crash-question")->isVisibleTo(run.screen()))
        << "no crash reporter in this build, so no question";
    run.find<QRadioButton>("privacy-age-adult")->click();
    run.pressContinue();
    ASSERT_TRUE(spinUntil([&] { return run.router().location() == u"/input"; }));
    EXPECT_EQ(run.fake.backend->values.value("privacy.age_band"), u"adult");
    // The clock has not moved since kStart, so the stored change time must be exactly that. It is
    // parsed first, to compare the moment and not its spelling.
    EXPECT_EQ(parseOptionalDate(run.fake.backend->values.value("privacy.age_band_changed")), kStart);
    // No key at all, rather than "false": a question that was not asked leaves no answer behind.
    EXPECT_FALSE(run.fake.backend->values.contains("telemetry.crash_reports"));
    run.router().go(QStringLiteral("/notebook/x"));
    EXPECT_EQ(run.router().location(), u"/notebook/x") << "the redirect lets the student through now";
}

TEST(PrivacySetup, UnderFourteenStaysAndMayCorrectTheAgeAfterADay)
{
    FirstRun run;
    run.find<QRadioButton>("privacy-age-under14")->click();
    run.pressContinue();
    // Waits for busy() to clear as well as for the page, because the stored value is read next.
    ASSERT_TRUE(spinUntil([&] { return run.screen()->underAgePageShown() && !run.screen()->busy(); }));
    EXPECT_EQ(run.fake.backend->values.value("privacy.age_band"), u"under14");
    EXPECT_EQ(run.router().location(), u"/privacy-setup");
    auto* change = run.find<ThemedButton>("privacy-age-change");
    EXPECT_FALSE(change->isEnabled());
    EXPECT_TRUE(run.find<QWidget>("privacy-age-wait")->isVisibleTo(run.screen()));
    run.router().go(QStringLiteral("/home"));
    EXPECT_EQ(run.router().location(), u"/privacy-setup");

    // The next start, a day later: the stored band opens the under-age page, now with the
    // correction offered.
    StartupValues stored;
    stored.ageBand = AgeBand::under14;
    // Takes the time the first run really wrote. The check below guards the premise: with no known
    // change time a raise is allowed at once, and the rest could pass for the wrong reason.
    stored.ageBandChangedAt = parseOptionalDate(run.fake.backend->values.value("privacy.age_band_changed"));
    ASSERT_EQ(stored.ageBandChangedAt, kStart);
    // This run has an empty store of its own; only the startup values carry over. The "adult"
    // found at the end was thus written here.
    FirstRun later(stored);
    *later.now = kStart.addDays(1);
    // The page was built while the clock still stood at kStart. The new query, then hiding and
    // showing, give it occasions to look at the time again.
    later.router().go(QStringLiteral("/privacy-setup?x=1"));
    later.screen()->hide();
    later.screen()->show();
    ASSERT_TRUE(later.screen()->underAgePageShown());
    // Looked up again because the earlier pointer belongs to the first run's page.
    change = later.find<ThemedButton>("privacy-age-change");
    ASSERT_TRUE(change->isEnabled());
    change->click();
    EXPECT_FALSE(later.screen()->underAgePageShown());
    later.find<QRadioButton>("privacy-age-adult")->click();
    later.pressContinue();
    ASSERT_TRUE(spinUntil([&] { return later.router().location() == u"/input"; }));
    EXPECT_EQ(later.fake.backend->values.value("privacy.age_band"), u"adult");
}

TEST(PrivacySetup, RaisingTheBandWaitsADaySinceTheLastChange)
{
    struct Case {
        AgeBand from;
        AgeBand to;
        // How far the clock stands past the stored change, kStart, when the new band is set.
        qint64 msSinceChange;
        bool accepted;
    };
    // The limit is inclusive: one millisecond short of the wait is refused, the exact wait is
    // accepted. Only a raise waits: adult to minor passes at 0 ms, while minor to adult is refused
    // after one second.
    const qint64 day = kAgeBandRaiseWaitMs;
    for (const Case& c :
         {Case{AgeBand::under14, AgeBand::adult, day - 1, false}, Case{AgeBand::under14, AgeBand::adult, day, true},
          Case{AgeBand::minor, AgeBand::adult, 1000, false}, Case{AgeBand::adult, AgeBand::minor, 0, true},
          Case{AgeBand::adult, AgeBand::adult, 0, true}}) {
        StartupValues values;
        values.ageBand = c.from;
        values.ageBandChangedAt = kStart;
        FirstRun run(values);
        *run.now = kStart.addMSecs(c.msSinceChange);
        auto notifier = run.container().readNotifier(ageBandProvider);
        EXPECT_EQ(brivane::testing::await(notifier->setAgeBand(c.to)), c.accepted);
        EXPECT_EQ(run.container().read(ageBandProvider), c.accepted ? c.to : c.from);
        // The store starts empty even though the startup values name a band, so a missing key
        // shows that a refused raise wrote nothing, not even the old band.
        if (!c.accepted) {
            EXPECT_FALSE(run.fake.backend->values.contains("privacy.age_band"));
        } else if (c.from == c.to) {
            // The band is written again without a new change time; otherwise confirming the same
            // answer would start the wait afresh.
            EXPECT_EQ(run.fake.backend->values.value("privacy.age_band"), ageBandName(c.to));
            EXPECT_FALSE(run.fake.backend->values.contains("privacy.age_band_changed"))
                << "the same band again leaves the change time alone";
        } else {
            EXPECT_EQ(parseOptionalDate(run.fake.backend->values.value("privacy.age_band_changed")), *run.now);
        }
    }
    // No known change time: a raise is allowed.
    StartupValues values;
    values.ageBand = AgeBand::under14;
    FirstRun run(values);
    EXPECT_TRUE(brivane::testing::await(run.container().readNotifier(ageBandProvider)->setAgeBand(AgeBand::adult)));
}

TEST(PrivacySetup, WithAReporterTheConsentIsAskedAndStored)
{
    CrashReporterOptions options;
    // The .invalid ending is reserved and never resolves, so no real server can be reached.
    options.endpoint = QStringLiteral("https://reports.invalid/1");
    FirstRun run({}, {crashReporterOptionsProvider.overrideWithValue(options)});
    EXPECT_TRUE(run.find<QWidget>("privacy-crash-question")->isVisibleTo(run.screen()));
    auto* proceed = run.find<ThemedButton>("privacy-setup-continue");
    run.find<QRadioButton>("privacy-age-minor")->click();
    EXPECT_FALSE(proceed->isEnabled()) << "the question must be answered too";
    run.find<QRadioButton>("privacy-crash-no")->click();
    run.pressContinue();
    ASSERT_TRUE(spinUntil([&] { return run.router().location() == u"/input"; }));
    // A "no" is stored as text, which sets it apart from a question never asked, where the key is
    // absent.
    EXPECT_EQ(run.fake.backend->values.value("telemetry.crash_reports"), u"false");
    EXPECT_FALSE(run.container().read(crashReportConsentProvider));

    // An answer given in an earlier run: the question is not asked again.
    StartupValues answered;
    // Only the crash answer is filled in. The age band is still unknown, so the set-up page opens
    // and the check concerns the question alone.
    answered.crashReportAnswer = true;
    FirstRun again(answered, {crashReporterOptionsProvider.overrideWithValue(options)});
    EXPECT_FALSE(again.find<QWidget>("privacy-crash-question")->isVisibleTo(again.screen()));
}

TEST(PrivacySetup, AConsentThatCannotStartTheReporterIsStillStored)
{
    CrashReporterOptions options;
    options.endpoint = QStringLiteral("https://reports.invalid/1");
    FirstRun run({}, {crashReporterOptionsProvider.overrideWithValue(options)});
    brivane::testing::await(run.container().readNotifier(crashReportConsentProvider)->setCrashReportConsent(true));
    EXPECT_TRUE(run.container().read(crashReportConsentProvider));
    EXPECT_EQ(run.fake.backend->values.value("telemetry.crash_reports"), u"true");
    EXPECT_FALSE(crashReporterRunning()) << "this build has no client to run";
}

TEST(PrivacySetup, TheLegalLinksShowOnlyWhereTheBuildHasAWebSite)
{
    for (const QString& host : {QString(), QStringLiteral("brivane.test")}) {
        FirstRun run({}, {websiteHostProvider.overrideWithValue(host)});
        ASSERT_NE(run.screen(), nullptr);
        const bool shown = !host.isEmpty();
        for (const char* name : {"privacy-terms-link", "privacy-policy", "privacy-policy-link"})
            EXPECT_EQ(run.find<QWidget>(name)->isVisibleTo(run.screen()), shown)
                << name << " host=" << host.toStdString();
        EXPECT_TRUE(run.find<QWidget>("privacy-terms")->isVisibleTo(run.screen()))
            << "what continuing accepts is said either way";
    }
}

TEST(InputSetupState, ProvenInputsGrowAndNeverHoldKeyboard)
{
    FirstRun run;
    auto proven = run.container().readNotifier(provenInputsProvider);
    brivane::testing::await(proven->markInputProven(InputSetup::keyboard));
    // The keyboard is not recorded as proven, so the key does not even appear.
    EXPECT_FALSE(run.fake.backend->values.contains("input.proven"));
    brivane::testing::await(proven->markInputProven(InputSetup::touch));
    brivane::testing::await(proven->markInputProven(InputSetup::pen));
    // Touch was marked first, yet pen comes first in the text: the stored order is not the order
    // of the calls.
    EXPECT_EQ(run.fake.backend->values.value("input.proven"), u"pen,touch");
    // Proven inputs do not settle the set-up; it stays needed until a choice is saved below, and
    // the keyboard is a valid choice there.
    EXPECT_TRUE(run.container().read(needsInputSetupProvider));
    brivane::testing::await(run.container().readNotifier(inputSetupProvider)->saveInputSetup(InputSetup::keyboard));
    EXPECT_EQ(run.fake.backend->values.value("input.setup"), u"keyboard");
    EXPECT_FALSE(run.container().read(needsInputSetupProvider));
    EXPECT_EQ(effectiveInputSetup(std::nullopt), InputSetup::pen);
}

} // namespace
