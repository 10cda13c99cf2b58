#pragma once

// Private to the canvas: its input state and the handlers the Qt events are translated into.
// The widget's plumbing lives in ink_canvas.cpp, the event translation in ink_canvas_events.cpp
// and the handlers in ink_canvas_gestures.cpp.

#include "app/ink/canvas/canvas_input.h"
#include "app/ink/canvas/ink_canvas.h"
#include "app/ink/canvas/touch_gesture_tracker.h"
#include "app/ink/layers/ink_canvas_layers.h"
#include "app/ink/tools/ink_lasso.h"
#include "app/ink/tools/ink_ruler_tool.h"
#include "app/notebook/text_box_layout.h"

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
    explicit State(InkCanvas& owner)
        : canvas(owner)
    {
    }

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

    // Each gesture is one object, made when the gesture starts and reset as a whole in one
    // place when it ends, so no field of a gesture outlives it.

    // The pointer that draws, erases, lassoes or drags the selection, from its press to its
    // release or cancel (endPointerGesture).
    struct PointerGesture {
        int id = 0;
        InkPointerKind kind = InkPointerKind::touch;
        QPointF position;
        InkPointerAction action = InkPointerAction::ignore;
        std::optional<SelectionGrab> grab; // the press grabbed the lasso selection: a drag
        std::optional<int> rulerEdge;      // a stroke begun at a ruler edge follows that edge
    };
    std::optional<PointerGesture> active;
    // A press of the text tool, waiting for its release to place or open a box.
    struct TextTap {
        int pointerId = 0;
        QPointF down;
    };
    std::optional<TextTap> textTap;
    std::optional<TextTap> playbackTap; // a press over a replay, waiting for its release
    // The pointers that hold the ruler, each until its release.
    RulerPointers rulerPointers;
    // The drawing pen holding still: once it stays near the anchor long enough the stroke snaps
    // to a shape. The timer stops when the pointer gesture ends.
    struct HoldStill {
        QTimer timer;
        QPointF anchor;
    };
    HoldStill hold;
    // The last single-finger tap, which a second one soon and near makes a double tap.
    struct LastTap {
        std::chrono::microseconds time{0};
        QPointF position;
    };
    std::optional<LastTap> lastTap;
    std::optional<QPointF> hover;
    // Wheel scrolling counts as one interaction until the wheel rests for a moment.
    QTimer wheelTimer;
    // A trackpad pinch or pan, from its first native gesture event to its end.
    struct TrackpadGesture {
        double startZoom = 1;
        QPointF startPage; // the page point under the fingers at the start
        double scale = 1;
        QPointF pan;
    };
    std::optional<TrackpadGesture> trackpad;
    // Fingers panning, pinching and tapping; made for the viewport it moves.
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
