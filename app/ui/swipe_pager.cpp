#include "app/ui/swipe_pager.h"

#include "app/ui/art/animation_clock.h"
#include "app/ui/art/easing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

constexpr double kDragStart = 8;      // pixels before a press becomes a drag
constexpr double kChangeShare = 0.15; // of the width, to go on to the next page
constexpr double kFlickSpeed = 0.45;  // pixels per millisecond
constexpr int kScrollSettleMs = 160;  // a pause in sideways scrolling ends the gesture

} // namespace

SwipePager::SwipePager(QWidget* parent)
    : QWidget(parent)
    , slide_(new QVariantAnimation(this))
    , scrollSettle_(new QTimer(this))
{
    setObjectName(QStringLiteral("swipePager"));
    slide_->setDuration(kSlideMs);
    slide_->setEasingCurve(kEaseOutCubic.easingCurve());
    connect(slide_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { moveTo(value.toDouble()); });
    scrollSettle_->setSingleShot(true);
    scrollSettle_->setInterval(kScrollSettleMs);
    connect(scrollSettle_, &QTimer::timeout, this, [this] { slideTo(pageAfterGesture(0), true); });
}

void SwipePager::addPage(QWidget* page)
{
    page->setParent(this);
    pages_.append(page);
    place();
}

double SwipePager::maxOffset() const
{
    return std::max(0, count() - 1) * static_cast<double>(width());
}

bool SwipePager::isAnimating() const
{
    return slide_->state() == QAbstractAnimation::Running;
}

double SwipePager::position() const
{
    return width() > 0 ? offset_ / width() : index_;
}

void SwipePager::setCurrentIndex(int index, bool animate)
{
    slideTo(index, animate);
}

void SwipePager::slideTo(int index, bool animate)
{
    if (pages_.isEmpty())
        return;
    index = std::clamp(index, 0, count() - 1);
    const bool changed = index != index_;
    index_ = index;
    const double target = index * static_cast<double>(width());
    slide_->stop();
    if (!animate || animationsDisabled() || !isVisible() || offset_ == target) {
        moveTo(target);
    } else {
        slide_->setStartValue(offset_);
        slide_->setEndValue(target);
        slide_->start();
    }
    if (changed)
        emit currentChanged(index_);
}

void SwipePager::moveTo(double offset)
{
    offset_ = offset;
    place();
}

void SwipePager::place()
{
    const int w = width();
    const int h = height();
    for (int i = 0; i < pages_.size(); ++i) {
        const double x = i * static_cast<double>(w) - offset_;
        QWidget* page = pages_[i];
        page->setGeometry(static_cast<int>(std::lround(x)), 0, w, h);
        // Pages out of sight are hidden, so their animations rest.
        page->setVisible(x > -w && x < w);
    }
}

void SwipePager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    slide_->stop();
    moveTo(index_ * static_cast<double>(width()));
}

int SwipePager::pageAfterGesture(double velocity) const
{
    if (width() <= 0)
        return index_;
    const double moved = offset_ / width() - index_;
    int target = index_;
    if (velocity > kFlickSpeed || moved > kChangeShare)
        target = index_ + std::max(1, static_cast<int>(std::lround(moved)));
    else if (velocity < -kFlickSpeed || moved < -kChangeShare)
        target = index_ + std::min(-1, static_cast<int>(std::lround(moved)));
    return std::clamp(target, 0, count() - 1);
}

void SwipePager::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || pages_.isEmpty()) {
        event->ignore();
        return;
    }
    pressed_ = true;
    dragging_ = false;
    pressAt_ = mapFromGlobal(event->globalPosition());
    lastAt_ = pressAt_;
    lastMs_ = clock_();
    velocity_ = 0;
    // The press reached the pager because the page under it did not take it; that page still
    // receives the rest of the gesture, so the pager watches it on the way there.
    qApp->installEventFilter(this);
    event->accept();
}

void SwipePager::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) {
        event->ignore();
        return;
    }
    follow(event->globalPosition());
    event->accept();
}

void SwipePager::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_) {
        event->ignore();
        return;
    }
    if (dragging_)
        finishDrag();
    endPress();
    event->accept();
}

bool SwipePager::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!pressed_ || (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonRelease) {
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (!dragging_) {
            endPress(); // a tap: the page under the pointer has it
            return false;
        }
        finishDrag();
        endPress();
        return true;
    }
    if (!dragging_)
        return false; // until the drag starts, the move goes its usual way (up to the pager)
    follow(mouse->globalPosition());
    return true;
}

void SwipePager::follow(const QPointF& globalAt)
{
    const QPointF at = mapFromGlobal(globalAt);
    const QPointF delta = at - pressAt_;
    if (!dragging_) {
        if (std::abs(delta.x()) < kDragStart || std::abs(delta.x()) < std::abs(delta.y()))
            return;
        dragging_ = true;
        slide_->stop();
        pressOffset_ = offset_;
        pressAt_ = at;
    }
    const qint64 now = clock_();
    if (now > lastMs_)
        velocity_ = -(at.x() - lastAt_.x()) / static_cast<double>(now - lastMs_);
    lastAt_ = at;
    lastMs_ = now;
    double offset = pressOffset_ - (at.x() - pressAt_.x());
    // Past the first and last page the row resists, moving a third as far.
    if (offset < 0)
        offset /= 3;
    else if (offset > maxOffset())
        offset = maxOffset() + (offset - maxOffset()) / 3;
    moveTo(offset);
}

void SwipePager::finishDrag()
{
    dragging_ = false;
    // A pause before letting go is no flick.
    const double velocity = clock_() - lastMs_ > 80 ? 0.0 : velocity_;
    slideTo(pageAfterGesture(velocity), true);
}

void SwipePager::endPress()
{
    pressed_ = false;
    dragging_ = false;
    qApp->removeEventFilter(this);
}

void SwipePager::wheelEvent(QWheelEvent* event)
{
    if (event->phase() == Qt::ScrollEnd && scrollSettle_->isActive()) {
        scrollSettle_->stop();
        slideTo(pageAfterGesture(0), true);
        event->accept();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool sideways =
        !pixels.isNull() ? std::abs(pixels.x()) > std::abs(pixels.y()) : std::abs(angle.x()) > std::abs(angle.y());
    if (!sideways || pages_.isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    if (pixels.isNull()) {
        // A wheel that tilts: one page per notch.
        wheelSteps_ += angle.x();
        if (std::abs(wheelSteps_) >= 120) {
            const int step = wheelSteps_ > 0 ? -1 : 1;
            wheelSteps_ = 0;
            slideTo(index_ + step, true);
        }
        return;
    }
    // A trackpad: the row follows the fingers, then settles when they lift or pause. The
    // inertia that follows a lifted gesture is left out; the settling slide replaces it.
    if (event->phase() == Qt::ScrollMomentum)
        return;
    slide_->stop();
    moveTo(std::clamp(offset_ - pixels.x(), 0.0, maxOffset()));
    if (event->phase() == Qt::ScrollEnd) {
        scrollSettle_->stop();
        slideTo(pageAfterGesture(0), true);
    } else {
        scrollSettle_->start();
    }
}

} // namespace brivane
