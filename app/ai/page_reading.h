#pragma once

// Reading the text of notebook pages with the online AI: the pages without stored text are
// sent as pictures, six at a time, and each page's transcription is stored in pdf_page_texts,
// where search finds it beside the text of PDF pages. The pictures come from the shell's page
// renderer (`pageReadRendererProvider`); without it, or without a server, there is no reader.
//
//   notebookAiReaderProvider.overrideWithValue(NotebookAiReader(recognizeNotebookTextWithAi));

#include "app/ai/ai_generation.h"
#include "app/notebook/page_queries.h"
#include "app/ui/small_dialogs.h"
#include "platform/providers/providers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;

namespace brivane {

class AppLocalizations;
class ProviderContainer;
class ThemedButton;

inline constexpr int kPageReadBatchSize = 6;
inline constexpr int kPageReadMaxOutputTokens = 12000;

// One page as a picture: its number (page index + 1) and its JPEG.
struct PageReadPicture {
    int pageNumber = 1;
    QByteArray jpeg;
};

// The pictures of those of the notebook's pages whose ids are given, in page order, at most
// `maxPages`; a page with nothing to show gives none. PDF pages come whole.
using PageReadRenderer =
    std::function<QCoro::Task<QList<PageReadPicture>>(QString notebookId, QSet<QString> pageIds, int maxPages)>;

// What reading pages needs; exists only with a generation service and a renderer.
struct AiPageReader {
    PageReadingSources sources;
    PageReadRenderer render;
    std::shared_ptr<AiGenerationService> generation;
};

// None until the shell installs the page renderer.
extern const Provider<PageReadRenderer> pageReadRendererProvider;
// Null without a server address or a renderer.
extern const Provider<std::shared_ptr<AiPageReader>> aiPageReaderProvider;

// The texts of a reply {"pages": [...]} with exactly `imageCount` entries, an entry that is no
// text read as empty. Anything else is a ReplyFormatError, "pages" when the shape is wrong.
QStringList parsePageTextsResponse(const QString& reply, int imageCount);

// One text per picture, in order, from one "scan" request. Failures are PageReadExceptions.
QCoro::Task<QStringList> transcribePageImagesWithAi(std::shared_ptr<AiGenerationService> service,
                                                    QList<QByteArray> images, QString languageCode);

// Renders and reads the given pages and stores their trimmed texts (insert, or update of the
// page's row); answers how many pictures were read, 0 without sending anything when none.
QCoro::Task<int> readPagesTextWithAi(std::shared_ptr<AiPageReader> reader, QString notebookId,
                                     std::vector<NotebookPage> pages, QString languageCode);

// Writes the page's text unless the page is gone by now.
QCoro::Task<> storePageText(AppDatabase& database, QString pageId, QString body);

QString pageReadFailureMessage(const AppLocalizations& texts, PageReadFailure failure);

// The editor's "read text with AI": age rule, cloud notice, the pages needing text in batches
// under a progress dialog that cancels between batches, then one message.
QCoro::Task<> recognizeNotebookTextWithAi(QWidget* screen, ProviderContainer* scope, QString notebookId);

// The reading's progress: a bar, "Pages read: N of M" and a cancel button that disables itself
// once pressed (the running batch still ends). Not dismissible.
class PageReadProgressDialog : public ProgressCardDialog {
    Q_OBJECT
public:
    PageReadProgressDialog(const AppLocalizations& texts, int total, QWidget* parent);

    void setProgress(int done);
    QLabel* label() const { return statusLabel(); }

private:
    const AppLocalizations& texts_;
    int total_ = 0;
};

} // namespace brivane
