/*
 * Maps a pointer's kind, buttons and tool to one action, scales pen pressure, and keeps an
 * application-wide set of held keys. The pointer functions depend on their arguments alone:
 * routePointer starts from toolAction's answer and lets the pointer kind override it. The key set
 * is the one piece of shared state; an event filter fills it, so it knows nothing of keys pressed
 * before the filter was installed.
 */
#include "app/ink/canvas/canvas_input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSet>

#include <algorithm>

namespace brivane {

QString inkPointerActionName(InkPointerAction action)
{
    switch (action) {
    case InkPointerAction::draw:
        return QStringLiteral("InkPointerAction.draw");
    case InkPointerAction::erase:
        return QStringLiteral("InkPointerAction.erase");
    case InkPointerAction::lasso:
        return QStringLiteral("InkPointerAction.lasso");
    case InkPointerAction::text:
        return QStringLiteral("InkPointerAction.text");
    case InkPointerAction::navigate:
        return QStringLiteral("InkPointerAction.navigate");
    case InkPointerAction::ignore:
        break;
    }
    return QStringLiteral("InkPointerAction.ignore");
}

InkPointerAction toolAction(InkTool tool)
{
    switch (tool) {
    case InkTool::pen:
    case InkTool::highlighter:
        return InkPointerAction::draw;
    case InkTool::eraser:
        return InkPointerAction::erase;
    case InkTool::lasso:
        return InkPointerAction::lasso;
    case InkTool::text:
        return InkPointerAction::text;
    case InkTool::hand:
        break;
    }
    return InkPointerAction::navigate;
}

bool isPenKind(InkPointerKind kind)
{
    return kind == InkPointerKind::stylus || kind == InkPointerKind::invertedStylus;
}

// The primary bit is not consulted, so hovering and pressing route alike; a caller that needs a
// press checks for it itself.
InkPointerAction routePointer(const PointerRoute& route)
{
    const bool otherButton = (route.buttons & (kSecondaryButton | kMiddleButton)) != 0;
    const InkPointerAction action = toolAction(route.tool);
    switch (route.kind) {
    case InkPointerKind::touch:
        if (route.penActive)
            return InkPointerAction::ignore; // the hand resting under the pen
        // Fingers navigate with the text tool even when finger drawing is on.
        if (route.tool == InkTool::text)
            return InkPointerAction::navigate;
        return route.fingerDrawing ? action : InkPointerAction::navigate;
    case InkPointerKind::mouse:
        if (route.spaceHeld || otherButton)
            return InkPointerAction::navigate;
        // Only draw and erase need a mouse that may draw. With mouseDraws and looksLikePen both
        // false, the pen tool gives navigate while the lasso tool still gives lasso.
        if ((action == InkPointerAction::draw || action == InkPointerAction::erase) && !route.mouseDraws &&
            !route.looksLikePen)
            return InkPointerAction::navigate;
        return action;
    case InkPointerKind::stylus:
        // Tested before the space bar, so a barrel button erases even while space is held.
        if (otherButton)
            return InkPointerAction::erase;
        if (route.spaceHeld)
            return InkPointerAction::navigate;
        return action;
    case InkPointerKind::invertedStylus:
        return InkPointerAction::erase;
    case InkPointerKind::trackpad:
    case InkPointerKind::unknown:
        break;
    }
    return InkPointerAction::ignore;
}

bool looksLikePen(const CanvasPointerEvent& event, bool tabletPenDown)
{
    if (event.kind == InkPointerKind::mouse && tabletPenDown)
        return true;
    // Both bounds are strict, so a device that reports just 0 or 1 does not pass, nor does one
    // whose range has equal ends.
    return event.pressureMax > event.pressureMin && event.pressure > 0 && event.pressure < 1;
}

double pointerPressure(const CanvasPointerEvent& event)
{
    if (!isPenKind(event.kind))
        return 0.5;
    const double range = event.pressureMax - event.pressureMin;
    // Written as a negation so that a NaN range also ends here instead of reaching the division.
    if (!(range > 0))
        return 0.5;
    // With a range of 0.2 to 1.0, a reading of 0.6 gives 0.4 / 0.8 = 0.5; readings outside the
    // range stop at 0 or 1.
    return std::clamp((event.pressure - event.pressureMin) / range, 0.0, 1.0);
}

namespace {

class KeyboardState : public QObject {
public:
    QSet<int> held;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Every hop of a key event's propagation passes here; the set makes that harmless.
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat may send releases while the key is still down; counting them would
            // briefly drop a held key.
            if (!key->isAutoRepeat()) {
                if (event->type() == QEvent::KeyPress)
                    held.insert(key->key());
                else
                    held.remove(key->key());
            }
            break;
        }
        case QEvent::ApplicationDeactivate:
            held.clear(); // releases made in another application never reach us
            break;
        default:
            break;
        }
        // The base filter returns false, so the watcher only observes and the event goes on to its
        // receiver.
        return QObject::eventFilter(watched, event);
    }
};

KeyboardState* keyboardState()
{
    static KeyboardState* state = [] {
        auto* created = new KeyboardState;
        // The application object must exist by the first call: the static is set up once, and
        // without an application no filter is installed.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            created->setParent(app);
            app->installEventFilter(created);
        }
        return created;
    }();
    return state;
}

} // namespace

void watchKeyboardState()
{
    keyboardState();
}

bool isKeyPressed(int qtKey)
{
    return keyboardState()->held.contains(qtKey);
}

} // namespace brivane
