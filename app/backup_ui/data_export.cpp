/*
 * Runs the "Export your data" action from the settings row to the saved ZIP. The row starts
 * runDataExport, which owns the progress dialog and the cancel flag and calls exportAllData for
 * the work itself. exportAllData asks for a destination first, lets each section write into its
 * own folder, zips the result and writes it to the chosen place. Cancel is a shared flag that the
 * export looks at between steps, and it travels back as a DataExportCancelled exception, so
 * cancelling and failing share one cleanup path.
 */
#include "app/backup_ui/data_export.h"

#include "app/backup/export_zip.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/pages/export_file_name.h"
#include "app/settings_page/settings_rows.h"
#include "app/ui/small_dialogs.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace brivane {
namespace {

// Shown from the first progress report until the export ends; only Cancel acts on it.
class DataExportProgressDialog : public ProgressCardDialog {
public:
    DataExportProgressDialog(std::shared_ptr<bool> cancelled, QWidget* parent)
        : ProgressCardDialog(appTextsOf(parent).backupExportYourData(), 320, parent)
    {
        setObjectName(QStringLiteral("dataExportProgress"));
        statusLabel()->setObjectName(QStringLiteral("dataExportProgressText"));
        // Cancel just sets the flag it shares with the export. The dialog stays open until the
        // export notices the flag and runDataExport closes it.
        addCancel([cancelled] { *cancelled = true; })->setObjectName(QStringLiteral("dataExportCancel"));
    }
    void setProgress(int done, int total)
    {
        setStatus(appTextsOf(this).backupExportProgress(done, total));
        setSteps(done, total);
    }
};

void removeFolder(const QString& path)
{
    // Also a link or file planted at the name: it goes, never what it points to.
    const QFileInfo info(path);
    // The link test has to come first: isDir() follows links, so a link to a folder would
    // otherwise reach the recursive removal.
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

} // namespace

// Month and day are padded to two digits so that names sort by date: 7 March 2025 gives
// "2025-03-07".
QString dataExportFileName(const QDateTime& now)
{
    const QDate date = now.date();
    return QStringLiteral("Brivane-dati-%1-%2-%3.zip")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Takes the extension without its dot. If "Notes.pdf" and "Notes (2).pdf" exist, the answer is
// "Notes (3).pdf". Nothing is created here, so the caller must write the file before asking again
// for the same title.
QString uniqueExportFile(const QString& folder, const QString& title, const QString& extension)
{
    const QString name = exportFileName(title, extension);
    QString path = folder + u'/' + name;
    // Cuts off the extension and its dot: "Notes.pdf" has 9 characters, and 9 - 3 - 1 leaves the 5
    // of "Notes".
    const QString stem = name.left(name.size() - extension.size() - 1);
    // exists() follows links and is false for one whose target is missing, so links are tested
    // separately to count such a name as taken.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + u'/' + stem + QStringLiteral(" (%1).").arg(n) + extension;
    return path;
}

QString formatExportTaskList(const AppLocalizations& texts, const std::vector<ExportTask>& tasks)
{
    const DateTexts dates(texts);
    QStringList lines;
    for (const ExportTask& task : tasks) {
        // The parts are joined with blanks below, so a finished task "Essay" in "History" becomes
        // "[x] Essay (History)"; missing parts leave no gap.
        QStringList parts{task.done ? QStringLiteral("[x]") : QStringLiteral("[ ]"), task.title};
        if (task.subject)
            parts << u'(' + *task.subject + u')';
        if (task.due)
            parts << QStringLiteral("— ") + dates.formatMediumDate(QDateTime(*task.due, QTime(12, 0)));
        // Notes of nothing but white space are left out. Inner line breaks get the same indent as
        // the first line, so a note cannot be mistaken for the next task.
        const QString notes = task.notes.trimmed();
        if (!notes.isEmpty())
            parts << QStringLiteral("\n    ") + QString(notes).replace(u'\n', QStringLiteral("\n    "));
        lines << parts.join(u' ');
    }
    return lines.join(u'\n');
}

QCoro::Task<bool> exportAllData(std::shared_ptr<DataExportService> service, const AppLocalizations* texts,
                                ExportCancelCheck isCancelled, std::function<void(int done, int total)> onProgress)
{
    const QString name = dataExportFileName(service->clock());
    auto choosing = service->files->create(name, QStringLiteral("application/zip"));
    // The place is chosen before any work, so backing out costs nothing: there is no work folder
    // to clear yet.
    const std::optional<QString> destination = co_await std::move(choosing);
    if (!destination)
        co_return false;

    QString work;
    // C++ allows no co_await inside a catch block, so the error is kept here and the cleanup that
    // has to wait runs after it.
    std::exception_ptr failure;
    try {
        // The app's own temporary folder (mode 0700): nobody else's "export" is deleted here and
        // nobody else can plant a link in it.
        work = service->temporaryDirectory() + QStringLiteral("/export");
        removeFolder(work);
        // Drops ".zip" from the name. The ZIP is later written beside this folder and not in it,
        // so it cannot end up packing itself.
        const QString folder = work + u'/' + name.left(name.size() - 4);
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the export folder");
        // Counting comes first so that the first report already has the final total: sections of 3
        // and 2 steps start with 0 of 5.
        int total = 0;
        for (const std::shared_ptr<ExportSection>& section : service->sections) {
            auto counting = section->count();
            total += co_await std::move(counting);
        }
        int done = 0;
        onProgress(done, total);
        for (const std::shared_ptr<ExportSection>& section : service->sections) {
            if (isCancelled())
                throw DataExportCancelled();
            // exportFileName turns the section's name into a file name ending in ".x"; chopped(2)
            // takes that ending off again for use as a folder.
            const QString sectionFolder =
                folder + u'/' + exportFileName(section->folderName(*texts), QStringLiteral("x")).chopped(2);
            if (!QDir().mkpath(sectionFolder))
                throw std::runtime_error("cannot create a section folder");
            // The step callback refers to done in this coroutine's frame, which lives while
            // exportInto is awaited; a section must not keep the callback for later.
            auto exporting = section->exportInto(sectionFolder, texts, isCancelled, [&done, total, onProgress] {
                ++done;
                onProgress(done, total);
            });
            co_await std::move(exporting);
            // Sections that wrote nothing leave no empty folder in the archive. Hidden and system
            // entries count as content, so they are not deleted unseen.
            if (QDir(sectionFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                QDir(sectionFolder).removeRecursively();
        }
        // Catches a Cancel pressed during the last section. Zipping and writing get no cancel
        // check, so this is the last place where the flag counts.
        if (isCancelled())
            throw DataExportCancelled();
        const QString zipPath = work + u'/' + name;
        auto zipping = zipExportFolder(folder, zipPath);
        co_await std::move(zipping);
        auto saving = service->files->write(*destination, zipPath);
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            auto removing = service->files->remove(*destination);
            co_await std::move(removing);
        } catch (...) {
            // The export's own failure is the one passed on.
        }
    }
    // work is still empty if temporaryDirectory() itself threw, and then there is nothing to
    // remove.
    if (!work.isEmpty())
        removeFolder(work);
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

// Reports and shows failures itself, while a Cancel or an unchosen place ends without a message.
// Messages wait until the progress dialog is closed.
QCoro::Task<> runDataExport(QWidget* screen, ProviderContainer* scope)
{
    const StillShown shown(screen);
    const AppLocalizations& texts = appTextsOf(screen);
    const std::shared_ptr<DataExportService> service = scope->read(dataExportServiceProvider);
    const std::shared_ptr<const ErrorReporter> reporter = scope->read(errorReporterProvider);
    // Shared by the dialog's Cancel button and the export's check, so the flag stays valid
    // whichever of the two goes first.
    auto cancelled = std::make_shared<bool>(false);
    QPointer<DataExportProgressDialog> dialog;
    bool dialogOpened = false;
    const auto progress = [&](int done, int total) {
        // The dialog opens with the first report, after the place was chosen. The flag is separate
        // from the pointer because the QPointer turns null when the dialog is destroyed, and
        // without it the next report would open a second one.
        if (!dialogOpened && shown) {
            dialogOpened = true;
            dialog = new DataExportProgressDialog(cancelled, dialogParent(screen));
            dialog->open();
        }
        if (dialog)
            dialog->setProgress(done, total);
    };
    const auto closeDialog = [&] {
        if (dialog) {
            dialog->done(QDialog::Accepted);
            dialog->deleteLater();
        }
    };
    bool saved = false;
    bool wasCancelled = false;
    std::exception_ptr failure;
    try {
        auto exporting = exportAllData(
            service, &texts, [cancelled] { return *cancelled; }, progress);
        saved = co_await std::move(exporting);
    } catch (const DataExportCancelled&) {
        wasCancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    closeDialog();
    if (wasCancelled)
        co_return;
    if (failure) {
        reporter->reportError(failure, QString(), QStringLiteral("data_export"));
        showAppMessage(scope, shown ? screen : nullptr, texts.backupExportFailed());
        co_return;
    }
    if (saved)
        showAppMessage(scope, shown ? screen : nullptr, texts.backupExportDone());
}

QWidget* buildExportDataTile(QWidget* parent, ProviderContainer& container)
{
    if (!container.read(exportFileServiceProvider)->available() || container.read(exportSectionsProvider).empty())
        return nullptr;
    const AppLocalizations& texts = appTextsOf(parent);
    auto* tile = new SettingsTile(QStringLiteral("folder_zip"), texts.backupExportYourData(),
                                  texts.backupExportDescription(), parent);
    tile->setObjectName(QStringLiteral("exportDataTile"));
    ProviderContainer* scope = &container;
    std::shared_ptr<const ErrorReporter> reporter = container.read(errorReporterProvider);
    // The tile is also the connection's context, so the click ends with it. The reporter is held
    // by the closure and can take an error after the tile is gone; the container must outlive the
    // task.
    QObject::connect(tile, &QAbstractButton::clicked, tile, [tile, scope, reporter] {
        runDetached(runDataExport(tile, scope), [reporter](std::exception_ptr error) {
            reporter->reportError(error, QString(), QStringLiteral("data_export"));
        });
    });
    return tile;
}

} // namespace brivane
