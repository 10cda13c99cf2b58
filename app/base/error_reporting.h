#pragma once

// The one way caught errors are reported: a "telemetry" log record (label, time in ms, running
// sequence number, the error and its stack trace), and, in the variant start-up installs, the
// error handed to the crash-report client while that client runs (it runs only after consent).

#include "platform/providers/provider.h"

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace brivane {

Q_DECLARE_LOGGING_CATEGORY(telemetryLog)

// Writes one record under the log name "telemetry" with `label` as the message.
void logTelemetry(const QString& label, std::exception_ptr error, const QString& stackTrace);
// The sequence number the next record will carry (starts at 1, grows with every record).
quint64 nextTelemetrySequence();

class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    // Logs the error with the label ("error" when none); subclasses may send it further.
    virtual void reportError(std::exception_ptr error, const QString& stackTrace,
                             const std::optional<QString>& label = std::nullopt) const;
};

// The provider's default: the log record only.
class LogOnlyErrorReporter final : public ErrorReporter { };

// Also captures the error with the running crash-report client, tagged "reason" = label.
class CrashReportingErrorReporter final : public ErrorReporter {
public:
    void reportError(std::exception_ptr error, const QString& stackTrace,
                     const std::optional<QString>& label = std::nullopt) const override;
};

inline const Provider<std::shared_ptr<const ErrorReporter>> errorReporterProvider{
    [](Ref&) -> std::shared_ptr<const ErrorReporter> { return std::make_shared<LogOnlyErrorReporter>(); },
    KeepAlive::yes, "errorReporter"};

} // namespace brivane
