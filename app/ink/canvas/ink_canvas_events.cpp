// The canvas's input events: Qt's tablet, mouse, touch, wheel and native gesture events turned
// into the canvas's pointer handlers (ink_canvas_gestures.cpp). A pen, the mouse and each finger
// get pointer ids of their own; mouse copies of touch and pen input are dropped.

#include "app/ink/canvas/ink_canvas.h"

#include "app/ink/canvas/ink_canvas_state.h"
#include "platform/channels/messenger.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

namespace brivane {

namespace {

// A wheel notch (120 eighths of a degree) pans this many pixels: three lines of 20.
constexpr double kWheelNotchPixels = 60;

int buttonBits(Qt::MouseButtons buttons)
{
    int bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= kPrimaryButton;
    if (buttons & Qt::RightButton)
        bits |= kSecondaryButton;
    if (buttons & Qt::MiddleButton)
        bits |= kMiddleButton;
    return bits;
}

std::chrono::microseconds timeOf(const QInputEvent* event)
{
    return std::chrono::microseconds(qint64(event->timestamp()) * 1000);
}

bool reportsPressure(const QPointingDevice* device)
{
    return device && device->capabilities().testFlag(QInputDevice::Capability::Pressure);
}

CanvasPointerEvent pointerOf(const QSinglePointEvent* event, int id, InkPointerKind kind, double pressure)
{
    CanvasPointerEvent pointer;
    pointer.pointerId = id;
    pointer.kind = kind;
    pointer.position = event->position();
    pointer.buttons = buttonBits(event->buttons());
    pointer.pressure = pressure;
    pointer.pressureMin = 0;
    pointer.pressureMax = reportsPressure(event->pointingDevice()) ? 1 : 0;
    pointer.time = timeOf(event);
    return pointer;
}

} // namespace

bool InkCanvas::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return touchEvent(static_cast<QTouchEvent*>(event)) || QWidget::event(event);
    case QEvent::NativeGesture:
        nativeGestureEvent(static_cast<QNativeGestureEvent*>(event));
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

bool InkCanvas::touchEvent(QTouchEvent* event)
{
    State& s = *state_;
    const QPointingDevice* device = event->pointingDevice();
    if (device && device->type() == QInputDevice::DeviceType::TouchPad)
        return false; // trackpad fingers arrive as wheel and gesture events
    if (event->type() == QEvent::TouchBegin && !event->points().isEmpty() &&
        s.onOverlay(event->points().first().position()))
        return false; // left to the editor or the bar, as the mouse presses Qt makes of it
    const std::chrono::microseconds time = timeOf(event);
    auto pointerFor = [time](const QEventPoint& point) {
        CanvasPointerEvent pointer;
        pointer.pointerId = kTouchPointerIdBase + point.id();
        pointer.kind = InkPointerKind::touch;
        pointer.position = point.position();
        pointer.buttons = kPrimaryButton;
        pointer.time = time;
        return pointer;
    };
    if (event->type() == QEvent::TouchCancel) {
        const QSet<int> down = std::exchange(s.touchesDown, {});
        for (int id : down) {
            CanvasPointerEvent pointer;
            pointer.pointerId = id;
            pointer.kind = InkPointerKind::touch;
            pointer.time = time;
            s.pointerCancel(pointer);
        }
        event->accept();
        return true;
    }
    for (const QEventPoint& point : event->points()) {
        const CanvasPointerEvent pointer = pointerFor(point);
        switch (point.state()) {
        case QEventPoint::Pressed:
            s.touchesDown.insert(pointer.pointerId);
            s.pointerDown(pointer);
            break;
        case QEventPoint::Updated:
            if (s.touchesDown.contains(pointer.pointerId))
                s.pointerMove(pointer);
            break;
        case QEventPoint::Released:
            if (s.touchesDown.remove(pointer.pointerId))
                s.pointerUp(pointer);
            break;
        default:
            break;
        }
    }
    event->accept();
    return true;
}

void InkCanvas::nativeGestureEvent(QNativeGestureEvent* event)
{
    State& s = *state_;
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        s.handlePanZoomStart(event->position());
        break;
    case Qt::ZoomNativeGesture:
        if (!s.trackpad)
            s.handlePanZoomStart(event->position());
        s.trackpad->scale *= 1 + event->value();
        s.handlePanZoomUpdate(event->position(), s.trackpad->pan, s.trackpad->scale);
        break;
    case Qt::PanNativeGesture:
        if (!s.trackpad)
            s.handlePanZoomStart(event->position());
        s.trackpad->pan += event->delta();
        s.handlePanZoomUpdate(event->position(), s.trackpad->pan, s.trackpad->scale);
        break;
    case Qt::EndNativeGesture:
        s.handlePanZoomEnd();
        break;
    default:
        break; // rotation is not used; smart zoom and swipes are not canvas gestures
    }
    event->accept();
}

void InkCanvas::tabletEvent(QTabletEvent* event)
{
    State& s = *state_;
    event->accept(); // no mouse events are made of it
    const InkPointerKind kind = event->pointerType() == QPointingDevice::PointerType::Eraser
        ? InkPointerKind::invertedStylus
        : InkPointerKind::stylus;
    const CanvasPointerEvent pointer = pointerOf(event, kPenPointerId, kind, event->pressure());
    switch (event->type()) {
    case QEvent::TabletPress:
        if (!s.penDown) {
            s.penDown = true;
            s.pointerDown(pointer);
        }
        break;
    case QEvent::TabletMove:
        if (s.penDown)
            s.pointerMove(pointer);
        else
            s.hoverAt(pointer);
        break;
    case QEvent::TabletRelease:
        if (s.penDown && event->buttons() == Qt::NoButton) {
            s.penDown = false;
            s.pointerUp(pointer);
        }
        break;
    default:
        break;
    }
}

void InkCanvas::mousePressEvent(QMouseEvent* event)
{
    State& s = *state_;
    event->accept();
    // Touch and pen presses arrive as their own events; the mouse copies of them are dropped.
    if (event->source() != Qt::MouseEventNotSynthesized || s.mouseDown)
        return;
    s.mouseDown = true;
    // The host reports on the tablet channel whether a pen made this very press, but its
    // message is queued behind the press; deliver it first so the press is judged by its own
    // report, not by the previous one.
    if (event->button() == Qt::LeftButton)
        QCoreApplication::sendPostedEvents(&Messenger::instance().appEnd(), QEvent::MetaCall);
    s.pointerDown(pointerOf(event, kMousePointerId, InkPointerKind::mouse, event->points().first().pressure()));
}

void InkCanvas::mouseMoveEvent(QMouseEvent* event)
{
    State& s = *state_;
    event->accept();
    if (event->source() != Qt::MouseEventNotSynthesized)
        return;
    const CanvasPointerEvent pointer =
        pointerOf(event, kMousePointerId, InkPointerKind::mouse, event->points().first().pressure());
    if (s.mouseDown)
        s.pointerMove(pointer);
    else
        s.hoverAt(pointer);
}

void InkCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    State& s = *state_;
    event->accept();
    if (event->source() != Qt::MouseEventNotSynthesized || !s.mouseDown || event->buttons() != Qt::NoButton)
        return;
    s.mouseDown = false;
    s.pointerUp(pointerOf(event, kMousePointerId, InkPointerKind::mouse, event->points().first().pressure()));
}

void InkCanvas::wheelEvent(QWheelEvent* event)
{
    // Scroll deltas grow as the content moves up: the opposite of Qt's wheel angle.
    const QPointF delta = !event->pixelDelta().isNull() ? -QPointF(event->pixelDelta())
                                                        : -QPointF(event->angleDelta()) / 120.0 * kWheelNotchPixels;
    state_->handleScroll(event->position(), delta, event->modifiers());
    event->accept();
}

void InkCanvas::leaveEvent(QEvent* event)
{
    state_->setHover(std::nullopt);
    QWidget::leaveEvent(event);
}

} // namespace brivane
