/*
 * Takes the student from picking an audio file to an imported recording, as one coroutine that
 * awaits the picker and then the import service. Each way the import can end is turned into an
 * Outcome, the progress dialog is closed after that, and one switch then shows the matching
 * notice. Because the screen can go away during an await, the context is used afterwards only once
 * the StillShown guard has been tested. importAudioFromScreen() wraps this and opens the result.
 */
#include "app/lectures/import/audio_import_flow.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/audio_input.h"
#include "app/lectures/import/audio_import_service.h"
#include "app/lectures/recorder_dialogs.h"
#include "app/lectures/recorder_flows.h"
#include "app/pages/import/import_ports.h"
#include "app/ui/small_dialogs.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"

#include <QPointer>
#include <QWidget>

namespace brivane {

namespace {

enum class Outcome { imported, cancelled, toolsMissing, tooLong, failed };

} // namespace

QStringList importAudioExtensions()
{
    return {QStringLiteral("mp3"),  QStringLiteral("m4a"),  QStringLiteral("aac"),  QStringLiteral("wav"),
            QStringLiteral("ogg"),  QStringLiteral("opus"), QStringLiteral("flac"), QStringLiteral("wma"),
            QStringLiteral("webm"), QStringLiteral("mp4"),  QStringLiteral("aiff"), QStringLiteral("aif"),
            QStringLiteral("amr"),  QStringLiteral("3gp")};
}

QCoro::Task<std::optional<QString>> importAudioRecordingFromScreen(QWidget* context, ProviderContainer& container)
{
    ProviderContainer* scope = &container;
    const StillShown shown(context);
    const ImportPickers pickers = scope->read(importPickersProvider);
    if (!pickers.pickDocument)
        co_return std::nullopt;
    auto picking = pickers.pickDocument(context, importAudioExtensions());
    const std::optional<PickedFile> picked = co_await std::move(picking);
    if (!picked || picked->path.isEmpty() || !shown)
        co_return std::nullopt;

    // Shared ownership in this local and in the dialog's cancel callback keeps the service alive
    // for as long as either may call it.
    const std::shared_ptr<AudioImportService> service = scope->read(audioImportServiceProvider);
    const std::shared_ptr<const ErrorReporter> reporter = scope->read(errorReporterProvider);
    // Not awaited: the dialog follows the progress and is closed by this flow, whatever happens.
    QPointer<AudioImportProgressDialog> dialog =
        new AudioImportProgressDialog([service] { runDetached(service->cancel()); }, context->window());
    // The dialog deletes itself when closed, which may be before the import ends; the QPointer
    // then turns null, and both the progress callback and the closing step test it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();

    const QString fallback = appTextsOrEnglish(context).lectureImportedTitle();
    const QString title = importTitleFromFileName(picked->name.isEmpty() ? picked->path : picked->name, fallback);
    // Stays failed unless a branch below says otherwise, so the branches that just report an error
    // need not set it.
    Outcome outcome = Outcome::failed;
    std::optional<QString> id;
    try {
        auto importing = service->importAudio(
            picked->path,
            [dialog](double p) {
                if (dialog)
                    dialog->setProgress(p);
            },
            title);
        const Recording recording = co_await std::move(importing);
        id = recording.id;
        outcome = Outcome::imported;
    } catch (const AudioImportCancelled&) {
        outcome = Outcome::cancelled;
    } catch (const AudioToolsMissing&) {
        outcome = Outcome::toolsMissing;
    } catch (const AudioImportFailed& failure) {
        // A file longer than any import is the student's choice, not a fault: it is said, not reported.
        if (failure.code() == QStringLiteral("too_long"))
            outcome = Outcome::tooLong;
        else
            reporter->reportError(std::current_exception(), QString(), QStringLiteral("recording_import"));
    } catch (const std::exception& failure) {
        // Failures of other kinds are reported as AudioImportFailed("error"), with the original
        // text passed alongside. This branch has to follow the specific ones: AudioImportCancelled
        // and AudioImportFailed are std::runtime_errors too and would otherwise land here.
        reporter->reportError(std::make_exception_ptr(AudioImportFailed(QStringLiteral("error"))),
                              QString::fromUtf8(failure.what()), QStringLiteral("recording_import"));
    } catch (...) {
        reporter->reportError(std::make_exception_ptr(AudioImportFailed(QStringLiteral("error"))), QString(),
                              QStringLiteral("recording_import"));
    }
    if (dialog)
        dialog->done(QDialog::Accepted);

    if (shown) {
        const AppLocalizations& texts = appTextsOrEnglish(context);
        switch (outcome) {
        case Outcome::imported:
            showAppMessage(scope, context, texts.lectureImportDone(), 4000);
            break;
        case Outcome::failed:
            showAppMessage(scope, context, texts.lectureImportFailed(), 4000);
            break;
        case Outcome::tooLong:
            // The limit is given in whole hours: the twelve hours of kMaxImportDuration, held in
            // microseconds, become 12.
            showAppMessage(scope, context,
                           texts.lectureImportTooLong(
                               int(std::chrono::duration_cast<std::chrono::hours>(kMaxImportDuration).count())),
                           4000);
            break;
        case Outcome::toolsMissing:
            // Detached, so the flow returns without waiting for this dialog to be closed.
            runDetached(showAudioToolsMissing(context, scope));
            break;
        case Outcome::cancelled:
            break;
        }
    }
    // An id is returned even if the screen went away during the import, as the recording is saved
    // by then; a caller tests the screen itself before using it, as importAudioFromScreen() does.
    co_return id;
}

QCoro::Task<void> importAudioFromScreen(QWidget* context, ProviderContainer& container)
{
    ProviderContainer* scope = &container;
    const StillShown shown(context);
    auto importing = importAudioRecordingFromScreen(context, container);
    const std::optional<QString> id = co_await std::move(importing);
    if (id && shown)
        openRecording(scope, *id);
}

} // namespace brivane
