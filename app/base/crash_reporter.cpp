#include "app/base/crash_reporter.h"

#include <QCoreApplication>

namespace brivane {

namespace {
bool running = false;
} // namespace

CrashReporterOptions buildCrashReporterOptions()
{
    CrashReporterOptions options;
    options.endpoint = QStringLiteral(BRIVANE_CRASH_REPORT_ENDPOINT);
    options.release = QStringLiteral("brivane@") + QStringLiteral(BRIVANE_VERSION);
    return options;
}

bool crashReporterRunning()
{
    return running;
}

void startCrashReporter(const CrashReporterOptions& options)
{
    if (running)
        return;
    if (!options.configured())
        throw CrashReportsUnavailable(QStringLiteral("no crash-report endpoint is configured in this build"));
    // The client that posts reports (scrubbed, environment "desktop", user "anonymous") is not
    // part of this build: refusing is better than pretending reports are sent.
    throw CrashReportsUnavailable(QStringLiteral("this build has no crash-report client"));
}

void stopCrashReporter()
{
    running = false;
}

void captureCrashReport(std::exception_ptr, const QString&, const std::optional<QString>&)
{
    // Only a running client sends anything; none runs in this build.
}

} // namespace brivane
