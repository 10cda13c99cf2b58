/*
 * Draws the strip between two panes and turns pointer input and assistive actions into callbacks,
 * without moving the split itself. A left press is remembered, movement past a small threshold
 * along the axis makes it a drag, and onDrag then receives the distance since the last report. The
 * ratio kept here serves only the announced value and changes only through setRatio. Hover and
 * drag both lead to animateActive, which moves activeShare_ between 0 and 1; thickness and colour
 * are computed from that share at each paint. The free functions turn a ratio into text, limits
 * and layout shares.
 */
#include "app/editor/pane/split_view_divider.h"

#include "app/l10n/app_texts_scope.h"
#include "app/ui/theme/app_theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QEvent>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

constexpr double kHandleLength = 44;
constexpr double kHandleThin = 4;
constexpr double kHandleThick = 6;
constexpr double kHandleRadius = 3;
// How far a press moves before it counts as a drag: a mouse is precise, a finger or pen is not.
constexpr double kMouseSlop = 1;
constexpr double kTouchSlop = 18;

// An event without a device counts as a mouse and gets the small threshold.
double slopOf(const QMouseEvent& event)
{
    const QPointingDevice* device = event.pointingDevice();
    return device && device->type() != QInputDevice::DeviceType::Mouse ? kTouchSlop : kMouseSlop;
}

// The divider's node for assistive technology: its label, the ratio as the value, and
// increase/decrease actions that step the ratio by 5 %.
class DividerAccessible : public QAccessibleWidget {
public:
    explicit DividerAccessible(SplitViewDivider* divider)
        : QAccessibleWidget(divider, QAccessible::Slider)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return divider()->valueText();
        if (kind == QAccessible::Name)
            return divider()->label();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        // The divider's own two actions come first, and those of the base class stay available
        // after them; doAction hands on whatever it does not know in the same way.
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == increaseAction())
            divider()->increase();
        else if (action == decreaseAction())
            divider()->decrease();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    SplitViewDivider* divider() const { return static_cast<SplitViewDivider*>(widget()); }
};

// Qt asks the installed factories about many kinds of objects, so null means "not mine" and lets
// it look further. The class name check is what makes the static casts here and in divider()
// valid.
QAccessibleInterface* dividerAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(SplitViewDivider::staticMetaObject.className()) && object && object->isWidgetType())
        return new DividerAccessible(static_cast<SplitViewDivider*>(object));
    return nullptr;
}

} // namespace

QString ratioPercentText(double ratio)
{
    // Clamping a NaN would give NaN again, and rounding that to an integer has no defined result,
    // so it is caught first and shown as 0%. A ratio of 0.456 gives 46%.
    const double clamped = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
    return QString::number(static_cast<int>(std::lround(clamped * 100))) + QLatin1Char('%');
}

double clampSplit(double fraction, double extent)
{
    // Each side keeps at least 240 pixels, but never less than a fifth and never more than half.
    // An extent of 800 gives 240 / 800 = 0.3, so the fraction stays within 0.3 to 0.7; 1600 gives
    // 0.15, raised to 0.2; 400 gives 0.6, lowered to 0.5, which leaves only an even split. The cap
    // at 0.5 also keeps the lower limit from passing the upper one, which std::clamp requires.
    const double least = extent > 0 ? std::clamp(240.0 / extent, 0.2, 0.5) : 0.5;
    // A ratio that is no number (a division by a zero extent upstream) shares evenly.
    if (std::isnan(fraction))
        return 0.5;
    return std::clamp(fraction, least, 1.0 - least);
}

std::pair<int, int> splitFlexes(double ratio)
{
    const double clamped = std::isnan(ratio) ? 0.5 : std::clamp(ratio, 0.0, 1.0);
    const int first = static_cast<int>(std::lround(clamped * 1000));
    // The second share is the remainder, not a rounding of its own, so the two always add up to
    // 1000: 0.3337 gives 334 and 666.
    return {first, 1000 - first};
}

SplitViewDivider::SplitViewDivider(Qt::Orientation axis, QWidget* parent)
    : QWidget(parent)
    , axis_(axis)
    , animation_(new QVariantAnimation(this))
    , tooltip_(new QTimer(this))
{
    // A function-local static runs its initialiser once, so the factory is installed with the
    // first divider and not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(dividerAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;

    setMouseTracking(true); // hovering without a button widens the handle
    setAttribute(Qt::WA_Hover);
    if (axis_ == Qt::Horizontal) {
        setFixedWidth(kThickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setCursor(Qt::SplitHCursor);
    } else {
        setFixedHeight(kThickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::SplitVCursor);
    }
    animation_->setDuration(kAnimationMs);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        activeShare_ = value.toDouble();
        update();
    });
    tooltip_->setObjectName(QStringLiteral("dividerTooltipTimer"));
    tooltip_->setSingleShot(true);
    tooltip_->setInterval(kTooltipDelayMs);
    connect(tooltip_, &QTimer::timeout, this, [this] { showTooltip(); });
    retranslate();
}

SplitViewDivider::~SplitViewDivider() = default;

void SplitViewDivider::setRatio(double ratio)
{
    if (ratio == ratio_)
        return;
    ratio_ = ratio;
    setAccessibleDescription(valueText());
    // The event is built only while assistive technology is listening; the description above is
    // kept current either way.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, valueText());
        QAccessible::updateAccessibility(&event);
    }
}

QString SplitViewDivider::label() const
{
    const AppLocalizations* texts = findAppTexts(this);
    return texts ? texts->inkSplitDividerHint() : QString();
}

// Only asks for a step: ratio_ stays as it is until setRatio is called with the result.
void SplitViewDivider::increase()
{
    if (onStep)
        onStep(kStep);
}

void SplitViewDivider::decrease()
{
    if (onStep)
        onStep(-kStep);
}

double SplitViewDivider::along(QPointF point) const
{
    return axis_ == Qt::Horizontal ? point.x() : point.y();
}

double SplitViewDivider::across(QPointF point) const
{
    return axis_ == Qt::Horizontal ? point.y() : point.x();
}

double SplitViewDivider::handleThickness() const
{
    // Runs from 4 at rest to 6 when fully active; a share of 0.5 gives 5.
    return kHandleThin + (kHandleThick - kHandleThin) * activeShare_;
}

QColor SplitViewDivider::handleColor() const
{
    const AppPalette& palette = appPaletteOf(this);
    return lerpColor(palette.controlMuted, palette.accent, activeShare_);
}

QRectF SplitViewDivider::handleRect() const
{
    const double thickness = handleThickness();
    const QSizeF size = axis_ == Qt::Horizontal ? QSizeF(thickness, kHandleLength) : QSizeF(kHandleLength, thickness);
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

void SplitViewDivider::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    animateActive();
}

void SplitViewDivider::setDragging(bool dragging)
{
    if (dragging == dragging_)
        return;
    dragging_ = dragging;
    animateActive();
}

void SplitViewDivider::animateActive()
{
    const double target = isActive() ? 1.0 : 0.0;
    animation_->stop();
    // Nobody would see the animation while the divider is hidden, so the share jumps straight to
    // its end value.
    if (!isVisible()) {
        activeShare_ = target;
        update();
        return;
    }
    // Starting from the current share avoids a jump when the pointer leaves or returns halfway
    // through an animation.
    animation_->setStartValue(activeShare_);
    animation_->setEndValue(target);
    animation_->start();
}

// The common way out of a press, whether or not it became a drag. Both parts are cleared, as a
// leftover pressAt_ would let a later move start a drag without a new press.
void SplitViewDivider::cancelDrag()
{
    pressAt_.reset();
    setDragging(false);
}

void SplitViewDivider::showTooltip()
{
    // The state is checked again when the timer fires, so that no tooltip appears during a press
    // or after the pointer has left.
    if (hovered_ && !dragging_ && !pressAt_)
        QToolTip::showText(QCursor::pos(), label(), this);
}

void SplitViewDivider::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    tooltip_->start();
    QWidget::enterEvent(event);
}

void SplitViewDivider::leaveEvent(QEvent* event)
{
    setHovered(false);
    tooltip_->stop();
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

void SplitViewDivider::mousePressEvent(QMouseEvent* event)
{
    tooltip_->stop();
    QToolTip::hideText();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressAt_ = event->position();
    lastAt_ = event->position();
    event->accept();
}

void SplitViewDivider::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (!(event->buttons() & Qt::LeftButton)) {
        // Resting over the strip: the tooltip waits for the pointer to stay still.
        if (hovered_ && !QToolTip::isVisible())
            tooltip_->start();
        return;
    }
    if (dragging_) {
        const double delta = along(at) - along(lastAt_);
        lastAt_ = at;
        if (delta != 0 && onDrag)
            onDrag(delta);
        return;
    }
    if (!pressAt_)
        return;
    const double moved = std::abs(along(at) - along(*pressAt_));
    const double sideways = std::abs(across(at) - across(*pressAt_));
    const double slop = slopOf(*event);
    // For a finger pressed at 100, a move to 112 is below the threshold of 18 and does nothing,
    // while 119 starts the drag. The first delta is measured from the press and is 19, so the
    // distance covered while waiting is not lost. An exact diagonal counts as along the axis.
    if (moved >= slop && moved >= sideways) {
        setDragging(true);
        const double delta = along(at) - along(*pressAt_);
        lastAt_ = at;
        if (onDrag)
            onDrag(delta);
    } else if (sideways >= slop) {
        pressAt_.reset(); // a drag across the axis is not the divider's
    }
}

void SplitViewDivider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        cancelDrag();
    QWidget::mouseReleaseEvent(event);
}

void SplitViewDivider::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt delivers the second press of a double click as this event instead of a press, so no
    // pressAt_ is set and moving before the release starts no drag.
    cancelDrag();
    if (onDoubleTap)
        onDoubleTap();
    event->accept();
}

void SplitViewDivider::hideEvent(QHideEvent* event)
{
    tooltip_->stop();
    // The release or leave event may not reach a hidden widget, so both states are cleared here;
    // otherwise the divider could come back still dragging or highlighted.
    cancelDrag();
    setHovered(false);
    QWidget::hideEvent(event);
}

void SplitViewDivider::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::ParentChange:
        retranslate();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled())
            cancelDrag();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

bool SplitViewDivider::event(QEvent* event)
{
    // The divider shows its tooltip on its own timer.
    if (event->type() == QEvent::ToolTip)
        return true;
    // After a cancelled touch or a lost mouse grab no release may follow, so the drag is ended
    // here.
    if (event->type() == QEvent::TouchCancel || event->type() == QEvent::UngrabMouse)
        cancelDrag();
    // The catalogue may be out of reach until the divider sits in its window, so the label is
    // taken again on show.
    if (event->type() == QEvent::Show)
        retranslate();
    return QWidget::event(event);
}

void SplitViewDivider::retranslate()
{
    setAccessibleName(label());
    setAccessibleDescription(valueText());
}

void SplitViewDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(handleColor());
    // At the full thickness of 6 the radius of 3 is half of it, which makes the handle's ends
    // fully round.
    painter.drawRoundedRect(handleRect(), kHandleRadius, kHandleRadius);
}

} // namespace brivane
