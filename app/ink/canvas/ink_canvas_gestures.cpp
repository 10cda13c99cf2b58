// The canvas's pointer handlers: routing of presses, the active pointer's moves and end, the
// hold-still snap, taps, wheel and trackpad. Everything runs on the UI thread, synchronously.

#include "app/ink/canvas/canvas_text_boxes.h"
#include "app/ink/canvas/ink_canvas_state.h"
#include "app/ink/canvas/stroke_capture.h"
#include "app/ink/canvas/text_box_editor.h"
#include "app/ink/canvas/viewport_navigation.h"
#include "app/ink/playback_binding.h"
#include "app/ink/tools/ink_eraser.h"
#include "app/ink/tools/selection_action_bar.h"
#include "app/notebook/stroke_painter.h"

#include <QLineF>

#include <cmath>
#include <numbers>

namespace brivane {

namespace {

// Half a second, counted anew whenever a drawing pointer leaves the slop circle around its anchor.
constexpr int kHoldMs = 500;
constexpr double kHoldSlop = 6;        // view pixels the pen may wander while holding still
constexpr double kTextTapSlop = 20;    // view pixels between press and release of a text tap
constexpr double kRulerEdgeReach = 18; // view pixels from a ruler edge that make a stroke follow it
constexpr std::chrono::microseconds kDoubleTapTimeout{300'000};
constexpr double kDoubleTapSlop = 40;
constexpr int kWheelWindowMs = 200;

// The frame is grown by 4 pixels on each side, so a press just beside the widget still counts as
// on it. A null or hidden widget contains nothing.
bool grownContains(const QWidget* widget, QPointF viewPos)
{
    return widget && widget->isVisible() && QRectF(widget->geometry()).adjusted(-4, -4, 4, 4).contains(viewPos);
}

} // namespace

TouchGestureTracker& InkCanvas::State::gestureTracker()
{
    // The tracker keeps a reference to the viewport it moves, so it is compared by address and
    // rebuilt once the inputs name another one. The old tracker is reset before it is replaced.
    if (!tracker || &tracker->viewport() != &viewport()) {
        if (tracker)
            tracker->reset();
        tracker = std::make_unique<TouchGestureTracker>(
            viewport(), [this](int count, QPointF position, std::chrono::microseconds time) {
                handleCanvasTap(count, position, time);
            });
    }
    return *tracker;
}

// Returns null unless the canvas is editable and the ruler is shown, so callers need only the null
// test. The ruler is placed for the current page size before it is handed out.
InkRuler* InkCanvas::State::visibleRuler()
{
    if (!editable() || !settings().rulerVisible)
        return nullptr;
    InkRuler& ruler = settings().ruler();
    placeRulerIfNeeded(ruler, viewport().pageSize);
    return &ruler;
}

bool InkCanvas::State::onOverlay(QPointF viewPos) const
{
    if (controller().editedTextBox() && grownContains(editor.data(), viewPos))
        return true;
    return controller().selection() && bar && bar->isVisible() && bar->claimsPress(viewPos);
}

// Walks the list backwards, so where strokes overlap the last one in it wins. The test uses the
// stroke's bounds grown by reach, not its line, so a tap in the middle of a circle hits it. The
// result lies two seconds before the link, but not below zero: a link at 10 s gives 8 s, one at
// 1.2 s gives 0.
std::optional<std::chrono::microseconds> playbackTapTarget(const std::vector<StrokePtr>& strokes,
                                                           const QString& recordingId, QPointF pagePoint, double reach)
{
    for (auto it = strokes.rbegin(); it != strokes.rend(); ++it) {
        const InkStroke& stroke = **it;
        if (!stroke.audioLink || stroke.audioLink->recordingId != recordingId)
            continue;
        if (strokeBounds(stroke).adjusted(-reach, -reach, reach, reach).contains(pagePoint))
            return std::max(stroke.audioLink->at - std::chrono::microseconds(std::chrono::seconds(2)),
                            std::chrono::microseconds(0));
    }
    return std::nullopt;
}

// Decides who owns a press for its whole life: the ruler, the text tap, the active gesture or the
// finger tracker. The checks run by precedence and a claimed press returns at once, so moving one
// changes which owner wins.
void InkCanvas::State::pointerDown(const CanvasPointerEvent& e)
{
    setHover(std::nullopt);
    InkCanvasController& c = controller();
    if (!c.loaded() || onOverlay(e.position))
        return;
    const bool touch = e.kind == InkPointerKind::touch;
    // During a selection drag a second finger turns a finger's drag into a two-finger gesture;
    // other presses are ignored.
    if (active && active->grab) {
        if (touch && active->kind == InkPointerKind::touch)
            handOverTwoFingers(e); // the drag is reverted
        return;
    }
    if (!editable()) {
        // A replay's tap on a linked stroke plays from just before it was written.
        if (canvas.inputs_.playback)
            playbackTap = TextTap{e.pointerId, e.position};
        // The press goes to the tracker as well as to playbackTap, so a page that can't be edited
        // can still be panned and pinched.
        gestureTracker().add(e.pointerId, e.position, e.time);
        return;
    }
    const bool fingerDrawing = settings().fingerDrawing && settings().touchSetup;
    // Tried before routing, so the selection can be dragged whatever the tool. A finger joining
    // others in the tracker is left out, or the second finger of a pinch could grab the selection.
    if (c.selection() && !active && !(touch && trackerHoldsPointers())) {
        if (std::optional<SelectionGrab> hit = grabSelection(c, viewport(), e.position)) {
            active = PointerGesture{e.pointerId, e.kind, e.position, InkPointerAction::lasso, hit, std::nullopt};
            return;
        }
        // A finger that doesn't draw keeps the selection here, so it can pan with it; its single
        // tap clears it in handleCanvasTap.
        if (!touch || fingerDrawing)
            c.clearSelection();
    }
    // Pen kinds skip the ruler grab, so they can draw along its edge instead of moving it.
    if (InkRuler* ruler = visibleRuler(); ruler && !isPenKind(e.kind)) {
        RulerPress press;
        press.stylus = false;
        press.touch = touch;
        press.otherPointerActive = active.has_value() || trackerHoldsPointers();
        if (grabRulerOnDown(rulerPointers, *ruler, viewport(), e.pointerId, e.position, press))
            return;
    }
    PointerRoute route;
    route.kind = e.kind;
    route.buttons = e.buttons;
    route.fingerDrawing = fingerDrawing;
    route.mouseDraws = settings().mouseDraws;
    // While a text box is being edited, Space belongs to the typing and must not turn the press
    // into navigation.
    route.spaceHeld = !c.editedTextBox() && isKeyPressed(Qt::Key_Space);
    route.looksLikePen = looksLikePen(e, canvas.inputs_.tabletPen && canvas.inputs_.tabletPen->isDown());
    route.penActive = active && isPenKind(active->kind);
    route.tool = settings().tool;
    InkPointerAction action = routePointer(route);
    if (action == InkPointerAction::ignore)
        return;
    if (action == InkPointerAction::text) {
        // Nothing is opened yet: pointerUp does so only if the release is near this point. The
        // press doesn't become the active gesture.
        textTap = TextTap{e.pointerId, e.position};
        return;
    }
    if (isPenKind(e.kind)) {
        setViewportOverscroll(viewport(), 0);
        gestureTracker().reset();
        if (active && !isPenKind(active->kind))
            endPointerGesture(true); // the hand that touched down first loses its stroke
    }
    // A finger landing while others are tracked joins them even when fingers draw, so a pinch
    // doesn't leave a stroke behind.
    if (action == InkPointerAction::navigate || (touch && trackerHoldsPointers())) {
        gestureTracker().add(e.pointerId, e.position, e.time);
        return;
    }
    if (active) {
        if (touch && active->kind == InkPointerKind::touch)
            handOverTwoFingers(e);
        return;
    }
    // Off the page a finger still moves the view, while a pen or mouse press does nothing.
    if (!viewport().pageRectInView().contains(e.position)) {
        if (touch)
            gestureTracker().add(e.pointerId, e.position, e.time);
        return;
    }
    const QPointF page = viewport().viewToPage(e.position);
    // The eraser in lasso mode draws a loop that removes what it encloses.
    const bool erasingLasso = action == InkPointerAction::erase && settings().eraserMode == InkEraserMode::lasso;
    // From here on the gesture is a lasso, so its moves and release take the lasso path; only the
    // flag given to beginLasso marks it as erasing.
    if (erasingLasso)
        action = InkPointerAction::lasso;
    // Must be set before the switch: the ruler edge is stored in it, and strokePoint reads it for
    // the first point.
    active = PointerGesture{e.pointerId, e.kind, e.position, action, std::nullopt, std::nullopt};
    switch (action) {
    case InkPointerAction::lasso:
        beginLasso(c, page, erasingLasso);
        break;
    case InkPointerAction::erase:
        // Dividing by the zoom keeps the eraser the same size on screen: a radius of 12 at zoom 2
        // covers 6 on the page.
        beginErase(c, page, settings().eraserRadius / viewport().zoom, settings().eraserMode);
        break;
    case InkPointerAction::draw:
        // The edge is chosen once, at the press, and kept for the whole stroke. At a view scale of
        // 2 the reach of 18 view pixels is 9 page units.
        if (InkRuler* ruler = visibleRuler())
            active->rulerEdge = rulerEdgeSide(*ruler, page, kRulerEdgeReach / viewport().viewScale());
        beginStroke(c, settings(), strokePoint(e.position), e.time, pointerPressure(e));
        // A stroke that follows the ruler doesn't arm the hold timer, so it isn't snapped to a
        // shape.
        if (!active->rulerEdge)
            restartHoldTimer(e.position);
        break;
    default:
        break;
    }
}

// Needs an active gesture. It is copied first because endPointerGesture resets it. The first
// finger enters the tracker at its latest position, not where it landed, so the two-finger gesture
// starts from where the fingers are now.
void InkCanvas::State::handOverTwoFingers(const CanvasPointerEvent& e)
{
    const PointerGesture first = *active;
    endPointerGesture(true);
    TouchGestureTracker& t = gestureTracker();
    t.add(first.id, first.position, e.time);
    t.add(e.pointerId, e.position, std::nullopt);
}

// On a ruler edge the point is projected onto it, so the stroke stays straight however the hand
// wobbles. The first point and later ones both pass through here.
QPointF InkCanvas::State::strokePoint(QPointF viewPos) const
{
    const QPointF page = viewport().viewToPage(viewPos);
    if (!active || !active->rulerEdge)
        return page;
    return projectOntoRulerEdge(settings().ruler(), *active->rulerEdge, page);
}

void InkCanvas::State::pointerMove(const CanvasPointerEvent& e)
{
    if (rulerPointers.lastViewPositions.contains(e.pointerId)) {
        moveRulerPointers(rulerPointers, settings().ruler(), viewport(), e.pointerId, e.position);
        return;
    }
    // Uses the tracker only if one exists; a move has no reason to create it.
    if (!active || active->id != e.pointerId) {
        if (tracker)
            tracker->move(e.pointerId, e.position);
        return;
    }
    active->position = e.position;
    InkCanvasController& c = controller();
    if (active->grab) {
        dragSelection(c, viewport(), *active->grab, e.position);
        return;
    }
    const QPointF page = viewport().viewToPage(e.position);
    switch (active->action) {
    case InkPointerAction::lasso:
        addLassoPoint(c, page);
        break;
    case InkPointerAction::erase:
        eraseAt(c, page);
        break;
    case InkPointerAction::draw:
        // The anchor moves only when the pointer leaves the circle: a drift of 4 pixels lets the
        // timer run on, while 7 pixels sets a new anchor and starts the 500 ms again.
        if (!active->rulerEdge && QLineF(e.position, hold.anchor).length() > kHoldSlop)
            restartHoldTimer(e.position);
        appendStrokePoint(c, strokePoint(e.position), e.time, pointerPressure(e));
        break;
    default:
        break;
    }
}

void InkCanvas::State::pointerUp(const CanvasPointerEvent& e)
{
    if (releaseRulerPointer(rulerPointers, settings().ruler(), e.pointerId))
        return;
    if (textTap && textTap->pointerId == e.pointerId) {
        const QPointF down = textTap->down;
        textTap.reset();
        // Editability is tested again, as it may have changed since the press.
        if (QLineF(down, e.position).length() <= kTextTapSlop && editable())
            handleTextTap(controller(), settings(), viewport(), e.position);
        return;
    }
    if (active && active->id == e.pointerId) {
        endPointerGesture(false);
        return;
    }
    // No return here: the same press was also given to the tracker and must be removed from it
    // below.
    if (playbackTap && playbackTap->pointerId == e.pointerId) {
        const QPointF down = playbackTap->down;
        playbackTap.reset();
        PlaybackBinding* playback = canvas.inputs_.playback;
        if (playback && playback->seek && QLineF(down, e.position).length() <= kTextTapSlop) {
            if (auto target =
                    playbackTapTarget(controller().strokes(), playback->recordingId, viewport().viewToPage(e.position),
                                      kTextTapSlop / viewport().viewScale()))
                playback->seek(*target);
        }
    }
    if (tracker)
        tracker->remove(e.pointerId, e.time);
}

void InkCanvas::State::pointerCancel(const CanvasPointerEvent& e)
{
    if (releaseRulerPointer(rulerPointers, settings().ruler(), e.pointerId))
        return;
    // Unlike a text tap this goes on to the tracker, which holds the pointer too.
    if (playbackTap && playbackTap->pointerId == e.pointerId)
        playbackTap.reset();
    if (textTap && textTap->pointerId == e.pointerId) {
        textTap.reset();
        return;
    }
    if (active && active->id == e.pointerId) {
        endPointerGesture(true);
        return;
    }
    if (tracker)
        tracker->remove(e.pointerId, std::nullopt);
}

// Does nothing without an active gesture. What the ending needs is copied out before the reset,
// and the reset comes before the controller calls, so code they trigger finds no gesture in
// progress.
void InkCanvas::State::endPointerGesture(bool cancelled)
{
    if (!active)
        return;
    const InkPointerAction action = active->action;
    const bool dragged = active->grab.has_value();
    active.reset(); // with its selection grab and ruler edge
    hold.timer.stop();
    InkCanvasController& c = controller();
    if (dragged) {
        if (cancelled)
            revertSelectionDrag(c);
        else
            commitSelectionDrag(c);
        return;
    }
    switch (action) {
    case InkPointerAction::lasso:
        if (cancelled)
            c.clearLasso();
        else if (finishLasso(c))
            feedback();
        break;
    // An erase ends the same way whether it was cancelled or not.
    case InkPointerAction::erase:
        endErase(c);
        break;
    default:
        if (cancelled)
            cancelActiveStroke(c);
        else
            finishActiveStroke(c);
        break;
    }
}

void InkCanvas::State::restartHoldTimer(QPointF viewPos)
{
    if (!settings().shapeRecognition)
        return;
    // Starting a running QTimer restarts it, so only the latest anchor's wait counts.
    hold.anchor = viewPos;
    hold.timer.start(kHoldMs);
}

void InkCanvas::State::onHoldTimer()
{
    if (!active || active->action != InkPointerAction::draw)
        return;
    // A finger gets a looser tolerance than other pointers: at a view scale of 2 it is 1.25 page
    // units against 0.5.
    const double tolerance = (active->kind == InkPointerKind::touch ? 2.5 : 1.0) / viewport().viewScale();
    if (snapActiveStroke(controller(), tolerance))
        feedback();
}

void InkCanvas::State::feedback() const
{
    if (controller().feedback)
        controller().feedback();
}

void InkCanvas::State::hoverAt(const CanvasPointerEvent& e)
{
    if (!editable() || e.kind == InkPointerKind::touch)
        return;
    setHover(e.position);
}

void InkCanvas::State::setHover(std::optional<QPointF> position)
{
    // pointerDown clears the hover at every press, so an unchanged value stops here without
    // troubling the layers.
    if (hover == position)
        return;
    hover = position;
    if (layers)
        layers->setHoverPosition(position);
}

void InkCanvas::State::handleCanvasTap(int pointerCount, QPointF position, std::chrono::microseconds time)
{
    InkCanvasController& c = controller();
    if (pointerCount == 2) {
        if (editable())
            c.undoInkEdit();
        return;
    }
    if (pointerCount == 3) {
        if (editable())
            c.redoInkEdit();
        return;
    }
    if (pointerCount != 1)
        return;
    // A tap that clears the selection is used up: it places no text box and doesn't count towards
    // a double tap.
    if (c.selection()) {
        c.clearSelection();
        return;
    }
    if (editable() && settings().tool == InkTool::text)
        handleTextTap(c, settings(), viewport(), position);
    // Taps 250 ms and 30 pixels apart make a double tap. At 350 ms the second becomes the first of
    // a new pair.
    const bool doubleTap = lastTap && time - lastTap->time <= kDoubleTapTimeout &&
        QLineF(lastTap->position, position).length() <= kDoubleTapSlop;
    if (!doubleTap) {
        lastTap = LastTap{time, position};
        return;
    }
    lastTap.reset(); // a third tap starts afresh
    if (viewport().zoom > 1)
        resetZoom(viewport());
    else
        zoomAt(viewport(), position, 2.5);
}

void InkCanvas::State::handleScroll(QPointF position, QPointF delta, Qt::KeyboardModifiers modifiers)
{
    const bool zoomKey = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    if (!zoomKey) {
        // Over the ruler the wheel turns it instead of panning, unless the zoom key is held. This
        // comes before the interaction is marked, since the view doesn't move.
        if (InkRuler* ruler = visibleRuler(); ruler && isOnRuler(*ruler, viewport().viewToPage(position))) {
            turnRulerByWheel(*ruler, viewport().viewToPage(position), delta.y());
            return;
        }
    }
    markViewportInteraction();
    // The exponential makes opposite steps cancel: a delta of 60 scales by about 0.74 and one of
    // -60 by about 1.35, which multiply to 1.
    if (zoomKey)
        zoomAt(viewport(), position, std::exp(-delta.y() / 200));
    else if ((modifiers & Qt::ShiftModifier) && delta.x() == 0)
        panBy(viewport(), QPointF(-delta.y(), 0));
    else
        panBy(viewport(), -delta);
}

void InkCanvas::State::markViewportInteraction()
{
    setViewportInteracting(viewport(), true);
    // Each call starts the window over, so wheel events 150 ms apart stay one interaction.
    wheelTimer.start(kWheelWindowMs);
}

void InkCanvas::State::handlePanZoomStart(QPointF position)
{
    trackpad = TrackpadGesture{viewport().zoom, viewport().viewToPage(position), 1, QPointF()};
    setViewportInteracting(viewport(), true);
}

void InkCanvas::State::handlePanZoomUpdate(QPointF position, QPointF pan, double scale)
{
    if (!trackpad)
        handlePanZoomStart(position);
    // Computed from the start values rather than the last update, so rounding doesn't build up: a
    // start zoom of 1.5 and a scale of 1.2 ask for 1.8.
    zoomAnchored(viewport(), trackpad->startPage, position + pan, trackpad->startZoom * scale);
}

void InkCanvas::State::handlePanZoomEnd()
{
    // An end without a start is ignored and leaves the viewport's interacting state as it is.
    if (!trackpad)
        return;
    trackpad.reset();
    setViewportInteracting(viewport(), false);
}

} // namespace brivane
