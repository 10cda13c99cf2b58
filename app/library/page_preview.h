#pragma once

// Live miniatures of pages: the page's template or PDF or photo background, its placed photos,
// its ink and its text boxes, painted at the size of the box they are given. The content comes
// from provider families keyed by (page id, revision), so every preview of one page at one
// revision shares one read of the database, and a new revision reads the page again. Photos and
// PDF pages come from the 360-pixel thumbnails, never from the full files.
//
// Painting 500 strokes is far dearer than drawing an image, so the picture of a page is kept
// per (page id, revision, pixel size, content) in a small cache of the container: a grid of
// covers of one page, or repaints while scrolling, draw the strokes once.
//
//   auto* preview = new FirstPagePreview(container, parent);
//   preview->setNotebook(summary);   // the first page, read again when updatedAt changes

#include "app/library/page_sheet.h"
#include "app/notebook/ink_values.h"
#include "app/notebook/notebook_page.h"
#include "app/notebook/notebook_repository.h"
#include "platform/providers/async_value.h"
#include "platform/providers/family.h"
#include "platform/providers/future_provider.h"
#include "platform/providers/provider.h"
#include "platform/providers/provider_subscription.h"

#include <QImage>
#include <QObject>
#include <QPainter>
#include <QWidget>

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace brivane {

class AppLocalizations;
class ProviderContainer;

using PagePreviewKey = std::pair<QString, qint64>; // page id, revision

// The revision a notebook's cover passes: its updatedAt in milliseconds (0 when unset).
qint64 previewRevisionOf(const QDateTime& updatedAt);

// The page's strokes (ascending z order), text boxes and photos through the page content store.
extern const Family<FutureProvider<std::vector<StrokePtr>>, PagePreviewKey> pagePreviewStrokesProvider;
extern const Family<FutureProvider<std::vector<TextBoxPtr>>, PagePreviewKey> pagePreviewTextBoxesProvider;
extern const Family<FutureProvider<std::vector<ImagePtr>>, PagePreviewKey> pagePreviewImagesProvider;
// The notebook's first page (lowest page index), none when it has no page; loading until the
// page list arrives.
extern const Family<Provider<AsyncValue<std::optional<NotebookPage>>>, QString> firstPageProvider;

// What one preview paints.
struct PagePreviewContent {
    NotebookPage page;
    QImage background; // the PDF page or photo behind the page, null when none
    std::vector<StrokePtr> strokes;
    std::vector<TextBoxPtr> textBoxes;
    std::vector<std::pair<QRectF, QImage>> images; // placed photos that have arrived, in order
};

// Paints a page on a canvas of any size: the background image stretched over the whole canvas,
// then, scaled by canvas width / page width, the template, the photos, the strokes and the text
// boxes. Without texts the template (whose labels need them) is left out.
class PagePreviewPainter {
public:
    PagePreviewPainter(const PagePreviewContent& content, const AppLocalizations* texts)
        : content_(content)
        , texts_(texts)
    {
    }
    void paint(QPainter& painter, QSizeF size) const;

private:
    const PagePreviewContent& content_;
    const AppLocalizations* texts_;
};

// Pictures of pages by (page id, revision, pixel size, corner radius, content stamp); the 48 most recently used
// stay. UI thread only.
class PagePreviewPictureCache {
public:
    using Key = std::tuple<QString, qint64, int, int, double, quint64>; // ..., corner radius, content
    static constexpr int kLimit = 48;

    std::optional<QImage> find(const Key& key);
    void keep(const Key& key, QImage image);
    int size() const { return int(entries_.size()); }
    // How many pictures were painted into the cache, for tests and benchmarks.
    int picturesMade() const { return made_; }

private:
    std::list<std::pair<Key, QImage>> entries_; // oldest first
    int made_ = 0;
};

inline const Provider<std::shared_ptr<PagePreviewPictureCache>> pagePreviewPictureCacheProvider{
    [](Ref&) { return std::make_shared<PagePreviewPictureCache>(); }, KeepAlive::yes, "pagePreviewPictureCache"};

// The data of one page's preview, watched in a container: what PagePreview and the editor's
// neighbour sheets paint. Values not yet there count as empty; failures count as empty (a failed
// photo is left out, a failed background leaves the template on white).
class PagePreviewSource : public QObject {
    Q_OBJECT
public:
    explicit PagePreviewSource(QObject* parent = nullptr);
    ~PagePreviewSource() override;

    // The container to watch in; none watches nothing (only the template shows). It must outlive
    // the source or be replaced before it goes.
    void setScope(ProviderContainer* scope);
    void setPage(std::optional<NotebookPage> page, qint64 revision);
    // Paints the given strokes, text boxes and photos instead of the stored page's, as a kept
    // version holds them; only the background and the photos' thumbnails are watched. The page's
    // id keys the cached picture, so it must name this content alone (a version's id does).
    void setContent(NotebookPage page, std::vector<StrokePtr> strokes, std::vector<TextBoxPtr> textBoxes,
                    std::vector<ImagePtr> images);

    const std::optional<NotebookPage>& page() const { return page_; }
    qint64 revision() const { return revision_; }
    const PagePreviewContent& content() const { return content_; }

    // Draws the page into (0, 0)-(size), from the cache when the same picture was made before;
    // with a corner radius, what lies outside the rounded corners is left out.
    void paint(QPainter& painter, QSizeF size, const AppLocalizations* texts, double cornerRadius = 0);

signals:
    void changed();

private:
    void watch();
    void watchImages(const std::vector<ImagePtr>& elements);
    void rebuildImages();
    quint64 contentStamp(const AppLocalizations* texts) const;

    struct GivenContent {
        std::vector<StrokePtr> strokes;
        std::vector<TextBoxPtr> textBoxes;
        std::vector<ImagePtr> images;
    };

    ProviderContainer* scope_ = nullptr;
    std::optional<GivenContent> given_; // set by setContent: nothing of the page is read
    std::optional<NotebookPage> page_;
    qint64 revision_ = 0;
    PagePreviewContent content_;
    std::vector<ImagePtr> imageElements_;
    std::map<QString, QImage> thumbnails_;
    std::vector<ProviderSubscription> subscriptions_;
    std::vector<ProviderSubscription> imageSubscriptions_;
};

// One page's preview, filling its widget.
class PagePreview : public QWidget {
    Q_OBJECT
public:
    explicit PagePreview(ProviderContainer& scope, QWidget* parent = nullptr);

    void setPage(NotebookPage page, qint64 revision);
    // Clips what is drawn to rounded corners (the sheet's), 0 for none.
    void setCornerRadius(double radius);
    PagePreviewSource* source() const { return source_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PagePreviewSource* source_;
    double cornerRadius_ = 0;
};

// The first page of a notebook on its sheet: an empty A4 sheet while there is no page (or while
// the page list loads), else a sheet of the page's proportions holding its preview at the
// notebook's updatedAt.
class FirstPagePreview : public QWidget {
    Q_OBJECT
public:
    explicit FirstPagePreview(ProviderContainer& scope, QWidget* parent = nullptr);

    void setNotebook(const NotebookSummary& notebook);

    PageSheet* sheet() const { return sheet_; }
    // The preview on the sheet, none while the notebook shows no page.
    PagePreview* preview() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage(const std::optional<NotebookPage>& page);

    ProviderContainer& scope_;
    PageSheet* sheet_;
    QString notebookId_;
    qint64 revision_ = 0;
    ProviderSubscription subscription_;
};

} // namespace brivane
