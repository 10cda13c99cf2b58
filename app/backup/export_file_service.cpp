/*
 * Lets the user choose a destination, copies a finished file onto it and deletes it again on
 * request. In the desktop variant create notes whether the path was free, write notes that the
 * copy succeeded, and remove acts only when both notes exist, so the calls belong in that order.
 * All three turn the path into an absolute one first, since it is the key of both sets.
 */
#include "app/backup/export_file_service.h"

#include "app/backup/file_dialog.h"
#include "app/core/atomic_file_copy.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace brivane {

QCoro::Task<std::optional<QString>> UnavailableExportFileService::create(QString, QString)
{
    co_return std::nullopt;
}

QCoro::Task<> UnavailableExportFileService::write(QString, QString)
{
    throw std::runtime_error("Saving files is not available");
    // Keeps the function a coroutine, so the exception reaches the caller at the await and not at
    // the call.
    co_return;
}

QCoro::Task<> UnavailableExportFileService::remove(QString)
{
    co_return;
}

DesktopExportFileService::DesktopExportFileService(AskSaveLocation ask)
    : ask_(std::move(ask))
{
    if (!ask_)
        ask_ = askSaveLocationWithDialog;
}

QCoro::Task<std::optional<QString>> DesktopExportFileService::create(QString suggestedName, QString mimeType)
{
    auto asking = ask_(suggestedName, mimeType);
    std::optional<QString> chosen = co_await asking;
    // An empty path counts as cancelled too; made absolute, it would no longer be recognisable as
    // empty.
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    // Has to be asked now: once write has run, the path exists in either case.
    if (!QFileInfo::exists(path))
        freeWhenChosen_.insert(path);
    co_return path;
}

QCoro::Task<> DesktopExportFileService::write(QString destination, QString finishedFile)
{
    const QString path = QFileInfo(destination).absoluteFilePath();
    // The copy runs on a pool thread, so a large file does not block the caller; the sets are
    // touched only outside it.
    QFuture<FileCopyResult> copying = QtConcurrent::run(copyFileAtomically, finishedFile, path);
    const FileCopyResult copied = co_await copying;
    if (!copied.ok)
        throw std::runtime_error(copied.error.toStdString());
    // Reached only after a complete copy. A failed one throws above, and remove then leaves the
    // path alone.
    written_.insert(path);
}

QCoro::Task<> DesktopExportFileService::remove(QString destination)
{
    const QString path = QFileInfo(destination).absoluteFilePath();
    // Only a file this service put on a path that was free: anything else belongs to the student.
    if (freeWhenChosen_.contains(path) && written_.contains(path)) {
        QFile::remove(path);
        written_.remove(path);
    }
    co_return;
}

QCoro::Task<std::optional<QString>> askSaveLocationWithDialog(QString suggestedName, QString mimeType)
{
    FileDialogRequest request{.mode = FileDialogMode::save, .suggestedName = suggestedName};
    const QMimeType mime = QMimeDatabase().mimeTypeForName(mimeType);
    // An unknown type, or one without a usual suffix, leaves the dialog unfiltered; "text/plain"
    // gives the suffix "txt".
    if (mime.isValid() && !mime.preferredSuffix().isEmpty()) {
        request.nameFilters = {mime.filterString()};
        request.defaultSuffix = mime.preferredSuffix();
    }
    auto asking = runFileDialog(std::move(request));
    const QStringList chosen = co_await asking;
    if (chosen.isEmpty())
        co_return std::nullopt;
    std::optional<QString> path = chosen.constFirst();
    co_return path;
}

} // namespace brivane
