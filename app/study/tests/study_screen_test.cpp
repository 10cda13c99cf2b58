/*
 * Runs the screen that creates study material on top of a database fixture, a router and replaced
 * providers, and checks what gets stored, shown and navigated to. The fixture builds the container
 * first, then the window and the screen; a test sets kind, sources or options and awaits
 * createStudyMaterial. Results are read from database rows, the snack bar message, the router's
 * location and the requests the fake generators recorded. Creation is a coroutine and provider
 * data arrives through streams, so many checks wait with spinUntil. The last test looks at the
 * kind picker alone and needs no fixture.
 */
#include "app/ai/ai_generation.h"
#include "app/ai/ai_providers.h"
#include "app/ai/pending_study_jobs.h"
#include "app/ai/source_bundle.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/ai_switches.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/study/study_kinds.h"
#include "app/study/study_screen.h"
#include "app/study/study_views.h"
#include "app/ui/theme/app_theme.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/press_when_shown.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"

#include "platform/widgets/segmented_buttons.h"
#include "platform/widgets/themed_button.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

using namespace brivane;
using namespace brivane::testing;
using Json = nlohmann::ordered_json;

namespace {

// Preselected on the screen and also the one transcript that the overridden option list offers.
const StudySource kLecture{QStringLiteral("rec-1"), AiSourceKind::transcript, QStringLiteral("Biology 3")};

// Answers with a one-section material, throws what it is told to, or waits for its timer.
class FakeGenerator final : public StudyGenerator {
public:
    QCoro::Task<GeneratedStudy> generate(StudyRequest request) override
    {
        // Recorded before any wait or failure, so the list also counts calls that end without a
        // material.
        requests.append(request);
        if (hold) {
            // An hour is far longer than a test runs; the test fires the timer by hand to let the
            // coroutine go on.
            hold->start(3'600'000);
            co_await hold.get();
        }
        // The failure stays set, so each later call fails the same way until the test replaces it.
        if (failure)
            std::rethrow_exception(failure);
        StudyMaterial material;
        material.sections.append(
            StudySection{std::nullopt, 0, std::nullopt, std::nullopt, {SourceRef{"Cells divide.", 0, {}, {}}}});
        co_return GeneratedStudy{material};
    }
    QList<StudyRequest> requests;
    std::exception_ptr failure;
    std::unique_ptr<QTimer> hold;
};

class StudyScreenTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Made here and not in start(), so a test can write stored preferences before the screen
        // reads them.
        backend = std::make_shared<JsonFilePreferences>(folder.path() + QStringLiteral("/preferences.json"));
    }
    void TearDown() override
    {
        // Leaving ends the pushes the test made, which hold the router while they wait.
        if (router) {
            router->go(QStringLiteral("/home"));
            drainEvents();
        }
        // The screen refers to the container, so the window goes first; the subscription closes
        // before the container it listens to, and the database the container was given goes last.
        window.reset();
        kept.close();
        scope.reset();
        DatabaseTest::TearDown();
    }

    // Replaces both generators with fakes, so their request lists tell which engine was used. With
    // adult set to false the online one is barred.
    void start(std::optional<AiOutputKind> output = std::nullopt, bool adult = true)
    {
        std::vector<Override> generators = {
            cloudStudyGeneratorProvider.overrideWithValue(std::shared_ptr<StudyGenerator>(cloud)),
            localStudyGeneratorProvider.overrideWithValue(std::shared_ptr<StudyGenerator>(local))};
        startWith(std::move(generators), output, adult);
    }
    // For tests that bring their own generators or other overrides. The router, container, window
    // and screen must be made in this order, since the container is given the router and the
    // screen needs both the container and the texts on its window.
    void startWith(std::vector<Override> extra, std::optional<AiOutputKind> output, bool adult = true)
    {
        RouterConfig config;
        // Empty pages will do, because the tests look at the router's location and page stack and
        // not at what a route shows.
        const auto page = [](const RouteState&) -> QWidget* { return new QWidget; };
        config.routes = {Route{QStringLiteral("/home"), page}, Route{QStringLiteral("/study/new"), page},
                         Route{QStringLiteral("/study/:docId"), page}};
        config.initialLocation = QStringLiteral("/home");
        router = std::make_shared<Router>(std::move(config));
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(backend)),
            adultFlagProvider.overrideWithValue(adult),
            navigatorProvider.overrideWithValue(router),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
            transcriptSourceOptionsProvider.overrideWith([](Ref&) {
                return Stream<QList<StudySourceOption>>::value(
                    {StudySourceOption{kLecture, QDateTime::currentDateTime(), std::chrono::minutes(3), std::nullopt}});
            }),
        };
        for (Override& o : extra)
            overrides.push_back(std::move(o));
        scope = std::make_unique<ProviderContainer>(std::move(overrides));
        // Held until TearDown, so the job queue has a listener for the whole test.
        kept = scope->listen(pendingStudyJobsProvider, [](const auto&, const auto&) {});
        window = std::make_unique<QWidget>();
        installAppTexts(window.get(), lookupAppTexts(u"en"));
        host = new SnackBarHost(window.get());
        window->resize(900, 800);
        // Puts /study/new above /home, as if the student had come from there. The page of that
        // route is empty; the screen under test is made by hand below. The returned task stays
        // pending while the page is open, which is why TearDown goes back to /home.
        auto pushing = router->push(QStringLiteral("/study/new"));
        Q_UNUSED(pushing);
        screen = new StudyScreen(
            *scope, kLecture, output, [this] { ++left; }, window.get());
        screen->resize(900, 800);
        window->show();
        drainEvents();
    }
    qint64 docs() { return count(QStringLiteral("study_docs")); }

    std::shared_ptr<JsonFilePreferences> backend;
    std::shared_ptr<FakeGenerator> cloud = std::make_shared<FakeGenerator>();
    std::shared_ptr<FakeGenerator> local = std::make_shared<FakeGenerator>();
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::shared_ptr<Router> router;
    std::unique_ptr<ProviderContainer> scope;
    ProviderSubscription kept;
    std::unique_ptr<QWidget> window;
    SnackBarHost* host = nullptr;
    // Turns null when the screen is deleted, so TearDown and the tests hold no dangling pointer to
    // it.
    QPointer<StudyScreen> screen;
    // Counts calls of the callback the screen uses to ask to be left.
    int left = 0;
};

} // namespace

TEST_F(StudyScreenTest, OnDeviceSummarySavesOneRowAndReplacesTheScreen)
{
    // No kind is given, so the screen opens on a summary with the on-device engine.
    start();
    EXPECT_EQ(screen->shownEngine(), GenerationEngine::onDevice);
    EXPECT_TRUE(screen->createButton()->isEnabled());
    await(StudyScreen::createStudyMaterial(screen));
    ASSERT_EQ(local->requests.size(), 1);
    EXPECT_TRUE(cloud->requests.isEmpty());
    ASSERT_EQ(docs(), 1);
    // The id is made while saving, so it is read back to build the expected location.
    const QString id = scalar(QStringLiteral("SELECT id FROM study_docs")).toText();
    EXPECT_EQ(scalar(QStringLiteral("SELECT title FROM study_docs")).toText(), QStringLiteral("Summary: Biology 3"));
    // The change of route may come after the task has ended, so it is waited for.
    ASSERT_TRUE(spinUntil([&] { return router->location() == QStringLiteral("/study/") + id; }));
    // The creation screen was replaced: going back skips it.
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
}

TEST_F(StudyScreenTest, QuizLocksTheEngineOnCloudAndSummaryRestoresTheChoice)
{
    // The lecture alone would allow both engines; it is the quiz that forces the online one and
    // disables the choice.
    start(AiOutputKind::quiz);
    EXPECT_EQ(screen->shownEngine(), GenerationEngine::cloud);
    EXPECT_FALSE(screen->engineChoice()->isEnabled());
    EXPECT_EQ(screen->hintLine()->text(), QStringLiteral("Quizzes and flashcards are written by online AI."));
    EXPECT_TRUE(screen->highRow()->isVisible());
    screen->setKind(AiOutputKind::summary);
    // The forced engine did not overwrite the student's choice, so on-device is back once the kind
    // allows it.
    EXPECT_EQ(screen->shownEngine(), GenerationEngine::onDevice);
    EXPECT_TRUE(screen->engineChoice()->isEnabled());
    EXPECT_FALSE(screen->highRow()->isVisible());
    // This note is not marked as typed, so it counts as handwriting and forces the online engine
    // even for a summary.
    screen->toggleSource(StudySource{QStringLiteral("nb"), AiSourceKind::note, QStringLiteral("Notes")});
    EXPECT_EQ(screen->shownEngine(), GenerationEngine::cloud);
    EXPECT_EQ(screen->hintLine()->text(), QStringLiteral("Handwriting and photos can only be read by online AI."));
    // The lecture was preselected, so toggling it takes it out.
    screen->toggleSource(kLecture);
    // The title differs from the one added above and the note is still removed, so a source is
    // matched without its title.
    screen->toggleSource(StudySource{QStringLiteral("nb"), AiSourceKind::note, QString()});
    EXPECT_TRUE(screen->selection().isEmpty());
    EXPECT_FALSE(screen->createButton()->isEnabled());
}

// A notebook of typed text is listed apart from the handwritten ones and leaves the engine to
// the student; a handwritten one still needs the online AI.
TEST_F(StudyScreenTest, TypedNotesHaveTheirOwnGroupAndStayOnTheDevice)
{
    StudySource typed{QStringLiteral("typed"), AiSourceKind::note, QStringLiteral("Typed")};
    // This flag is what separates the two notes; the drawn one keeps the default.
    typed.typed = true;
    const StudySource drawn{QStringLiteral("drawn"), AiSourceKind::note, QStringLiteral("Drawn")};
    std::vector<Override> extra{
        cloudStudyGeneratorProvider.overrideWithValue(std::shared_ptr<StudyGenerator>(cloud)),
        localStudyGeneratorProvider.overrideWithValue(std::shared_ptr<StudyGenerator>(local)),
        noteSourceOptionsProvider.overrideWith([typed, drawn](Ref&) {
            return Stream<QList<StudySourceOption>>::value(
                {StudySourceOption{typed, QDateTime::currentDateTime(), std::nullopt, 1},
                 StudySourceOption{drawn, QDateTime::currentDateTime(), std::nullopt, 1}});
        }),
    };
    startWith(std::move(extra), AiOutputKind::summary);
    // The options arrive through a stream, so they are waited for. Group 2 holds the handwritten
    // notebooks and group 3 the typed ones.
    ASSERT_TRUE(spinUntil([&] { return !screen->group(3)->options().isEmpty(); }));
    ASSERT_EQ(screen->group(2)->options().size(), 1);
    EXPECT_EQ(screen->group(2)->options()[0].source.id, QStringLiteral("drawn"));
    ASSERT_EQ(screen->group(3)->options().size(), 1);
    EXPECT_EQ(screen->group(3)->options()[0].source.id, QStringLiteral("typed"));
    EXPECT_TRUE(screen->group(3)->isVisibleTo(screen));

    // Takes the preselected lecture out, so that the typed note alone decides the engine.
    screen->toggleSource(kLecture);
    screen->toggleSource(typed);
    EXPECT_EQ(screen->shownEngine(), GenerationEngine::onDevice);
    EXPECT_TRUE(screen->engineChoice()->isEnabled());
    EXPECT_NE(screen->hintLine()->text(), QStringLiteral("Handwriting and photos can only be read by online AI."));
    // The typed note is still selected: one handwritten source is enough to force the online
    // engine.
    screen->toggleSource(drawn);
    EXPECT_EQ(screen->shownEngine(), GenerationEngine::cloud);
}

TEST_F(StudyScreenTest, StoredSummaryOptionsAreClampedAndSliderMovesAreWritten)
{
    // Written before start(), so the screen finds it as a stored choice. Both values are out of
    // range: 80 comes down to 50 and 3 goes up to 10.
    backend->write(QString::fromLatin1(kSummaryOptionsKey), QStringLiteral(R"({"length":80,"depth":3})"));
    start();
    // Preferences load after the screen is built, so the clamped values are waited for.
    ASSERT_TRUE(spinUntil([&] { return screen->summaryOptions() == SummaryOptions{50, 10}; }));
    EXPECT_EQ(screen->summaryCard()->lengthSlider()->value(), 50);
    EXPECT_EQ(screen->summaryCard()->depthSlider()->value(), 10);
    // 23 is nearer to 25 than to 20.
    screen->summaryCard()->lengthSlider()->setValue(23); // lands on the step of 5
    EXPECT_EQ(screen->summaryOptions(), (SummaryOptions{25, 10}));
    // The stored text ends up with the clamped depth of 10 too, although just the length was
    // moved.
    ASSERT_TRUE(spinUntil([&] {
        return backend->read(QString::fromLatin1(kSummaryOptionsKey)) == QStringLiteral(R"({"length":25,"depth":10})");
    }));
}

TEST_F(StudyScreenTest, OfflineOffersTheQueue)
{
    // A quiz is written by the online engine, so it is the cloud fake that has to fail.
    cloud->failure = std::make_exception_ptr(CloudAiException(CloudAiFailure::offline, QStringLiteral("down")));
    start(AiOutputKind::quiz);
    // Arranged before the call, because the dialog opens while createStudyMaterial is still
    // running and the await would otherwise wait for an answer that never comes.
    pressWhenShown(QStringLiteral("queueStudyJobCancel"));
    await(StudyScreen::createStudyMaterial(screen));
    // Cancelling leaves no trace: no job, no message, no request to leave. The screen is ready for
    // another try.
    EXPECT_TRUE(scope->read(pendingStudyJobsProvider).isEmpty());
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(host->isShowing());
    EXPECT_FALSE(screen->generating());
    // Being offline is an expected state and is not reported as an error.
    EXPECT_EQ(reporter->reports->size(), 0);

    // The failure is still set, so the second attempt ends in the same dialog, this time answered
    // with yes.
    pressWhenShown(QStringLiteral("queueStudyJobConfirm"));
    await(StudyScreen::createStudyMaterial(screen));
    const QList<PendingStudyJob> jobs = scope->read(pendingStudyJobsProvider);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].request.kind, AiOutputKind::quiz);
    EXPECT_EQ(jobs[0].title, QStringLiteral("Quiz: Biology 3"));
    // The queue is also written to the preferences; that write can finish later, so it is polled.
    ASSERT_TRUE(spinUntil([&] { return backend->read(QString::fromLatin1(kPendingStudyJobsKey)).has_value(); }));
    EXPECT_EQ(host->currentMessage(), QStringLiteral("The sheet will be created when the internet is back"));
    // Confirming closes the screen, and the counter was still 0 after the cancel.
    EXPECT_EQ(left, 1);
    EXPECT_EQ(docs(), 0);
}

TEST_F(StudyScreenTest, LeavingWhileGeneratingSavesNothing)
{
    // A summary runs on the device, so the local fake is the one that is held.
    local->hold = std::make_unique<QTimer>();
    start();
    // Kept and not awaited, so the test can go on while the generator is suspended.
    auto creating = StudyScreen::createStudyMaterial(screen);
    // An active timer proves that the coroutine has reached the wait inside the generator.
    ASSERT_TRUE(spinUntil([&] { return local->hold->isActive(); }));
    EXPECT_TRUE(screen->progressRow()->isVisibleTo(screen));
    EXPECT_FALSE(screen->createButton()->isVisibleTo(screen));
    // Deletes the screen under the suspended coroutine; from here on the QPointer is null.
    delete screen.data();
    // The generator now returns a valid material, so an empty table means the result was dropped
    // because the screen is gone, not because generating failed.
    ASSERT_TRUE(fireTimer(*local->hold));
    await(std::move(creating));
    drainEvents();
    EXPECT_EQ(docs(), 0);
    // Nothing navigated either: this is still the page that startWith pushed.
    EXPECT_EQ(router->location(), QStringLiteral("/study/new"));
}

TEST_F(StudyScreenTest, EachFailureGivesItsNoteAndReport)
{
    // Sources without text are a normal outcome and are not reported; the other three cases give
    // one report each. The plain runtime_error shows that an unknown exception gets the general
    // note.
    const struct {
        const char* name;
        std::exception_ptr error;
        const char* note;
        int reports;
    } cases[] = {
        {"no text", std::make_exception_ptr(NoSourceTextException()),
         "There's no text to use in the chosen sources (for example a PDF made only of images).", 0},
        {"not configured", std::make_exception_ptr(CloudAiException(CloudAiFailure::notConfigured, QString())),
         "Online AI isn't available in this version of the app.", 1},
        {"quota", std::make_exception_ptr(CloudAiException(CloudAiFailure::quota, QString())),
         "You've reached the online AI request limit. Try again later.", 1},
        {"anything else", std::make_exception_ptr(std::runtime_error("disk")), "The sheet couldn't be created.", 1},
    };
    start(AiOutputKind::quiz);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One screen serves all the cases, so reports and messages of the case before have to go
        // first.
        reporter->reports->clear();
        host->clear();
        cloud->failure = c.error;
        await(StudyScreen::createStudyMaterial(screen));
        EXPECT_EQ(host->currentMessage(), QString::fromUtf8(c.note));
        EXPECT_EQ(reporter->reports->size(), c.reports);
        // After a failure the kind and the selection stay as they were, so the student can try
        // again without choosing anew.
        EXPECT_FALSE(screen->generating());
        EXPECT_EQ(screen->kind(), AiOutputKind::quiz);
        EXPECT_EQ(screen->selection().size(), 1);
    }
    EXPECT_EQ(docs(), 0);
}

TEST_F(StudyScreenTest, CloudForAStudentWhoIsNotAdultSendsNothing)
{
    start(AiOutputKind::quiz, false);
    await(StudyScreen::createStudyMaterial(screen));
    // The age check comes before the generator is called, so not even a failed request is
    // recorded.
    EXPECT_TRUE(cloud->requests.isEmpty());
    EXPECT_EQ(host->currentMessage(), QStringLiteral("The online AI is only for people aged 18 and over."));
    EXPECT_EQ(docs(), 0);
}

namespace {

// The quiz is JSON inside JSON: the inner object is dumped to a string and placed as the text of
// the first part, so the receiver has to parse twice.
HttpResponse quizAnswer()
{
    const Json reply{{"questions",
                      Json::array({Json{{"question", "How do cells divide?"},
                                        {"options", {"By mitosis", "By osmosis", "They do not"}},
                                        {"answer", 0}}})}};
    const Json body{{"candidates",
                     Json::array({Json{{"content", Json{{"parts", Json::array({Json{{"text", reply.dump()}}})}}},
                                       {"finishReason", "STOP"}}})}};
    return HttpResponse{200, {{"content-type", "application/json"}}, QByteArray::fromStdString(body.dump()), false};
}

// Gives one passage at five seconds in place of a stored transcript. The source is taken by value,
// so it lives in the coroutine's own frame.
QCoro::Task<SourceText> transcriptLoader(StudySource source)
{
    co_return SourceText{source.title,
                         {{"Cells divide by mitosis into two daughter cells.",
                           std::chrono::seconds(5),
                           std::nullopt,
                           std::nullopt,
                           {}}}};
}

} // namespace

TEST_F(StudyScreenTest, CloudQuizThroughTheServerInsertsOneRow)
{
    FakeHttpServer server;
    // Every request gets the same valid quiz, so a second request would pass unnoticed without the
    // count checked below.
    server.handler = [](const brivane::testing::HttpRequest&) { return quizAnswer(); };
    AiClientConfig config;
    config.baseUrl = server.origin(QStringLiteral("127.0.0.1"));
    config.tokenGetter = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:test"); };
    // The last argument takes a duration and returns at once, so a wait the service asks for costs
    // the test no time.
    auto service = std::make_shared<AiGenerationService>(std::make_shared<AiClient>(std::move(config)), AiModelPair{},
                                                         [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
    // Calls startWith because start() would put the fakes in place of the generators, and here the
    // quiz has to travel through the service and the server.
    startWith({aiGenerationServiceProvider.overrideWithValue(service),
               sourceTextLoaderProvider.overrideWithValue(SourceTextLoader(&transcriptLoader))},
              AiOutputKind::quiz);
    await(StudyScreen::createStudyMaterial(screen));
    EXPECT_EQ(server.requests.size(), 1);
    ASSERT_EQ(docs(), 1);
    // SQL compares the two times itself and returns 1 when they are equal, as they must be for a
    // new row.
    const SqlRows rows = query(QStringLiteral("SELECT kind, engine, created_at = updated_at, sources FROM study_docs"));
    EXPECT_EQ(rows.at(0, 0).toText(), QStringLiteral("quiz"));
    EXPECT_EQ(rows.at(0, 1).toText(), QStringLiteral("cloud"));
    EXPECT_EQ(rows.at(0, 2).toInteger(), 1);
    const Json sources = Json::parse(rows.at(0, 3).toText().toStdString());
    ASSERT_EQ(sources.size(), 1u);
    // ordered_json keeps the stored order, so this comparison fixes the order of the keys as well
    // as their names.
    std::vector<std::string> keys;
    for (const auto& [key, value] : sources[0].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "kind", "title"}));
    EXPECT_EQ(sources[0]["title"], "Biology 3");
}

TEST_F(StudyScreenTest, AnUnreadableRowLeavesTheOthersListed)
{
    start();
    const std::shared_ptr<StudyDocStore> store = scope->read(studyDocStoreProvider);
    StudyMaterial material;
    const StudyDoc first = await(store->saveStudyDoc(material, GenerationEngine::onDevice, AiOutputKind::summary,
                                                     {kLecture}, QStringLiteral("First")));
    const StudyDoc second = await(store->saveStudyDoc(material, GenerationEngine::cloud, AiOutputKind::quiz, {kLecture},
                                                      QStringLiteral("Second")));
    // Both rows may be saved at the same moment; moving the second one ahead makes the
    // newest-first order certain.
    exec(QStringLiteral("UPDATE study_docs SET updated_at = updated_at + 10 WHERE id = ?"), {second.id});
    // Copies the first row under a new id with "{" as its content, which is not complete JSON. The
    // TableUpdate names the changed table, as a raw statement does not say it by itself.
    exec(QStringLiteral("INSERT INTO study_docs SELECT 'broken', title, kind, engine, sources, '{', created_at, "
                        "updated_at FROM study_docs WHERE id = ?"),
         {first.id}, {TableUpdate{QStringLiteral("study_docs"), UpdateKind::insert}});
    // Has to stay in scope, since the list is kept up to date while someone listens.
    const ProviderSubscription watching = scope->listen(studyDocsProvider, [](const auto&, const auto&) {});
    // The list read after the broken row came in reports it.
    ASSERT_TRUE(spinUntil([&] { return reporter->reports->size() > 0; }));
    const QList<StudyDoc> listed = scope->read(studyDocsProvider).value();
    // The broken row is left out and reported, and it does not take the whole list down with it.
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].id, second.id);
    EXPECT_EQ(listed[1].id, first.id);
}

TEST_F(StudyScreenTest, HomeInvitesUntilTheFirstMaterialIsSaved)
{
    start();
    auto* card = new QWidget;
    // The slot shows either the invitation or the card it is given, depending on whether any
    // material has been saved.
    auto* slot = new StudyInvitationSlot(*scope, card, window.get());
    slot->show();
    ASSERT_TRUE(spinUntil([&] { return slot->invitation()->isVisible(); }));
    EXPECT_FALSE(card->isVisible());
    slot->invitation()->button()->click();
    ASSERT_TRUE(spinUntil([&] { return router->location() == QStringLiteral("/study/new"); }));
    // Home, the page from start() and the one the button pushed. The location was /study/new
    // before the click too, so it is the count that proves the push.
    EXPECT_EQ(router->configuration().pages.size(), 3u); // pushed over what was there

    // Saved straight through the store, so the slot has to notice the change by itself.
    await(scope->read(studyDocStoreProvider)
              ->saveStudyDoc(StudyMaterial{}, GenerationEngine::onDevice, AiOutputKind::summary, {kLecture},
                             QStringLiteral("First")));
    ASSERT_TRUE(spinUntil([&] { return card->isVisible(); }));
    EXPECT_FALSE(slot->invitation()->isVisible());
}

// In a narrow window the kinds are chips in a flowing row: each must be as wide as its name in
// every language, where a push button alone would size itself by its empty text.
TEST(OutputKindPickerTest, NarrowChipsAreAsWideAsTheirNames)
{
    for (const char16_t* language : {u"en", u"it", u"de"}) {
        // A new window for each language, which also deletes the picker at the end of the round.
        QWidget window;
        installAppTexts(&window, lookupAppTexts(language));
        installAppTheme(&window, lightAppTheme()); // its title face is wider than the default one
        auto* picker = new OutputKindPicker({}, &window);
        // 360 px is narrow enough for the picker to use chips.
        picker->resize(360, 300);
        window.resize(360, 300);
        window.show();
        // Sets the names again with the window shown; draining events then lets the layout settle
        // before widths are read.
        picker->retranslate();
        drainEvents();
        for (AiOutputKind kind : kStudyOutputKinds) {
            QPushButton* chip = picker->cardFor(kind);
            auto* name = chip->findChild<QLabel*>();
            ASSERT_NE(name, nullptr);
            // A label narrower than its text would cut the name. The language and the name are
            // printed to show which chip failed.
            EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(name->text()))
                << QString::fromUtf16(language).toStdString() << " " << name->text().toStdString();
        }
    }
}
