#include "app/pages/import/import_ports.h"

#include "app/l10n/app_texts_scope.h"
#include "app/pages/import/import_progress.h"
#include "app/base/navigator.h"
#include "platform/async/task_chain.h"
#include "platform/router/router.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace brivane {

namespace {

const QStringList kPhotoExtensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
                                   QStringLiteral("gif"),  QStringLiteral("bmp")};

// "*.pdf *.PDF *.docx *.DOCX ...": desktop file dialogs may match names by case.
QString patternsOf(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return patterns.join(QLatin1Char(' '));
}

QString photoFilter()
{
    return QStringLiteral("(") + patternsOf(kPhotoExtensions) + QLatin1Char(')');
}

// The local files chosen in the dialog; empty when it was cancelled or closed.
QCoro::Task<QStringList> runFileDialog(QWidget* screen, QFileDialog::FileMode mode, QString filter)
{
    QPointer<QFileDialog> dialog = new QFileDialog(screen ? screen->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(filter);
    auto chosen = std::make_shared<QStringList>();
    QObject::connect(dialog, &QFileDialog::urlsSelected, dialog, [chosen](const QList<QUrl>& urls) {
        for (const QUrl& url : urls)
            if (url.isLocalFile())
                *chosen << url.toLocalFile();
    });
    auto closing = awaitDialogResult(dialog);
    co_await closing;
    co_return *chosen;
}

QCoro::Task<QStringList> pickPhotosWithDialog(QWidget* screen)
{
    auto picking = runFileDialog(screen, QFileDialog::ExistingFiles, photoFilter());
    co_return co_await picking;
}

QCoro::Task<std::optional<PickedFile>> pickPhotoWithDialog(QWidget* screen)
{
    auto picking = runFileDialog(screen, QFileDialog::ExistingFile, photoFilter());
    const QStringList paths = co_await picking;
    if (paths.isEmpty())
        co_return std::nullopt;
    co_return PickedFile{paths.first(), QFileInfo(paths.first()).fileName()};
}

QCoro::Task<std::optional<PickedFile>> pickDocumentWithDialog(QWidget* screen, QStringList extensions)
{
    // "PDF, Word, PowerPoint, Excel… (*.pdf ...)" when Office files are offered too.
    const AppLocalizations* texts = screen ? findAppTexts(screen) : nullptr;
    const QString label = extensions.size() > 1 && texts ? texts->pagesImportDocumentKinds() + QLatin1Char(' ')
                                                         : QString();
    auto picking = runFileDialog(screen, QFileDialog::ExistingFile,
                                 label + QStringLiteral("(") + patternsOf(extensions) + QLatin1Char(')'));
    const QStringList paths = co_await picking;
    if (paths.isEmpty())
        co_return std::nullopt;
    co_return PickedFile{paths.first(), QFileInfo(paths.first()).fileName()};
}

} // namespace

ImportPickers fileDialogPickers()
{
    return ImportPickers{pickPhotosWithDialog, pickPhotoWithDialog, pickDocumentWithDialog};
}

NotebookOpener routerNotebookOpener(Ref& ref)
{
    const std::shared_ptr<Router> router = ref.watch(navigatorProvider);
    // Pushed over the screen that opens it, so that leaving the notebook returns there.
    return [router](QWidget*, const QString& notebookId) { pushDetached(router, QStringLiteral("/notebook/") + notebookId); };
}

} // namespace brivane
