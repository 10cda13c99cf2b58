/*
 * Holds the user's age band and crash-report consent and converts the band and dates from stored
 * text. Raising the band is subject to a wait since its last change; lowering it or choosing one
 * for the first time is not. The setters fetch what they need from the container, set the state
 * and then await the write. The crash reporter is started or stopped only after its write has
 * succeeded.
 */
#include "app/settings/privacy_settings.h"

#include "app/base/app_clock.h"
#include "app/settings/preference_store_provider.h"

namespace brivane {

namespace {

// Indexed by the value of AgeBand, so the order must match the enum, and the loop bound in
// parseAgeBand must match the length.
const char* const kAgeBandNames[] = {"under14", "minor", "adult"};

} // namespace

QString ageBandName(AgeBand band)
{
    return QString::fromLatin1(kAgeBandNames[static_cast<int>(band)]);
}

std::optional<AgeBand> parseAgeBand(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        if (*text == QLatin1String(kAgeBandNames[i]))
            return static_cast<AgeBand>(i);
    }
    return std::nullopt;
}

std::optional<QDateTime> parseOptionalDate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The form with milliseconds is the one setAgeBand writes. Plain ISO text is tried second, and
    // text that fits neither gives none.
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(*text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

bool ageBandAdmits(const std::optional<AgeBand>& band)
{
    // An empty optional equals no band, so an unanswered question is refused just like under14.
    return band == AgeBand::minor || band == AgeBand::adult;
}

std::optional<AgeBand> AgeBandNotifier::build(Ref& ref)
{
    return ref.watch(initialAgeBandProvider);
}

std::optional<QDateTime> AgeBandNotifier::lastChange()
{
    // No recorded change is a valid answer, so an empty lastChange_ cannot show whether the
    // provider has been read; the separate flag does.
    if (!changeTimeLoaded_) {
        lastChange_ = ref().read(ageBandChangedAtProvider);
        changeTimeLoaded_ = true;
    }
    return lastChange_;
}

bool AgeBandNotifier::mayRaiseAgeBand(AgeBand requested)
{
    const std::optional<AgeBand> current = state();
    // The comparison relies on the enum running from youngest to oldest: adult to minor passes
    // here, while under14 to adult goes on to the time check.
    if (!current || requested <= *current)
        return true;
    const std::optional<QDateTime> last = lastChange();
    if (!last)
        return true;
    const QDateTime now = ref().read(appClockProvider)();
    // A wait of exactly kAgeBandRaiseWaitMs is enough. If the clock now stands before the last
    // change, the difference is negative and the raise is refused.
    return last->msecsTo(now) >= kAgeBandRaiseWaitMs;
}

QCoro::Task<bool> AgeBandNotifier::setAgeBand(AgeBand band)
{
    if (!mayRaiseAgeBand(band))
        co_return false;
    // Everything this object is needed for happens before the first suspension: the container
    // may go away while the writes run.
    const std::optional<AgeBand> previous = state();
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    std::optional<QString> changedText;
    // Choosing the same band again does not restart the wait, but a first choice or a lowering
    // does: after adult to minor, going back to adult has to wait.
    if (previous != band) {
        const QDateTime now = ref().read(appClockProvider)();
        // The cached time and its flag change together, so the next check uses this moment and not
        // the value held by the provider.
        lastChange_ = now;
        changeTimeLoaded_ = true;
        changedText = now.toString(Qt::ISODateWithMs);
    }
    setState(band);
    const QString bandKey = QStringLiteral("privacy.age_band");
    const QString bandText = ageBandName(band);
    co_await store->writePreference(bandKey, bandText);
    if (changedText) {
        const QString changedKey = QStringLiteral("privacy.age_band_changed");
        co_await store->writePreference(changedKey, *changedText);
    }
    co_return true;
}

bool CrashReportConsentNotifier::build(Ref& ref)
{
    return ref.watch(crashReportAnswerProvider).value_or(false);
}

QCoro::Task<> CrashReportConsentNotifier::setCrashReportConsent(bool answer)
{
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    // Read before the await, so that starting the reporter afterwards needs neither this notifier
    // nor its container.
    const CrashReporterOptions options = ref().read(crashReporterOptionsProvider);
    setState(answer);
    const QString key = QStringLiteral("telemetry.crash_reports");
    const QString text = answer ? QStringLiteral("true") : QStringLiteral("false");
    co_await store->writePreference(key, text);
    try {
        if (answer)
            startCrashReporter(options);
        else
            stopCrashReporter();
    } catch (...) {
        // The stored answer stands; the reporter is simply not running.
    }
}

} // namespace brivane
