#include "app/backup/export_file_service.h"

#include "app/core/atomic_file_copy.h"
#include "platform/widgets/await_dialog.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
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
    co_return;
}

QCoro::Task<> UnavailableExportFileService::remove(QString)
{
    co_return;
}

DesktopExportFileService::DesktopExportFileService(AskSaveLocation ask) : ask_(std::move(ask))
{
    if (!ask_)
        ask_ = askSaveLocationWithDialog;
}

QCoro::Task<std::optional<QString>> DesktopExportFileService::create(QString suggestedName, QString mimeType)
{
    auto asking = ask_(suggestedName, mimeType);
    std::optional<QString> chosen = co_await asking;
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    if (!QFileInfo::exists(path))
        freeWhenChosen_.insert(path);
    co_return path;
}

QCoro::Task<> DesktopExportFileService::write(QString destination, QString finishedFile)
{
    const QString path = QFileInfo(destination).absoluteFilePath();
    QFuture<FileCopyResult> copying = QtConcurrent::run(copyFileAtomically, finishedFile, path);
    const FileCopyResult copied = co_await copying;
    if (!copied.ok)
        throw std::runtime_error(copied.error.toStdString());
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
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(folder);
    dialog->selectFile(suggestedName);
    const QMimeType mime = QMimeDatabase().mimeTypeForName(mimeType);
    if (mime.isValid() && !mime.preferredSuffix().isEmpty()) {
        dialog->setMimeTypeFilters({mimeType});
        dialog->setDefaultSuffix(mime.preferredSuffix());
    }
    // The choice is read before the dialog goes (it is deleted once it finishes).
    auto chosen = std::make_shared<QStringList>();
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen](const QStringList& files) { *chosen = files; });
    auto asking = awaitDialog(dialog);
    const int result = co_await asking;
    if (result != QDialog::Accepted || chosen->isEmpty())
        co_return std::nullopt;
    std::optional<QString> path = chosen->constFirst();
    co_return path;
}

} // namespace brivane
