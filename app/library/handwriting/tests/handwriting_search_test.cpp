// The handwriting switch and its model state, the status line and the views that show them,
// the language the recogniser is asked in, and the host's recogniser as it talks on its
// channel (a fake host end here; the real one is tested with the host).

#include "app/base/network_status.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/handwriting/handwriting_search.h"
#include "app/library/handwriting/handwriting_search_views.h"
#include "app/library/handwriting/native_handwriting_recognizer.h"
#include "app/library/handwriting/tests/handwriting_fixture.h"
#include "app/settings/input_setup.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/surfaces.h"
#include "platform/channels/method_channel.h"

#include <QAbstractButton>
#include <QLabel>

namespace brivane {
namespace {

using testing::await;
using testing::inkPath;
using testing::spinUntil;

// The stored switch in memory: what was read and written.
struct SwitchLog {
    // The text "true" stands for on. No value stands for off as well as for a switch never
    // touched.
    std::optional<QString> stored;
    // Counted because one test must show that the preference is not read at all.
    int reads = 0;
    std::vector<bool> writes;
};

// Makes a store over the shared log. Each lambda holds its own share of it, so the log can be read
// after the container is gone.
HandwritingSwitchStore loggedSwitch(std::shared_ptr<SwitchLog> log)
{
    return HandwritingSwitchStore{
        [log]() -> QCoro::Task<std::optional<QString>> {
            // Neither lambda has a co_await. Captures live in the lambda object and not in the
            // coroutine's frame, so one added before a use of the log would need the store to
            // outlive the wait.
            ++log->reads;
            co_return log->stored;
        },
        [log](bool on) -> QCoro::Task<> {
            log->writes.push_back(on);
            // Switching off removes the value instead of writing "false", so a later read gives
            // the same as before the first choice.
            log->stored = on ? std::optional<QString>(QStringLiteral("true")) : std::nullopt;
            co_return;
        },
    };
}

// The container is made by build() and not in SetUp(), so a test can first set the stored value
// and the recogniser's answers that the switch meets when it starts.
class HandwritingSearchTest : public testing::HandwritingDatabaseTest {
protected:
    void TearDown() override
    {
        // The listener is closed before its container, and both go before the base class takes
        // down the database they use.
        subscription.close();
        container.reset();
        HandwritingDatabaseTest::TearDown();
    }

    // Without a recogniser its provider is left as it is by default. An empty set-up means that
    // none was chosen. It may be called again in one test once the listener is closed and the
    // container reset.
    void build(bool withRecognizer = true, std::optional<InputSetup> setup = std::nullopt)
    {
        // The network state comes from a stream that is silent until a test adds to it, so at the
        // start it is neither online nor offline.
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            initialInputSetupProvider.overrideWithValue(setup),
            handwritingLanguageProvider.overrideWithValue(QStringLiteral("it")),
            handwritingSwitchStoreProvider.overrideWithValue(loggedSwitch(log)),
            networkOnlineProvider.overrideWith([online = online](Ref&) { return online->stream(); }),
        };
        if (withRecognizer)
            overrides.push_back(
                handwritingRecognizerProvider.overrideWithValue(std::shared_ptr<HandwritingRecognizer>(recognizer)));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Listening builds the switch and keeps it in use; the callback is empty because the tests
        // read the state themselves.
        subscription = container->listen(handwritingSearchProvider, [](const auto&, const auto&) {});
    }
    HandwritingSearchState state() { return container->read(handwritingSearchProvider); }
    std::shared_ptr<HandwritingSearchController> controller()
    {
        return container->readNotifier(handwritingSearchProvider);
    }

    std::shared_ptr<testing::ScriptedRecognizer> recognizer = std::make_shared<testing::ScriptedRecognizer>();
    std::shared_ptr<SwitchLog> log = std::make_shared<SwitchLog>();
    std::shared_ptr<StreamController<bool>> online = std::make_shared<StreamController<bool>>();
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
};

// The stored value is "true" on purpose: only then do the off state and the zero reads show that
// the preference was left alone.
TEST_F(HandwritingSearchTest, WithoutARecogniserNothingIsAvailableAndThePreferenceIsNeverRead)
{
    log->stored = QStringLiteral("true");
    build(false);
    settleDatabase();
    // The three parts are whether there is a recogniser, whether the switch is on, and the state
    // of the model.
    EXPECT_EQ(state(), (HandwritingSearchState{false, false, HandwritingModel::none}));
    EXPECT_EQ(log->reads, 0);
    await(controller()->setHandwritingSearchEnabled(true));
    // Neither turning the switch on nor coming online may change the state or write the preference
    // while there is no recogniser.
    online->add(true);
    EXPECT_EQ(state(), (HandwritingSearchState{false, false, HandwritingModel::none}));
    EXPECT_TRUE(log->writes.empty());
}

TEST_F(HandwritingSearchTest, AStoredSwitchTurnsOnAtStartAndTheModelBecomesReady)
{
    log->stored = QStringLiteral("true");
    recognizer->ready = false;
    // Holding the download keeps the downloading state in place long enough for the test to see
    // it.
    recognizer->downloadHeld = true;
    build();
    // The read is asynchronous, so the switch begins as available but off and turns on only when
    // the stored value arrives.
    EXPECT_EQ(state(), (HandwritingSearchState{true, false, HandwritingModel::none})) << "before the read";
    ASSERT_TRUE(spinUntil([&] { return state().status == HandwritingModel::downloading; }));
    EXPECT_TRUE(state().enabled);
    recognizer->downloadHeld = false;
    // The scripted recogniser still says that it is not ready, so this state can only come from
    // the download's own answer.
    ASSERT_TRUE(spinUntil([&] { return state().status == HandwritingModel::ready; }));
    EXPECT_EQ(recognizer->downloads, QStringList{u"it"_qs});
    EXPECT_TRUE(log->writes.empty()) << "restoring writes nothing";
}

// Goes through the switch in both directions and checks three things each time: the state, the
// stored value and what was asked of the recogniser.
TEST_F(HandwritingSearchTest, SwitchingStoresTheChoiceAndOffEmptiesTheTexts)
{
    build();
    settleDatabase();
    // With a recogniser the preference is read once, and no stored value leaves the switch off.
    EXPECT_EQ(log->reads, 1);
    EXPECT_FALSE(state().enabled);
    await(controller()->setHandwritingSearchEnabled(true));
    EXPECT_EQ(state(), (HandwritingSearchState{true, true, HandwritingModel::ready}));
    EXPECT_EQ(log->stored, QStringLiteral("true"));
    EXPECT_TRUE(recognizer->downloads.isEmpty()) << "already ready: nothing fetched";
    await(controller()->setHandwritingSearchEnabled(true));
    EXPECT_EQ(log->writes, std::vector<bool>{true}) << "the same value again does nothing";

    addPage(QStringLiteral("p1"));
    addTwoLines(QStringLiteral("p1"));
    auto indexer = container->read(handwritingIndexerProvider);
    // This container listens to the switch and not to the scheduler, so the page is indexed by
    // hand to have a text that switching off can remove.
    ASSERT_TRUE(await(indexer->indexNextHandwritingPage(QStringLiteral("it"))));
    ASSERT_EQ(count(QStringLiteral("ink_page_texts")), 1);

    // The delete fails from here on, to show that switching off still completes and empties the
    // texts.
    recognizer->deleteThrows = true;
    await(controller()->setHandwritingSearchEnabled(false));
    // The recogniser is still there, so the feature stays available with the switch off and no
    // model.
    EXPECT_EQ(state(), (HandwritingSearchState{true, false, HandwritingModel::none}));
    EXPECT_EQ(log->stored, std::nullopt);
    EXPECT_EQ(count(QStringLiteral("ink_page_texts")), 0);
    EXPECT_EQ(recognizer->deletions, QStringList{u"it"_qs}) << "a failing delete is ignored";
}

TEST_F(HandwritingSearchTest, ComingOnlineRetriesOnlyAFailedModelWhileOn)
{
    build();
    settleDatabase();
    recognizer->ready = false;
    recognizer->downloadSucceeds = false;
    // The recogniser is not ready and the app is online, but with the switch off no download may
    // start.
    online->add(true);
    settleDatabase();
    EXPECT_TRUE(recognizer->downloads.isEmpty()) << "off: nothing starts";

    await(controller()->setHandwritingSearchEnabled(true));
    // The first download comes from turning the switch on and fails; each later count is compared
    // with this one.
    EXPECT_EQ(state().status, HandwritingModel::failed);
    EXPECT_EQ(recognizer->downloads.size(), 1);
    online->add(false);
    settleDatabase();
    EXPECT_EQ(recognizer->downloads.size(), 1) << "offline: no retry";

    recognizer->downloadSucceeds = true;
    online->add(true);
    ASSERT_TRUE(spinUntil([&] { return state().status == HandwritingModel::ready; }));
    // The second download is the retry that coming online started. Going offline did not add one.
    EXPECT_EQ(recognizer->downloads.size(), 2);
    online->add(true);
    settleDatabase();
    EXPECT_EQ(recognizer->downloads.size(), 2) << "ready: no retry";
}

TEST_F(HandwritingSearchTest, ThePendingCountFollowsThePagesTheIndexWouldPick)
{
    build();
    settleDatabase();
    // The -1 stands for a count that has no value yet, so it cannot be mistaken for a count of 0.
    auto pending = [&] { return container->read(pendingHandwritingPageCountProvider).valueOr(-1); };
    // Listened to for the whole test, so that the count goes on following the database between the
    // reads.
    ProviderSubscription watching =
        container->listen(pendingHandwritingPageCountProvider, [](const auto&, const auto&) {});
    addPage(QStringLiteral("p1"));
    addTwoLines(QStringLiteral("p1"));
    settleDatabase();
    // p1 already has ink without a stored text; the count is 0 only because the switch is off.
    EXPECT_EQ(pending(), 0) << "off: nothing counts";
    await(controller()->setHandwritingSearchEnabled(true));
    addPage(QStringLiteral("p2"));
    addStroke(QStringLiteral("p2"), inkPath({{0, 0}, {5, 5}}));
    // p1 from before the switch was turned on counts together with p2.
    ASSERT_TRUE(spinUntil([&] { return pending() == 2; }));
    ASSERT_TRUE(await(container->read(handwritingIndexerProvider)->indexNextHandwritingPage(QStringLiteral("it"))));
    ASSERT_TRUE(spinUntil([&] { return pending() == 1; }));
    deletePage(QStringLiteral("p2"));
    // The test does not fix which page was indexed. If it was p1, deleting p2 leaves 0; if it was
    // p2, p1 is still waiting and 1 remains. So either count is accepted here.
    ASSERT_TRUE(spinUntil([&] { return pending() == 0 || pending() == 1; }));
    settleDatabase();
    // Now the exact value, worked out from the tables: pages that exist and have a change counter
    // but no stored text. That is enough here because no ink or language changed after the
    // indexing.
    EXPECT_EQ(pending(),
              int(count(QStringLiteral("ink_changes"),
                        QStringLiteral("page_id IN (SELECT id FROM pages) "
                                       "AND page_id NOT IN (SELECT page_id "
                                       "FROM ink_page_texts)"))));
    watching.close();
}

TEST(HandwritingStatusText, NamesTheModelStateAndThePagesWaiting)
{
    const auto texts = lookupAppTexts(QStringView(u"en"));
    struct Case {
        HandwritingModel model;
        int pending;
        std::optional<QString> expected;
    };
    // Three pages wait in the first four cases, yet only a ready model mentions them. Counts of 3
    // and 1 cover the plural and the singular, and 0 falls back to the hint.
    const std::vector<Case> cases{
        {HandwritingModel::none, 3, std::nullopt},
        {HandwritingModel::downloading, 3, texts->libraryHandwritingDownloading()},
        {HandwritingModel::failed, 3, texts->libraryHandwritingDownloadFailed()},
        {HandwritingModel::ready, 3, u"Reading handwriting: 3 pages left"_qs},
        {HandwritingModel::ready, 1, u"Reading handwriting: 1 page left"_qs},
        {HandwritingModel::ready, 0, texts->libraryHandwritingSearchOnHint()},
    };
    // The switch is on in every case, so the model's state and the number of pages alone decide
    // the text.
    for (const Case& c : cases)
        EXPECT_EQ(handwritingStatusText(*texts, HandwritingSearchState{true, true, c.model}, c.pending), c.expected)
            << handwritingModelText(c.model).toStdString() << " " << c.pending;
    EXPECT_EQ(handwritingModelText(HandwritingModel::downloading), u"HandwritingModel.downloading"_qs);
}

TEST(HandwritingLanguage, FollowsTheAppLanguage)
{
    // Codes such as it and es pass unchanged, while pt and ro gain a region and mo shares the
    // answer of ro. A region in the locale is not simply kept: en_GB gives en-US, and so does ja.
    const std::vector<std::pair<QString, QString>> cases{
        {u"it"_qs, u"it"_qs},    {u"es"_qs, u"es"_qs},    {u"fr"_qs, u"fr"_qs},       {u"de"_qs, u"de"_qs},
        {u"pl"_qs, u"pl"_qs},    {u"pt"_qs, u"pt-BR"_qs}, {u"pt_BR"_qs, u"pt-BR"_qs}, {u"ro"_qs, u"ro-RO"_qs},
        {u"mo"_qs, u"ro-RO"_qs}, {u"en"_qs, u"en-US"_qs}, {u"en_GB"_qs, u"en-US"_qs}, {u"ja"_qs, u"en-US"_qs},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(handwritingLanguageFor(locale), language) << locale.toStdString();
}

class HandwritingViewsTest : public HandwritingSearchTest {
protected:
    // Puts a view into a window with English texts. The texts are installed and the view is made a
    // child before the window is shown, so the view finds its texts and appears together with the
    // window. The window then owns the view.
    void show(QWidget* view)
    {
        installAppTexts(&window, lookupAppTexts(QStringView(u"en")));
        view->setParent(&window);
        window.resize(480, 300);
        window.show();
    }
    // A member of the fixture, so a view left in it is destroyed after TearDown() has reset the
    // container.
    QWidget window;
};

TEST_F(HandwritingViewsTest, TheFooterInvitesWhileOffAndTellsTheStatusWhileOn)
{
    build();
    settleDatabase();
    auto* footer = new HandwritingSearchFooter(*container);
    show(footer);
    footer->resize(480, 300);
    // Visibility is asked relative to the window, so the answer depends on the footer's own choice
    // and not on what the screen shows.
    ASSERT_TRUE(footer->invitation()->isVisibleTo(&window));
    EXPECT_FALSE(footer->statusLine()->isVisibleTo(&window));
    QStringList shown;
    for (QLabel* label : footer->invitation()->findChildren<QLabel*>())
        shown.append(label->text());
    const auto texts = lookupAppTexts(QStringView(u"en"));
    EXPECT_TRUE(shown.contains(texts->libraryHandwritingSearchPrompt()));
    EXPECT_TRUE(shown.contains(texts->libraryHandwritingRecognitionInfo()));
    EXPECT_FALSE(shown.contains(texts->libraryHandwritingSearchNotOnLinux()));

    // The button is found by its object name, which must stay the same for this test to reach it.
    auto* turnOn = footer->findChild<QAbstractButton*>(QStringLiteral("handwritingTurnOn"));
    ASSERT_TRUE(turnOn);
    EXPECT_EQ(turnOn->text(), texts->libraryHandwritingTurnOn());
    turnOn->click();
    ASSERT_TRUE(spinUntil([&] { return state().status == HandwritingModel::ready; }));
    EXPECT_EQ(log->stored, QStringLiteral("true"));
    // The footer hears of the new state through the container, so its change is waited for and not
    // expected at once.
    ASSERT_TRUE(spinUntil([&] { return footer->statusLine()->isVisibleTo(&window); }));
    EXPECT_FALSE(footer->invitation()->isVisibleTo(&window));
    EXPECT_EQ(footer->statusLine()->text(), texts->libraryHandwritingSearchOnHint());

    addPage(QStringLiteral("p1"));
    addTwoLines(QStringLiteral("p1"));
    // The text counts pages and not lines: two lines on one page make 1.
    ASSERT_TRUE(spinUntil([&] { return footer->statusLine()->text() == texts->libraryHandwritingReadingPages(1); }));
}

// The index reads pen ink only, and the keyboard-and-mouse set-up has no pen: those students are
// not invited to an index that would stay empty. Every other set-up is.
TEST_F(HandwritingViewsTest, TheFooterInvitesOnlyWhereThePenWrites)
{
    // Only the first entry spells out its type and the braces after it are converted to that type.
    // Its empty set-up stands for a user who has not chosen one.
    for (const auto& [setup, invited] : {std::pair{std::optional<InputSetup>(), true},
                                         {InputSetup::pen, true},
                                         {InputSetup::touch, true},
                                         {InputSetup::keyboard, false}}) {
        SCOPED_TRACE(setup ? inputSetupName(*setup).toStdString() : std::string("none chosen"));
        build(true, setup);
        settleDatabase();
        auto* footer = new HandwritingSearchFooter(*container);
        show(footer);
        footer->show(); // a child added to a shown window stays hidden until told
        EXPECT_EQ(footer->invitation()->isVisibleTo(&window), invited);
        // The switch is off in every round, so a missing invitation is not replaced by the status.
        EXPECT_FALSE(footer->statusLine()->isVisibleTo(&window));
        // The footer was built on this round's container, so it goes first. Resetting the
        // container then lets the next round build its own with another set-up.
        delete footer;
        subscription.close();
        container.reset();
    }
}

TEST_F(HandwritingViewsTest, TheSettingsSwitchShowsAndChangesTheState)
{
    build();
    settleDatabase();
    auto* tile = new HandwritingSearchTile(*container);
    show(tile);
    tile->resize(480, 200);
    const auto texts = lookupAppTexts(QStringView(u"en"));
    // The row does not have to exist right after construction, so it is waited for before anything
    // is read from it.
    ASSERT_TRUE(spinUntil([&] { return tile->row() != nullptr; }));
    EXPECT_FALSE(tile->row()->isOn());
    EXPECT_EQ(tile->row()->title(), texts->libraryHandwritingSearch());
    EXPECT_EQ(tile->row()->subtitle(), texts->libraryHandwritingRecognitionInfo());

    tile->row()->click();
    ASSERT_TRUE(spinUntil([&] { return state().status == HandwritingModel::ready; }));
    ASSERT_TRUE(spinUntil([&] { return tile->row()->isOn(); }));
    // Only the beginning is compared, because the subtitle may go on after the hint.
    EXPECT_TRUE(tile->row()->subtitle().startsWith(texts->libraryHandwritingSearchOnHint()));

    tile->row()->click();
    // Both are waited for together, since the state can change before the row has heard of it.
    ASSERT_TRUE(spinUntil([&] { return !state().enabled && !tile->row()->isOn(); }));
    // Each click was stored once and in order, and showing the row wrote nothing.
    EXPECT_EQ(log->writes, (std::vector<bool>{true, false}));
}

TEST_F(HandwritingViewsTest, NothingShowsWithoutARecogniser)
{
    // The recogniser is the only thing left out here: the database, the language and the stored
    // switch are all in place.
    build(false);
    auto* footer = new HandwritingSearchFooter(*container);
    auto* tile = new HandwritingSearchTile(*container);
    show(footer);
    tile->setParent(&window);
    EXPECT_FALSE(footer->invitation()->isVisibleTo(&window));
    EXPECT_FALSE(footer->statusLine()->isVisibleTo(&window));
    EXPECT_FALSE(tile->isVisibleTo(&window));
}

// The host end of a messenger answering "varnelode/handwriting" as the test says.
class NativeRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The channel object is a temporary, but the handler set through it goes on answering for
        // the whole test.
        MethodChannel(messenger.hostEnd(), QString::fromLatin1(NativeHandwritingRecognizer::kChannel))
            .setSyncMethodCallHandler([this](const MethodCall& call) {
                // Every call is recorded before it is answered, so calls that end in an error are
                // counted too.
                calls.push_back(call);
                // One method asks for availability; every other one gets the recognition result.
                // Both are fields, so a test can change the next answer between two calls.
                if (call.method == u"available")
                    return available;
                return recognized;
            });
    }

    Messenger messenger;
    std::vector<MethodCall> calls;
    MethodResult available = MethodResult::success(true);
    MethodResult recognized = MethodResult::success(u"luna"_qs);
};

TEST_F(NativeRecognizerTest, AsksForAvailabilityOnceAndAgainOnlyWhenToldToFetch)
{
    NativeHandwritingRecognizer recognizer(true, &messenger.appEnd());
    EXPECT_TRUE(await(recognizer.isModelReady(u"it"_qs)));
    // The host would now answer without a value, so a true result below can only be the remembered
    // one. It also holds for another language: the answer is not kept per language.
    available = MethodResult::success();
    EXPECT_TRUE(await(recognizer.isModelReady(u"fr"_qs))) << "cached";
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].arguments.isValid()) << "the language is not sent";
    // A download does not use the remembered answer but asks the host again, which makes the
    // second call.
    EXPECT_FALSE(await(recognizer.downloadModel(u"it"_qs))) << "asked again; no answer is false";
    EXPECT_EQ(calls.size(), 2u);
    await(recognizer.deleteModel(u"it"_qs));
    EXPECT_EQ(calls.size(), 2u) << "nothing to delete on the host";
}

TEST_F(NativeRecognizerTest, SendsTheLineAsAPngWithTheLanguage)
{
    NativeHandwritingRecognizer recognizer(true, &messenger.appEnd());
    // The first stroke has no points and must not disturb the picture of the second. The ink runs
    // from 100 to 150 across and from 200 to 210 down, which matches the 50 and 10 passed below.
    const std::vector<InkPoints> line{InkPoints(), inkPath({{100, 200}, {150, 210}})};
    EXPECT_EQ(await(recognizer.recognize(line, u"pt-BR"_qs, u"ctx"_qs, 50, 10)), u"luna"_qs);
    ASSERT_EQ(calls.size(), 1u);
    const QVariantMap args = calls[0].arguments.toMap();
    // The map's keys come sorted, so this compares the whole set: the context "ctx" is not sent to
    // the host.
    EXPECT_EQ(args.keys(), (QStringList{u"language"_qs, u"png"_qs}));
    EXPECT_EQ(args.value(u"language"_qs), QVariant(u"pt-BR"_qs));
    QImage image;
    ASSERT_TRUE(image.loadFromData(args.value(u"png"_qs).toByteArray(), "PNG"));
    EXPECT_EQ(image.size(), QSize(392, 104));

    // A line can have strokes and still no points; that gives the empty text without a call.
    EXPECT_EQ(await(recognizer.recognize({InkPoints()}, u"it"_qs, {}, 1, 1)), QString());
    EXPECT_EQ(calls.size(), 1u) << "no points: the host is not asked";
    recognized = MethodResult::success();
    EXPECT_EQ(await(recognizer.recognize(line, u"it"_qs, {}, 1, 1)), QString()) << "no answer is the empty text";
    // An error from the host is not turned into an empty text but reaches the caller as an
    // exception, which lets the indexer tell a failure from a line without words.
    recognized = MethodResult::error(u"args"_qs);
    EXPECT_THROW(await(recognizer.recognize(line, u"it"_qs, {}, 1, 1)), PlatformException);
}

TEST_F(NativeRecognizerTest, WithoutPngsEachStrokeGoesAsItsCoordinates)
{
    NativeHandwritingRecognizer recognizer(false, &messenger.appEnd());
    await(recognizer.recognize({inkPath({{1, 2}, {3, 4}})}, u"it"_qs, {}, 1, 1));
    const QVariantMap args = calls.at(0).arguments.toMap();
    // The points are laid out flat as x, y, x, y: two points give four numbers. The pressure and
    // the time that inkPath() sets are not sent.
    EXPECT_EQ(args.value(u"strokes"_qs), QVariant(QVariantList{QVariantList{1.0, 2.0, 3.0, 4.0}}));
    EXPECT_FALSE(args.contains(u"png"_qs));
}

} // namespace
} // namespace brivane
