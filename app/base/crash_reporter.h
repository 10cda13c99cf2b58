#pragma once

// The build's crash reporter as the rest of the app sees it: its options (the compiled-in
// endpoint and the environment "desktop") and the process-wide client, which runs only after
// the student agreed. No crash-report client is part of this build yet, so starting one fails
// with CrashReportsUnavailable and the client never runs; callers ignore that failure.

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace brivane {

struct CrashReporterOptions {
    QString endpoint; // empty: no reporter configured in this build
    QString environment = QStringLiteral("desktop");
    QString release;

    // Whether the build carries a reporter at all (the privacy set-up asks only then).
    bool configured() const { return !endpoint.isEmpty(); }
    bool operator==(const CrashReporterOptions&) const = default;
};

// The options of this build: the crash-report endpoint build setting and the app version.
CrashReporterOptions buildCrashReporterOptions();

class CrashReportsUnavailable : public std::runtime_error {
public:
    explicit CrashReportsUnavailable(const QString& why)
        : std::runtime_error(why.toStdString())
    {
    }
};

// Whether the process-wide client is running (started after consent).
bool crashReporterRunning();
// Starts the client with these options and the user "anonymous"; throws when it cannot.
void startCrashReporter(const CrashReporterOptions& options);
// Stops the client when it runs.
void stopCrashReporter();
// Hands an error to the running client, tagged "reason" = label; nothing when it is not running.
void captureCrashReport(std::exception_ptr error, const QString& stackTrace, const std::optional<QString>& label);

} // namespace brivane
