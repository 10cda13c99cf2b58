/*
 * Centres white paper of a set proportion in whatever space the widget has and lays one child over
 * it. Changes of size, ratio or child end in PageSheet::place(), which computes the box with
 * centredAspectRect() and gives the child the box's full area. The box paints the paper and renews
 * its own shadows when the palette or style changes.
 */
#include "app/library/page_sheet.h"

#include "app/ui/components/component_support.h"
#include "app/ui/theme/text_styles.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace brivane {

namespace {

// The white paper under the child; its shadows follow the theme.
class SheetBox : public QWidget {
public:
    explicit SheetBox(QWidget* parent)
        : QWidget(parent)
        , shadow_(new components::SoftShadowEffect(this))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setGraphicsEffect(shadow_);
        restyle();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()), kPageSheetRadius, kPageSheetRadius);
    }
    void showEvent(QShowEvent* event) override
    {
        restyle();
        QWidget::showEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            restyle();
        QWidget::changeEvent(event);
    }

private:
    // Runs on show as well as on palette and style changes, because the shadows are looked up
    // through the widget.
    void restyle()
    {
        const auto shadows = cardShadows(this);
        shadow_->setShadows({shadows.begin(), shadows.end()}, kPageSheetRadius);
    }

    components::SoftShadowEffect* shadow_;
};

bool usableRatio(double ratio)
{
    return ratio > 0 && std::isfinite(ratio);
}

} // namespace

QRectF centredAspectRect(QRectF space, double aspectRatio)
{
    if (!usableRatio(aspectRatio) || space.isEmpty())
        return QRectF(space.center(), QSizeF(0, 0));
    // Full width is tried first, then full height if that is too tall: a 400 x 400 space at 0.5
    // gives 400 x 800, which becomes 200 x 400 starting at x = 100.
    QSizeF size(space.width(), space.width() / aspectRatio);
    if (size.height() > space.height())
        size = QSizeF(space.height() * aspectRatio, space.height());
    return QRectF(space.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

PageSheet::PageSheet(QWidget* parent)
    : QWidget(parent)
    , box_(new SheetBox(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    place();
}

void PageSheet::setAspectRatio(double aspectRatio)
{
    // Replaced before the comparison, as NaN equals nothing and would cause a new layout each
    // time.
    aspectRatio = usableRatio(aspectRatio) ? aspectRatio : kA4AspectRatio;
    if (aspectRatio == aspectRatio_)
        return;
    aspectRatio_ = aspectRatio;
    place();
}

void PageSheet::setChild(QWidget* child)
{
    if (child == child_)
        return;
    // child_ is a QPointer, so a child already deleted elsewhere reads as null here, and deleting
    // null does nothing.
    delete child_;
    child_ = child;
    if (child_) {
        child_->setParent(box_);
        // Changing the parent hides a widget, so it has to be shown again.
        child_->show();
    }
    place();
}

void PageSheet::resizeEvent(QResizeEvent* event)
{
    place();
    QWidget::resizeEvent(event);
}

void PageSheet::place()
{
    const QRectF box = centredAspectRect(QRectF(rect()), aspectRatio_);
    box_->setGeometry(box.toRect());
    if (child_)
        child_->setGeometry(box_->rect());
}

} // namespace brivane
