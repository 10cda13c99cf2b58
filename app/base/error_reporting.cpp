#include "app/base/error_reporting.h"

#include "app/base/crash_reporter.h"
#include "platform/providers/async_value.h"

#include <QDateTime>

#include <atomic>

namespace brivane {

Q_LOGGING_CATEGORY(telemetryLog, "telemetry")

namespace {
std::atomic<quint64> sequence{1};
}

quint64 nextTelemetrySequence()
{
    return sequence.load();
}

void logTelemetry(const QString& label, std::exception_ptr error, const QString& stackTrace)
{
    const quint64 number = sequence.fetch_add(1);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString message = error ? exceptionMessage(error) : QString();
    // The label is the record's message; the rest rides along on the same line.
    qCWarning(telemetryLog).noquote().nospace()
        << label << " [time=" << now << " seq=" << number << "] " << message
        << (stackTrace.isEmpty() ? QString() : QStringLiteral("\n") + stackTrace);
}

void ErrorReporter::reportError(std::exception_ptr error, const QString& stackTrace,
                                const std::optional<QString>& label) const
{
    logTelemetry(label.value_or(QStringLiteral("error")), error, stackTrace);
}

void CrashReportingErrorReporter::reportError(std::exception_ptr error, const QString& stackTrace,
                                              const std::optional<QString>& label) const
{
    ErrorReporter::reportError(error, stackTrace, label);
    if (crashReporterRunning())
        captureCrashReport(error, stackTrace, label);
}

} // namespace brivane
