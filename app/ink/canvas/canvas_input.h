#pragma once

// What one press on the ink canvas does, decided from the pointer's kind, its buttons, the
// current tool and the student's input set-up. One table decides for every press, so a pen, a
// finger, a mouse and the eraser end of a pen each behave the same way on every page.
//
//   const InkPointerAction action = routePointer(route);   // draw, erase, lasso, text, ...

#include "app/notebook/ink_enums.h"

#include <QPointF>
#include <QString>

#include <chrono>

class QEvent;
class QObject;

namespace brivane {

enum class InkPointerKind { touch, mouse, stylus, invertedStylus, trackpad, unknown };
enum class InkPointerAction { draw, erase, lasso, text, navigate, ignore };

QString inkPointerActionName(InkPointerAction action); // "InkPointerAction.draw"

// Button bits as pointer events report them: the primary button or the pen tip, the secondary
// (or the first barrel button) and the middle (or the second barrel button).
inline constexpr int kPrimaryButton = 1;
inline constexpr int kSecondaryButton = 2;
inline constexpr int kMiddleButton = 4;

// One pointer sample as the canvas sees it, whatever event it came from.
struct CanvasPointerEvent {
    int pointerId = 0;
    InkPointerKind kind = InkPointerKind::mouse;
    QPointF position;       // view (widget) coordinates
    int buttons = 0;        // the bits above
    double pressure = 0;    // as reported, normally 0..1
    double pressureMin = 0; // the device's pressure range; equal ends: no real pressure
    double pressureMax = 0;
    std::chrono::microseconds time{0};
};

// The action of a tool: pen and highlighter draw, the eraser erases, and so on.
InkPointerAction toolAction(InkTool tool);

struct PointerRoute {
    InkPointerKind kind = InkPointerKind::mouse;
    int buttons = 0;
    bool fingerDrawing = false; // finger drawing on and the input set-up is touch
    bool mouseDraws = false;
    bool spaceHeld = false;
    bool looksLikePen = false;
    bool penActive = false; // a stylus or inverted stylus is the active pointer
    InkTool tool = InkTool::pen;
};

InkPointerAction routePointer(const PointerRoute& route);

// A mouse press counts as a pen press while the host says the last left press came from a pen,
// or when it carries a real pressure strictly between 0 and 1.
bool looksLikePen(const CanvasPointerEvent& event, bool tabletPenDown);

// The pressure a sample draws with, 0..1: a pen's reported pressure within its range, 0.5 for
// every other pointer and for a pen without a pressure range.
double pointerPressure(const CanvasPointerEvent& event);

bool isPenKind(InkPointerKind kind);

// Whether a key is held right now. Qt keeps no keyboard state beyond the modifiers, so an
// application-wide watcher of key presses and releases keeps it, installed by the first canvas
// (watchKeyboardState); leaving the application forgets what was held.
void watchKeyboardState();
bool isKeyPressed(int qtKey);

} // namespace brivane
