#include "app/editor/pane/neighbour_page_peek.h"

#include "app/editor/pane/internal/pane_widgets.h"
#include "app/l10n/app_texts_scope.h"
#include "app/notebook/page_templates.h"
#include "app/pages/pdf/pdf_backgrounds.h"
#include "app/ui/components/component_support.h"
#include "platform/providers/provider_container.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

bool hasArea(QSizeF size)
{
    return size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) && std::isfinite(size.height());
}

} // namespace

QRectF neighbourPageRect(const InkViewport& viewport, QSizeF pageSize, bool next)
{
    if (!hasArea(pageSize))
        return {};
    const double scale = viewport.fitScaleFor(pageSize) * viewport.zoom;
    const QSizeF size = pageSize * scale;
    const double x = InkViewport::clampPan(viewport.pan.x(), size.width(), viewport.viewSize.width());
    const QRectF current = viewport.pageRectInView();
    const double y =
        next ? current.bottom() + NeighbourPagePeek::kGap : current.top() - NeighbourPagePeek::kGap - size.height();
    return QRectF(QPointF(x, y), size);
}

// --- NeighbourPageSheet ---

NeighbourPageSheet::NeighbourPageSheet(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new components::SoftShadowEffect(this);
    shadow->setShadows({BoxShadow{QColor(0, 0, 0, 51), QPointF(0, 1), 3, 0}}, 0);
    setGraphicsEffect(shadow);
    hide();
}

void NeighbourPageSheet::setPage(std::optional<NotebookPage> page, ProviderContainer* scope)
{
    const bool sameBackground = page && page_ && page->background == page_->background &&
        page->backgroundAssetId == page_->backgroundAssetId &&
        page->backgroundPageNumber == page_->backgroundPageNumber;
    page_ = std::move(page);
    if (!sameBackground || scope != scope_) {
        scope_ = scope;
        watchBackground(scope);
    }
    update();
}

void NeighbourPageSheet::watchBackground(ProviderContainer* scope)
{
    subscription_.close();
    background_ = QImage();
    if (!scope || !page_ || !page_->backgroundAssetId || page_->backgroundAssetId->isEmpty())
        return;
    const auto show = [this](const std::optional<AsyncValue<QImage>>&, const AsyncValue<QImage>& next) {
        // A failed thumbnail leaves the sheet white; the last good one stays while reloading.
        if (next.hasValue() && !next.hasError()) {
            background_ = next.value();
            update();
        }
    };
    if (page_->background == PageBackground::pdf) {
        const std::pair<QString, qint64> key{*page_->backgroundAssetId, page_->backgroundPageNumber.value_or(1)};
        subscription_ = scope->listen(pdfPageThumbnailProvider(key), show, true);
    } else if (page_->background == PageBackground::image) {
        subscription_ = scope->listen(assetImageThumbnailProvider(*page_->backgroundAssetId), show, true);
    }
}

void NeighbourPageSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    painter.fillRect(box, Qt::white);
    if (!page_ || page_->width <= 0)
        return;
    if (!background_.isNull())
        painter.drawImage(box, background_);
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const QSizeF pageSize(page_->width, page_->height);
    if (const auto picture = templatePicture(page_->background, pageSize, *texts)) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(box);
        const double scale = box.width() / page_->width;
        painter.scale(scale, scale);
        painter.drawPicture(0, 0, *picture);
    }
}

// --- NeighbourPagePeek ---

NeighbourPagePeek::NeighbourPagePeek(InkViewport* viewport, QWidget* parent)
    : QWidget(parent)
    , viewport_(viewport)
    , previous_(new NeighbourPageSheet(this))
    , next_(new NeighbourPageSheet(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    if (viewport_)
        listener_ = viewport_->addListener([this] { relayout(); });
}

NeighbourPagePeek::~NeighbourPagePeek()
{
    if (viewport_ && listener_)
        viewport_->removeListener(listener_);
}

void NeighbourPagePeek::setNeighbours(std::optional<NotebookPage> previous, std::optional<NotebookPage> next)
{
    previous_->setPage(std::move(previous), scope_);
    next_->setPage(std::move(next), scope_);
    relayout();
}

void NeighbourPagePeek::setThumbnailScope(ProviderContainer* scope)
{
    if (scope == scope_)
        return;
    scope_ = scope;
    previous_->setPage(previous_->page(), scope_);
    next_->setPage(next_->page(), scope_);
}

void NeighbourPagePeek::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void NeighbourPagePeek::relayout()
{
    const double offset = viewport_ ? viewport_->pageTurnOffset : 0;
    place(previous_, false, offset > 0);
    place(next_, true, offset < 0);
}

void NeighbourPagePeek::place(NeighbourPageSheet* sheet, bool next, bool visible)
{
    if (!viewport_ || !sheet->page()) {
        sheet->hide();
        return;
    }
    const QRectF rect = neighbourPageRect(*viewport_, QSizeF(sheet->page()->width, sheet->page()->height), next);
    // Laid out even while hidden, so it stands in place the moment the pull starts.
    sheet->setGeometry(QRect(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height())));
    sheet->setVisible(visible && !rect.isEmpty());
}

} // namespace brivane
