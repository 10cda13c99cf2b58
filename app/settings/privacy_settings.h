#pragma once

// The student's age band and the crash-report consent. The band gates the app (every location
// leads to the privacy set-up until one of minor or adult is stored) and may be raised only once
// in 24 hours; the consent decides whether crash reports may be sent.
//
// Both holders take their first state from a companion provider that start-up overrides with
// the stored value; afterwards the holder is the truth and its setter writes the preference.

#include "app/base/crash_reporter.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace brivane {

// In rank order: a change to a later member is a raise.
enum class AgeBand { under14, minor, adult };

QString ageBandName(AgeBand band);
// The member whose name equals the text exactly, else none.
std::optional<AgeBand> parseAgeBand(const std::optional<QString>& text);
// An ISO-8601 date-time, or none when absent or unparsable.
std::optional<QDateTime> parseOptionalDate(const std::optional<QString>& text);
// Whether the band lets the student use the app (minor or adult).
bool ageBandAdmits(const std::optional<AgeBand>& band);

inline constexpr qint64 kAgeBandRaiseWaitMs = 24LL * 60 * 60 * 1000;

// The band read at start ("privacy.age_band"). A container built without the start-up values
// counts as adult.
inline const Provider<std::optional<AgeBand>> initialAgeBandProvider{
    [](Ref&) { return std::optional<AgeBand>(AgeBand::adult); }, KeepAlive::yes, "initialAgeBand"};
// The time of the last band change read at start ("privacy.age_band_changed").
inline const Provider<std::optional<QDateTime>> ageBandChangedAtProvider{
    [](Ref&) { return std::optional<QDateTime>(); }, KeepAlive::yes, "ageBandChangedAt"};

class AgeBandNotifier : public Notifier<std::optional<AgeBand>> {
public:
    std::optional<AgeBand> build(Ref& ref) override;

    // True unless the request raises the band within 24 hours of the last change.
    bool mayRaiseAgeBand(AgeBand requested);
    // Refuses (false, nothing stored) what mayRaiseAgeBand refuses; otherwise sets the band,
    // stores "privacy.age_band" and, when the band changed, the change time.
    QCoro::Task<bool> setAgeBand(AgeBand band);
    // The last change time (from start-up, then from setAgeBand).
    std::optional<QDateTime> lastChange();

private:
    bool changeTimeLoaded_ = false;
    std::optional<QDateTime> lastChange_;
};

inline const NotifierProvider<AgeBandNotifier> ageBandProvider{KeepAlive::yes, "ageBand"};

// The crash-report answer read at start: true, false, or none when never asked.
inline const Provider<std::optional<bool>> crashReportAnswerProvider{[](Ref&) { return std::optional<bool>(); },
                                                                     KeepAlive::yes, "crashReportAnswer"};
// The reporter's options; an unconfigured reporter unless start-up supplies the build's.
inline const Provider<CrashReporterOptions> crashReporterOptionsProvider{[](Ref&) { return CrashReporterOptions{}; },
                                                                         KeepAlive::yes, "crashReporterOptions"};

class CrashReportConsentNotifier : public Notifier<bool> {
public:
    bool build(Ref& ref) override;
    // Sets the state, stores "telemetry.crash_reports", then starts or stops the reporter;
    // a failure of the start or stop is ignored. A failing write propagates.
    QCoro::Task<> setCrashReportConsent(bool answer);
};

inline const NotifierProvider<CrashReportConsentNotifier> crashReportConsentProvider{KeepAlive::yes,
                                                                                     "crashReportConsent"};

// True when a reporter is configured and the question was never answered before this run.
inline const Provider<bool> shouldAskCrashReportConsentProvider{
    [](Ref& ref) {
        return ref.watch(crashReporterOptionsProvider).configured() && !ref.watch(crashReportAnswerProvider);
    },
    KeepAlive::no, "shouldAskCrashReportConsent"};

} // namespace brivane
