/*
 * Turns mouse, tablet and touch events into strokes on a small pad and reports which input mode
 * each press suggests. The three event handlers translate their event into a PointerSample and
 * pass it to pointerDown, which starts a stroke, asks detectInputKind for the mode and emits
 * detected; moves go to extend, which lengthens the newest stroke. paintEvent draws the hint while
 * there are no strokes, and the strokes afterwards.
 */
#include "app/onboarding/input_setup_screen.h"

#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTouchEvent>

namespace brivane {

namespace {

constexpr int kMaxStrokes = 12;

} // namespace

std::optional<InputSetup> detectInputKind(const PointerSample& sample, bool tabletPenDown)
{
    switch (sample.kind) {
    case PointerKind::stylus:
    case PointerKind::invertedStylus:
        return InputSetup::pen;
    case PointerKind::touch:
        return InputSetup::touch;
    case PointerKind::mouse:
    case PointerKind::trackpad: {
        // The tablet state counts for a mouse only; a trackpad press stays a keyboard sign even
        // while the pen is down.
        if (sample.kind == PointerKind::mouse && tabletPenDown)
            return InputSetup::pen;
        // Pressure is evidence only if the device has a range, and the end values don't count,
        // since plain buttons report those too. In a range of 0 to 1, 0.4 means pen, while 0.0 and
        // 1.0 mean keyboard; with a range of 0 to 0 the pressure is ignored.
        const bool pressureRange = sample.pressureMax > sample.pressureMin;
        if (pressureRange && sample.pressure > 0.0 && sample.pressure < 1.0)
            return InputSetup::pen;
        return InputSetup::keyboard;
    }
    case PointerKind::unknown:
        break;
    }
    return std::nullopt;
}

InputTryPad::InputTryPad(std::shared_ptr<const TabletPenState> tabletPen, QWidget* parent)
    : QWidget(parent)
    , tabletPen_(std::move(tabletPen))
{
    setObjectName(QStringLiteral("input-setup-try"));
    setFixedHeight(132);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::CrossCursor);
}

void InputTryPad::setHint(const QString& hint)
{
    hint_ = hint;
    update();
}

void InputTryPad::pointerDown(const PointerSample& sample, QPointF at)
{
    // The oldest stroke goes before the new one is added, so the 13th press drops the first and
    // the count never passes 12.
    if (static_cast<int>(strokes_.size()) >= kMaxStrokes)
        strokes_.erase(strokes_.begin());
    const bool ranged = sample.pressureMax > sample.pressureMin;
    strokes_.push_back({Point{at, ranged ? sample.pressure : 0.5}});
    update();
    // Emitted last, when the stroke is already stored. A null tablet state reads as pen up, and an
    // unknown pointer leaves its stroke but emits nothing.
    if (const auto mode = detectInputKind(sample, tabletPen_ && tabletPen_->isDown()))
        emit detected(*mode);
}

void InputTryPad::extend(QPointF at, double pressure)
{
    if (strokes_.empty())
        return;
    strokes_.back().push_back(Point{at, pressure});
    update();
}

void InputTryPad::mousePressEvent(QMouseEvent* event)
{
    // Without this check one finger press could be recorded twice, the second time as a mouse, and
    // switch the detection to keyboard.
    if (event->source() != Qt::MouseEventNotSynthesized)
        return; // touch and tablet presses arrive on their own
    const bool trackpad = event->device() && event->device()->type() == QInputDevice::DeviceType::TouchPad;
    pointerDown(PointerSample{trackpad ? PointerKind::trackpad : PointerKind::mouse, event->points().first().pressure(),
                              0.0, 0.0},
                event->position());
}

void InputTryPad::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        extend(event->position(), 0.5);
}

void InputTryPad::tabletEvent(QTabletEvent* event)
{
    if (event->type() == QEvent::TabletPress) {
        const bool eraser = event->pointerType() == QPointingDevice::PointerType::Eraser;
        pointerDown(
            PointerSample{eraser ? PointerKind::invertedStylus : PointerKind::stylus, event->pressure(), 0.0, 1.0},
            event->position());
    } else if (event->type() == QEvent::TabletMove && (event->buttons() & Qt::LeftButton)) {
        extend(event->position(), event->pressure());
    }
    // Qt turns an unaccepted tablet event into a mouse event, so all of them are accepted,
    // releases included.
    event->accept();
}

bool InputTryPad::event(QEvent* event)
{
    if (event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchUpdate) {
        auto* touch = static_cast<QTouchEvent*>(event);
        if (!touch->points().isEmpty()) {
            // Only the first finger draws; further ones are ignored.
            const QPointF at = touch->points().first().position();
            if (event->type() == QEvent::TouchBegin)
                pointerDown(PointerSample{PointerKind::touch, 0.0, 0.0, 0.0}, at);
            else
                extend(at, 0.5);
        }
        // TouchBegin has to be accepted, or Qt would not deliver the updates that extend the
        // stroke.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void InputTryPad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    // Half a pixel inward puts the 1 px outline on pixel centres and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette.fieldLine, 1.0, Qt::DashLine));
    painter.setBrush(palette.field);
    painter.drawRoundedRect(box, 18, 18);
    if (strokes_.empty()) {
        QFont hand(fonts::kalam);
        hand.setPixelSize(20);
        hand.setWeight(QFont::Light);
        painter.setFont(hand);
        painter.setPen(palette.hint);
        painter.drawText(box.adjusted(20, 0, -20, 0), Qt::AlignCenter | Qt::TextWordWrap, hint_);
        return;
    }
    // A drag may continue outside the pad, so its points can lie beyond the box.
    painter.setClipRect(box);
    for (const auto& stroke : strokes_) {
        // A press without a move has no segment to draw and would be invisible without this dot.
        if (stroke.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette.accent);
            painter.drawEllipse(stroke.front().at, 2.0, 2.0);
            continue;
        }
        // Each segment takes the pressure of its end point: 0 gives a width of 1.2, the fixed 0.5
        // of mouse and touch 2.7, and 1 gives 4.2.
        for (size_t i = 1; i < stroke.size(); ++i) {
            // Width follows the pressure, so a pen stroke looks like one.
            painter.setPen(QPen(palette.accent, 1.2 + 3.0 * stroke[i].pressure, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(stroke[i - 1].at, stroke[i].at);
        }
    }
}

} // namespace brivane
