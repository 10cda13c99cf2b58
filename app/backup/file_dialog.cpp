#include "app/backup/file_dialog.h"

#include "platform/widgets/await_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTreeView>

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

QWidget* appWindowFor(QWidget* requested)
{
    if (requested)
        return requested->window();
    QWidget* active = QApplication::activeWindow();
    while (active && qobject_cast<QDialog*>(active) && active->parentWidget())
        active = active->parentWidget()->window();
    if (active && !qobject_cast<QDialog*>(active))
        return active;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops)
        if (top->isVisible() && !qobject_cast<QDialog*>(top) && top->windowType() != Qt::Popup)
            return top;
    return nullptr;
}

namespace {

// Qt's own dialog opens small and cuts its columns to "F…r": big enough for its columns, never
// larger than the window it opens over.
void sizeWidgetDialog(QFileDialog* dialog, const QWidget* window)
{
    QSize size(860, 540);
    if (window)
        size = size.boundedTo(window->size() - QSize(32, 32)).expandedTo(QSize(360, 360));
    dialog->resize(size);
    // A window of its own takes neither font nor palette from the app's window.
    if (window) {
        dialog->setFont(window->font());
        dialog->setPalette(window->palette());
    }
    if (auto* view = dialog->findChild<QTreeView*>()) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        const int columns = header->count();
        for (int column = 1; column < columns; ++column)
            header->resizeSection(column, column == columns - 1 ? 160 : column == 2 ? 140 : 100);
    }
}

} // namespace

QCoro::Task<QStringList> runFileDialog(FileDialogRequest request)
{
    QWidget* window = appWindowFor(request.parent);

    auto* dialog = new QFileDialog(window);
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
    sizeWidgetDialog(dialog, window);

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
