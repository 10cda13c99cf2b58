/*
 * Places the previous page above the current one and the next page below it, and shows the one
 * that a page turn uncovers. A change of the viewport, of the widget's size or of the neighbours
 * ends in relayout(), which reads the turn offset and places both sheets. Each sheet draws its
 * page through a preview source, whose change signal repaints it.
 */
#include "app/editor/pane/neighbour_page_peek.h"

#include "app/editor/pane/internal/pane_widgets.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/component_support.h"
#include "platform/providers/provider_container.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

// NaN fails the comparison with 0; the last two tests keep out infinite sizes, which would pass
// it.
bool hasArea(QSizeF size)
{
    return size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) && std::isfinite(size.height());
}

} // namespace

QRectF neighbourPageRect(const InkViewport& viewport, QSizeF pageSize, bool next)
{
    if (!hasArea(pageSize))
        return {};
    // The neighbour is fitted by its own size and then takes the current zoom. Its own width also
    // limits the shared pan, so it can lie further left or right than the current page.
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
    , preview_(new PagePreviewSource(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new components::SoftShadowEffect(this);
    shadow->setShadows({BoxShadow{QColor(0, 0, 0, 51), QPointF(0, 1), 3, 0}}, 0);
    setGraphicsEffect(shadow);
    connect(preview_, &PagePreviewSource::changed, this, qOverload<>(&QWidget::update));
    // Hidden until place() decides, since a child widget would otherwise appear together with its
    // parent.
    hide();
}

void NeighbourPageSheet::setPage(std::optional<NotebookPage> page, ProviderContainer* scope, qint64 revision)
{
    preview_->setScope(scope);
    preview_->setPage(std::move(page), revision);
    update();
}

void NeighbourPageSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box(rect());
    painter.fillRect(box, Qt::white);
    painter.setClipRect(box);
    preview_->paint(painter, box.size(), findAppTexts(this));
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
    // The listener captures this object, so it has to be removed before the object is gone.
    if (viewport_ && listener_)
        viewport_->removeListener(listener_);
}

void NeighbourPagePeek::setNeighbours(std::optional<NotebookPage> previous, std::optional<NotebookPage> next,
                                      std::optional<qint64> revision)
{
    // Without a revision from the caller, a changed neighbour gets a new value by counting down,
    // for example from -1 to -2, and unchanged ones keep the old value. The comparison has to come
    // before setPage() replaces the old pages.
    if (revision)
        revision_ = *revision;
    else if (previous != previous_->page() || next != next_->page())
        --revision_; // below the editor's own revisions, which count up from 0
    previous_->setPage(std::move(previous), scope_, revision_);
    next_->setPage(std::move(next), scope_, revision_);
    relayout();
}

void NeighbourPagePeek::setThumbnailScope(ProviderContainer* scope)
{
    if (scope == scope_)
        return;
    scope_ = scope;
    previous_->setPage(previous_->page(), scope_, revision_);
    next_->setPage(next_->page(), scope_, revision_);
}

void NeighbourPagePeek::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void NeighbourPagePeek::relayout()
{
    const double offset = viewport_ ? viewport_->pageTurnOffset : 0;
    // A positive offset moves the page down and uncovers the previous one above it; a negative one
    // uncovers the next one below. At 0, or without a viewport, both stay hidden.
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
    // A page size without area gives an empty rectangle, which keeps the sheet hidden even during
    // a pull.
    sheet->setVisible(visible && !rect.isEmpty());
}

} // namespace brivane
