/*
 * Runs the recorder's steps as seen from a screen: consent, start details, start, stop, marks, and
 * the messages that go with them. The coroutines take a StillShown for their screen before the
 * first await and test it before they use the screen again, because the user may leave while a
 * dialog or the recorder is being waited for. The recording itself is done by RecorderService,
 * fetched from the scope; pages are opened by pushing locations on the scope's navigator. Services
 * used across an await are held by shared pointer.
 */
#include "app/lectures/recorder_flows.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/recorder_dialogs.h"
#include "app/settings/preference_store_provider.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/snack_bar_host.h"

#include <QDateTime>
#include <QPointer>

namespace brivane {

namespace {

// This desktop build runs on computers only.
QString deviceKindName()
{
    return QStringLiteral("computer");
}

} // namespace

// Works on whole seconds. 3,725,900,000 µs become 3725 s, that is 1 h, 62 % 60 = 2 min and 5 s,
// shown as "1:02:05"; 65 s show as "1:05". A negative position shows as "0:00".
QString formatPlaybackPosition(std::chrono::microseconds position)
{
    const qint64 seconds = std::max<qint64>(0, position.count() / 1'000'000);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds / 60) % 60;
    const qint64 rest = seconds % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

// The position is cut to whole milliseconds: 12,345,678 µs becomes "?at=12345". Without a scope
// there is no navigator to ask, so the call does nothing.
void openRecording(ProviderContainer* scope, const QString& recordingId, std::optional<std::chrono::microseconds> at)
{
    QString location = QStringLiteral("/recording/") + recordingId;
    if (at)
        location += QStringLiteral("?at=") + QString::number(at->count() / 1000);
    if (scope)
        pushDetached(scope->read(navigatorProvider), location);
}

void openLiveRecording(ProviderContainer* scope)
{
    if (scope)
        pushDetached(scope->read(navigatorProvider), QStringLiteral("/recording/live"));
}

// True means recording may go on: the notice is switched off, was accepted earlier, or is accepted
// now. The stored preference is looked up before asking, so an accepted notice does not come back.
QCoro::Task<bool> ensureRecorderNoticeAccepted(QWidget* screen, ProviderContainer* scope)
{
    if (!scope->read(recorderNoticeEnabledProvider))
        co_return true;
    const StillShown shown(screen);
    std::shared_ptr<PreferenceStore> preferences = scope->read(preferenceStoreProvider);
    auto reading = preferences->readPreference(QString::fromLatin1(kRecorderNoticeSeenKey));
    const std::optional<QString> seen = co_await reading;
    if (seen == QStringLiteral("true"))
        co_return true;
    // The dialog needs a living screen as its context; if the screen went away during the read,
    // the start is given up.
    if (!shown)
        co_return false;
    auto asking = askRecorderNotice(screen);
    const std::optional<bool> answer = co_await asking;
    // An empty answer also differs from true, so closing the dialog counts as a refusal. Nothing
    // is stored in that case, and the next attempt asks again.
    if (answer != true)
        co_return false;
    auto writing = preferences->writePreference(QString::fromLatin1(kRecorderNoticeSeenKey), QStringLiteral("true"));
    co_await writing;
    co_return true;
}

// Each step can end the flow quietly: a refused notice, a cancelled start dialog or a screen that
// is gone. Errors from any step arrive in the handlers at the end.
QCoro::Task<> startRecordingFromScreen(QWidget* screen, ProviderContainer* scope, RecordingStartRequest request)
{
    const StillShown shown(screen);
    try {
        auto accepting = ensureRecorderNoticeAccepted(screen, scope);
        const bool accepted = co_await accepting;
        if (!accepted || !shown)
            co_return;
        const AppLocalizations& texts = appTextsOrEnglish(screen);
        QString title;
        if (request.title) {
            title = *request.title;
        } else {
            // A title in the request wins, then the title source, then the dated default. The
            // source may be an empty function, as the provider's own default is, so it is tested
            // before it is called.
            const DefaultLectureTitleSource source = scope->read(defaultLectureTitleSourceProvider);
            const std::optional<QString> given = source ? source() : std::nullopt;
            title = given.value_or(
                texts.lectureDefaultTitle(DateTexts(texts).formatMediumDate(QDateTime::currentDateTime())));
        }
        std::optional<QString> notebookId = request.notebookId;
        if (request.askDetails) {
            auto asking = askLectureStart(screen, scope, title, notebookId);
            const std::optional<LectureStartChoice> choice = co_await asking;
            if (!choice || !shown)
                co_return;
            // The dialog's values replace both the title and the notebook; a notebook the user
            // unlinked there becomes nullopt here too.
            title = choice->title;
            notebookId = choice->notebookId;
        }
        std::shared_ptr<RecorderService> recorder = scope->readNotifier(recorderServiceProvider);
        auto starting = recorder->start(notebookId, title, texts.lectureRecordingInProgress());
        const RecorderStartResult result = co_await starting;
        if (!shown)
            co_return;
        // Both started and alreadyRecording reach the second branch, so pressing record during a
        // running recording takes the user to its live screen.
        if (result == RecorderStartResult::permissionDenied)
            showAppMessage(scope, screen, appTextsOrEnglish(screen).lectureMicPermissionNeeded(deviceKindName()), 4000);
        else if (request.openLive)
            openLiveRecording(scope);
    } catch (const AudioToolsMissing&) {
        // Run detached because C++ does not allow co_await inside a catch handler.
        if (shown)
            runDetached(showAudioToolsMissing(screen, scope));
    } catch (...) {
        // The error is reported even when the screen is gone; only the message depends on the
        // screen.
        scope->read(errorReporterProvider)->reportError(std::current_exception(), QString());
        if (shown)
            showAppMessage(scope, screen, appTextsOrEnglish(screen).lectureStartFailed(), 4000);
    }
}

// No id comes back when nothing was recording or another stop is already under way; the live
// screen is then left as it is.
QCoro::Task<> stopLiveRecordingScreen(QWidget* screen, ProviderContainer* scope)
{
    const StillShown shown(screen);
    std::shared_ptr<RecorderService> recorder = scope->readNotifier(recorderServiceProvider);
    auto stopping = recorder->stop();
    const std::optional<QString> id = co_await stopping;
    if (!id || !shown)
        co_return;
    if (std::shared_ptr<Router> router = scope->read(navigatorProvider)) {
        // The pop comes before the push, so the recording's page takes the place of the live
        // screen instead of lying on top of it.
        router->pop();
        pushDetached(router, QStringLiteral("/recording/") + *id);
    }
}

QCoro::Task<> addMarkWithNotice(QWidget* screen, ProviderContainer* scope)
{
    const StillShown shown(screen);
    std::shared_ptr<RecorderService> recorder = scope->readNotifier(recorderServiceProvider);
    auto marking = recorder->addMark();
    co_await marking;
    if (!shown)
        co_return;
    // Takes down the notice on view, so that marks made in quick succession do not leave the new
    // message waiting behind the old one. There may be no host, hence the test.
    if (SnackBarHost* host = scope->read(scaffoldMessengerProvider)->host.data())
        host->hideCurrent();
    showAppMessage(scope, screen, appTextsOrEnglish(screen).lectureMomentMarked(), 2000);
}

// The returned function outlives this call and the Ref, so it captures the messenger and the
// locale by value. The host is looked up only when the notice fires, since it may have come or
// gone in the meantime.
RecorderFailureNotice recordingStoppedNotice(Ref& ref)
{
    std::shared_ptr<ScaffoldMessenger> messenger = ref.read(scaffoldMessengerProvider);
    const QString locale = ref.read(appLocaleProvider);
    return [messenger, locale](std::exception_ptr) {
        SnackBarHost* host = messenger->host.data();
        if (!host)
            return;
        SnackBarRequest request;
        request.message = lookupAppTexts(locale)->lectureStartFailed();
        request.durationMs = 4000;
        host->showSnackBar(std::move(request));
    };
}

} // namespace brivane
