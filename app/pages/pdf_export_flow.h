#pragma once

// The PDF export as the student meets it: the scope question, the save dialog with a suggested
// name, the progress dialog with its cancel button, the messages. The PDF is written into the
// temporary directory as "export-<uuid>.pdf" and only copied onto the destination once
// complete; the temporary file is removed in every case.
//
//   co_await exportNotebookPdf(screen, container, notebookId, "Biologia", std::nullopt);

#include "app/pages/pdf_export.h"
#include "app/ui/small_dialogs.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QProgressBar;

namespace brivane {

class AppLocalizations;
class OpenPage;
class ProviderContainer;
class ThemedButton;

// "The whole notebook (N pages)" or "Only this page"; none when dismissed.
QCoro::Task<std::optional<PdfExportScope>> askExportScope(QWidget* screen, int pageCount);

// Runs the whole export with its interface. Never throws: failures are reported ("pdf_export")
// and told to the student.
QCoro::Task<> exportNotebookPdf(QWidget* screen, ProviderContainer* scope, QString notebookId, QString title,
                                std::optional<QSet<qint64>> selection);

// What the editor's export action needs of the editor.
struct EditorExport {
    QWidget* screen = nullptr;
    OpenPage* openPage = nullptr; // the shown page, when one is open
    QString notebookId;
    QString title;
    int pageCount = 0;
    qint64 currentPageIndex = 0;
};

// Commits the text being typed and waits for the page's saves, then asks the scope (only with
// two pages or more) and exports.
QCoro::Task<> exportFromEditor(EditorExport editor, ProviderContainer* scope);

// The modal progress dialog: a bar (moving while the total is 0) and "Page N of M", and a cancel
// button that disables itself once pressed. Not dismissible.
class PdfExportProgressDialog : public ProgressCardDialog {
    Q_OBJECT
public:
    PdfExportProgressDialog(const AppLocalizations& texts, QWidget* parent);

    void setProgress(int done, int total);
    QLabel* label() const { return statusLabel(); }

private:
    const AppLocalizations& texts_;
};

} // namespace brivane
