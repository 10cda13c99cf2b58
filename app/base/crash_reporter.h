#pragma once

// The build's crash reporter as the rest of the app sees it: its options, what is scrubbed from
// every report before it leaves the device, and the process-wide client, which runs only after
// the student agreed.
//
// The client is a small one of our own on the platform's HttpClient: each captured error becomes
// one event (no stack text), passes scrubCrashEvent and is posted as an envelope to the
// endpoint's project, one at a time, without redirects, within a connect limit and a limit per
// exchange.
// A report that cannot be sent is logged and dropped; nothing is retried.

#include <QRegularExpression>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brivane {

struct CrashReporterOptions {
    QString endpoint; // empty: no reporter configured in this build
    QString environment = QStringLiteral("desktop");
    QString release;
    QString dist;

    // Whether the build carries a reporter at all (the privacy set-up asks only then).
    bool configured() const { return !endpoint.isEmpty(); }
    bool operator==(const CrashReporterOptions&) const = default;
};

// What the build compiles in for the reporter.
struct CrashBuildSettings {
    QString endpoint;
    QString packageName = QStringLiteral("brivane"); // stands for the bundle identifier
    QString version;
    QString build; // empty: no build number in this build
};
CrashBuildSettings crashBuildSettings();

// Every option from the build: endpoint, "desktop", release "<package>@<version>[+<build>]",
// dist the build number.
CrashReporterOptions configureCrashReportOptions(const CrashBuildSettings& build = crashBuildSettings());
// Fills only the options still unset, from the same build settings.
void fillCrashReportDefaults(CrashReporterOptions& options, const CrashBuildSettings& build = crashBuildSettings());

struct CrashUser {
    QString id;
    QString email;
    QString username;
    QString ipAddress;
    bool operator==(const CrashUser&) const = default;
};
// The one user every report names: the identifier "anonymous" and nothing else.
CrashUser anonymousCrashUser();

struct CrashException {
    QString type;
    std::optional<QString> value;
};

// One report as the client builds it and the scrubbing sees it.
struct CrashEvent {
    QString eventId; // 32 hexadecimal digits
    QString timestamp;
    QString level = QStringLiteral("error");
    QString release;
    QString dist;
    QString environment;
    QString serverName;
    CrashUser user;
    std::optional<nlohmann::ordered_json> request;
    std::vector<nlohmann::ordered_json> breadcrumbs;
    std::vector<CrashException> exceptions;
    nlohmann::ordered_json tags = nlohmann::ordered_json::object();
    nlohmann::ordered_json contexts = nlohmann::ordered_json::object();
};

// E-mail addresses and file paths, compiled once.
const QRegularExpression& crashEmailPattern();
const QRegularExpression& crashPathPattern();

// Addresses become "<email>", then paths "<path>"; a result over 200 UTF-16 units is cut to 200
// (201 when a character would be split) and ends with "…".
QString scrubCrashText(const QString& text);
std::optional<QString> scrubCrashText(const std::optional<QString>& text);

// The anonymous user; no server name, request or breadcrumbs; scrubbed exception messages; only
// the runtime, four app, two system and ten device fields of the contexts. Never drops the event.
CrashEvent scrubCrashEvent(CrashEvent event);

// The event as the service reads it.
nlohmann::ordered_json crashEventJson(const CrashEvent& event);

// The endpoint "scheme://KEY@HOST[:PORT][/PREFIX]/PROJECT"; plain http only to this machine.
struct CrashEndpoint {
    QString key;
    QString envelopeUrl; // scheme://HOST[:PORT][/PREFIX]/api/PROJECT/envelope/
};
// None for an address that is not such an endpoint.
std::optional<CrashEndpoint> parseCrashEndpoint(const QString& endpoint);

class CrashReportsUnavailable : public std::runtime_error {
public:
    explicit CrashReportsUnavailable(const QString& why)
        : std::runtime_error(why.toStdString())
    {
    }
};

struct CrashSendLimits {
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds exchange{60000};
};

// Whether the process-wide client is running (started after consent).
bool crashReporterRunning();
// Starts the client with these options and the user "anonymous"; throws when it cannot.
void startCrashReporter(const CrashReporterOptions& options, CrashSendLimits limits = {});
// Stops the client: what waits is dropped and a report on its way is abandoned.
void stopCrashReporter();
// Hands an error to the running client, tagged "reason" = label; nothing when it is not running.
void captureCrashReport(std::exception_ptr error, const QString& stackTrace, const std::optional<QString>& label);
// Reports waiting or on their way.
int pendingCrashReports();

} // namespace brivane
