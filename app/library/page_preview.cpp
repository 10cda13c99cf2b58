/*
 * Gathers the content of pages from providers and draws it as miniatures. Strokes, text boxes,
 * thumbnails and backgrounds flow into the one content value of PagePreviewSource, which emits
 * changed() as pieces arrive, and the widgets answer by repainting. A repaint goes back through
 * the source: it looks for a finished picture in the container's cache and has PagePreviewPainter
 * draw one on a miss. FirstPagePreview sits on top, following a notebook's first page and handing
 * it, with a revision, to a PagePreview on a paper sheet.
 */
#include "app/library/page_preview.h"

#include "app/l10n/app_texts_scope.h"
#include "app/notebook/page_content_store.h"
#include "app/notebook/page_templates.h"
#include "app/notebook/stroke_tiles.h"
#include "app/notebook/text_box_layout.h"
#include "app/pages/pdf/pdf_backgrounds.h"
#include "platform/providers/provider_container.h"

#include <QHash>
#include <QPainterPath>
#include <QPicture>

#include <cmath>

namespace brivane {

namespace {

template <class T>
std::vector<T> valuesOf(const AsyncValue<std::vector<T>>& value)
{
    // A failed or loading list paints as empty.
    return value.hasValue() && !value.hasError() ? value.value() : std::vector<T>{};
}

} // namespace

qint64 previewRevisionOf(const QDateTime& updatedAt)
{
    return updatedAt.isValid() ? updatedAt.toMSecsSinceEpoch() : 0;
}

// Only the id reaches the store; the revision in the key just selects another family member, and
// so causes a new read, when it moves. The key is taken by value because a coroutine copies such
// parameters into its frame, where they outlive the suspension.
const Family<FutureProvider<std::vector<StrokePtr>>, PagePreviewKey> pagePreviewStrokesProvider{
    [](Ref ref, PagePreviewKey key) -> QCoro::Task<std::vector<StrokePtr>> {
        const std::shared_ptr<PageContentStore> store = ref.watch(pageContentStoreProvider);
        auto loading = store->loadPageStrokes(key.first);
        co_return co_await loading;
    },
    KeepAlive::no, "pagePreviewStrokes"};

const Family<FutureProvider<std::vector<TextBoxPtr>>, PagePreviewKey> pagePreviewTextBoxesProvider{
    [](Ref ref, PagePreviewKey key) -> QCoro::Task<std::vector<TextBoxPtr>> {
        const std::shared_ptr<PageContentStore> store = ref.watch(pageContentStoreProvider);
        auto loading = store->loadPageTextBoxes(key.first);
        co_return co_await loading;
    },
    KeepAlive::no, "pagePreviewTextBoxes"};

const Family<FutureProvider<std::vector<ImagePtr>>, PagePreviewKey> pagePreviewImagesProvider{
    [](Ref ref, PagePreviewKey key) -> QCoro::Task<std::vector<ImagePtr>> {
        const std::shared_ptr<PageContentStore> store = ref.watch(pageContentStoreProvider);
        auto loading = store->loadPageImages(key.first);
        co_return co_await loading;
    },
    KeepAlive::no, "pagePreviewImages"};

const Family<Provider<AsyncValue<std::optional<NotebookPage>>>, QString> firstPageProvider{
    [](Ref& ref, const QString& notebookId) -> AsyncValue<std::optional<NotebookPage>> {
        const AsyncValue<std::vector<NotebookPage>> pages = ref.watch(notebookPagesProvider(notebookId));
        // The error is tested first: a value that also carries an error is reported as failed, not
        // as data.
        if (pages.hasError())
            return AsyncValue<std::optional<NotebookPage>>::error(pages.error());
        if (!pages.hasValue())
            return AsyncValue<std::optional<NotebookPage>>::loading();
        // With an empty list this stays unset and is still returned as data, which tells a
        // notebook without pages from one still loading.
        std::optional<NotebookPage> first;
        // The list comes by page index; the lowest index wins even when two pages share it.
        for (const NotebookPage& page : pages.value())
            if (!first || page.pageIndex < first->pageIndex)
                first = page;
        return AsyncValue<std::optional<NotebookPage>>::data(std::move(first));
    },
    KeepAlive::no, "firstPage"};

// --- PagePreviewPainter ---

void PagePreviewPainter::paint(QPainter& painter, QSizeF size) const
{
    const NotebookPage& page = content_.page;
    // Written as !(x > 0) so that NaN is turned away along with zero and negatives; page.width
    // divides the scale below.
    if (!(size.width() > 0) || !(size.height() > 0) || !(page.width > 0) || !std::isfinite(page.width))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!content_.background.isNull())
        painter.drawImage(QRectF(QPointF(0, 0), size), content_.background);
    // One factor, taken from the widths, serves both axes, so ink keeps its shape: a page 600 wide
    // on a canvas 150 wide is drawn at 0.25.
    const double scale = size.width() / page.width;
    painter.scale(scale, scale);
    if (texts_)
        if (const auto picture = templatePicture(page.background, QSizeF(page.width, page.height), *texts_))
            painter.drawPicture(0, 0, *picture);
    for (const auto& [rect, image] : content_.images)
        painter.drawImage(rect, image);
    paintSnapshotStrokes(painter, *snapshotOf(content_.strokes), QRectF(0, 0, page.width, page.height));
    paintPageTextBoxes(painter, content_.textBoxes);
    painter.restore();
}

// --- PagePreviewPictureCache ---

std::optional<QImage> PagePreviewPictureCache::find(const Key& key)
{
    // A hit moves to the back, the most recently used end, so that keep() drops it last. splice
    // relinks the node without copying it, which makes back() the entry just found.
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->first == key) {
            entries_.splice(entries_.end(), entries_, it);
            return entries_.back().second;
        }
    return std::nullopt;
}

void PagePreviewPictureCache::keep(const Key& key, QImage image)
{
    // Removing an equal key first leaves one entry per key, so the limit counts distinct pictures.
    entries_.remove_if([&key](const auto& entry) { return entry.first == key; });
    entries_.emplace_back(key, std::move(image));
    ++made_;
    while (entries_.size() > size_t(kLimit))
        entries_.pop_front();
}

// --- PagePreviewSource ---

PagePreviewSource::PagePreviewSource(QObject* parent)
    : QObject(parent)
{
}

PagePreviewSource::~PagePreviewSource() = default;

void PagePreviewSource::setScope(ProviderContainer* scope)
{
    if (scope == scope_)
        return;
    scope_ = scope;
    watch();
}

void PagePreviewSource::setPage(std::optional<NotebookPage> page, qint64 revision)
{
    // While given content is shown this must not return early: going back to the stored page needs
    // new subscriptions even when page and revision are equal. The page is compared too, since its
    // size and background are used directly.
    if (!given_ && page == page_ && revision == revision_)
        return;
    given_.reset();
    page_ = std::move(page);
    revision_ = revision;
    watch();
}

void PagePreviewSource::setContent(NotebookPage page, std::vector<StrokePtr> strokes, std::vector<TextBoxPtr> textBoxes,
                                   std::vector<ImagePtr> images)
{
    given_ = GivenContent{std::move(strokes), std::move(textBoxes), std::move(images)};
    page_ = std::move(page);
    revision_ = 0;
    watch();
}

// Starts over from the scope, page and given content, which the setters store before calling. Old
// subscriptions go first, so that no callback for the previous page writes into the new content.
void PagePreviewSource::watch()
{
    subscriptions_.clear();
    imageSubscriptions_.clear();
    imageElements_.clear();
    thumbnails_.clear();
    content_ = PagePreviewContent{};
    if (page_)
        content_.page = *page_;
    if (given_) {
        content_.strokes = given_->strokes;
        content_.textBoxes = given_->textBoxes;
    }
    if (scope_ && page_ && given_)
        watchImages(given_->images);
    if (scope_ && page_ && !given_) {
        const PagePreviewKey key{page_->id, revision_};
        subscriptions_.push_back(scope_->listen(
            pagePreviewStrokesProvider(key),
            [this](const auto&, const AsyncValue<std::vector<StrokePtr>>& next) {
                content_.strokes = valuesOf(next);
                emit changed();
            },
            true));
        subscriptions_.push_back(scope_->listen(
            pagePreviewTextBoxesProvider(key),
            [this](const auto&, const AsyncValue<std::vector<TextBoxPtr>>& next) {
                content_.textBoxes = valuesOf(next);
                emit changed();
            },
            true));
        subscriptions_.push_back(scope_->listen(
            pagePreviewImagesProvider(key),
            [this](const auto&, const AsyncValue<std::vector<ImagePtr>>& next) { watchImages(valuesOf(next)); }, true));
    }
    if (scope_ && page_) {
        const auto showBackground = [this](const auto&, const AsyncValue<QImage>& next) {
            content_.background = next.hasValue() && !next.hasError() ? next.value() : QImage();
            emit changed();
        };
        const std::optional<QString>& assetId = page_->backgroundAssetId;
        // The other backgrounds are left to the painter's template, so an asset id on them is
        // ignored. A PDF background without a page number shows page 1.
        if (assetId && !assetId->isEmpty()) {
            if (page_->background == PageBackground::pdf) {
                const std::pair<QString, qint64> pdfPage{*assetId, page_->backgroundPageNumber.value_or(1)};
                subscriptions_.push_back(scope_->listen(pdfPageThumbnailProvider(pdfPage), showBackground, true));
            } else if (page_->background == PageBackground::image) {
                subscriptions_.push_back(scope_->listen(assetImageThumbnailProvider(*assetId), showBackground, true));
            }
        }
    }
    emit changed();
}

// Needs a scope: watch() tests for one, and the other caller is a listener registered on it. Photo
// subscriptions are kept in their own list, so a new set of photos replaces them without touching
// the background or ink, and without destroying the subscription whose callback is running.
void PagePreviewSource::watchImages(const std::vector<ImagePtr>& elements)
{
    imageSubscriptions_.clear();
    thumbnails_.clear();
    imageElements_ = elements;
    for (const ImagePtr& element : imageElements_) {
        const QString assetId = element->assetId;
        // One subscription serves each asset: a photo placed three times is watched once and still
        // appears three times in rebuildImages().
        if (thumbnails_.contains(assetId))
            continue;
        thumbnails_[assetId] = QImage();
        imageSubscriptions_.push_back(scope_->listen(
            assetImageThumbnailProvider(assetId),
            [this, assetId](const auto&, const AsyncValue<QImage>& next) {
                thumbnails_[assetId] = next.hasValue() && !next.hasError() ? next.value() : QImage();
                rebuildImages();
            },
            true));
    }
    rebuildImages();
}

// Goes through the elements, not the thumbnails, so the stacking order is that of the list
// whatever order the thumbnails arrive in. With photos A, B, A and only A loaded, two entries
// result.
void PagePreviewSource::rebuildImages()
{
    content_.images.clear();
    for (const ImagePtr& element : imageElements_) {
        const auto found = thumbnails_.find(element->assetId);
        if (found != thumbnails_.end() && !found->second.isNull())
            content_.images.emplace_back(element->rect(), found->second);
    }
    emit changed();
}

// Separates pictures that share page, revision and size but were painted at different stages of
// loading: when a thumbnail arrives, its cacheKey() changes the seed and the page is drawn anew.
// The texts pointer counts because the template's labels are drawn from it.
quint64 PagePreviewSource::contentStamp(const AppLocalizations* texts) const
{
    // Every preview of a page at a revision holds the very lists its providers gave, so their
    // identities tell whether two pictures would be the same.
    const PagePreviewContent& c = content_;
    size_t seed =
        qHashMulti(0, int(c.page.background), c.page.width, c.page.height, quintptr(texts), c.background.cacheKey(),
                   c.strokes.size(), quintptr(c.strokes.empty() ? nullptr : c.strokes.front().get()),
                   c.textBoxes.size(), quintptr(c.textBoxes.empty() ? nullptr : c.textBoxes.front().get()));
    for (const auto& [rect, image] : c.images)
        seed = qHashMulti(seed, rect.x(), rect.y(), rect.width(), rect.height(), image.cacheKey());
    return quint64(seed);
}

void PagePreviewSource::paint(QPainter& painter, QSizeF size, const AppLocalizations* texts, double cornerRadius)
{
    if (!page_ || !(size.width() > 0) || !(size.height() > 0))
        return;
    // The picture is made in device pixels: 100 x 141 at a ratio of 1.5 gives 150 x 212, the 211.5
    // being rounded up to cover the last partial pixel.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
    std::shared_ptr<PagePreviewPictureCache> cache;
    if (scope_)
        cache = scope_->read(pagePreviewPictureCacheProvider);
    // The corners are cut in the cached picture: clipping to a rounded path on every paint
    // would cost more than drawing the picture.
    const auto paintPage = [&](QPainter& into) {
        if (cornerRadius > 0) {
            into.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
            into.setClipPath(clip, Qt::IntersectClip);
        }
        PagePreviewPainter(content_, texts).paint(into, size);
    };
    // Without a scope there is no cache, so the page goes straight onto the caller's painter; save
    // and restore keep the clip and hints from leaking out.
    if (!cache) {
        painter.save();
        paintPage(painter);
        painter.restore();
        return;
    }
    const PagePreviewPictureCache::Key key{page_->id,       revision_,    pixels.width(),
                                           pixels.height(), cornerRadius, contentStamp(texts)};
    std::optional<QImage> picture = cache->find(key);
    if (!picture) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage holds uninitialised pixels, and what the rounded corners cut away has to
        // stay see-through.
        image.fill(Qt::transparent);
        {
            // The painter ends with this block, before the image is shared with the cache and
            // drawn.
            QPainter into(&image);
            paintPage(into);
        }
        cache->keep(key, image);
        picture = std::move(image);
    }
    painter.drawImage(QRectF(QPointF(0, 0), size), *picture);
}

// --- PagePreview ---

PagePreview::PagePreview(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , source_(new PagePreviewSource(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    source_->setScope(&scope);
    connect(source_, &PagePreviewSource::changed, this, qOverload<>(&QWidget::update));
}

void PagePreview::setPage(NotebookPage page, qint64 revision)
{
    source_->setPage(std::move(page), revision);
}

void PagePreview::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    update();
}

void PagePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    source_->paint(painter, size(), findAppTexts(this), cornerRadius_);
}

// --- FirstPagePreview ---

FirstPagePreview::FirstPagePreview(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , sheet_(new PageSheet(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

// Tells apart nothing new, a moved revision and another notebook. Going from revision 1000 to 2000
// on one notebook keeps the subscription and hands the shown page on with 2000; another id
// subscribes afresh. An inactive subscription counts as another notebook, which covers the first
// call.
void FirstPagePreview::setNotebook(const NotebookSummary& notebook)
{
    const qint64 revision = previewRevisionOf(notebook.updatedAt);
    if (notebook.id == notebookId_ && revision == revision_ && subscription_.active())
        return;
    const bool sameNotebook = notebook.id == notebookId_ && subscription_.active();
    // Both are stored before listening, because showPage() reads revision_ when the page comes.
    notebookId_ = notebook.id;
    revision_ = revision;
    // If no preview exists yet, nothing is lost: showPage() uses the new revision_ once a page
    // arrives.
    if (sameNotebook) {
        // Only the revision moved: read the page's content again.
        if (PagePreview* shown = preview())
            shown->setPage(*shown->source()->page(), revision_);
        return;
    }
    subscription_ = scope_.listen(
        firstPageProvider(notebookId_),
        [this](const auto&, const AsyncValue<std::optional<NotebookPage>>& next) {
            showPage(next.hasValue() && !next.hasError() ? next.value() : std::nullopt);
        },
        true);
}

PagePreview* FirstPagePreview::preview() const
{
    return qobject_cast<PagePreview*>(sheet_->child());
}

void FirstPagePreview::showPage(const std::optional<NotebookPage>& page)
{
    if (!page) {
        sheet_->setAspectRatio(kA4AspectRatio);
        sheet_->setChild(nullptr);
        return;
    }
    // A page without a positive height cannot give a ratio and gets A4 proportions instead.
    const double ratio = page->height > 0 ? page->width / page->height : kA4AspectRatio;
    sheet_->setAspectRatio(ratio);
    // An existing preview is reused for the new page; a new one starts without a parent and
    // belongs to the sheet from setChild() on.
    PagePreview* shown = preview();
    if (!shown) {
        shown = new PagePreview(scope_);
        shown->setCornerRadius(kPageSheetRadius);
        sheet_->setChild(shown);
    }
    shown->setPage(*page, revision_);
}

void FirstPagePreview::resizeEvent(QResizeEvent* event)
{
    sheet_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace brivane
