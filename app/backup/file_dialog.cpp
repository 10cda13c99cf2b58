#include "app/backup/file_dialog.h"

#include "platform/widgets/await_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace brivane {

namespace {

// Shared by open and save: after saving an export the student often imports from that folder.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

QString startFolderFor(const QString& requested)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    for (const QString& folder : {requested, lastFolder(), documents})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    // A dialog given no folder would start in the working directory.
    return QDir::homePath();
}

} // namespace

QCoro::Task<QStringList> runFileDialog(FileDialogRequest request)
{
    auto* dialog = new QFileDialog(request.parent);
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);
    switch (request.mode) {
    case FileDialogMode::openOne:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogMode::openMany:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogMode::save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        break;
    }
    dialog->setDirectory(startFolderFor(request.startFolder));
    if (request.mode == FileDialogMode::save && !request.suggestedName.isEmpty())
        dialog->selectFile(request.suggestedName);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    if (request.mode == FileDialogMode::save && !request.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(request.defaultSuffix);

    // Read as the dialog accepts: it is deleted once it finishes. (`urlsSelected` would do only
    // for native dialogs; Qt's widget dialog never emits it.)
    auto chosen = std::make_shared<QStringList>();
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [chosen](const QStringList& files) { *chosen = files; });
    auto asking = awaitDialog(dialog);
    const int result = co_await asking;
    QStringList files;
    if (result != QDialog::Accepted)
        co_return files;
    for (const QString& file : std::as_const(*chosen))
        files << QFileInfo(file).absoluteFilePath();
    if (!files.isEmpty())
        lastFolder() = QFileInfo(files.constFirst()).absolutePath();
    co_return files;
}

void forgetLastFileDialogFolderForTesting()
{
    lastFolder().clear();
}

} // namespace brivane
