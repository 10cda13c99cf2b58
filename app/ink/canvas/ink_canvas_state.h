#pragma once

// Private to the canvas: its input state and the handlers the Qt events are translated into.
// The widget's plumbing lives in ink_canvas.cpp, the event translation in ink_canvas_events.cpp
// and the handlers in ink_canvas_gestures.cpp.

#include "app/ink/canvas/canvas_input.h"
#include "app/ink/canvas/ink_canvas.h"
#include "app/ink/canvas/touch_gesture_tracker.h"
#include "app/ink/layers/ink_canvas_layers.h"
#include "app/notebook/text_box_layout.h"
#include "app/ink/tools/ink_lasso.h"
#include "app/ink/tools/ink_ruler_tool.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace brivane {

inline constexpr int kMousePointerId = -1;
inline constexpr int kPenPointerId = -2;
inline constexpr int kTouchPointerIdBase = 1000;

struct InkCanvas::State {
    explicit State(InkCanvas& owner) : canvas(owner) {}

    InkCanvas& canvas;
    InkCanvasController& controller() const { return *canvas.inputs_.controller; }
    InkToolSettings& settings() const { return *canvas.inputs_.settings; }
    InkViewport& viewport() const { return *canvas.inputs_.viewport; }
    bool editable() const { return canvas.editable(); }

    // Painting and what it listens to.
    std::unique_ptr<InkCanvasLayers> layers;
    TextLayoutCache textLayouts;
    int controllerListener = 0;
    int viewportListener = 0;
    int settingsListener = 0;
    QPointer<TextBoxEditor> editor;
    SelectionActionBar* bar = nullptr;

    // The pointer that draws, erases, lassoes or drags the selection.
    struct ActivePointer {
        int id = 0;
        InkPointerKind kind = InkPointerKind::touch;
        QPointF position;
        InkPointerAction action = InkPointerAction::ignore;
    };
    std::optional<ActivePointer> active;
    std::optional<std::pair<int, QPointF>> pendingTextTap;
    std::optional<SelectionGrab> grab;
    RulerPointers rulerPointers;
    std::optional<int> rulerEdge;
    QTimer holdTimer;
    QPointF holdAnchor;
    std::optional<std::chrono::microseconds> lastTapTime;
    QPointF lastTapPosition;
    std::optional<QPointF> hover;
    QTimer wheelTimer;
    double trackpadStartZoom = 1;
    QPointF trackpadStartPage;
    double trackpadScale = 1;
    QPointF trackpadPan;
    bool trackpadActive = false;
    std::unique_ptr<TouchGestureTracker> tracker;

    // Which devices are down, as Qt reports them.
    bool mouseDown = false;
    bool penDown = false;
    QSet<int> touchesDown;

    // Handlers (ink_canvas_gestures.cpp).
    TouchGestureTracker& gestureTracker();
    bool trackerHoldsPointers() const { return tracker && !tracker->isEmpty(); }
    InkRuler* visibleRuler();
    void pointerDown(const CanvasPointerEvent& event);
    void pointerMove(const CanvasPointerEvent& event);
    void pointerUp(const CanvasPointerEvent& event);
    void pointerCancel(const CanvasPointerEvent& event);
    void hoverAt(const CanvasPointerEvent& event);
    void setHover(std::optional<QPointF> position);
    void handOverTwoFingers(const CanvasPointerEvent& event);
    void endPointerGesture(bool cancelled);
    void restartHoldTimer(QPointF viewPos);
    void onHoldTimer();
    void handleCanvasTap(int pointerCount, QPointF position, std::chrono::microseconds time);
    void handleScroll(QPointF position, QPointF delta, Qt::KeyboardModifiers modifiers);
    void markViewportInteraction();
    void handlePanZoomStart(QPointF position);
    void handlePanZoomUpdate(QPointF position, QPointF pan, double scale);
    void handlePanZoomEnd();
    QPointF strokePoint(QPointF viewPos) const;
    void feedback() const;
    bool onOverlay(QPointF viewPos) const;
};

} // namespace brivane
