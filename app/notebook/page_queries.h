#pragma once

// One-shot reads across a notebook: its pages in order, the text already extracted from its
// PDF pages, and the pages the AI reader still has to read. Database errors pass to the caller.

#include "app/notebook/notebook_page.h"
#include "app/notebook/page_content_store.h"

#include <QHash>
#include <QString>

#include <stdexcept>
#include <vector>

namespace brivane {

struct PageRow;

// The page model of a row; a background name that is no member reads as blank.
NotebookPage pageFromRow(const PageRow& row);
PageBackground pageBackgroundByName(const std::optional<QString>& name);

QCoro::Task<std::vector<NotebookPage>> loadNotebookPages(std::shared_ptr<AppDatabase> database, QString notebookId);

// The extracted texts of PDF pages, in pdf_page_texts.
class PdfPageTextStore {
public:
    explicit PdfPageTextStore(std::shared_ptr<AppDatabase> database)
        : database_(std::move(database))
    {
    }
    AppDatabase& database() const { return *database_; }
    std::shared_ptr<AppDatabase> databasePointer() const { return database_; }

private:
    std::shared_ptr<AppDatabase> database_;
};

inline const Provider<std::shared_ptr<PdfPageTextStore>> pdfPageTextStoreProvider{
    [](Ref& ref) { return std::make_shared<PdfPageTextStore>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "pdfPageTextStore"};

// Page id -> body for the notebook's pages whose text is more than white space (kept as stored).
QCoro::Task<QHash<QString, QString>> loadPdfPageTexts(std::shared_ptr<PdfPageTextStore> store, QString notebookId);

enum class PageReadFailure { notConfigured, offline, quota, busy, blocked, invalidResponse };

// The failure of reading page texts with the AI service. what(): "PageReadException(PageReadFailure.offline)".
class PageReadException : public std::runtime_error {
public:
    explicit PageReadException(PageReadFailure failure);
    PageReadFailure failure() const { return failure_; }
    QString toString() const { return QString::fromStdString(what()); }

private:
    PageReadFailure failure_;
};
QString pageReadFailureName(PageReadFailure failure);

// What the AI page reader reads pages with.
struct PageReadingSources {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<PageContentStore> content;
    std::shared_ptr<PdfPageTextStore> pdfTexts;
};

// Document pages have content; a template page when a stroke or else a text box loads.
QCoro::Task<bool> pageHasContent(PageReadingSources sources, NotebookPage page);
// The pages, in order, without stored PDF text that have content.
QCoro::Task<std::vector<NotebookPage>> pagesNeedingReading(PageReadingSources sources, QString notebookId);

} // namespace brivane
