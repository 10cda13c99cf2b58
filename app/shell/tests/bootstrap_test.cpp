/*
 * Boots the app scope on a fake preference store and compares what start-up read with what the
 * scope's providers then answer. A test usually seeds the fake backend, calls boot, and checks
 * startupValues() and the container; the seeds must be in place before boot when the test is about
 * start-up values. BootstrapSteps lets a test swap single stages, such as the restore, for its own
 * coroutines. Other tests play the host by sending or answering messages through the Messenger's
 * host end. The messenger, plugin registry, Qt message handler and pen state belong to the whole
 * process, so what a test leaves there can reach the next one.
 */
#include "app/shell/tests/shell_fixtures.h"

#include "app/account/account_screen.h"
#include "app/ai/ai_providers.h"
#include "app/ai/study_run.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/core/app_database_provider.h"
#include "app/lectures/recordings_repository.h"
#include "app/library/library_providers.h"
#include "app/library/search_repository.h"
#include "app/settings/device_auth.h"
#include "app/settings/full_screen.h"
#include "app/settings/preference_store_provider.h"
#include "app/shell/source_text_loading.h"
#include "app/study/oral_answer_recorder.h"
#include "app/sync/planner_sync_engine.h"
#include "platform/channels/method_channel.h"
#include "platform/engine/plugin_registry.h"
#include "platform/plugins/local_authenticator.h"
#include "platform/testing/test_support.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Runs the start-up coroutine to its end before returning, so the tests can stay plain synchronous
// functions. The scope gets the same store object the test holds through fake, which is why a test
// can look at fake.backend afterwards, both for values written and for the number of reads.
std::unique_ptr<AppScope> boot(FakeStore& fake, BootstrapSteps steps = quietSteps())
{
    return brivane::testing::await(
        bootstrapApp(std::make_shared<SilentNotificationService>(), noRestart(), fake.store, std::move(steps)));
}

TEST(Bootstrap, AnEmptyStoreGivesTheFirstRunDefaults)
{
    FakeStore fake;
    int fullScreenRequests = 0;
    auto scope = boot(fake, quietSteps(&fullScreenRequests));
    const StartupValues& values = scope->startupValues();
    EXPECT_FALSE(values.onboardingSeen);
    EXPECT_EQ(values.ageBand, std::nullopt);
    EXPECT_EQ(values.inputSetup, std::nullopt);
    EXPECT_TRUE(values.provenInputs.empty());
    EXPECT_EQ(values.crashReportAnswer, std::nullopt);
    EXPECT_EQ(values.restoreOutcome, std::nullopt);
    // One read for each of the fourteen keys that StoredValuesAreParsedByTheirRules seeds. A
    // further preference read at start-up changes this figure here and in the two other tests that
    // expect 14.
    EXPECT_EQ(fake.backend->reads, 14);

    ProviderContainer& c = scope->container();
    // A missing answer stays nullopt in the start-up values, while the providers turn it into a
    // definite setting: notifications on, crash reports off, light theme. Age band and locale have
    // no such default and stay empty here as well.
    EXPECT_TRUE(c.read(notificationsEnabledProvider));
    EXPECT_FALSE(c.read(crashReportConsentProvider));
    EXPECT_FALSE(c.read(welcomeSeenProvider));
    EXPECT_EQ(c.read(ageBandProvider), std::nullopt);
    EXPECT_EQ(c.read(themeModeProvider), ThemeMode::light);
    EXPECT_FALSE(c.read(fullScreenProvider));
    EXPECT_EQ(c.read(chosenLocaleProvider), std::nullopt);
    EXPECT_EQ(c.read(preferenceStoreProvider), fake.store);
    EXPECT_EQ(fullScreenRequests, 0) << "nothing is sent to the window when full screen is off";
}

// A check that is never asked: only whether the host offers one matters here.
class IdleLocalAuthenticator : public LocalAuthenticator {
public:
    QString loginName() const override { return QStringLiteral("anna"); }
    QFuture<LocalAuthOutcome> authenticate(QString, QByteArray) override { return {}; }
};

TEST(Bootstrap, TheRecordingsLockAuthenticatesThroughTheHostsPasswordCheck)
{
    FakeStore fake;
    {
        // The first scope ends with this block, so the boot after it builds its own authentication
        // service once the plugin has been registered.
        auto scope = boot(fake);
        EXPECT_FALSE(scope->container().read(deviceAuthServiceProvider)->canAuthenticate())
            << "a host without the check cannot authenticate";
    }
    PluginRegistry::instance().add(QStringLiteral("LocalAuthPlugin"), std::make_shared<IdleLocalAuthenticator>());
    auto scope = boot(fake);
    // The answer is taken before the registry is cleared, and the registry is cleared before the
    // test ends, because a plugin left in it would still be there for later boots in this process.
    const bool can = scope->container().read(deviceAuthServiceProvider)->canAuthenticate();
    PluginRegistry::instance().clear();
    EXPECT_TRUE(can);
}

// With the recordings lock on and not unlocked, nothing outside the lecture screens shows a
// recording: search has no lecture hit, study offers no transcript and loads none.
TEST(Bootstrap, LockedRecordingsStayOutOfSearchAndStudySources)
{
    // Both states go through the same steps. The unlocked pass shows that the lecture can be
    // found, offered and loaded; without it the zeros of the locked pass would also hold if the
    // search found nothing at all.
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        FakeStore fake;
        if (locked)
            fake.backend->values.insert(QStringLiteral("recordings.lock"), QStringLiteral("true"));
        auto scope = boot(fake);
        ProviderContainer& c = scope->container();
        // The rows are written through a separate repository on the scope's own database, so the
        // lecture exists in both passes and only reading it can differ.
        RecordingsRepository recordings(c.read(appDatabaseProvider));
        const Recording lecture =
            brivane::testing::await(recordings.createRecording(std::nullopt, QStringLiteral("Secret biology")));
        brivane::testing::await(recordings.upsertSegment(lecture.id, 0, QStringLiteral("recordings/x/000.aac")));
        brivane::testing::await(recordings.finishRecording(lecture.id, std::chrono::milliseconds(9000)));
        // The searched word stands in the transcript and not in the title "Secret biology", so the
        // one hit expected below has to come from the transcript text.
        brivane::testing::await(recordings.writeSegmentTranscript(
            lecture.id, 0, {{std::chrono::seconds(1), std::chrono::seconds(2), QStringLiteral("mitosis in detail")}}));

        const QList<SearchHit> hits =
            brivane::testing::await(c.read(searchRepositoryProvider)->searchEverything(QStringLiteral("mitosis")));
        EXPECT_EQ(hits.size(), locked ? 0 : 1);

        // The optional keeps "no value has arrived yet" apart from "an empty list has arrived",
        // which is the very answer the locked pass waits for.
        std::optional<QList<StudySourceOption>> offered;
        auto subscription = c.listen(
            transcriptSourceOptionsProvider,
            [&](const auto&, const AsyncValue<QList<StudySourceOption>>& next) {
                if (next.hasValue())
                    offered = next.value();
            },
            true);
        // An unlocked scope may deliver an empty list before the lecture shows up, so that pass
        // waits for a filled one. The locked pass takes the first list that comes.
        ASSERT_TRUE(spinUntil([&] { return offered.has_value() && (locked || !offered->isEmpty()); }));
        EXPECT_EQ(offered->size(), locked ? 0 : 1);

        // Built by hand instead of being picked from the offered options, so the loader itself has
        // to refuse a locked transcript and cannot rely on the empty list.
        const StudySource source{lecture.id, AiSourceKind::transcript, lecture.title};
        auto loading = c.read(sourceTextLoaderProvider)(source);
        if (locked) {
            // The refusal has to come out of awaiting the task. A loader that threw straight from
            // the call above would leave the test before this check.
            EXPECT_ANY_THROW(brivane::testing::await(std::move(loading)));
        } else {
            EXPECT_EQ(brivane::testing::await(std::move(loading)).pieces.size(), 1);
        }
    }
}

TEST(Bootstrap, StoredValuesAreParsedByTheirRules)
{
    FakeStore fake;
    // The odd entries each try one rule: "foo" is no input name, "yes" is no boolean text and
    // "TRUE" differs from "true" in case. The others are well formed and must come through
    // unchanged.
    fake.backend->values = {
        {"onboarding.seen", "true"},
        {"privacy.age_band", "minor"},
        {"planner.sync_choice", "false"},
        {"privacy.age_band_changed", "2026-03-01T10:15:00.000"},
        {"sharing.presence", "true"},
        {"input.setup", "keyboard"},
        {"input.proven", "pen,foo,touch"},
        {"app.locale", "fr"},
        {"app.theme_mode", "dark"},
        {"notifications.enabled", "false"},
        {"telemetry.crash_reports", "true"},
        {"display.full_screen", "yes"},
        {"transcription.light_model", "true"},
        {"recordings.lock", "TRUE"},
    };
    auto scope = boot(fake);
    const StartupValues& v = scope->startupValues();
    EXPECT_TRUE(v.onboardingSeen);
    EXPECT_EQ(v.ageBand, AgeBand::minor);
    EXPECT_EQ(v.plannerSyncChoice, false);
    ASSERT_TRUE(v.ageBandChangedAt);
    // The stored text has no zone suffix and is read as local time, the same as the QDateTime
    // built here from a date and a time alone.
    EXPECT_EQ(*v.ageBandChangedAt, QDateTime(QDate(2026, 3, 1), QTime(10, 15)));
    EXPECT_EQ(v.sharingPresence, true);
    EXPECT_EQ(v.inputSetup, InputSetup::keyboard);
    // An unknown name drops out by itself and does not spoil the list: "pen,foo,touch" leaves pen
    // and touch.
    EXPECT_EQ(v.provenInputs, (InputSetupSet{InputSetup::pen, InputSetup::touch}));
    EXPECT_EQ(v.localeText, u"fr");
    EXPECT_EQ(v.themeModeText, u"dark");
    EXPECT_EQ(v.notificationsEnabled, false);
    EXPECT_EQ(v.crashReportAnswer, true);
    EXPECT_EQ(v.fullScreen, std::nullopt) << "only \"true\" and \"false\" count";
    EXPECT_TRUE(v.lightTranscriptionModel);
    EXPECT_FALSE(v.recordingsLock) << "only the exact text \"true\" counts";

    ProviderContainer& c = scope->container();
    // Locale, theme, notifications and crash consent are all stored with the opposite of, or
    // something other than, their first-run defaults, so a provider that ignored the start-up
    // values would show here.
    EXPECT_EQ(c.read(chosenLocaleProvider), u"fr");
    EXPECT_EQ(c.read(themeModeProvider), ThemeMode::dark);
    EXPECT_FALSE(c.read(notificationsEnabledProvider));
    EXPECT_TRUE(c.read(crashReportConsentProvider));
    EXPECT_TRUE(c.read(sharingPresenceProvider));
    EXPECT_EQ(c.read(provenInputsProvider), (InputSetupSet{InputSetup::pen, InputSetup::touch}));
    EXPECT_EQ(c.readNotifier(ageBandProvider)->lastChange(), v.ageBandChangedAt);
}

TEST(Bootstrap, TheAccountsPlannerSyncSwitchShowsTheStoredAnswerAndStoresTheNewOne)
{
    FakeStore fake;
    fake.backend->values = {{"planner.sync_choice", "false"}};
    auto scope = boot(fake);
    ProviderContainer& c = scope->container();
    EXPECT_TRUE(c.read(plannerSyncSupportedProvider));
    EXPECT_EQ(c.read(plannerSyncChoiceProvider), std::optional<bool>(false));
    // This is a copy of the switch as it stands now. Its value stays false after change(true), so
    // the provider has to be read again to see the new state.
    const std::optional<PlannerSyncToggle> toggle = c.read(plannerSyncToggleProvider);
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->value);
    toggle->change(true);
    // The new answer reaches the store asynchronously, hence the wait on the backend instead of a
    // direct check.
    ASSERT_TRUE(spinUntil([&] { return fake.backend->values.value("planner.sync_choice") == u"true"; }));
    EXPECT_TRUE(c.read(plannerSyncToggleProvider)->value);
    EXPECT_FALSE(c.read(plannerSyncOfferProvider)) << "answered: the question is not due";
}

TEST(Bootstrap, UnknownOrMalformedTextsGiveNone)
{
    FakeStore fake;
    // "Adult" fails by its capital letter alone, since the lower-case "adult" is accepted
    // elsewhere in these tests. The other three are texts their parsers do not know.
    fake.backend->values = {{"privacy.age_band", "Adult"},
                            {"privacy.age_band_changed", "yesterday"},
                            {"input.setup", "stylus"},
                            {"app.locale", "xx"}};
    auto scope = boot(fake);
    EXPECT_EQ(scope->startupValues().ageBand, std::nullopt);
    EXPECT_EQ(scope->startupValues().ageBandChangedAt, std::nullopt);
    EXPECT_EQ(scope->startupValues().inputSetup, std::nullopt);
    EXPECT_EQ(scope->container().read(chosenLocaleProvider), std::nullopt) << "\"xx\" follows the device";
    EXPECT_EQ(fake.backend->reads, 14) << "a malformed value does not stop the reads";
}

TEST(Bootstrap, AFailingReadKeepsWhatWasReadAndDefaultsTheRest)
{
    // failFrom is the zero-based index of the first read that fails. The cases rest on the read
    // order: onboarding.seen is read 0 and privacy.age_band is read 1, so moving either one
    // changes the expected results.
    struct Case {
        int failFrom;
        bool onboardingSeen;
        std::optional<AgeBand> band;
    };
    // With failFrom 1 the welcome flag is read and the age band is lost; with 2 both are read and
    // the third read fails. The failing read counts too, which makes 3 reads in that last case.
    // The stored "pen" and the stored "false" for notifications come later in the order, so they
    // are never picked up.
    for (const Case& c : {Case{0, true, std::nullopt}, Case{1, true, std::nullopt}, Case{2, true, AgeBand::adult}}) {
        FakeStore fake;
        fake.backend->values = {{"onboarding.seen", "true"},
                                {"privacy.age_band", "adult"},
                                {"input.proven", "pen"},
                                {"notifications.enabled", "false"}};
        fake.backend->failFromRead = c.failFrom;
        auto scope = boot(fake);
        const StartupValues& v = scope->startupValues();
        EXPECT_EQ(v.onboardingSeen, c.onboardingSeen) << "fail from read " << c.failFrom;
        EXPECT_EQ(v.ageBand, c.band) << "fail from read " << c.failFrom;
        EXPECT_TRUE(v.provenInputs.empty());
        EXPECT_EQ(v.notificationsEnabled, std::nullopt);
        EXPECT_EQ(fake.backend->reads, c.failFrom + 1) << "no read after the failing one";
    }
    // The first read failing counts the welcome as seen even when nothing is stored.
    FakeStore fake;
    // The loop's own case 0 cannot show this, because "true" is stored there. Here nothing is
    // stored and an ordinary first run would give false, so true can only come from the failed
    // read.
    fake.backend->failFromRead = 0;
    EXPECT_TRUE(boot(fake)->startupValues().onboardingSeen);
}

TEST(Bootstrap, FullScreenIsRequestedOnlyWhenStoredAsOn)
{
    // The empty text stands for a key that is not stored at all.
    for (const auto& [text, expected] : std::vector<std::pair<QString, int>>{{"true", 1}, {"false", 0}, {"", 0}}) {
        FakeStore fake;
        if (!text.isEmpty())
            fake.backend->values.insert("display.full_screen", text);
        // Declared before the scope, because the steps keep a pointer to it and locals are
        // destroyed in reverse order.
        int requests = 0;
        auto scope = boot(fake, quietSteps(&requests));
        EXPECT_EQ(requests, expected) << qPrintable(text);
        EXPECT_EQ(scope->container().read(fullScreenProvider), text == u"true");
    }
}

TEST(Bootstrap, AStagedRestoreIsAppliedOnlyAfterThePendingCloseFinished)
{
    FakeStore fake;
    bool closed = false;
    bool closedWhenRestoring = false;
    BootstrapSteps steps = quietSteps();
    // The close takes 30 ms, so a boot that went on to the restore without awaiting it would find
    // closed still false. A coroutine lambda reads its captures from the closure object, so the
    // closure has to stay alive across the sleep.
    steps.awaitPendingCloses = [&closed]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        closed = true;
    };
    steps.applyPendingRestore = [&closed, &closedWhenRestoring,
                                 &fake](std::shared_ptr<PreferenceStore>) -> QCoro::Task<bool> {
        closedWhenRestoring = closed;
        // The restored preferences are what start-up then reads.
        fake.backend->values.insert("privacy.age_band", "adult");
        // True becomes RestoreOutcome::restored, whereas an exception from this step becomes
        // RestoreOutcome::failed, as the next test shows.
        co_return true;
    };
    auto scope = boot(fake, std::move(steps));
    EXPECT_TRUE(closedWhenRestoring);
    EXPECT_EQ(scope->startupValues().restoreOutcome, RestoreOutcome::restored);
    EXPECT_EQ(scope->startupValues().ageBand, AgeBand::adult);
    EXPECT_EQ(scope->container().read(restoreOutcomeProvider), RestoreOutcome::restored);
}

// A Qt message handler is a plain function pointer and cannot capture anything, so the messages
// are gathered in a global that the test empties before use.
QStringList capturedTelemetry;
// Keeps the messages of the "telemetry" category and swallows all others for as long as it is
// installed.
void captureTelemetry(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == u"telemetry")
        capturedTelemetry << message;
}

TEST(Bootstrap, AFailingRestoreIsReportedAndGivesFailed)
{
    FakeStore fake;
    BootstrapSteps steps = quietSteps();
    steps.applyPendingRestore = [](std::shared_ptr<PreferenceStore>) -> QCoro::Task<bool> {
        throw std::runtime_error("staging folder is damaged");
        // Never reached, but the keyword makes this lambda a coroutine. Without it the exception
        // would leave the call itself instead of the awaited task.
        co_return false;
    };
    capturedTelemetry.clear();
    // The handler is process-wide, so it is in place just for the boot and the previous one is
    // back before the checks.
    const auto previous = qInstallMessageHandler(captureTelemetry);
    auto scope = boot(fake, std::move(steps));
    qInstallMessageHandler(previous);
    EXPECT_EQ(scope->startupValues().restoreOutcome, RestoreOutcome::failed);
    ASSERT_EQ(capturedTelemetry.size(), 1);
    EXPECT_TRUE(capturedTelemetry[0].startsWith(u"restore ")) << qPrintable(capturedTelemetry[0]);
    EXPECT_TRUE(capturedTelemetry[0].contains(u"staging folder is damaged"));
    EXPECT_EQ(fake.backend->reads, 14) << "start-up goes on";
}

TEST(Bootstrap, DeviceMemoryComesFromTheHostAndPicksTheSpeechModel)
{
    MessengerEnd& host = Messenger::instance().hostEnd();
    const QString channel = QStringLiteral("varnelode/device");
    host.setMessageHandler(channel, [](const MethodCall& call, Reply reply) {
        // 2 GiB is 2147483648, one more than a 32-bit int can hold, hence the LL factors and the
        // explicit qint64 in the variant.
        if (call.method == u"totalMemory")
            reply.success(QVariant::fromValue<qint64>(2LL * 1024 * 1024 * 1024));
        else
            reply.notImplemented();
    });
    const std::optional<qint64> memory = brivane::testing::await(readTotalMemory());
    EXPECT_EQ(memory, 2LL * 1024 * 1024 * 1024);
    EXPECT_EQ(defaultSpeechModelFor(memory), u"whisper-base");

    host.setMessageHandler(channel, [](const MethodCall&, Reply reply) { reply.success(QStringLiteral("lots")); });
    EXPECT_EQ(brivane::testing::await(readTotalMemory()), std::nullopt) << "a wrong type gives none";
    // An empty handler takes the host's answer away, and it also leaves the channel clear for
    // later tests.
    host.setMessageHandler(channel, {});
    const std::optional<qint64> none = brivane::testing::await(readTotalMemory());
    EXPECT_EQ(none, std::nullopt);
    // Unknown memory is treated like plenty: it picks the same model as a device exactly at
    // kLargeSpeechModelMemory, so that limit is inclusive. The 2 GiB above fall below it.
    EXPECT_EQ(defaultSpeechModelFor(none), u"parakeet-tdt-0.6b-v3");
    EXPECT_EQ(defaultSpeechModelFor(kLargeSpeechModelMemory), u"parakeet-tdt-0.6b-v3");
}

TEST(Bootstrap, TheTabletChannelSetsThePenFlag)
{
    FakeStore fake;
    auto scope = boot(fake);
    // Built on the host end, so the call travels from the host to the app and is answered by the
    // handler that start-up left on the channel.
    const MethodChannel tablet(Messenger::instance().hostEnd(), QStringLiteral("varnelode/tablet"));
    // Returns once the app has answered, so the flag can be checked straight afterwards. The wait
    // also matters because the callback writes to a local variable. The ASSERT ends only this
    // lambda and not the test around it.
    const auto send = [&tablet](QVariant argument) {
        bool answered = false;
        tablet.invokeMethod(QStringLiteral("pointerDown"), std::move(argument),
                            [&answered](const MethodResult&) { answered = true; });
        ASSERT_TRUE(spinUntil([&] { return answered; }));
    };
    send(true);
    EXPECT_TRUE(processTabletPen()->isDown());
    EXPECT_TRUE(scope->container().read(tabletPenStateProvider)->isDown()) << "the scope reads the channel's state";
    // The pen is down from the message before, so this argument has to clear the flag actively and
    // not merely fail to set it.
    send(QStringLiteral("true"));
    EXPECT_FALSE(processTabletPen()->isDown()) << "anything but the boolean true clears it";
    // Puts the pen down again, so that the false after it has something to clear.
    send(true);
    send(false);
    EXPECT_FALSE(processTabletPen()->isDown());
}

TEST(Bootstrap, TheLibraryForgetsADeletedNotebooksViewInTheEditorsStore)
{
    FakeStore fake;
    auto scope = boot(fake);
    // Both views are put into the backend after the boot, so the removal has to work on the store
    // itself. The second notebook shows that only the key with the given id goes.
    fake.backend->values.insert(QStringLiteral("notebook.view.nb"), QStringLiteral(R"({"page":1,"zoom":1})"));
    fake.backend->values.insert(QStringLiteral("notebook.view.other"), QStringLiteral(R"({"page":2,"zoom":1})"));
    brivane::testing::await(forgetNotebookViewState(scope->container(), QStringLiteral("nb")));
    EXPECT_FALSE(fake.backend->values.contains(QStringLiteral("notebook.view.nb")));
    EXPECT_TRUE(fake.backend->values.contains(QStringLiteral("notebook.view.other")));
}

TEST(Bootstrap, TheOralExamTakesSpokenAnswersThroughTheLecturesService)
{
    FakeStore fake;
    auto scope = boot(fake);
    const std::shared_ptr<OralAnswerRecorder> recorder = scope->container().read(oralAnswerRecorderProvider);
    ASSERT_TRUE(recorder);
    // No recording was started, and the transcription still has to finish normally with an empty
    // text.
    EXPECT_EQ(brivane::testing::await(recorder->transcribeOralAnswer()), QString());
}

TEST(Bootstrap, TheWindowReportsFullScreenAndTheHolderStoresIt)
{
    FakeStore fake;
    auto scope = boot(fake);
    ProviderContainer& c = scope->container();
    ASSERT_FALSE(c.read(fullScreenProvider));
    const MethodChannel window(Messenger::instance().hostEnd(), QStringLiteral("varnelode/window"));
    bool answered = false;
    window.invokeMethod(QStringLiteral("fullScreenChanged"), true, [&](const MethodResult&) { answered = true; });
    // The reply and the write to the store arrive independently, so both are awaited before
    // anything is checked.
    ASSERT_TRUE(spinUntil([&] { return answered && fake.backend->values.contains("display.full_screen"); }));
    EXPECT_TRUE(c.read(fullScreenProvider));
    EXPECT_EQ(fake.backend->values.value("display.full_screen"), u"true");
}

} // namespace

#include "app/core/app_database_provider.h"

namespace {

TEST(Bootstrap, TheDatabaseOfTheOldScopeIsClosedBeforeTheRestoreRuns)
{
    FakeStore fake;
    auto old = scopeFor(settledStudent(), fake.store);
    auto database = old->container().read(appDatabaseProvider);
    // Runs a query first, so that the close below concerns a database that has really been in use.
    brivane::testing::await(database->customSelect(QStringLiteral("SELECT 1")));
    database.reset();
    old.reset(); // the container's disposal starts the close
    // Without a close still under way here, the final check would hold without showing anything
    // about the order.
    ASSERT_FALSE(pendingDatabaseCloses().empty());
    // Starts as true, so the test also fails if the restore step is never called.
    bool pendingWhenRestoring = true;
    // Uses the standard steps because their own waiting for pending closes is what is being
    // tested. Only the restore and the memory query are replaced.
    BootstrapSteps steps = BootstrapSteps::standard();
    steps.applyPendingRestore = [&pendingWhenRestoring](std::shared_ptr<PreferenceStore>) -> QCoro::Task<bool> {
        pendingWhenRestoring = !pendingDatabaseCloses().empty();
        co_return false;
    };
    steps.readTotalMemory = []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; };
    auto scope = boot(fake, std::move(steps));
    EXPECT_FALSE(pendingWhenRestoring);
}

} // namespace
