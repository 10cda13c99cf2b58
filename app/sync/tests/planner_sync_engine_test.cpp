/*
 * Drives the planner sync engine and its driver through a provider container, against an HTTP
 * server on loopback and a test database. The fixture's build() swaps the account, network and
 * preference providers for values the test controls, then listens to the driver, which is enough
 * to start a first run when sync is wanted. From there a test writes rows, fires the driver's
 * timers or changes the online and signed-in values, and waits for the engine to stop running
 * before it looks at the recorded requests and the tables. Page contents, status and holds must be
 * set before the request that is meant to meet them, since the server reads them as each request
 * arrives.
 */
#include "app/account/installation_id.h"
#include "app/account/planner_sync_question.h"
#include "app/account/server_base.h"
#include "app/base/error_reporting.h"
#include "app/base/network_status.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/sync/planner_sync_engine.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/fake_http_server.h"

#include <QLoggingCategory>
#include <QWidget>

namespace brivane::testing {
namespace {

const QString kToken = QStringLiteral("install:5b7c0d2e");
const QString kSession = QStringLiteral("session-77aa19");

// The test's side of the account: whether somebody is signed in.
class SignedInNotifier : public Notifier<std::optional<bool>> {
public:
    // Containers start out signed in; a test that needs another state calls set() through
    // readNotifier. An empty optional stands for a state that is not known, which is different
    // from false.
    std::optional<bool> build(Ref&) override { return true; }
    void set(std::optional<bool> value) { setState(value); }
};
const NotifierProvider<SignedInNotifier> testSignedInProvider{KeepAlive::yes, "testSignedIn"};

// A planner server on loopback: keeps every push and serves the pull pages it was given, by the
// revision asked for; anything else is an empty last page at that revision.
struct FakePlannerServer {
    FakeHttpServer http;
    // Keyed by the revision the request asks from, not by the one the page ends at: the page under
    // 3 answers since=3.
    QHash<qint64, QByteArray> pages;
    QList<HttpRequest> pulls;
    QList<QByteArray> pushes;
    int deletes = 0;
    // Goes on every response, pushes and deletes included, and is read per request, so a test can
    // change it between two runs.
    int status = 200;
    bool holdNextPull = false;

    FakePlannerServer()
    {
        // The handler captures this, so the object must stay at one address for as long as the
        // server can answer; the fixture holds it as a member.
        http.handler = [this](const HttpRequest& request) {
            HttpResponse response{status, {{"Content-Type", "application/json"}}, "{}", false};
            if (request.method == "GET") {
                pulls.append(request);
                // A missing or unreadable revision becomes 0 here, so such a request gets the page
                // stored under 0.
                const qint64 since = request.query().queryItemValue(QStringLiteral("since")).toLongLong();
                // The fallback repeats the revision asked for and says there is no more, which
                // ends a pull. For since=6 it is {"rev":6,"more":false,"items":[]}.
                response.body = pages.value(
                    since, QByteArray(R"({"rev":)") + QByteArray::number(since) + R"(,"more":false,"items":[]})");
                // The exchange reads the flag and clears it in one step, so one pull is held and
                // the next is answered normally.
                response.hold = std::exchange(holdNextPull, false);
            } else if (request.method == "POST") {
                // Recorded whatever the status is, so a push that is answered with an error still
                // counts in the list.
                pushes.append(request.body);
                response.body = R"({"rev":100})";
            } else if (request.method == "DELETE") {
                ++deletes;
            }
            return response;
        };
    }
    QString base() const { return http.origin(QStringLiteral("127.0.0.1")); }
};

// Lets a plain test function poll for the end of a coroutine while it spins the event loop. The
// task is taken by value and lives in this coroutine's frame, but done is a reference and must
// outlive the wait. If the task throws, done stays false and the caller's spin runs into its
// timeout.
QCoro::Task<> finish(QCoro::Task<> task, bool& done)
{
    co_await task;
    done = true;
}

class PlannerEngineTest : public DatabaseTest {
protected:
    // The order matters: engine() reads from the container, so the wait comes first; then the
    // subscription closes while its container still exists, then the container goes, and the base
    // class follows last. A test that never called build() has no container to wait on.
    void TearDown() override
    {
        // A run still under way finishes before the database goes.
        if (container)
            spinUntil([&] { return !engine()->running(); }, 10000);
        keep.close();
        container.reset();
        DatabaseTest::TearDown();
    }

    // The defaults give a signed-in user who is online and has said yes. With withOnlineValue
    // false the online stream opens but says nothing, so the state stays unknown. With an empty
    // choice the question is unanswered, driver() is null and no run starts by itself.
    void build(bool online = true, bool withOnlineValue = true, std::optional<bool> choice = true)
    {
        // Stored before the container exists, because the online stream reads this field when it
        // is listened to, not when the override is made.
        onlineValue = online;
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            serverBaseUrlProvider.overrideWithValue(server.base()),
            installTokenGetterProvider.overrideWithValue(
                TokenGetter([]() -> QCoro::Task<QString> { co_return kToken; })),
            sessionGetterProvider.overrideWithValue(
                SessionGetter([this]() -> QCoro::Task<std::optional<QString>> { co_return session; })),
            plannerSyncChoiceWriterProvider.overrideWithValue(
                PlannerSyncChoiceWriter([this](bool sync) -> QCoro::Task<> {
                    // Stands in for the preference store: the answer ends up as the text "true" or
                    // "false" in a map the tests can read.
                    stored.insert(QLatin1String(kPlannerSyncChoiceKey),
                                  sync ? QStringLiteral("true") : QStringLiteral("false"));
                    co_return;
                })),
            onlineProvider.overrideWith([this, withOnlineValue](Ref&) {
                // Each listen hands over a sink of its own. They are kept so that setOnline can
                // send later values into streams that are already open.
                return Stream<bool>([this, withOnlineValue](StreamSink<bool> sink) {
                    sinks.append(sink);
                    if (withOnlineValue)
                        sink.add(onlineValue);
                    return std::function<void()>{};
                });
            }),
            plannerSyncSupportedProvider.overrideWithValue(true),
            plannerSyncSignedInProvider.overrideWith([](Ref& ref) { return ref.watch(testSignedInProvider); }),
            plannerSyncInitialChoiceProvider.overrideWithValue(choice),
        };
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Listening is what builds the driver: with a yes already given, the first run starts
        // without anything else reading the provider. The values are ignored; the subscription is
        // held until TearDown.
        keep = container->listen(plannerSyncDriverProvider, [](const auto&, const auto&) {});
        settle();
    }
    // Sends the value even when it equals the last one, which is how a test can check that a
    // repeated "online" starts nothing.
    void setOnline(bool online)
    {
        onlineValue = online;
        for (StreamSink<bool>& sink : sinks)
            sink.add(online);
        settle();
    }
    void settle() { settleDatabase(8); }
    // Null whenever sync should not run: the question is unanswered, the answer was no, or nobody
    // is signed in. Check that before reaching for the timers.
    std::shared_ptr<PlannerSyncDriver> driver() { return container->read(plannerSyncDriverProvider); }
    // Available even while driver() is null, so a test can run the engine by hand with no timers
    // around it.
    std::shared_ptr<PlannerSyncEngine> engine() { return container->read(plannerSyncEngineProvider); }
    // Writes the row with plain SQL and reports the table by hand, so that watchers hear of it.
    // The matching outbox row comes from a database trigger, and only if sync is switched on at
    // that moment.
    void addTask(const QString& id)
    {
        exec(QStringLiteral("INSERT INTO planner_tasks (id, title, created_at) VALUES (?, 'T', 0)"), {id},
             {TableUpdate{QStringLiteral("planner_tasks"), UpdateKind::insert}});
    }

    FakePlannerServer server;
    QMap<QString, QString> stored; // the preferences the answer went to
    std::optional<QString> session = kSession;
    bool onlineValue = true;
    QList<StreamSink<bool>> sinks;
    // Members are destroyed in reverse order, so keep goes before the container, and the container
    // before the sinks, the session and the server that its overrides use.
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription keep;
};

TEST_F(PlannerEngineTest, EditsDuringARunFoldIntoOneMorePass)
{
    // Must be set before build(), because the run that starts there makes the pull that is to be
    // held.
    server.holdNextPull = true;
    build();
    ASSERT_TRUE(spinUntil([&] { return server.http.heldCount() == 1; }));
    for (int i = 0; i < 10; ++i) {
        addTask(QStringLiteral("t%1").arg(i));
        settle();
        // Every change of the count starts the second's wait again; it ends once, after the last.
        ASSERT_TRUE(driver()->delayTimer().isActive());
    }
    // Both timers ask for a run while the first is still waiting on its held pull. The two
    // requests must neither start a second run beside it nor add up to two more passes.
    ASSERT_TRUE(fireTimer(driver()->delayTimer()));
    ASSERT_TRUE(fireTimer(driver()->periodicTimer()));
    settle();
    EXPECT_EQ(server.pulls.size(), 1);
    server.http.releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return !engine()->running(); }, 10000));
    settle();
    // The held pull and one more pass. Without folding, the two timers would have brought this to
    // three.
    EXPECT_EQ(server.pulls.size(), 2);
    ASSERT_EQ(server.pushes.size(), 1);
    // The ten inserts travel as ten ops in a single push, not as one push per edit.
    EXPECT_EQ(RowJson::parse(server.pushes.first().toStdString())["ops"].size(), 10u);
    EXPECT_EQ(count(QStringLiteral("planner_outbox")), 0);
    // Emptying the outbox changes the pending count too, and that change must not leave the delay
    // armed for a run with nothing to send.
    EXPECT_FALSE(driver()->delayTimer().isActive());
    EXPECT_EQ(server.pulls.first().header("authorization"), "Bearer " + kToken.toUtf8());
    EXPECT_EQ(server.pulls.first().header("x-brivane-session"), kSession.toUtf8());
}

TEST_F(PlannerEngineTest, KnownOfflineWaitsForTheWayBackOnline)
{
    build(false);
    addTask(QStringLiteral("t1"));
    settle();
    // The timers still run while offline; it is the request that is held back, and the queued row
    // stays in the outbox.
    EXPECT_TRUE(fireTimer(driver()->delayTimer()));
    EXPECT_TRUE(fireTimer(driver()->periodicTimer()));
    settle();
    EXPECT_TRUE(server.pulls.isEmpty());
    EXPECT_EQ(count(QStringLiteral("planner_outbox")), 1); // queued by the switch-on's trigger

    setOnline(true);
    // Both conditions are needed: a pull is recorded when the request reaches the server, which is
    // before the engine has dealt with the answer.
    ASSERT_TRUE(spinUntil([&] { return server.pulls.size() == 1 && !engine()->running(); }));
    settle();
    EXPECT_EQ(server.pulls.size(), 1);
    EXPECT_EQ(server.pushes.size(), 1);
    setOnline(true); // no change: no run
    EXPECT_EQ(server.pulls.size(), 1);
}

TEST_F(PlannerEngineTest, WithoutAnOnlineValueTheStartRuns)
{
    addTask(QStringLiteral("t1")); // before sync was on: queued by the switch-on
    // No value has come from the network, and that must not be taken for offline: the first run
    // goes ahead.
    build(true, false);
    ASSERT_TRUE(spinUntil([&] { return server.pulls.size() == 1 && !engine()->running(); }));
    ASSERT_EQ(server.pushes.size(), 1);
    // Compares raw text, so it also depends on id and op standing next to each other in that order
    // in the pushed body.
    EXPECT_NE(server.pushes.first().indexOf(R"("id":"t1","op":"upsert")"), -1);
}

TEST_F(PlannerEngineTest, PagesApplyOneTransactionEachAndSkipMine)
{
    // Three pages chained by revision: since=0 gives 3, since=3 gives 5, since=5 gives 9 and ends
    // the pull. The middle item is marked mine and carries a full payload, so it would show up as
    // a row if the mark were ignored.
    server.pages.insert(0, R"({"rev":3,"more":true,"items":[{"entity":"task","id":"a","deleted":false,
        "payload":{"title":"A","dueHasTime":false,"priority":"normal","done":false,"createdAt":0}}]})");
    server.pages.insert(3, R"({"rev":5,"more":true,"items":[{"entity":"task","id":"b","deleted":false,"mine":true,
        "payload":{"title":"B","dueHasTime":false,"priority":"normal","done":false,"createdAt":0}}]})");
    server.pages.insert(5, R"({"rev":9,"more":false,"items":[{"entity":"task","id":"a","deleted":true}]})");
    build(true, true, std::nullopt); // nothing scheduled: the test runs the engine itself
    ASSERT_EQ(driver(), nullptr);
    // With no driver to do it, the test switches sync on itself. It does so before the listener
    // below exists, so this write is not among the counted commits.
    await(engine()->store()->enablePlannerSync());
    int commits = 0;
    // Each page stores its revision in planner_sync together with its rows, so one report naming
    // that table stands for one transaction. The break keeps a report that names the table twice
    // from counting twice.
    auto updates = db->tableUpdates().listen([&](const TableUpdates& written) {
        for (const TableUpdate& update : written)
            if (update.table == u"planner_sync") {
                ++commits;
                break;
            }
    });
    // Holds what the query gives, which is the ids of the task rows joined by commas, one entry
    // for each time the stream reports.
    QStringList titles;
    auto tasks = db->watch<QStringList>(
        QStringLiteral("SELECT group_concat(id) FROM planner_tasks"), {}, {QStringLiteral("planner_tasks")},
        [](const SqlRows& rows) { return QStringList{rows.isEmpty() ? QString() : rows.at(0, 0).toText()}; });
    auto seen = tasks.listen([&](const QStringList& now) { titles.append(now); });
    await(engine()->syncPlannerNow());
    settle();
    // One for each page, including the middle one: its item is skipped but its revision is still
    // stored.
    EXPECT_EQ(commits, 3);
    EXPECT_EQ(await(engine()->store()->readPlannerSyncRev()), 9);
    ASSERT_EQ(server.pulls.size(), 3);
    EXPECT_EQ(server.pulls[1].target, "/v1/planner/changes?since=3");
    EXPECT_EQ(server.pulls[2].target, "/v1/planner/changes?since=5");
    // "a" arrived with the first page and left with the last; "b" was this device's own.
    EXPECT_TRUE(titles.contains(QStringLiteral("a")));
    EXPECT_EQ(count(QStringLiteral("planner_tasks")), 0);
}

TEST_F(PlannerEngineTest, APageThatDoesNotMoveOnEndsThePull)
{
    // Answers since=4 with revision 4 and still claims there is more. Following that claim would
    // ask for the same page for ever.
    server.pages.insert(4, R"({"rev":4,"more":true,"items":[]})");
    build(true, true, std::nullopt);
    await(engine()->store()->enablePlannerSync());
    exec(QStringLiteral("UPDATE planner_sync SET rev = 4 WHERE id = 1"));
    await(engine()->syncPlannerNow());
    EXPECT_EQ(server.pulls.size(), 1);
    await(engine()->syncPlannerNow()); // the next trigger asks again
    EXPECT_EQ(server.pulls.size(), 2);
}

TEST_F(PlannerEngineTest, AnsweringOnlyHereSwitchesOffAndDeletesTheServerCopy)
{
    build();
    ASSERT_TRUE(spinUntil([&] { return server.pulls.size() == 1 && !engine()->running(); }));
    // The fake's empty page left the revision at 0, so a different number is needed to see the
    // switch-off reset it.
    exec(QStringLiteral("UPDATE planner_sync SET rev = 6 WHERE id = 1"));
    addTask(QStringLiteral("t1"));
    // The setter that started the answer is gone before the answer is stored (the switch that
    // called it is rebuilt at once): the run keeps what it needs.
    auto answering = [&] {
        const PlannerSyncChoiceSetter setter = container->read(plannerSyncChoiceSetterProvider);
        return setter(false);
    }();
    await(std::move(answering));
    settle();
    EXPECT_EQ(stored.value(QLatin1String(kPlannerSyncChoiceKey)), QStringLiteral("false"));
    EXPECT_EQ(container->read(plannerSyncChoiceProvider), std::optional<bool>(false));
    EXPECT_EQ(server.deletes, 1);
    EXPECT_EQ(count(QStringLiteral("planner_outbox")), 0);
    EXPECT_EQ(count(QStringLiteral("planner_tasks")), 1);
    // The SQL joins the two columns as text, so "00" means switched off and revision 0; a revision
    // left alone would read "06".
    EXPECT_EQ(scalar(QStringLiteral("SELECT enabled || rev FROM planner_sync")).toText(), QStringLiteral("00"));
    EXPECT_EQ(driver(), nullptr);

    // Offline, the delete fails quietly and the answer still counts.
    server.http.close();
    // Both awaits must return without throwing although nothing listens on the port any more.
    await(container->read(plannerSyncChoiceSetterProvider)(false));
    await(container->read(plannerSyncChoiceSetterProvider)(true));
    EXPECT_EQ(stored.value(QLatin1String(kPlannerSyncChoiceKey)), QStringLiteral("true"));
}

TEST_F(PlannerEngineTest, TheQuestionIsDueAgainAfterClosingItUnanswered)
{
    build(true, true, std::nullopt);
    EXPECT_TRUE(container->read(plannerSyncOfferProvider));
    QWidget window;
    window.resize(800, 600);
    window.show();
    bool done = false;
    auto waiting = finish(askPlannerSyncChoice(&window, container.get()), done);
    PlannerSyncQuestionDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = window.findChild<PlannerSyncQuestionDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->title(), QStringLiteral("Planner on all your devices?"));
    dialog->reject(); // Escape: no answer
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(stored.contains(QLatin1String(kPlannerSyncChoiceKey)));

    // False withdraws the offer, the unknown state changes nothing, and true brings the offer
    // back, so three steps give two reports. An unknown sign-in state must not bring up the
    // question.
    QList<bool> offers;
    auto listening = container->listen(plannerSyncOfferProvider, [&](const auto&, bool now) { offers.append(now); });
    container->readNotifier(testSignedInProvider)->set(false);
    container->readNotifier(testSignedInProvider)->set(std::nullopt);
    container->readNotifier(testSignedInProvider)->set(true);
    drainEvents();
    EXPECT_EQ(offers, (QList<bool>{false, true}));

    // Answered yes: the choice is stored and the offer is over.
    bool answered = false;
    auto waitingAgain = finish(askPlannerSyncChoice(&window, container.get()), answered);
    // The dialog rejected earlier may still be a child of the window, and findChild could return
    // that one. Picking the visible dialog makes sure the click lands on the new question.
    const auto shownDialog = [&]() -> PlannerSyncQuestionDialog* {
        for (PlannerSyncQuestionDialog* open : window.findChildren<PlannerSyncQuestionDialog*>())
            if (open->isVisible())
                return open;
        return nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return (dialog = shownDialog()) != nullptr; }));
    dialog->yesButton()->click();
    ASSERT_TRUE(spinUntil([&] { return answered; }));
    EXPECT_EQ(stored.value(QLatin1String(kPlannerSyncChoiceKey)), QStringLiteral("true"));
    EXPECT_FALSE(container->read(plannerSyncOfferProvider));
    EXPECT_NE(driver(), nullptr);
}

TEST_F(PlannerEngineTest, SigningOutSwitchesSyncOffLocally)
{
    build();
    ASSERT_TRUE(spinUntil([&] { return server.pulls.size() == 1 && !engine()->running(); }));
    // Gives the outbox something to lose, so the zero below says more than that nothing was ever
    // queued.
    addTask(QStringLiteral("t1"));
    container->readNotifier(testSignedInProvider)->set(false);
    settle();
    EXPECT_EQ(driver(), nullptr);
    EXPECT_EQ(count(QStringLiteral("planner_outbox")), 0);
    EXPECT_EQ(server.deletes, 0); // the server copy stays
}

// A Qt message handler is a plain function with no room for a context, so the list it writes to
// has to be reached through a global.
QStringList* capturedLog = nullptr;

// Keeps the category in front of the text, because the test counts reports by category name. The
// category can be null, and then an empty one is written.
void captureMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (capturedLog)
        capturedLog->append(QString::fromLatin1(context.category ? context.category : "") + u' ' + message);
}

TEST_F(PlannerEngineTest, TheLogOfFailingRunsHoldsNoCredentials)
{
    QStringList log;
    capturedLog = &log;
    // Debug output is switched on as well, so the credential checks also cover lines that are
    // usually filtered out.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    const QtMessageHandler before = qInstallMessageHandler(captureMessage);

    server.status = 500;
    build();
    ASSERT_TRUE(spinUntil([&] { return server.pulls.size() == 1 && !engine()->running(); }));
    server.status = 200;
    // The byte C3 opens a two-byte UTF-8 sequence and 28 cannot continue one, so the body cannot
    // be decoded even though the status is 200.
    server.pages.insert(0, "{\"rev\":\xC3\x28}");
    fireTimer(driver()->periodicTimer());
    ASSERT_TRUE(spinUntil([&] { return server.pulls.size() == 2 && !engine()->running(); }));
    server.status = 401;
    server.pages.clear();
    fireTimer(driver()->periodicTimer());
    ASSERT_TRUE(spinUntil([&] { return server.pulls.size() == 3 && !engine()->running(); }));
    settle();

    qInstallMessageHandler(before);
    QLoggingCategory::setFilterRules(QString());
    capturedLog = nullptr;
    const QString all = log.join(u'\n');
    // Two reports: the refusal and the undecodable answer; signed out is silent.
    EXPECT_EQ(all.count(QStringLiteral("planner_sync")), 2) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("PlannerSyncException(PlannerSyncFailure.rejected 500)")));
    // "install:" is eight characters long, so this looks for "5b7c0d2e" alone and also catches a
    // token logged without its prefix.
    EXPECT_FALSE(all.contains(kToken.mid(8))) << all.toStdString();
    EXPECT_FALSE(all.contains(kSession)) << all.toStdString();
}

} // namespace
} // namespace brivane::testing
