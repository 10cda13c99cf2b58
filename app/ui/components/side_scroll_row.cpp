#include "app/ui/components/side_scroll_row.h"

#include "platform/widgets/see_through_scroll.h"

#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace brivane {

namespace {

constexpr int kBarHeight = 6;
constexpr int kBarGap = 2;

} // namespace

SideScrollRow::SideScrollRow(QWidget* parent)
    : QScrollArea(parent)
    , row_(new QWidget)
{
    setObjectName(QStringLiteral("sideScrollRow"));
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setFixedHeight(kBarHeight);
    horizontalScrollBar()->setSingleStep(48);
    setSeeThroughScrollContent(this, row_);
    setFocusPolicy(Qt::NoFocus);
}

int SideScrollRow::heightFor(int rowHeight) const
{
    // A style that sets its bars apart from the content takes that room out of the viewport.
    const int spacing = style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this)
        ? style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this)
        : 0;
    return rowHeight + std::max(kBarGap, spacing) + std::max(kBarHeight, horizontalScrollBar()->sizeHint().height());
}

void SideScrollRow::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = horizontalScrollBar();
    const QPoint angle = event->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    const bool canMove = delta > 0 ? bar->value() > bar->minimum() : bar->value() < bar->maximum();
    if (delta == 0 || !canMove) {
        event->ignore(); // the page around it scrolls instead
        return;
    }
    // A notch of the wheel moves about a chip; a touchpad's pixel deltas move as far as they say.
    const QPoint pixels = event->pixelDelta();
    const int pixelDelta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    const int step = pixelDelta != 0 ? pixelDelta : delta * bar->singleStep() / 120;
    bar->setValue(bar->value() - step);
    event->accept();
}

bool SideScrollRow::focusNextPrevChild(bool next)
{
    const bool moved = QScrollArea::focusNextPrevChild(next);
    if (QWidget* focused = focusWidget(); focused && row_->isAncestorOf(focused))
        ensureWidgetVisible(focused, 24, 0);
    return moved;
}

} // namespace brivane
