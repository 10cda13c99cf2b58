/*
 * Drives the speech-model prompts, the download banner and the settings section against a
 * transcription queue whose surroundings are replaced by provider overrides. The fixture's start()
 * builds the container, waits until the queue knows its model and network state, and then shows a
 * window in which dialogs and widgets are looked up by type or object name. Some tests click
 * through these widgets and read the outcome from the queue, the stored preferences and the
 * counting store; others hand a widget a TranscriptionState built by hand. Tests that need a fresh
 * start per case call TearDown(), DatabaseTest::SetUp() and start() again inside their loop.
 */
#include "app/lectures/speech_model_settings.h"
#include "app/lectures/tests/recorder_fixture.h"

#include "app/base/network_status.h"
#include "app/core/temporary_directory.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/ai_switches.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_theme.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace brivane;
using namespace brivane::testing;

namespace {

// A megabyte counts as 1,000,000 bytes and halves go up: 1500000 bytes are 1.5 and print as "2
// MB", while one byte less prints as "1 MB".
TEST(FormatMegabytes, RoundsToWholeMegabytes)
{
    for (const auto& [bytes, text] : std::vector<std::pair<qint64, const char*>>{
             {512345678, "512 MB"}, {1500000, "2 MB"}, {1499999, "1 MB"}, {0, "0 MB"}, {670000000, "670 MB"}})
        EXPECT_EQ(formatMegabytes(bytes), QString::fromLatin1(text)) << bytes;
}

// The inert store without a model; its downloads are counted and succeed.
class CountingModelStore final : public InertSpeechModelStore {
public:
    // The answer follows the flag at the moment of the call, so a test can begin with a model,
    // gain one by a download or lose it by a deletion without touching the disk.
    std::optional<SpeechModelSpec> findPresentModel() const override
    {
        return present ? std::optional<SpeechModelSpec>(activeModel()) : std::nullopt;
    }
    QCoro::Task<> downloadActiveModel(std::function<void(double)> progress) override
    {
        // The body never suspends. By the time the caller has the finished task the call is
        // counted, the callback has seen 1.0 and the model is present.
        ++downloads;
        progress(1.0);
        present = true;
        co_return;
    }
    void deleteAllModels() override { present = false; }
    bool canDownload() const override { return downloadable; }
    bool present = false;
    bool downloadable = true;
    // Counts calls, not files. Nothing sets it back to 0, so a test that compares it per case
    // needs a new store for each.
    int downloads = 0;
};

// The empty transcript does not matter. The tests need a transcriber to exist at all, since the
// settings section shows its online switch when the provider holds one.
class NoCloud final : public CloudTranscriber {
public:
    QCoro::Task<std::vector<TranscriptSegment>> transcribe(QByteArray, std::chrono::microseconds, QString) override
    {
        co_return std::vector<TranscriptSegment>{};
    }
};

// Some tests fill this by position, so the order of the members matters: `start({std::nullopt,
// true, false, true})` means an unknown network, a transcriber, an unsupported language and an
// adult.
struct Conditions {
    // Has three cases: true and false are reported through an overridden stream, while nullopt
    // adds no override, and start() then does not wait for a network report.
    std::optional<bool> wifi;
    bool cloud = false;
    bool languageOk = true;
    bool adult = true;
    bool cloudNotice = false; // adults accept the cloud-AI notice first
};

class SpeechModelSettingsTest : public DatabaseTest {
protected:
    // Takes things down in the reverse order of their use: the widgets were built on the
    // container, so they go first, then the subscription and the queue, then the container, and
    // the database last. Looping tests call this by hand, even before the first start(), so each
    // step must also work when nothing was started.
    void TearDown() override
    {
        delete window;
        // Keeps a second TearDown(), the one GoogleTest runs after a test's own call, from
        // deleting the window twice.
        window = nullptr;
        kept.close();
        queue.reset();
        scope.reset();
        DatabaseTest::TearDown();
    }

    // Expects a database from DatabaseTest::SetUp() and leaves a shown window and a settled queue
    // behind. Whatever the first model check should find, such as `store->present`, has to be set
    // before the call.
    void start(Conditions setup = {})
    {
        const QString base = folder.path();
        preferences = std::make_shared<PreferenceStore>(
            std::make_shared<JsonFilePreferences>(base + QStringLiteral("/preferences.json")));
        // The container takes these at construction, so the conditions of a running test cannot be
        // altered through `setup` later; a test that needs others has to start again.
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            recordingFileStoreProvider.overrideWithValue(std::make_shared<RecordingFileStore>([base] { return base; })),
            preferenceStoreProvider.overrideWithValue(preferences),
            temporaryDirectoryProvider.overrideWithValue(
                TemporaryDirectory([base] { return base + QStringLiteral("/tmp"); })),
            speechModelStoreProvider.overrideWithValue(std::shared_ptr<SpeechModelStore>(store)),
            cloudTranscriptionLanguageSupported.overrideWithValue(setup.languageOk),
            adultFlagProvider.overrideWithValue(setup.adult),
            cloudAiNoticeSwitch.overrideWithValue(setup.cloudNotice),
        };
        if (setup.wifi)
            overrides.push_back(wifiAvailableProvider.overrideWith([on = *setup.wifi](Ref&) {
                // Told a moment later, as the connectivity service does.
                return Stream<bool>([on](StreamSink<bool> sink) {
                    // The timer callback holds its own copy of the sink, because the subscribing
                    // function has already returned when the value is sent.
                    QTimer::singleShot(0, [sink, on] { sink.add(on); });
                    return std::function<void()>{};
                });
            }));
        if (setup.cloud)
            overrides.push_back(cloudTranscriberProvider.overrideWithValue(
                std::shared_ptr<CloudTranscriber>(std::make_shared<NoCloud>())));
        scope = std::make_unique<ProviderContainer>(std::move(overrides));
        // The subscription does nothing with the values. It is opened before the notifier is read
        // and held until TearDown(), so the provider has a listener for the whole test.
        kept = scope->listen(transcriptionQueueProvider, [](const auto&, const auto&) {});
        queue = scope->readNotifier(transcriptionQueueProvider);
        // The queue begins in `checking`. Without this wait a test could press a button or compare
        // a state before the queue knows whether a model is present.
        ASSERT_TRUE(spinUntil([&] { return queue->current().modelState != SpeechModelState::checking; }));
        // The network value arrives through the event loop, so the queue does not have it yet at
        // this point. A prompt opened too early would take false for unknown and show the
        // confirmation instead of the Wi-Fi question.
        if (setup.wifi) {
            ASSERT_TRUE(spinUntil([&] { return queue->wifiAvailable() == setup.wifi; }));
        }
        window = new QWidget;
        // Texts and theme are installed before any test widget is created. The English texts are
        // fixed here because the tests compare labels word for word.
        installAppTexts(window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(window, lightAppTheme());
        window->resize(800, 600);
        window->show();
    }

    // Prompts open their dialog from a coroutine, so it may not exist right after the call. The
    // result is nullptr when none appears in time, and callers assert on it before use.
    template <class Dialog>
    Dialog* openDialog()
    {
        Dialog* found = nullptr;
        spinUntil([&] { return (found = window->findChild<Dialog*>()) != nullptr; });
        return found;
    }
    // Finds the button by object name, so the tests do not depend on its label. The dialog may be
    // destroyed on return, so callers must not use their pointer to it afterwards.
    void click(QWidget* dialog, const char* name)
    {
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        // Running the event loop by hand does not reliably carry out a deleteLater(), so the
        // deferred deletions are sent here. Otherwise an answered dialog could still turn up in
        // the next findChild().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shared with the container but owned by the fixture as well, so a test can prepare it before
    // start() and read its count after the prompts are done.
    std::shared_ptr<CountingModelStore> store = std::make_shared<CountingModelStore>();
    std::shared_ptr<PreferenceStore> preferences;
    std::unique_ptr<ProviderContainer> scope;
    std::shared_ptr<TranscriptionQueue> queue;
    ProviderSubscription kept;
    // A raw pointer without a parent widget: TearDown() is what deletes it, together with the
    // sections, screens and dialogs below it.
    QWidget* window = nullptr;
};

// Each row gives the flow, the network, the dialog expected and the button pressed, then the
// result. For "banner off Wi-Fi, wait" the question appears, "wifiWait" is clicked, no download is
// counted, the queue is left waiting and the model stays missing. An unknown network is treated
// like Wi-Fi: the banner asks for confirmation and the update asks nothing.
TEST_F(SpeechModelSettingsTest, PromptsAskByTheNetworkAndAnswerAsChosen)
{
    enum class Flow { banner, update };
    enum class Shown { question, confirmation, none };
    struct Case {
        const char* name;
        Flow flow;
        std::optional<bool> wifi;
        Shown shown;
        const char* button; // nullptr: no dialog to answer
        int downloads;
        bool waiting;
    };
    const std::vector<Case> cases{
        {"banner off Wi-Fi, now", Flow::banner, false, Shown::question, "wifiDownloadNow", 1, false},
        {"banner off Wi-Fi, wait", Flow::banner, false, Shown::question, "wifiWait", 0, true},
        {"banner off Wi-Fi, cancel", Flow::banner, false, Shown::question, "wifiCancel", 0, false},
        {"banner on Wi-Fi, confirm", Flow::banner, true, Shown::confirmation, "downloadConfirm", 1, false},
        {"banner on Wi-Fi, cancel", Flow::banner, true, Shown::confirmation, "downloadCancel", 0, false},
        {"banner, Wi-Fi unknown", Flow::banner, std::nullopt, Shown::confirmation, "downloadConfirm", 1, false},
        {"update on Wi-Fi", Flow::update, true, Shown::none, nullptr, 1, false},
        {"update, Wi-Fi unknown", Flow::update, std::nullopt, Shown::none, nullptr, 1, false},
        {"update off Wi-Fi, wait", Flow::update, false, Shown::question, "wifiWait", 0, true},
        {"update off Wi-Fi, now", Flow::update, false, Shown::question, "wifiDownloadNow", 1, false},
        {"update off Wi-Fi, cancel", Flow::update, false, Shown::question, "wifiCancel", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the set-up GoogleTest made, or the previous case. The new store comes before
        // start(), which hands it to the container; with the old one the model of an earlier case
        // would already be present and its downloads counted.
        TearDown();
        DatabaseTest::SetUp();
        store = std::make_shared<CountingModelStore>();
        start({c.wifi});
        auto* screen = new QWidget(window);
        screen->show();
        // The task is kept rather than awaited at once, because with a dialog open it ends only
        // after the click below.
        auto flow = c.flow == Flow::banner ? promptSpeechModelDownload(screen, scope.get())
                                           : promptSpeechModelUpdate(screen, scope.get());
        if (c.shown == Shown::question) {
            auto* dialog = openDialog<SpeechModelWifiDialog>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->content()->width(), 420);
            EXPECT_EQ(window->findChild<SpeechModelDownloadDialog*>(), nullptr);
            click(dialog, c.button);
        } else if (c.shown == Shown::confirmation) {
            auto* dialog = openDialog<SpeechModelDownloadDialog>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->content()->width(), 420);
            EXPECT_EQ(window->findChild<SpeechModelWifiDialog*>(), nullptr);
            click(dialog, c.button);
        }
        await(std::move(flow));
        EXPECT_EQ(window->findChild<CardDialog*>(), nullptr);
        EXPECT_EQ(store->downloads, c.downloads);
        EXPECT_EQ(queue->current().waitingForWifi, c.waiting);
        // The store starts empty in each case, so a ready model can come from nothing but the
        // counted download.
        EXPECT_EQ(queue->current().modelState, c.downloads ? SpeechModelState::ready : SpeechModelState::missing);
    }
}

// One start() serves both answers, which makes their order matter: "wifiWait" comes first and must
// leave the queue neither waiting nor downloading, then "wifiDownloadNow" adds the single download
// counted at the end.
TEST_F(SpeechModelSettingsTest, AnAnswerAfterTheScreenWentAwaySetsNoWaitButStillDownloads)
{
    start({false});
    for (const char* button : {"wifiWait", "wifiDownloadNow"}) {
        SCOPED_TRACE(button);
        auto* screen = new QWidget(window);
        screen->show();
        auto flow = promptSpeechModelDownload(screen, scope.get());
        auto* dialog = openDialog<SpeechModelWifiDialog>();
        ASSERT_NE(dialog, nullptr);
        // The dialog has to outlive the screen that asked for it, since it is clicked after this.
        // The running prompt must notice that its screen is gone and not touch it.
        delete screen;
        click(dialog, button);
        await(std::move(flow));
        EXPECT_FALSE(queue->current().waitingForWifi);
    }
    EXPECT_EQ(store->downloads, 1);
}

// States are handed to the banner directly and the queue plays no part, so combinations can be
// shown that would be hard to catch in a real download.
TEST_F(SpeechModelSettingsTest, BannerFollowsTheModelState)
{
    start();
    SpeechModelBanner banner(*scope, window);
    TranscriptionState state;
    for (SpeechModelState hidden : {SpeechModelState::checking, SpeechModelState::ready}) {
        state.modelState = hidden;
        banner.showState(state);
        EXPECT_TRUE(banner.isHidden());
    }
    state.modelState = SpeechModelState::downloading;
    // Text and bar treat the same value differently: 0.999 is cut to 99% in the text, so 100% is
    // not shown early, while the bar runs to 1000 and stands at 999.
    for (const auto& [progress, text] : std::vector<std::pair<double, const char*>>{
             {0.999, "Downloading the model… 99%"}, {1.0, "Downloading the model… 100%"}}) {
        state.downloadProgress = progress;
        banner.showState(state);
        ASSERT_NE(banner.progressLabel(), nullptr);
        EXPECT_EQ(banner.progressLabel()->text(), QString::fromUtf8(text));
        EXPECT_EQ(banner.progressBar()->value(), static_cast<int>(std::lround(progress * 1000)));
    }

    // Looks the button up again on each call, as showState() may have replaced the one found
    // before.
    const auto button = [&] {
        return banner.findChild<QPushButton*>(QStringLiteral("speechModelBannerButton"))->text();
    };
    const auto waitingRow = [&] { return banner.findChild<QLabel*>(QStringLiteral("speechModelWaitingForWifi")); };
    state.modelState = SpeechModelState::missing;
    banner.showState(state);
    EXPECT_FALSE(banner.isHidden());
    EXPECT_EQ(button(), QStringLiteral("Download"));
    EXPECT_EQ(waitingRow(), nullptr);
    EXPECT_TRUE(banner.findChild<QLabel*>(QStringLiteral("speechModelBannerMessage"))
                    ->text()
                    .contains(QStringLiteral("670 MB")));
    state.waitingForWifi = true;
    banner.showState(state);
    EXPECT_EQ(button(), QStringLiteral("Download now"));
    ASSERT_NE(waitingRow(), nullptr);
    state.waitingForWifi = false;
    state.modelState = SpeechModelState::failed;
    banner.showState(state);
    EXPECT_EQ(button(), QStringLiteral("Retry"));
}

TEST_F(SpeechModelSettingsTest, WhileWaitingForWifiTheBannerDownloadsAtOnce)
{
    start({false});
    // Off Wi-Fi the request downloads nothing and puts the queue into waiting, the state from
    // which the banner's button must start the download without a further question.
    auto flow = queue->requestSpeechModelDownload();
    await(std::move(flow));
    ASSERT_TRUE(queue->current().waitingForWifi);
    SpeechModelBanner banner(*scope, window);
    banner.showState(queue->current());
    banner.findChild<QPushButton*>(QStringLiteral("speechModelBannerButton"))->click();
    EXPECT_TRUE(spinUntil([&] { return queue->current().modelState == SpeechModelState::ready; }));
    EXPECT_EQ(window->findChild<CardDialog*>(), nullptr);
    EXPECT_EQ(store->downloads, 1);
}

TEST_F(SpeechModelSettingsTest, SectionShowsOnlyTheBannerWithoutModelOrOnlineTranscriber)
{
    start();
    auto* section = new SpeechModelSettingsSection(*scope, window);
    section->show();
    auto* banner = section->findChild<SpeechModelBanner*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(section->findChild<OptionSwitchRow*>(), nullptr);
    EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("speechModelDelete")), nullptr);
}

// "Romanian" stands for an unsupported language: the switch is disabled, shown off and carries the
// note. For the minor it is disabled too, but still shows the stored choice as on and has no note
// about the language.
TEST_F(SpeechModelSettingsTest, OnlineSwitchFollowsLanguageAndAge)
{
    struct Case {
        const char* name;
        bool languageOk;
        bool adult;
        bool enabled;
        bool notAvailableNote;
    };
    for (const Case& c :
         std::vector<Case>{{"Romanian", false, true, false, true}, {"minor", true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        DatabaseTest::SetUp();
        start({std::nullopt, true, c.languageOk, c.adult});
        // Set on the queue and not through the switch, which is disabled in both cases. The choice
        // must survive unchanged even where the row shows it as off.
        queue->setCloudTranscription(true);
        drainEvents();
        auto* section = new SpeechModelSettingsSection(*scope, window);
        section->show();
        auto* row = section->findChild<OptionSwitchRow*>(QStringLiteral("cloudTranscriptionSwitch"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->isEnabled(), c.enabled);
        EXPECT_EQ(row->isOn(), c.languageOk);
        EXPECT_EQ(row->subtitle().contains(QStringLiteral("Not available in the app’s language")), c.notAvailableNote);
        const auto before = await(preferences->readPreference(QString::fromLatin1(kTranscriptionCloudKey)));
        row->click();
        drainEvents();
        EXPECT_EQ(await(preferences->readPreference(QString::fromLatin1(kTranscriptionCloudKey))), before);
        EXPECT_TRUE(queue->current().cloudEnabled);
        EXPECT_EQ(window->findChild<CardDialog*>(), nullptr);
    }
}

TEST_F(SpeechModelSettingsTest, TurningOnlineOnWaitsForTheCloudNotice)
{
    const QString key = QString::fromLatin1(kTranscriptionCloudKey);
    // Cancelling must leave both the queue and the stored preference untouched; accepting must
    // change both. Each answer gets a fresh fixture, so the second starts from an unset
    // preference.
    for (const char* answer : {"cloud-ai-notice-cancel", "cloud-ai-notice-accept"}) {
        SCOPED_TRACE(answer);
        TearDown();
        DatabaseTest::SetUp();
        Conditions setup;
        setup.cloud = true;
        setup.cloudNotice = true;
        start(setup);
        auto* section = new SpeechModelSettingsSection(*scope, window);
        section->show();
        auto* row = section->findChild<OptionSwitchRow*>(QStringLiteral("cloudTranscriptionSwitch"));
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->isOn());
        row->click();
        auto* dialog = openDialog<CardDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("cloud-ai-notice"));
        // Nothing is switched while the notice waits for its answer.
        drainEvents();
        EXPECT_FALSE(queue->current().cloudEnabled);
        EXPECT_FALSE(await(preferences->readPreference(key)).has_value());

        click(dialog, answer);
        const bool accepted = QByteArray(answer) == "cloud-ai-notice-accept";
        if (!accepted) {
            // That nothing happens cannot be waited for with a condition, so the events are run
            // for a while and the unchanged state is checked afterwards.
            drainEvents(20);
            EXPECT_FALSE(queue->current().cloudEnabled);
            EXPECT_FALSE(await(preferences->readPreference(key)).has_value());
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return queue->current().cloudEnabled; }));
        EXPECT_TRUE(spinUntil([&] { return await(preferences->readPreference(key)) == QStringLiteral("true"); }));
        // The section may have rebuilt its rows when the queue changed, so the old pointer is not
        // used again.
        row = section->findChild<OptionSwitchRow*>(QStringLiteral("cloudTranscriptionSwitch"));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isOn());

        // Switching off asks nothing.
        row->click();
        ASSERT_TRUE(spinUntil([&] { return !queue->current().cloudEnabled; }));
        EXPECT_EQ(window->findChild<CardDialog*>(), nullptr);
        // Off is stored as the absence of the key, not as "false".
        EXPECT_TRUE(spinUntil([&] { return !await(preferences->readPreference(key)).has_value(); }));
    }
}

TEST_F(SpeechModelSettingsTest, SwitchesTakeTheThemeOfTheirWindow)
{
    Conditions setup;
    setup.cloud = true;
    start(setup);
    // start() installed the light theme, so the dark one replaces it before the section is built
    // and the rows must take it from their window.
    installAppTheme(window, darkAppTheme());
    auto* section = new SpeechModelSettingsSection(*scope, window);
    section->show();
    TranscriptionState state;
    state.modelState = SpeechModelState::ready;
    section->showState(state);
    const QColor dark = darkAppTheme().text.bodyLarge.color;
    // If both themes had the same text colour, the check below would pass whatever theme the rows
    // used.
    ASSERT_NE(dark, lightAppTheme().text.bodyLarge.color);
    for (const char* name : {"cloudTranscriptionSwitch", "speechModelLightSwitch"}) {
        SCOPED_TRACE(name);
        auto* row = section->findChild<OptionSwitchRow*>(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr);
        QLabel* title = nullptr;
        // The row's title label is recognised by its text, which keeps the subtitle's colour out
        // of the comparison.
        for (QLabel* label : row->findChildren<QLabel*>())
            if (label->text() == row->text())
                title = label;
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->palette().color(QPalette::WindowText), dark);
    }
}

// On a phone-sized window the section must fit the page's width in every state.
TEST_F(SpeechModelSettingsTest, SectionFitsANarrowWindow)
{
    Conditions setup;
    setup.cloud = true;
    start(setup);
    auto* section = new SpeechModelSettingsSection(*scope, window);
    section->show();
    TranscriptionState downloading;
    downloading.modelState = SpeechModelState::downloading;
    downloading.downloadProgress = 0.3;
    TranscriptionState failed;
    failed.modelState = SpeechModelState::failed;
    TranscriptionState missing;
    missing.modelState = SpeechModelState::missing;
    missing.waitingForWifi = true;
    // Sets three flags at once, so that the cards they call for stand in the section together.
    TranscriptionState cards;
    cards.modelState = SpeechModelState::ready;
    cards.interrupted = true;
    cards.suggestLightModel = true;
    cards.usingFallbackModel = true;
    for (const TranscriptionState& state : {missing, downloading, failed, cards}) {
        SCOPED_TRACE(int(state.modelState));
        section->showState(state);
        // Layout changes and removed children are settled by the event loop; measuring earlier
        // could see the sizes or cards of the previous state.
        drainEvents();
        EXPECT_LE(section->minimumSizeHint().width(), 260);
        // At that width every card is as tall as its wrapped texts need.
        section->resize(260, section->heightForWidth(260));
        drainEvents();
        const QList<SurfaceCard*> shownCards = section->findChildren<SurfaceCard*>();
        EXPECT_FALSE(shownCards.isEmpty());
        for (SurfaceCard* card : shownCards) {
            EXPECT_LE(card->width(), 260) << card->objectName().toStdString();
            EXPECT_GE(card->height(), card->heightForWidth(card->width())) << card->objectName().toStdString();
        }
    }
}

TEST_F(SpeechModelSettingsTest, WhileAnUpdateDownloadsTheLightChoicesWaitAndTheCardShowsThePercentage)
{
    start();
    auto* section = new SpeechModelSettingsSection(*scope, window);
    section->show();
    TranscriptionState state;
    state.modelState = SpeechModelState::ready;
    state.usingFallbackModel = true;
    state.interrupted = true;
    state.suggestLightModel = true;
    state.updatingModel = true;
    // 0.426 is 42.6 percent and must read 42%, so the text is cut off here as in the banner, not
    // rounded to 43%.
    state.downloadProgress = 0.426;
    section->showState(state);
    auto* light = section->findChild<OptionSwitchRow*>(QStringLiteral("speechModelLightSwitch"));
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->isEnabled());
    auto* useLight = section->findChild<QPushButton*>(QStringLiteral("transcriptionUseLightModel"));
    ASSERT_NE(useLight, nullptr);
    EXPECT_FALSE(useLight->isEnabled());
    auto* percent = section->findChild<QLabel*>(QStringLiteral("modelUpdateProgressText"));
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->text(), QStringLiteral("Downloading the model… 42%"));
    EXPECT_EQ(section->findChild<QPushButton*>(QStringLiteral("modelUpdateButton")), nullptr);

    // A progress tick moves the texts and bars in place.
    const int rebuilds = section->rebuildCount();
    state.downloadProgress = 0.5;
    section->showState(state);
    EXPECT_EQ(section->rebuildCount(), rebuilds);
    // Reads through the pointer found before the tick. That works because the section was not
    // rebuilt, which the count above checks.
    EXPECT_EQ(percent->text(), QStringLiteral("Downloading the model… 50%"));
    for (QProgressBar* bar : section->findChildren<QProgressBar*>())
        EXPECT_EQ(bar->value(), 500);

    state.updatingModel = false;
    state.modelUpdateFailed = true;
    section->showState(state);
    // Going from progress to failure changes which widgets are needed, so exactly one rebuild is
    // expected. Pointers taken before it are not used again.
    EXPECT_EQ(section->rebuildCount(), rebuilds + 1);
    auto* button = section->findChild<QPushButton*>(QStringLiteral("modelUpdateButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Retry"));
}

TEST_F(SpeechModelSettingsTest, DeletingAsksFirst)
{
    // Must be set before start(), whose first check then finds the model and ends in `ready`, the
    // state that offers the delete button.
    store->present = true;
    start();
    ASSERT_EQ(queue->current().modelState, SpeechModelState::ready);
    // The start-up run over the (empty) pending list ends first: a run in progress keeps the files.
    ASSERT_TRUE(spinUntil([&] { return !queue->running(); }));
    auto* section = new SpeechModelSettingsSection(*scope, window);
    section->show();
    // Cancelling comes first because it has to leave the model in place for the second pass, which
    // finds the button again and confirms.
    for (const char* answer : {"deleteCancel", "deleteConfirm"}) {
        SCOPED_TRACE(answer);
        auto* remove = section->findChild<QPushButton*>(QStringLiteral("speechModelDelete"));
        ASSERT_NE(remove, nullptr);
        remove->click();
        auto* dialog = openDialog<SpeechModelDeleteDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), QStringLiteral("Delete the model"));
        click(dialog, answer);
        // The answered dialog goes before the next one is looked for.
        ASSERT_TRUE(spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window->findChild<SpeechModelDeleteDialog*>() == nullptr;
        }));
        if (QByteArray(answer) == "deleteCancel") {
            EXPECT_EQ(queue->current().modelState, SpeechModelState::ready);
        }
    }
    EXPECT_TRUE(spinUntil([&] { return queue->current().modelState == SpeechModelState::missing; }));
}

} // namespace
