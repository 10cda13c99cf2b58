/*
 * Leads the user through an export, from the choice of pages to the closing message.
 * exportFromEditor settles pending edits and turns the answer of askExportScope into an optional
 * set of page indices; exportNotebookPdf then gets a destination, runs writeNotebookPdf into a
 * temporary file and copies the result through ExportFileService. PdfExportProgressDialog works in
 * both directions: progress callbacks feed it and the cancel check polls it. The screen may vanish
 * during an await, so StillShown is tested before the screen is used again.
 */
#include "app/pages/pdf_export_flow.h"

#include "app/backup/export_file_service.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/core/temporary_directory.h"
#include "app/l10n/app_texts_scope.h"
#include "app/notebook/open_page.h"
#include "app/pages/export_file_name.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_fonts.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QUuid>
#include <QVBoxLayout>

namespace brivane {

QCoro::Task<std::optional<PdfExportScope>> askExportScope(QWidget* screen, int pageCount)
{
    const AppLocalizations& texts = appTextsOf(screen);
    auto* dialog = new CardDialog(screen->window());
    dialog->setTitle(texts.pagesPdfExportQuestion());

    auto* options = new QWidget;
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The click handler copies `dialog` and `result` because it runs after addOption has returned.
    // The button is made without a parent; adding it to the layout makes `options` its owner.
    const auto addOption = [&](char32_t icon, const QString& text, int result, const char* name) {
        auto* option = new ThemedButton(text, ThemedButton::Kind::text);
        option->setObjectName(QString::fromLatin1(name));
        option->setIconGlyph(glyphText(icon));
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
        column->addWidget(option);
    };
    // These codes differ from QDialog's Rejected (0) and Accepted (1), so a dialog closed without
    // a choice matches neither and yields none.
    constexpr int kNotebook = 10;
    constexpr int kPage = 11;
    addOption(icons::book, texts.pagesPdfExportWholeNotebook(pageCount), kNotebook, "export-notebook");
    addOption(icons::file, texts.pagesPdfExportThisPage(), kPage, "export-page");
    dialog->setContent(options, 320);

    const int result = co_await awaitDialog(dialog);
    if (result == kNotebook)
        co_return PdfExportScope::notebook;
    if (result == kPage)
        co_return PdfExportScope::page;
    co_return std::nullopt;
}

// Only a reference to the texts is kept, so they must outlive the dialog.
PdfExportProgressDialog::PdfExportProgressDialog(const AppLocalizations& texts, QWidget* parent)
    : ProgressCardDialog(texts.pagesPdfExportTitle(), 300, parent)
    , texts_(texts)
{
    setObjectName(QStringLiteral("pdf-export-progress"));
    addCancel({});
    // A total of 0 shows the preparing text until writeNotebookPdf knows its pages and reports (0,
    // total).
    setProgress(0, 0);
}

void PdfExportProgressDialog::setProgress(int done, int total)
{
    // The text first: whoever follows the bar reads the line that goes with it.
    setStatus(total <= 0 ? texts_.pagesPdfExportPreparing() : texts_.pagesPdfExportProgress(done, total));
    setSteps(done, total);
}

// The destination is whatever ExportFileService::create returned. It is filled and removed only
// through that service, so the PDF is copied there and not renamed into place.
QCoro::Task<> exportNotebookPdf(QWidget* screen, ProviderContainer* scope, QString notebookId, QString title,
                                std::optional<QSet<qint64>> selection)
{
    const StillShown shown(screen);
    const AppLocalizations& texts = appTextsOf(screen);
    const std::shared_ptr<ExportFileService> files = scope->read(exportFileServiceProvider);
    if (!files->available()) {
        showAppMessage(scope, screen, texts.pagesPdfExportUnavailable());
        co_return;
    }
    const QString suggested = exportFileName(title, QStringLiteral("pdf"));
    const QString mime = QStringLiteral("application/pdf");
    auto choosing = files->create(suggested, mime);
    const std::optional<QString> destination = co_await choosing;
    if (!destination || !shown)
        co_return;

    const std::shared_ptr<const ErrorReporter> reporter = scope->read(errorReporterProvider);
    const PdfExportService service = *scope->read(pdfExportServiceProvider);
    const TemporaryDirectory temporaryDirectory = scope->read(temporaryDirectoryProvider);
    // The messages go to the window's notices, which outlive the screen that asked.
    ProviderContainer* const messages = scope;

    // The window is the dialog's parent and may delete it during the export, which turns the
    // QPointer null. The cancel check then answers false and the export goes on without showing
    // progress. The lambdas refer to this local variable, so the writing must be awaited before
    // the variable goes out of scope.
    QPointer<PdfExportProgressDialog> dialog = new PdfExportProgressDialog(texts, screen->window());
    dialog->open();
    const auto closeDialog = [&dialog] {
        if (dialog) {
            dialog->done(QDialog::Accepted);
            dialog->deleteLater();
        }
    };

    QString temporary;
    // Removing the destination needs co_await, which a catch handler does not allow, so the
    // handlers only note what happened.
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        // Named inside the try so that a throwing temporaryDirectory is handled like any other
        // failure; the name then stays empty and the last step skips the removal.
        temporary = temporaryDirectory() + QStringLiteral("/export-") +
            QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".pdf");
        auto writing = writeNotebookPdf(
            service, [&dialog] { return dialog && dialog->cancelRequested(); }, &texts, notebookId, temporary, title,
            [&dialog](int done, int total) {
                if (dialog)
                    dialog->setProgress(done, total);
            },
            selection);
        co_await writing;
        // Runs only once the PDF is complete. If the copy fails, the destination is removed below,
        // just as after a failed rendering.
        auto copying = files->write(*destination, temporary);
        co_await copying;
        closeDialog();
        showAppMessage(messages, nullptr, texts.pagesPdfExportSaved());
    } catch (const PdfExportCancelled&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cancelling counts as no error: the dialog closes and the destination is removed, but the
    // cancel itself is neither reported nor announced.
    if (cancelled || failure) {
        closeDialog();
        if (failure)
            reporter->reportError(failure, QString(), QStringLiteral("pdf_export"));
        // A failed removal is reported separately and goes no further, so the first failure still
        // gets its message and the temporary file is still deleted.
        try {
            auto removing = files->remove(*destination);
            co_await removing;
        } catch (...) {
            reporter->reportError(std::current_exception(), QString(), QStringLiteral("pdf_export"));
        }
        if (failure)
            showAppMessage(messages, nullptr, texts.pagesPdfExportFailed());
    }
    if (!temporary.isEmpty() && QFileInfo(temporary).isFile())
        QFile::remove(temporary);
}

QCoro::Task<> exportFromEditor(EditorExport editor, ProviderContainer* scope)
{
    const StillShown shown(editor.screen);
    if (editor.openPage) {
        // Committing comes first so that the wait covers this edit too. The export loads its
        // content from the store, so text not yet saved would be absent from the PDF.
        editor.openPage->commitPendingTextEdit();
        auto saving = editor.openPage->waitForSaves();
        co_await saving;
    }
    if (!shown)
        co_return;
    std::optional<QSet<qint64>> selection;
    // With fewer than two pages there is nothing to choose, and a missing selection means that no
    // page is filtered out.
    if (editor.pageCount >= 2) {
        auto asking = askExportScope(editor.screen, editor.pageCount);
        const std::optional<PdfExportScope> chosen = co_await asking;
        if (!chosen || !shown)
            co_return;
        // With current index 4 the set is {4}, and writeNotebookPdf drops the pages with other
        // indices.
        if (*chosen == PdfExportScope::page)
            selection = QSet<qint64>{editor.currentPageIndex};
    }
    auto exporting = exportNotebookPdf(editor.screen, scope, editor.notebookId, editor.title, selection);
    co_await exporting;
}

} // namespace brivane
