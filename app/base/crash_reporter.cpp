/*
 * Builds, scrubs and posts crash reports for the whole process. The free functions at the end
 * share one client that belongs to the UI thread; errors from other threads reach it by a queued
 * call. Starting fills unset options from the build and checks the endpoint before the client
 * runs. A captured error then becomes an event, is scrubbed, turned into envelope bytes and
 * queued, and a coroutine empties the queue one send at a time. Stopping clears the queue and
 * raises a generation number, which tells a coroutine of the earlier run to end.
 */
#include "app/base/crash_reporter.h"

#include "app/core/http_reply.h"
#include "platform/async/task_chain.h"
#include "platform/net/http_client.h"
#include "platform/providers/async_value.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <arpa/inet.h>

#include <deque>
#include <memory>

namespace brivane {

Q_LOGGING_CATEGORY(crashReportsLog, "crash_reports")

namespace {

using Json = nlohmann::ordered_json;

constexpr qsizetype kScrubbedLength = 200;

std::string text(const QString& value)
{
    return value.toStdString();
}

// Keeps only `names` of one context object, in that order.
Json keptFields(const Json& context, std::initializer_list<const char*> names)
{
    // A name the context lacks is skipped, not written as null, and a context that is no object
    // gives an empty one.
    Json kept = Json::object();
    if (!context.is_object())
        return kept;
    for (const char* name : names)
        if (auto it = context.find(name); it != context.end())
            kept[name] = *it;
    return kept;
}

} // namespace

CrashBuildSettings crashBuildSettings()
{
    // The macros must expand to string literals, since QStringLiteral takes nothing else. The
    // package name keeps its default.
    CrashBuildSettings build;
    build.endpoint = QStringLiteral(BRIVANE_CRASH_REPORT_ENDPOINT);
    build.version = QStringLiteral(BRIVANE_VERSION);
    build.build = QStringLiteral(BRIVANE_BUILD_NUMBER);
    return build;
}

namespace {
QString releaseOf(const CrashBuildSettings& build)
{
    QString release = build.packageName + u'@' + build.version;
    if (!build.build.isEmpty())
        release += u'+' + build.build;
    return release;
}
} // namespace

CrashReporterOptions configureCrashReportOptions(const CrashBuildSettings& build)
{
    CrashReporterOptions options;
    // An empty endpoint is passed on as it is, and configured() is then false.
    options.endpoint = build.endpoint;
    options.environment = QStringLiteral("desktop");
    options.release = releaseOf(build);
    options.dist = build.build;
    return options;
}

// Empty means unset here: a value the caller gave survives, but a field cleared on purpose is
// filled again from the build.
void fillCrashReportDefaults(CrashReporterOptions& options, const CrashBuildSettings& build)
{
    if (options.endpoint.isEmpty())
        options.endpoint = build.endpoint;
    if (options.environment.isEmpty())
        options.environment = QStringLiteral("desktop");
    if (options.release.isEmpty())
        options.release = releaseOf(build);
    if (options.dist.isEmpty())
        options.dist = build.build;
}

CrashUser anonymousCrashUser()
{
    return CrashUser{QStringLiteral("anonymous"), {}, {}, {}};
}

const QRegularExpression& crashEmailPattern()
{
    // The domain stops before a colon: no host name holds one, and "anna@example.org: failed"
    // keeps the words after it.
    static const QRegularExpression pattern = [] {
        // Spaces, quotes and angle brackets end an address on either side, so an address written
        // in quotes or brackets keeps them around the placeholder.
        QRegularExpression expression(QStringLiteral(R"([^\s@<>'"]+@[^\s@<>'":]+)"));
        expression.optimize();
        return expression;
    }();
    return pattern;
}

const QRegularExpression& crashPathPattern()
{
    // A file address may carry the third slash of an empty host ("file:///home/..."): the
    // whole address goes, not only what follows it.
    static const QRegularExpression pattern = [] {
        // A match needs a start (a file address, a drive or a slash) and at least one folder
        // followed by a separator, so "and/or" stays as it is. From there it runs to the next
        // quote or line end, because file names may hold spaces: in "open /home/anna/my notes.txt
        // failed" everything after "open " is replaced, the word "failed" included.
        QRegularExpression expression(
            QStringLiteral(R"((?:file:///?|[A-Za-z]:[/\\]|/)(?:[^\s"'/\\:]+[/\\])+[^"'\r\n]*)"));
        expression.optimize();
        return expression;
    }();
    return pattern;
}

// The order matters: both replacements run on the full text, and the cut comes last. Cutting first
// could leave half an address at the end, which the pattern would no longer recognize. A result of
// 250 units becomes 200 units plus the ellipsis.
QString scrubCrashText(const QString& input)
{
    QString result = input;
    result.replace(crashEmailPattern(), QStringLiteral("<email>"));
    result.replace(crashPathPattern(), QStringLiteral("<path>"));
    if (result.size() <= kScrubbedLength)
        return result;
    qsizetype cut = kScrubbedLength;
    // A character of two units across the cut stays whole.
    if (result.at(cut - 1).isHighSurrogate() && result.at(cut).isLowSurrogate())
        ++cut;
    // With 201 units and a pair at indexes 199 and 200 the cut moves to 201; nothing would be
    // dropped, so the text goes back whole and without an ellipsis.
    if (cut >= result.size())
        return result;
    result.truncate(cut);
    result += QChar(0x2026);
    return result;
}

std::optional<QString> scrubCrashText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return scrubCrashText(*text);
}

// Contexts are filtered by a list of allowed fields, not of forbidden ones: a field newly added
// where the event is built stays out of the report until it is named here as well. The exception
// type, the tags and the release fields pass through unchanged.
CrashEvent scrubCrashEvent(CrashEvent event)
{
    event.user = anonymousCrashUser();
    event.serverName.clear();
    event.request.reset();
    event.breadcrumbs.clear();
    for (CrashException& exception : event.exceptions)
        exception.value = scrubCrashText(exception.value);
    // Nothing that names the student or the computer: no device name or id, no host name, no
    // kernel build string, no time zone or locale.
    Json contexts = Json::object();
    // This refers into the event itself, so the filtered contexts are collected in a separate
    // object and replace the original only after the last read.
    const Json& given = event.contexts;
    if (given.is_object()) {
        if (auto it = given.find("runtime"); it != given.end())
            contexts["runtime"] = keptFields(*it, {"name", "version"});
        if (auto it = given.find("app"); it != given.end())
            contexts["app"] = keptFields(*it, {"app_identifier", "app_name", "app_version", "app_build"});
        if (auto it = given.find("os"); it != given.end())
            contexts["os"] = keptFields(*it, {"name", "version"});
        if (auto it = given.find("device"); it != given.end())
            contexts["device"] =
                keptFields(*it,
                           {"family", "model", "model_id", "arch", "simulator", "memory_size", "processor_count",
                            "processor_frequency", "screen_density", "screen_resolution"});
    }
    event.contexts = std::move(contexts);
    return event;
}

// Optional parts are left out when empty, while user, exception, tags and contexts are written
// even when they hold nothing. For an event that has passed scrubCrashEvent the user holds just
// its id, and server name, request and breadcrumbs are absent.
Json crashEventJson(const CrashEvent& event)
{
    Json json = Json::object();
    json["event_id"] = text(event.eventId);
    json["timestamp"] = text(event.timestamp);
    json["platform"] = "native";
    json["level"] = text(event.level);
    json["release"] = text(event.release);
    if (!event.dist.isEmpty())
        json["dist"] = text(event.dist);
    json["environment"] = text(event.environment);
    if (!event.serverName.isEmpty())
        json["server_name"] = text(event.serverName);
    Json user = Json::object();
    if (!event.user.id.isEmpty())
        user["id"] = text(event.user.id);
    if (!event.user.email.isEmpty())
        user["email"] = text(event.user.email);
    if (!event.user.username.isEmpty())
        user["username"] = text(event.user.username);
    if (!event.user.ipAddress.isEmpty())
        user["ip_address"] = text(event.user.ipAddress);
    json["user"] = std::move(user);
    if (event.request)
        json["request"] = *event.request;
    if (!event.breadcrumbs.empty())
        json["breadcrumbs"] = Json{{"values", event.breadcrumbs}};
    Json values = Json::array();
    for (const CrashException& exception : event.exceptions) {
        Json entry = Json::object();
        entry["type"] = text(exception.type);
        // An empty message is still written as an empty string; only an absent one leaves the
        // field out.
        if (exception.value)
            entry["value"] = text(*exception.value);
        values.push_back(std::move(entry));
    }
    json["exception"] = Json{{"values", std::move(values)}};
    json["tags"] = event.tags;
    json["contexts"] = event.contexts;
    return json;
}

namespace {

// Whether `host`, a host as QUrl gives it (IPv4 addresses already in dotted decimal), is an
// address of this machine: 127.0.0.0/8, ::1, or 127.0.0.0/8 as a mapped IPv6 address; an IPv6
// address may carry a zone.
bool isLoopbackAddress(const QString& host)
{
    const qsizetype zone = host.indexOf(u'%');
    // Without a zone the index is -1, and left() then returns the whole host.
    const QByteArray address = host.left(zone).toLatin1();
    in_addr v4{};
    // Only IPv6 addresses have zones, so a host with one is not tried as IPv4. The address arrives
    // in network byte order; after ntohl its first number is in the top eight bits.
    if (zone < 0 && inet_pton(AF_INET, address.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.constData(), &v6) != 1)
        return false;
    // A mapped address keeps its IPv4 part in the last four bytes, so byte 12 is the 127 of
    // 127.0.0.1.
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

} // namespace

std::optional<CrashEndpoint> parseCrashEndpoint(const QString& endpoint)
{
    const QUrl url(endpoint, QUrl::StrictMode);
    // The key stands in the place of the user name and is required. A password, query or fragment
    // has no place in the address built below, so an endpoint with one is refused instead of being
    // shortened silently.
    if (!url.isValid() || url.host().isEmpty() || url.userName().isEmpty() || !url.password().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http") {
        // Reports travel in the clear only to this machine (the tests' fake service).
        if (url.host() != u"localhost" && !isLoopbackAddress(url.host()))
            return std::nullopt;
    } else if (scheme != u"https") {
        return std::nullopt;
    }
    QString path = url.path();
    // Slashes at the end do not count: "/sub/42/" is read like "/sub/42". A path of nothing but
    // slashes becomes empty and is refused below.
    while (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    // "/sub/42" gives project "42" and prefix "/sub", and so the target path
    // "/sub/api/42/envelope/". For "/42" the prefix is empty.
    const QString project = path.mid(slash + 1);
    const QString prefix = path.left(slash);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(project).hasMatch())
        return std::nullopt;
    QUrl target;
    target.setScheme(scheme);
    target.setHost(url.host());
    // port() is -1 when the endpoint names none, and setting -1 leaves the target without a port
    // too.
    target.setPort(url.port());
    target.setPath(prefix + QStringLiteral("/api/") + project + QStringLiteral("/envelope/"));
    return CrashEndpoint{url.userName(), target.toString(QUrl::FullyEncoded)};
}

namespace {

// The running client: a queue of envelopes sent one at a time on the UI thread.
class CrashReportClient {
public:
    // The queue is empty at this point: stop() clears it, and capture() adds nothing while the
    // client is not running.
    void start(const CrashReporterOptions& options, const CrashEndpoint& endpoint, CrashSendLimits limits)
    {
        options_ = options;
        endpoint_ = endpoint;
        limits_ = limits;
        running_ = true;
    }

    void stop()
    {
        running_ = false;
        queue_.clear();
        // A send still on its way belongs to the old run: it ends without touching the new one.
        ++generation_;
        sending_ = false;
        // The abort comes last, so that a coroutine it might resume at once already finds the
        // queue empty and the generation changed.
        if (current_)
            current_->abort();
    }

    bool running() const { return running_; }
    // The report being sent has already left the queue, so it is added through inFlight_.
    int pending() const { return int(queue_.size()) + inFlight_; }

    void capture(std::exception_ptr error, const std::optional<QString>& label)
    {
        if (!running_)
            return;
        CrashEvent event;
        event.eventId = QUuid::createUuid().toString(QUuid::Id128);
        event.timestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        event.release = options_.release;
        event.dist = options_.dist;
        event.environment = options_.environment;
        event.user = anonymousCrashUser();
        CrashException exception;
        // This type stays when there is no error object or when what was thrown is not a
        // std::exception.
        exception.type = QStringLiteral("Error");
        if (error) {
            try {
                // An exception_ptr does not show what it holds, so the error is thrown again to
                // reach its type. Rethrowing a null one is not allowed, hence the check before.
                std::rethrow_exception(error);
            } catch (const std::exception& caught) {
                exception.type = errorTypeName(caught);
            } catch (...) {
            }
            exception.value = exceptionMessage(error);
        }
        event.exceptions.push_back(std::move(exception));
        if (label)
            event.tags["reason"] = text(*label);
        event.contexts = deviceContexts();
        // Scrubbing happens before queueing, so the queue holds nothing but finished bytes of
        // scrubbed events, and later steps cannot bring back what was removed.
        queue_.push_back(envelope(scrubCrashEvent(std::move(event))));
        // A drain that is already running picks up the new entry by itself; a second one would
        // send two reports at once.
        if (!sending_)
            runDetached(drain());
    }

private:
    Json deviceContexts() const
    {
        Json contexts = Json::object();
        contexts["runtime"] = Json{{"name", "Qt"}, {"version", qVersion()}};
        contexts["app"] = Json{{"app_identifier", "brivane"},
                               {"app_name", "Brivane"},
                               {"app_version", text(QStringLiteral(BRIVANE_VERSION))},
                               {"app_build", text(options_.dist)}};
        contexts["os"] = Json{{"name", text(QSysInfo::productType())}, {"version", text(QSysInfo::productVersion())}};
        contexts["device"] = Json{{"family", "Desktop"},
                                  {"arch", text(QSysInfo::currentCpuArchitecture())},
                                  {"simulator", false},
                                  {"processor_count", QThread::idealThreadCount()}};
        return contexts;
    }

    QByteArray envelope(const CrashEvent& event) const
    {
        // dump() without an indent gives one line, and line breaks inside strings are escaped. The
        // envelope depends on this, since line breaks separate its header, item header and
        // payload.
        const QByteArray payload = QByteArray::fromStdString(crashEventJson(event).dump());
        Json head = Json::object();
        head["event_id"] = text(event.eventId);
        head["sent_at"] = text(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        Json item = Json::object();
        item["type"] = "event";
        // Counted in bytes of the encoded payload, not in characters; the line break that follows
        // the payload is not included.
        item["length"] = payload.size();
        item["content_type"] = "application/json";
        return QByteArray::fromStdString(head.dump()) + '\n' + QByteArray::fromStdString(item.dump()) + '\n' + payload +
            '\n';
    }

    QCoro::Task<> drain()
    {
        sending_ = true;
        // Each send suspends this coroutine, and the client may be stopped and started again
        // meanwhile. Comparing with the generation of its own run keeps an old drain from taking
        // reports of the new run, or from clearing sending_ while a new drain is at work.
        const quint64 generation = generation_;
        while (!queue_.empty() && generation == generation_) {
            QByteArray body = std::move(queue_.front());
            queue_.pop_front();
            auto sending = send(std::move(body));
            co_await std::move(sending);
        }
        if (generation == generation_)
            sending_ = false;
    }

    QCoro::Task<> send(QByteArray body)
    {
        // Created with the first report and kept for later ones, so a run without errors makes no
        // HTTP client.
        if (!http_)
            http_ = std::make_unique<HttpClient>();
        HttpRequest request{QUrl(endpoint_.envelopeUrl)};
        request.method = "POST";
        request.headers.emplace_back("content-type", "application/x-sentry-envelope");
        request.headers.emplace_back("X-Sentry-Auth",
                                     "Sentry sentry_version=7, sentry_client=brivane/" BRIVANE_VERSION ", sentry_key=" +
                                         endpoint_.key.toUtf8());
        request.body = std::move(body);
        // The clock starts before the request, so connecting uses up part of the exchange limit:
        // with the default 60 s, a connection made after 10 s leaves 50 s for the answer.
        const QDeadlineTimer whole(limits_.exchange, Qt::PreciseTimer);
        HttpReply* raw = http_->send(request);
        ReplyHandle reply(raw);
        ++inFlight_;
        // Runs on each way out of the coroutine, early returns and exceptions included, so
        // pending() does not stay too high.
        const auto done = qScopeGuard([this] { --inFlight_; });
        current_ = raw;
        ReplyWatch watch(raw);
        const auto left = [&whole] { return std::chrono::milliseconds(std::max<qint64>(0, whole.remainingTime())); };
        // The smaller limit counts, so an exchange limit shorter than the connect limit also
        // bounds the connecting.
        auto connecting = watch.waitUntil([&watch] { return watch.connected(); }, std::min(limits_.connect, left()));
        bool inTime = co_await std::move(connecting);
        if (inTime && current_ && !current_->isFinished()) {
            // The condition never comes true, so this waits only for the exchange itself to end,
            // within what is left of the whole limit.
            auto reading = watch.waitUntil([] { return false; }, left());
            inTime = co_await std::move(reading);
        }
        // After a stop and a new start current_ may already point to the reply of a newer send,
        // which must stay reachable for the next stop().
        if (current_ == raw)
            current_ = nullptr;
        if (!inTime || watch.timedOut()) {
            qCWarning(crashReportsLog) << "a crash report was dropped: the service did not answer in time";
            co_return;
        }
        const std::optional<int> status = raw->status();
        // No status means that no HTTP answer came. A success is not logged, and a redirect counts
        // as refused because its status is not below 300.
        if (!status)
            qCWarning(crashReportsLog) << "a crash report was not sent:" << raw->errorName();
        else if (*status < 200 || *status >= 300)
            qCWarning(crashReportsLog) << "the crash-report service refused a report with status" << *status;
    }

    CrashReporterOptions options_;
    CrashEndpoint endpoint_;
    CrashSendLimits limits_;
    std::unique_ptr<HttpClient> http_;
    std::deque<QByteArray> queue_;
    // The reply that stop() aborts. A QPointer turns null when the reply is destroyed, so it has
    // to be tested before use.
    QPointer<HttpReply> current_;
    quint64 generation_ = 0;
    int inFlight_ = 0; // sends not yet ended, an abandoned one included
    bool running_ = false;
    // Set while a drain of the current run is active; capture() reads it to decide whether to
    // start one.
    bool sending_ = false;
};

// One per process, on the UI thread; kept until the process ends.
CrashReportClient& client()
{
    static auto* instance = new CrashReportClient;
    return *instance;
}

} // namespace

bool crashReporterRunning()
{
    return client().running();
}

void startCrashReporter(const CrashReporterOptions& given, CrashSendLimits limits)
{
    // A second start is ignored even when its options differ; to change them, stop the client
    // first.
    if (client().running())
        return;
    CrashReporterOptions options = given;
    // This works on a copy and comes before the check, so empty options are enough in a build that
    // has an endpoint. Both checks throw before the client is touched, which leaves it stopped.
    fillCrashReportDefaults(options);
    if (!options.configured())
        throw CrashReportsUnavailable(QStringLiteral("no crash-report endpoint is configured in this build"));
    const std::optional<CrashEndpoint> endpoint = parseCrashEndpoint(options.endpoint);
    if (!endpoint)
        throw CrashReportsUnavailable(QStringLiteral("the crash-report endpoint is not a usable address"));
    client().start(options, *endpoint, limits);
}

void stopCrashReporter()
{
    client().stop();
}

void captureCrashReport(std::exception_ptr error, const QString&, const std::optional<QString>& label)
{
    // The stack text stays out: no rule scrubs the paths it holds.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The client lives on the UI thread; an error caught on a worker waits for it there.
        QMetaObject::invokeMethod(
            app, [error, label] { client().capture(error, label); }, Qt::QueuedConnection);
        return;
    }
    client().capture(error, label);
}

int pendingCrashReports()
{
    return client().pending();
}

} // namespace brivane
