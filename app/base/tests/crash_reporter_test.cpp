// What a crash report carries: the build's options, the scrubbing of addresses and paths, the
// event's trimmed contents, and the client that posts each report once to a fake service on
// this machine.

#include "app/base/crash_reporter.h"
#include "app/base/error_reporting.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace brivane {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeHttpServer;
using testing::HttpResponse;
using testing::spinUntil;

TEST(CrashReportOptions, ReleaseAndDistComeFromTheBuild)
{
    CrashBuildSettings today{QStringLiteral("https://k@crash.example/7"), QStringLiteral("brivane"),
                             QStringLiteral("0.1.0"), QString()};
    const CrashReporterOptions options = configureCrashReportOptions(today);
    EXPECT_EQ(options.endpoint, u"https://k@crash.example/7");
    EXPECT_EQ(options.environment, u"desktop");
    EXPECT_EQ(options.release, u"brivane@0.1.0") << "no build number: no plus sign";
    EXPECT_TRUE(options.dist.isEmpty());

    CrashBuildSettings shipped = today;
    shipped.version = QStringLiteral("0.9.32");
    shipped.build = QStringLiteral("42");
    EXPECT_EQ(configureCrashReportOptions(shipped).release, u"brivane@0.9.32+42");
    EXPECT_EQ(configureCrashReportOptions(shipped).dist, u"42");

    // Defaults fill only what is unset.
    CrashReporterOptions partial;
    partial.environment.clear();
    partial.release = QStringLiteral("custom@1");
    fillCrashReportDefaults(partial, shipped);
    EXPECT_EQ(partial.endpoint, shipped.endpoint);
    EXPECT_EQ(partial.environment, u"desktop");
    EXPECT_EQ(partial.release, u"custom@1");
    EXPECT_EQ(partial.dist, u"42");

    EXPECT_EQ(configureCrashReportOptions().release, QStringLiteral("brivane@") + QStringLiteral(BRIVANE_VERSION));
}

TEST(CrashReportScrubbing, AddressesAndPathsLeaveNothingOfTheStudent)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("Mail anna.b@example.org now"), QStringLiteral("Mail <email> now")},
        {QStringLiteral("open /home/anna/a.pdf\" failed"), QStringLiteral("open <path>\" failed")},
        {QStringLiteral("C:\\Users\\anna\\a.txt"), QStringLiteral("<path>")},
        {QStringLiteral("anna@example.org: open /home/anna/x.pdf"), QStringLiteral("<email>: open <path>")},
        {QStringLiteral("see file:///home/anna/notes/a b.pdf\nnext line"), QStringLiteral("see <path>\nnext line")},
        {QStringLiteral("'d:/exams/2024/final.pdf' missing"), QStringLiteral("'<path>' missing")},
        {QStringLiteral("division by zero at 3/4"), QStringLiteral("division by zero at 3/4")},
        {QStringLiteral("<a@b> and 'c@d'"), QStringLiteral("<<email>> and '<email>'")},
        {QStringLiteral("plain words stay"), QStringLiteral("plain words stay")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scrubCrashText(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(scrubCrashText(std::optional<QString>()), std::nullopt);
}

TEST(CrashReportScrubbing, LongTextsAreCutWithoutSplittingACharacter)
{
    const QString exact(200, u'x');
    EXPECT_EQ(scrubCrashText(exact), exact);
    const QString over(201, u'x');
    EXPECT_EQ(scrubCrashText(over), QString(200, u'x') + QChar(0x2026));

    const QString emoji = QString::fromUtf8("😀");
    ASSERT_EQ(emoji.size(), 2);
    // The emoji's first half is the 200th unit: it stays whole before the ellipsis.
    const QString acrossCut = QString(199, u'a') + emoji + QString(10, u'b');
    EXPECT_EQ(scrubCrashText(acrossCut), QString(199, u'a') + emoji + QChar(0x2026));
    // Ending with it exactly at 201 units: nothing is left to cut away.
    const QString endsOnIt = QString(199, u'a') + emoji;
    EXPECT_EQ(scrubCrashText(endsOnIt), endsOnIt);
    // The cut counts the scrubbed text, not the original.
    const QString longAddress = QString(150, u'n') + QStringLiteral("@example.org") + QString(60, u' ');
    EXPECT_EQ(scrubCrashText(longAddress), QStringLiteral("<email>") + QString(60, u' '));
}

TEST(CrashReportScrubbing, TheEventKeepsOnlyWhatNamesNobody)
{
    CrashEvent event;
    event.user = CrashUser{QStringLiteral("42"), QStringLiteral("anna@example.org"), QStringLiteral("anna"),
                           QStringLiteral("10.0.0.7")};
    event.serverName = QStringLiteral("annas-laptop");
    event.request = Json{{"url", "http://x"}};
    event.breadcrumbs = {Json{{"message", "opened /home/anna/a.pdf"}}};
    event.exceptions = {{QStringLiteral("runtime_error"), QStringLiteral("write to anna@example.org failed")},
                        {QStringLiteral("Error"), std::nullopt}};
    event.contexts = Json::parse(R"({
        "runtime": {"name": "Qt", "version": "6.4.2", "raw_description": "host anna"},
        "app": {"app_identifier": "brivane", "app_name": "Brivane", "app_version": "0.1.0", "app_build": "7",
                "device_app_hash": "abc", "app_start_time": "t"},
        "os": {"name": "debian", "version": "12", "kernel_version": "6.1 anna-pc", "build": "b"},
        "device": {"name": "annas-laptop", "family": "Desktop", "model": "X1", "model_id": "m", "arch": "x86_64",
                   "simulator": false, "memory_size": 1, "free_memory": 2, "processor_count": 8,
                   "processor_frequency": 3, "screen_density": 1, "screen_resolution": "1440x900",
                   "timezone": "Europe/Rome", "boot_time": "b", "id": "serial"},
        "culture": {"locale": "it_IT"},
        "user_profile": {"home": "/home/anna"}
    })");

    const CrashEvent scrubbed = scrubCrashEvent(event);
    EXPECT_EQ(scrubbed.user, anonymousCrashUser());
    EXPECT_EQ(crashEventJson(scrubbed)["user"], Json({{"id", "anonymous"}}));
    EXPECT_TRUE(scrubbed.serverName.isEmpty());
    EXPECT_FALSE(scrubbed.request.has_value());
    EXPECT_TRUE(scrubbed.breadcrumbs.empty());
    ASSERT_EQ(scrubbed.exceptions.size(), 2u);
    EXPECT_EQ(scrubbed.exceptions[0].value, u"write to <email> failed");
    EXPECT_EQ(scrubbed.exceptions[1].value, std::nullopt);

    const Json& contexts = scrubbed.contexts;
    std::vector<std::string> kinds;
    for (const auto& [kind, _] : contexts.items())
        kinds.push_back(kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"runtime", "app", "os", "device"}));
    EXPECT_EQ(contexts["runtime"].size(), 2u);
    EXPECT_EQ(contexts["app"].size(), 4u);
    EXPECT_EQ(contexts["os"], Json({{"name", "debian"}, {"version", "12"}}));
    EXPECT_EQ(contexts["device"].size(), 10u);
    EXPECT_FALSE(contexts["device"].contains("name"));
    EXPECT_FALSE(contexts["device"].contains("id"));
    EXPECT_FALSE(contexts["device"].contains("timezone"));
    const std::string written = crashEventJson(scrubbed).dump();
    for (const char* personal : {"anna", "10.0.0.7", "serial", "breadcrumbs", "server_name", "request"})
        EXPECT_EQ(written.find(personal), std::string::npos) << personal;
}

TEST(CrashReportEndpoint, OnlyAProjectAddressWithAKeyAndASafeTransport)
{
    const auto parsed = parseCrashEndpoint(QStringLiteral("https://0123456789abcdef0123456789abcdef@crash.example/42"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->key, u"0123456789abcdef0123456789abcdef");
    EXPECT_EQ(parsed->envelopeUrl, u"https://crash.example/api/42/envelope/");
    EXPECT_EQ(parseCrashEndpoint(QStringLiteral("https://k@crash.example/base/42"))->envelopeUrl,
              u"https://crash.example/base/api/42/envelope/");
    EXPECT_EQ(parseCrashEndpoint(QStringLiteral("http://k@127.0.0.1:9000/3"))->envelopeUrl,
              u"http://127.0.0.1:9000/api/3/envelope/");
    for (const char* refused :
         {"http://k@crash.example/42", "https://crash.example/42", "https://k@crash.example/",
          "https://k@crash.example/abc", "ftp://k@127.0.0.1/4", "https://k:secret@crash.example/4", "not an address"})
        EXPECT_FALSE(parseCrashEndpoint(QString::fromLatin1(refused)).has_value()) << refused;
}

TEST(CrashReportEndpoint, PlainHttpOnlyToThisMachine)
{
    const struct {
        const char* host;
        bool accepted;
    } cases[] = {{"localhost", true},
                 {"LocalHost", true},
                 {"127.0.0.1", true},
                 {"127.255.255.254", true},
                 {"127.1", true},
                 {"0x7f.0.0.1", true},
                 {"[::1]", true},
                 {"[0:0:0:0:0:0:0:1]", true},
                 {"[::ffff:127.0.0.9]", true},
                 {"[::1%25lo]", true},
                 {"128.0.0.1", false},
                 {"126.255.255.255", false},
                 {"0.0.0.0", false},
                 {"[::]", false},
                 {"[::2]", false},
                 {"[::ffff:10.0.0.1]", false},
                 {"[::127.0.0.1]", false},
                 {"[fe80::1%25lo]", false},
                 {"127.0.0.1.example", false},
                 {"localhost.example", false}};
    for (const auto& c : cases) {
        const QString endpoint = QStringLiteral("http://k@%1:9000/3").arg(QString::fromLatin1(c.host));
        EXPECT_EQ(parseCrashEndpoint(endpoint).has_value(), c.accepted) << c.host;
    }
}

// The process-wide client against a fake service on this machine.
class CrashClient : public ::testing::Test {
protected:
    void TearDown() override
    {
        stopCrashReporter();
        server.releaseHeld();
        spinUntil([] { return pendingCrashReports() == 0; });
    }
    void start(CrashSendLimits limits = {})
    {
        CrashReporterOptions options;
        options.endpoint = QStringLiteral("http://%1@127.0.0.1:%2/42").arg(kKey).arg(server.port());
        options.release = QStringLiteral("brivane@0.1.0");
        startCrashReporter(options, limits);
        ASSERT_TRUE(crashReporterRunning());
    }
    static void report(const char* message, const char* label = "backup")
    {
        CrashReportingErrorReporter().reportError(std::make_exception_ptr(std::runtime_error(message)),
                                                  QStringLiteral("at /home/anna/src/x.cpp:12"),
                                                  QString::fromLatin1(label));
    }
    bool settled()
    {
        return spinUntil([] { return pendingCrashReports() == 0; });
    }

    static constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
    FakeHttpServer server;
};

TEST_F(CrashClient, AnErrorArrivesOnceScrubbedAndAnonymous)
{
    server.handler = [](const testing::HttpRequest&) { return HttpResponse{200, {}, "{}"}; };
    start();
    report("anna@example.org: open /home/anna/x.pdf");
    ASSERT_TRUE(spinUntil([&] { return server.requests.size() == 1 && pendingCrashReports() == 0; }));

    const testing::HttpRequest& request = server.requests.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path(), u"/api/42/envelope/");
    EXPECT_TRUE(request.header("x-sentry-auth").contains(QByteArray("sentry_key=") + kKey));
    EXPECT_EQ(request.header("content-type"), "application/x-sentry-envelope");
    const QList<QByteArray> lines = request.body.split('\n');
    ASSERT_GE(lines.size(), 3);
    const Json head = Json::parse(lines[0].toStdString());
    const Json item = Json::parse(lines[1].toStdString());
    const Json event = Json::parse(lines[2].toStdString());
    EXPECT_EQ(item["type"], "event");
    EXPECT_EQ(item["length"], lines[2].size());
    EXPECT_EQ(head["event_id"], event["event_id"]);
    EXPECT_EQ(QString::fromStdString(event["event_id"].get<std::string>()).size(), 32);
    EXPECT_EQ(event["exception"]["values"][0]["value"], "<email>: open <path>");
    EXPECT_EQ(event["exception"]["values"][0]["type"], "runtime_error");
    EXPECT_EQ(event["environment"], "desktop");
    EXPECT_EQ(event["release"], "brivane@0.1.0");
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["tags"]["reason"], "backup");
    EXPECT_EQ(event["user"], Json({{"id", "anonymous"}}));
    EXPECT_FALSE(event.contains("breadcrumbs"));
    EXPECT_FALSE(event.contains("server_name"));
    EXPECT_EQ(request.body.indexOf("anna"), -1) << "nothing of the student, the stack text included";
    EXPECT_EQ(request.body.indexOf("x.cpp"), -1);

    // Consent withdrawn: the next error goes nowhere.
    stopCrashReporter();
    EXPECT_FALSE(crashReporterRunning());
    report("after stop");
    EXPECT_EQ(pendingCrashReports(), 0);
    testing::drainEvents();
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(CrashClient, ReportsGoOneAtATimeAndARedirectIsNotFollowed)
{
    server.handler = [&](const testing::HttpRequest& request) {
        if (request.path() == u"/api/42/envelope/")
            return HttpResponse{302, {{"Location", server.origin("127.0.0.1").toLatin1() + "/elsewhere"}}, {}, true};
        return HttpResponse{200, {}, {}};
    };
    start();
    report("first");
    report("second");
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(server.requests.size(), 1) << "the second waits for the first";
    EXPECT_EQ(pendingCrashReports(), 2);
    server.releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 1 && server.requests.size() == 2; }));
    server.releaseHeld();
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requests.size(), 2);
    for (const auto& request : server.requests)
        EXPECT_EQ(request.path(), u"/api/42/envelope/") << "never to the redirect's target";
}

TEST_F(CrashClient, ASilentServiceIsDroppedAtTheLimitAndTheNextReportStillGoes)
{
    bool silent = true;
    server.handler = [&](const testing::HttpRequest&) { return HttpResponse{200, {}, {}, silent}; };
    start(CrashSendLimits{std::chrono::milliseconds(15000), std::chrono::milliseconds(150)});
    report("first");
    ASSERT_TRUE(spinUntil([&] { return server.requests.size() == 1; }));
    ASSERT_TRUE(settled()) << "the exchange limit ends the wait";
    EXPECT_TRUE(spinUntil([&] { return server.heldCount() == 0; })) << "the connection was dropped";
    silent = false;
    report("second");
    ASSERT_TRUE(spinUntil([&] { return server.requests.size() == 2 && pendingCrashReports() == 0; }));
}

TEST_F(CrashClient, AnErrorCaughtOnAWorkerThreadIsSentFromTheClientsThread)
{
    server.handler = [](const testing::HttpRequest&) { return HttpResponse{200, {}, {}}; };
    start();
    std::unique_ptr<QThread> worker(QThread::create([] { report("failed on a worker", "import"); }));
    worker->start();
    worker->wait();
    ASSERT_TRUE(spinUntil([&] { return server.requests.size() == 1 && pendingCrashReports() == 0; }));
    const Json event = Json::parse(server.requests.first().body.split('\n').value(2).toStdString());
    EXPECT_EQ(event["tags"]["reason"], "import");
}

TEST_F(CrashClient, AnEndpointThatCannotBeUsedIsRefused)
{
    CrashReporterOptions none;
    none.endpoint.clear();
    EXPECT_THROW(startCrashReporter(none), CrashReportsUnavailable);
    CrashReporterOptions remote;
    remote.endpoint = QStringLiteral("http://%1@crash.example/42").arg(kKey);
    EXPECT_THROW(startCrashReporter(remote), CrashReportsUnavailable) << "no plain http off this machine";
    EXPECT_FALSE(crashReporterRunning());
    report("nobody listens");
    EXPECT_EQ(pendingCrashReports(), 0);
}

} // namespace
} // namespace brivane
