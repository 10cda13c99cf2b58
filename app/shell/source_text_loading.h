#pragma once

// The app's source-text loader: what each kind of study source gives an AI request. A
// recording gives its transcript, one timed piece per transcript segment in time order; a PDF
// notebook the text of each of its PDF pages; a handwritten notebook up to 20 page pictures,
// each cropped to what is written on it; an image source gives its title alone.
//
//   sourceTextLoaderProvider.overrideWith([](Ref& ref) { return appSourceTextLoader(ref); });

#include "app/ai/page_reading.h"
#include "app/ai/study_generator.h"
#include "app/pages/page_raster.h"
#include "platform/providers/providers.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brivane {

class AppDatabase;
class AssetStore;
class PageContentStore;
class PdfEngine;
class RecordingsRepository;

// Renders notebook pages as JPEG pictures for the AI. The source form (1280 px) feeds study
// sources; the reading form (1600 px) the transcription of page text. Template lines are left
// out: only what the student put on the page is read.
struct AiPageRenderer {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<PageContentStore> content;
    std::shared_ptr<AssetStore> assets;
    std::shared_ptr<const JpegEncoder> encoder = std::make_shared<JpegEncoder>();
    int targetLongSide = 1280;
    int quality = 80;
    double maxScale = 4;

    static AiPageRenderer source(std::shared_ptr<AppDatabase> database, std::shared_ptr<PageContentStore> content,
                                 std::shared_ptr<AssetStore> assets);
    static AiPageRenderer reading(std::shared_ptr<AppDatabase> database, std::shared_ptr<PageContentStore> content,
                                  std::shared_ptr<AssetStore> assets);
};

struct AiRenderedPage {
    int pageNumber = 1; // page index + 1
    QByteArray jpeg;
};

struct AiRenderOptions {
    int maxPages = 20;
    std::optional<QSet<QString>> onlyPageIds;
    bool includePdfPages = false;
};

// The notebook's pages in order as pictures: an imported photo page (and a PDF page when asked)
// whole, any other page cropped to its content; a page with nothing on it gives no picture.
// The PDF documents opened meanwhile are closed before it returns, also on failure.
QCoro::Task<QList<AiRenderedPage>> renderPagesForAi(AiPageRenderer renderer, QString notebookId,
                                                    AiRenderOptions options = {});

// (page number, text) of the notebook's PDF pages, by page number. A page past the end of its
// document, or a document that cannot be opened, gives nothing.
QCoro::Task<QList<std::pair<int, QString>>> extractNotebookPdfTexts(std::shared_ptr<AppDatabase> database,
                                                                    std::shared_ptr<AssetStore> assets,
                                                                    PdfEngine* engine, QString notebookId);

struct AiSourceReaders {
    std::shared_ptr<RecordingsRepository> recordings;
    std::optional<AiPageRenderer> renderer;
    PdfEngine* pdfEngine = nullptr;
    // True while the recordings lock hides the lectures: a transcript is then never read.
    std::function<bool()> recordingsHidden;
};

QCoro::Task<SourceText> loadAiSourceText(AiSourceReaders readers, StudySource source);

// loadAiSourceText over the container's repositories and the source renderer.
SourceTextLoader appSourceTextLoader(Ref& ref);

// The pictures of the given pages for reading their text: the reading renderer, PDF pages whole.
QCoro::Task<QList<PageReadPicture>> renderPagesForReading(AiPageRenderer renderer, QString notebookId,
                                                          QSet<QString> pageIds, int maxPages);
// renderPagesForReading over the container's stores.
PageReadRenderer appPageReadRenderer(Ref& ref);

} // namespace brivane
