/*
 * These tests drive a queue of study jobs kept as JSON in a preferences file through loading,
 * running, retrying, adding and removing. The fixture writes the queue first, then builds a
 * provider container over a test database and a loopback HTTP server, because building it starts
 * the load and the run that follows. Outcomes are checked in the notifier's state, in the JSON
 * left in the preferences and in the rows of study_docs: a saved job leaves the queue and becomes
 * a row, a failed one stays with a named error. The JSON form of a job and the choice of engine
 * are tested without the fixture.
 */
#include "app/ai/ai_providers.h"
#include "app/ai/pending_study_jobs.h"
#include "app/ai/study_run.h"
#include "app/ai/tests/server_fixture.h"
#include "app/base/error_reporting.h"
#include "app/core/app_database_provider.h"
#include "app/core/rows/rows.h"
#include "app/core/tests/database_fixture.h"
#include "app/settings/ai_switches.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <QTcpServer>
#include <QUuid>

using namespace brivane::testing;

namespace {

// The closing false is the hold flag, so the server answers at once. The run turns this reply into
// the error "quota"; OneRunAtATime gets the same name from a 429 with an empty body.
HttpResponse quotaExceeded()
{
    const Json body{{"error", Json{{"status", "RESOURCE_EXHAUSTED"}, {"message", "used up"}}}};
    return HttpResponse{429, {{"content-type", "application/json"}}, QByteArray::fromStdString(body.dump()), false};
}

// Gives the same three passages for whatever source is asked and takes only the title from it, so
// no job here fails for lack of text. The source is taken by value because a coroutine may go on
// after the caller's argument is gone.
QCoro::Task<SourceText> lectureLoader(StudySource source)
{
    co_return SourceText{
        source.title,
        {{"Cells divide by mitosis into two daughter cells.", std::chrono::seconds(5), std::nullopt, std::nullopt, {}},
         {"Mitosis has four phases: prophase, metaphase, anaphase and telophase.",
          std::chrono::seconds(30),
          std::nullopt,
          std::nullopt,
          {}},
         {"Each daughter cell receives a full copy of the chromosomes of the mother cell.",
          std::chrono::seconds(65),
          std::nullopt,
          std::nullopt,
          {}}}};
}

// The transcript equals the source that job() writes into its JSON. The note is the kind of source
// that moves even an on-device summary to the cloud.
const StudySource kLecture{QStringLiteral("rec-1"), AiSourceKind::transcript, QStringLiteral("Biology 3")};
const StudySource kNotebook{QStringLiteral("nb-1"), AiSourceKind::note, QStringLiteral("Notes")};

// With the default source, a transcript, the engine that is really used depends on the kind alone:
// a summary stays on the device, a quiz does not. Fields not set here keep the defaults of
// StudyRequest.
StudyRequest request(AiOutputKind kind, GenerationEngine engine, QList<StudySource> sources = {kLecture})
{
    StudyRequest r;
    r.kind = kind;
    r.engine = engine;
    r.sources = std::move(sources);
    return r;
}

// A stored job that has not run yet: it has no "error" and no "avoid". The keys stand in the order
// encodePendingStudyJob writes them, which matters because Json is an ordered type and two objects
// with the same keys in another order compare unequal.
Json job(const char* id, const char* title, const char* kind, const char* engine)
{
    return Json{{"id", id},
                {"title", title},
                {"kind", kind},
                {"engine", engine},
                {"high", false},
                {"summary", Json{{"length", 10}, {"depth", 50}}},
                {"sources", Json::array({Json{{"id", "rec-1"}, {"kind", "transcript"}, {"title", "Biology 3"}}})}};
}

class PendingStudyJobsTest : public DatabaseTest {
protected:
    // A cloud job meets the quota unless the test sets another handler before its request. The one
    // backend is shared by store(), stored() and each container a test builds, so a queue outlives
    // the container that wrote it.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        backend = std::make_shared<JsonFilePreferences>(folder.path() + QStringLiteral("/preferences.json"));
        server.handler = [this](const HttpRequest&) {
            ++requests;
            return quotaExceeded();
        };
    }
    // The container was built over the test database, so the notifier, the subscription and the
    // container go before the base fixture's teardown.
    void TearDown() override
    {
        jobs.reset();
        kept.close();
        scope.reset();
        DatabaseTest::TearDown();
    }

    // Writes straight to the backend and replaces the whole list. Call it before start(), since
    // the container reads the list when it loads.
    void store(const Json& array)
    {
        backend->write(QString::fromLatin1(kPendingStudyJobsKey), QString::fromStdString(array.dump()));
    }
    // An empty optional means the key was never written, which is not the same as a stored "[]".
    // Text that is not JSON makes the parse throw.
    std::optional<Json> stored() const
    {
        const auto text = backend->read(QString::fromLatin1(kPendingStudyJobsKey));
        if (!text)
            return std::nullopt;
        return Json::parse(text->toStdString());
    }

    // Builds the app's container; `waitForLoad` lets the stored queue load (and its run end).
    void start(bool waitForLoad = true, bool adult = true, std::optional<QString> base = std::nullopt)
    {
        // A test passes `base` to send the service to an address of its own; otherwise it talks to
        // the fixture's server.
        const QString origin = base.value_or(server.origin(QStringLiteral("127.0.0.1")));
        // Overrides go in with the constructor, so the notifier meets the test database, the file
        // preferences and the loopback service from its first read on. `adult` reaches it through
        // adultFlagProvider.
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(backend)),
            aiGenerationServiceProvider.overrideWithValue(generationServiceFor(origin)),
            sourceTextLoaderProvider.overrideWithValue(SourceTextLoader(&lectureLoader)),
            localStudyInBackgroundProvider.overrideWithValue(false),
            adultFlagProvider.overrideWithValue(adult),
        });
        // The listener does nothing: the subscription is held while the tests read the state
        // through `jobs`.
        kept = scope->listen(pendingStudyJobsProvider, [](const auto&, const auto&) {});
        jobs = scope->readNotifier(pendingStudyJobsProvider);
        if (waitForLoad)
            settle();
    }
    // Waits for both flags, as the run of the stored jobs comes after their load. A failed
    // ASSERT_TRUE here returns from settle() only; the test that called it carries on.
    void settle()
    {
        ASSERT_TRUE(spinUntil([&] { return !jobs->loading() && !jobs->running(); }));
    }
    // Reads the table with plain SQL, past the document store. Rows with an equal created_at come
    // in no fixed order, so a test with several rows has to sort them itself.
    QList<StudyDocRow> docs()
    {
        const SqlRows rows = await(db->customSelect(QStringLiteral("SELECT * FROM study_docs ORDER BY created_at")));
        QList<StudyDocRow> out;
        for (const SqlRow& row : rows)
            out.append(StudyDocRow::read(row));
        return out;
    }

    FakeHttpServer server;
    // Counted by the handlers, one per request that reaches the server. Zero shows that a job was
    // refused before anything was sent.
    int requests = 0;
    std::shared_ptr<JsonFilePreferences> backend;
    std::unique_ptr<ProviderContainer> scope;
    ProviderSubscription kept;
    std::shared_ptr<PendingStudyJobs> jobs;
};

TEST(PendingStudyJobJson, ReadsWhatItWritesAndDropsMalformedJobs)
{
    PendingStudyJob full{QStringLiteral("j1"), QStringLiteral("Quiz 1"),
                         request(AiOutputKind::quiz, GenerationEngine::cloud), QStringLiteral("quota")};
    full.request.avoid = {QStringLiteral("Why?")};
    full.request.high = true;
    full.request.summary = {20, 60};
    const Json encoded = encodePendingStudyJob(full);
    // Compared as text, not as parsed JSON, so a renamed or moved key fails here. Queues already
    // stored by users' preferences are read back by these names.
    EXPECT_EQ(
        encoded.dump(),
        R"({"id":"j1","title":"Quiz 1","kind":"quiz","engine":"cloud","high":true,)"
        R"("summary":{"length":20,"depth":60},"sources":[{"id":"rec-1","kind":"transcript","title":"Biology 3"}],)"
        R"("avoid":["Why?"],"error":"quota"})");
    const auto decoded = decodePendingStudyJob(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->request.avoid, full.request.avoid);
    EXPECT_EQ(decoded->request.summary, full.request.summary);
    EXPECT_TRUE(decoded->request.high);
    EXPECT_EQ(decoded->error, QStringLiteral("quota"));
    EXPECT_EQ(decoded->request.sources, full.request.sources);

    // Without the two keys the decoder has to supply the values itself: high is false and the
    // summary is length 10, depth 50.
    Json noOptions = job("j2", "T", "summary", "onDevice");
    noOptions.erase("high");
    noOptions.erase("summary");
    const auto plain = decodePendingStudyJob(noOptions);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->request.high);
    EXPECT_EQ(plain->request.summary, (SummaryOptions{10, 50}));
    EXPECT_FALSE(plain->error);
    EXPECT_TRUE(plain->request.avoid.isEmpty());

    // Changes one key of an otherwise valid job, so each refusal below made with it has a single
    // cause.
    const auto with = [](const char* key, Json value) {
        Json j = job("j", "T", "summary", "cloud");
        j[key] = std::move(value);
        return j;
    };
    // One bad entry in "sources" rejects the whole job. A value of the wrong type, even an array
    // in place of the job, has to give an empty optional and not an exception.
    const struct {
        const char* name;
        Json json;
    } malformed[] = {
        {"only an id", Json{{"id", "j"}}},
        {"unknown kind", with("kind", "video")},
        {"unknown engine", with("engine", "server")},
        {"high not a bool", with("high", "yes")},
        {"sources not an array", with("sources", Json::object())},
        {"a source not an object", with("sources", Json::array({"rec-1"}))},
        {"title not text", with("title", 3)},
        {"not an object", Json::array()},
    };
    for (const auto& c : malformed)
        EXPECT_FALSE(decodePendingStudyJob(c.json)) << c.name;
}

TEST_F(PendingStudyJobsTest, LoadsOnlyWhatIsStoredAndReadable)
{
    start();
    EXPECT_TRUE(jobs->state().isEmpty());
    EXPECT_FALSE(stored()) << "nothing stored: nothing runs and nothing is written";
    scope.reset();

    // Text that does not parse gives an empty list. In a list that parses, the entries are judged
    // one by one: "b" has the unknown kind "video" and is dropped, "a" is kept.
    const struct {
        const char* name;
        QString text;
        QStringList ids;
    } cases[] = {
        {"not JSON", QStringLiteral("[{"), {}},
        {"one valid, one of an unknown kind",
         QString::fromStdString(Json::array({job("a", "A", "quiz", "cloud"), job("b", "B", "video", "cloud")}).dump()),
         {QStringLiteral("a")}},
    };
    for (const auto& c : cases) {
        backend->write(QString::fromLatin1(kPendingStudyJobsKey), c.text);
        // Not adult: the quiz is refused without a request, so the list keeps it.
        start(true, false);
        QStringList ids;
        for (const PendingStudyJob& j : jobs->state())
            ids.append(j.id);
        EXPECT_EQ(ids, c.ids) << c.name;
        jobs.reset();
        kept.close();
        scope.reset();
    }
    // Counts over all the starts of this test, the one with nothing stored included.
    EXPECT_EQ(requests, 0);
}

TEST_F(PendingStudyJobsTest, RunSavesSuccessesAndNamesFailures)
{
    // Both jobs ask for the device, but only the summary can run there, so one run shows a failure
    // and a success side by side.
    store(Json::array({job("q", "Quiz", "quiz", "onDevice"), job("s", "Summary of lecture", "summary", "onDevice")}));
    start();
    // The quiz went to the cloud though it asked for the device, and met the quota.
    EXPECT_GE(requests, 1);
    // The saved summary has left the queue. The quiz stays, with its error in the preferences too,
    // so the reason is still known after a restart.
    ASSERT_EQ(jobs->state().size(), 1);
    EXPECT_EQ(jobs->state().front().id, QStringLiteral("q"));
    const Json left = stored().value();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["error"], "quota");
    const QList<StudyDocRow> rows = docs();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].title, QStringLiteral("Summary of lecture"));
    EXPECT_EQ(rows[0].engine, QStringLiteral("onDevice"));
    EXPECT_EQ(rows[0].kind, QStringLiteral("summary"));

    // A failed job waits for a retry; the retry clears the error, saves and runs again.
    const int before = requests;
    // The only job left carries an error, and a plain run passes over such jobs: the request count
    // must not move.
    await(jobs->runPendingStudyJobs());
    EXPECT_EQ(requests, before);
    // Another status than before, so that "busy" at the end can only come from the retry and not
    // be the old "quota" left standing.
    server.handler = [this](const HttpRequest&) {
        ++requests;
        return HttpResponse{503, {}, QByteArray(), false};
    };
    await(jobs->retryPendingStudyJob(QStringLiteral("q")));
    EXPECT_GT(requests, before);
    ASSERT_EQ(jobs->state().size(), 1);
    EXPECT_EQ(jobs->state().front().error, QStringLiteral("busy"));
}

TEST_F(PendingStudyJobsTest, AMaterialThatCannotBeStoredMarksOnlyItsJob)
{
    // The row of the middle job is refused while the next job is already building.
    exec(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON study_docs WHEN NEW.title = 'Bad' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The job that fails stands in the middle: its refused insert must neither undo the row of "a"
    // nor keep "c" from being saved. In SQLite, RAISE(ABORT) takes back the statement that fired
    // the trigger and leaves earlier changes in place.
    store(Json::array({job("a", "First", "summary", "onDevice"), job("b", "Bad", "outline", "onDevice"),
                       job("c", "Last", "summary", "onDevice")}));
    start();
    ASSERT_EQ(jobs->state().size(), 1);
    EXPECT_EQ(jobs->state().front().id, QStringLiteral("b"));
    EXPECT_EQ(jobs->state().front().error, QStringLiteral("failed"));
    const Json left = stored().value();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["error"], "failed");
    QStringList titles;
    for (const StudyDocRow& row : docs())
        titles.append(row.title);
    // Sorted because the order in which the two rows were saved is not what this test is about.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"First", "Last"}));
}

TEST_F(PendingStudyJobsTest, OfflineKeepsEveryJobQueued)
{
    // Port 0 lets the system pick a free port. Once the probe is closed nothing listens there, so
    // a connection to it is refused at once and no outside network is needed.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    const Json queued = Json::array({job("q", "Quiz", "quiz", "cloud"), job("s", "Summary", "summary", "onDevice")});
    store(queued);
    start(true, true, QStringLiteral("http://127.0.0.1:%1").arg(port));
    // Being offline is not a failure of the job: neither gets an error, so a later run can take
    // them without a retry. The summary stays queued too, though it asks for the device, and no
    // document is saved.
    ASSERT_EQ(jobs->state().size(), 2);
    EXPECT_FALSE(jobs->state()[0].error);
    EXPECT_FALSE(jobs->state()[1].error);
    // Equality with the list as first stored shows that no "error" key was added and the order was
    // kept.
    EXPECT_EQ(stored().value(), queued);
    EXPECT_TRUE(docs().isEmpty());
}

TEST_F(PendingStudyJobsTest, NotAdultMarksCloudJobsAdultOnly)
{
    store(Json::array({job("n", "Notebook summary", "summary", "onDevice")}));
    // The notebook's summary needs the cloud, which a student under age never reaches.
    Json withNote = stored().value();
    // job() writes a transcript as the source, which would let this summary run on the device. The
    // note put in its place makes effectiveStudyEngine choose the cloud.
    withNote[0]["sources"] = Json::array({Json{{"id", "nb-1"}, {"kind", "note"}, {"title", "Notes"}}});
    store(withNote);
    start(true, false);
    ASSERT_EQ(jobs->state().size(), 1);
    EXPECT_EQ(jobs->state().front().error, QStringLiteral("adultOnly"));
    EXPECT_EQ(requests, 0);
}

TEST_F(PendingStudyJobsTest, OneRunAtATime)
{
    // The quiz gives a run that needs the server, so a held reply keeps that run open for as long
    // as the test wants.
    store(Json::array({job("q", "Quiz", "quiz", "cloud")}));
    server.handler = [this](const HttpRequest&) {
        ++requests;
        return HttpResponse{429, {}, QByteArray(), true};
    };
    // Does not wait for the run to end: it cannot while the reply is held, and settle() would time
    // out.
    start(false);
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(jobs->running());
    // Completes while the first run still waits for the server.
    await(jobs->runPendingStudyJobs());
    // The second call returned without ending the first run and without sending the quiz again,
    // hence still one request.
    EXPECT_TRUE(jobs->running());
    EXPECT_EQ(requests, 1);
    // Each model of the order is asked in turn.
    ASSERT_TRUE(spinUntil([&] {
        server.releaseHeld();
        return !jobs->running();
    }));
    // The error is set only after the last model has refused. The release sits inside the polled
    // condition because the next request is held anew; a single release would leave the run
    // waiting.
    EXPECT_EQ(jobs->state().front().error, QStringLiteral("quota"));
}

TEST_F(PendingStudyJobsTest, ChangesBeforeTheLoadEndsFollowTheStoredJobs)
{
    // Not adult, so the stored quizzes stay in the list after their run.
    store(Json::array({job("a", "A", "quiz", "cloud"), job("b", "B", "quiz", "cloud")}));
    start(false, false);
    // Added while the stored list may still be loading. The change has to be applied after "a" and
    // "b"; writing a list that starts out empty would leave only "c" and lose the stored jobs.
    await(jobs->addPendingStudyJob(QStringLiteral("c"), QStringLiteral("C"),
                                   request(AiOutputKind::quiz, GenerationEngine::cloud)));
    settle();
    QStringList ids;
    for (const PendingStudyJob& j : jobs->state())
        ids.append(j.id);
    EXPECT_EQ(ids, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(stored().value().size(), 3u);

    // Removal reaches the preferences as well as the state: three stored jobs become two.
    await(jobs->removePendingStudyJob(QStringLiteral("b")));
    EXPECT_EQ(stored().value().size(), 2u);
    scope.reset();
    kept.close();
    jobs.reset();
    store(Json::array());
    // Again no settle(), so the removal below comes before the load has been waited for.
    start(false, false);
    await(jobs->removePendingStudyJob(QStringLiteral("none")));
    // Compared as raw text: removing an unknown id from an empty list leaves "[]", neither a
    // missing key nor other content.
    EXPECT_EQ(backend->read(QString::fromLatin1(kPendingStudyJobsKey)), QStringLiteral("[]"));
}

TEST(StudyEngine, QuizzesFlashcardsNotesAndImagesGoToTheCloud)
{
    const StudySource image{QStringLiteral("i"), AiSourceKind::image, QStringLiteral("Photo")};
    const StudySource pdf{QStringLiteral("p"), AiSourceKind::pdf, QStringLiteral("Book")};
    // A quiz or flashcards, or a single note or image among the sources, is enough for the cloud:
    // a PDF with an image goes there, a PDF with a transcript stays on the device. A request for
    // the cloud is not moved to the device, even when the device could do it.
    const struct {
        StudyRequest request;
        GenerationEngine engine;
    } cases[] = {
        {request(AiOutputKind::quiz, GenerationEngine::onDevice), GenerationEngine::cloud},
        {request(AiOutputKind::flashcards, GenerationEngine::onDevice), GenerationEngine::cloud},
        {request(AiOutputKind::summary, GenerationEngine::onDevice, {kNotebook}), GenerationEngine::cloud},
        {request(AiOutputKind::outline, GenerationEngine::onDevice, {pdf, image}), GenerationEngine::cloud},
        {request(AiOutputKind::conceptMap, GenerationEngine::onDevice, {pdf, kLecture}), GenerationEngine::onDevice},
        {request(AiOutputKind::summary, GenerationEngine::cloud), GenerationEngine::cloud},
    };
    for (const auto& c : cases)
        EXPECT_EQ(effectiveStudyEngine(c.request), c.engine);
}

TEST_F(PendingStudyJobsTest, SavedDocumentsAreWatchedById)
{
    start();
    auto docStore = scope->read(studyDocStoreProvider);
    StudyMaterial material;
    material.keywords = {QStringLiteral("cell")};
    const StudyDoc doc = await(docStore->saveStudyDoc(material, GenerationEngine::onDevice, AiOutputKind::summary,
                                                      {kLecture, kNotebook}, QStringLiteral("Cells")));
    const QList<StudyDocRow> rows = docs();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].createdAt, rows[0].updatedAt);
    // The sources are stored in the order they were given, with the same keys as in a queued job.
    EXPECT_EQ(rows[0].sources,
              QStringLiteral(R"([{"id":"rec-1","kind":"transcript","title":"Biology 3"},)"
                             R"({"id":"nb-1","kind":"note","title":"Notes"}])"));
    // QUuid::Random is version 4, so the id is a random one and not derived from the title or the
    // content.
    EXPECT_EQ(QUuid::fromString(doc.id).version(), QUuid::Random);
    EXPECT_EQ(doc.content, material);

    // Three layers to tell apart: nothing reported yet, a report that may still be without a
    // value, and a value that is empty when no such document exists.
    std::optional<AsyncValue<std::optional<StudyDoc>>> seen;
    ProviderSubscription watching = scope->listen(
        studyDocProvider(doc.id), [&](const auto&, const AsyncValue<std::optional<StudyDoc>>& now) { seen = now; },
        true);
    ASSERT_TRUE(spinUntil([&] { return seen && seen->hasValue(); }));
    ASSERT_TRUE(seen->value());
    EXPECT_EQ(seen->value()->title, QStringLiteral("Cells"));

    const StudySource single{QStringLiteral("p"), AiSourceKind::pdf, QStringLiteral("Book")};
    const QString id = doc.id;
    // selectedStudySources needs a Ref, which exists only inside a provider, so each combination
    // of arguments gets a small provider of its own. They capture `single` and `id` by reference,
    // and both outlive the reads.
    const Provider<QList<StudySource>> both{[&](Ref& ref) { return selectedStudySources(ref, single, id); }};
    const Provider<QList<StudySource>> saved{[&](Ref& ref) { return selectedStudySources(ref, std::nullopt, id); }};
    const Provider<QList<StudySource>> neither{
        [](Ref& ref) { return selectedStudySources(ref, std::nullopt, std::nullopt); }};
    // A source given directly wins over the document's. With the id alone the saved sources come
    // back in their order, and with neither the list is empty.
    EXPECT_EQ(scope->read(both), QList<StudySource>{single});
    EXPECT_EQ(scope->read(saved), (QList<StudySource>{kLecture, kNotebook}));
    EXPECT_TRUE(scope->read(neither).isEmpty());

    // Raw SQL does not say which table it changes, so the last argument names study_docs and the
    // kind of change for those who watch it.
    await(db->customStatement(QStringLiteral("DELETE FROM study_docs"), {},
                              {{QStringLiteral("study_docs"), UpdateKind::delete_}}));
    // A deleted document is reported as a value that is empty, not as an error or a return to
    // loading.
    ASSERT_TRUE(spinUntil([&] { return seen && seen->hasValue() && !seen->value(); }));
}

} // namespace
