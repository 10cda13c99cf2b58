/*
 * Backs the import's pickers with the app's file dialog, and the opening of a notebook with the
 * router. Each picker builds one name filter, hands it to the shared dialog call and turns the
 * returned paths into its own result. The photo pickers share a fixed extension list; the document
 * picker gets its extensions from the caller.
 */
#include "app/pages/import/import_ports.h"

#include "app/backup/file_dialog.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "platform/async/task_chain.h"
#include "platform/router/router.h"

#include <QFileInfo>
#include <QWidget>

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
    // Two spellings per extension: where a dialog compares case, "scan.pdf" and "scan.PDF" match
    // but "scan.Pdf" does not.
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return patterns.join(QLatin1Char(' '));
}

QString photoFilter()
{
    return QStringLiteral("(") + patternsOf(kPhotoExtensions) + QLatin1Char(')');
}

// Over the screen's window.
QCoro::Task<QStringList> runOpenDialog(QWidget* screen, FileDialogMode mode, QString filter)
{
    // A null screen is accepted and leaves the dialog without a parent.
    FileDialogRequest request{.mode = mode, .parent = screen ? screen->window() : nullptr, .nameFilters = {filter}};
    return runFileDialog(std::move(request));
}

QCoro::Task<QStringList> pickPhotosWithDialog(QWidget* screen)
{
    auto picking = runOpenDialog(screen, FileDialogMode::openMany, photoFilter());
    co_return co_await picking;
}

QCoro::Task<std::optional<PickedFile>> pickPhotoWithDialog(QWidget* screen)
{
    auto picking = runOpenDialog(screen, FileDialogMode::openOne, photoFilter());
    const QStringList paths = co_await picking;
    // No path means that nothing was chosen; first() below needs at least one.
    if (paths.isEmpty())
        co_return std::nullopt;
    co_return PickedFile{paths.first(), QFileInfo(paths.first()).fileName()};
}

QCoro::Task<std::optional<PickedFile>> pickDocumentWithDialog(QWidget* screen, QStringList extensions)
{
    // "PDF, Word, PowerPoint, Excel… (*.pdf ...)" when Office files are offered beside PDFs; other
    // kinds (the lectures' audio files) show their patterns alone.
    const AppLocalizations* texts = screen ? findAppTexts(screen) : nullptr;
    // {"pdf", "docx"} gets the label; {"pdf"} alone does not and shows just "(*.pdf *.PDF)".
    const bool documents = extensions.size() > 1 && extensions.contains(QStringLiteral("pdf"));
    const QString label = documents && texts ? texts->pagesImportDocumentKinds() + QLatin1Char(' ') : QString();
    // The texts are used up before the wait below, so they need not outlive the open dialog.
    auto picking = runOpenDialog(screen, FileDialogMode::openOne,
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
    // The returned function shares ownership of the router, which therefore lives at least as long
    // as the opener.
    const std::shared_ptr<Router> router = ref.watch(navigatorProvider);
    // Pushed over the screen that opens it, so that leaving the notebook returns there.
    return [router](QWidget*, const QString& notebookId) {
        pushDetached(router, QStringLiteral("/notebook/") + notebookId);
    };
}

} // namespace brivane
