/*
 * Turns key presses into editor actions and reports through the return value whether the key was
 * used up. A press goes to one of two tables, depending on whether Control or Meta is down. The
 * command table checks for typing only on the keys that would compete with a text field, while the
 * plain table gives up entirely during typing. Both reach the canvas through the callbacks in the
 * context. The tool switches at the end touch nothing but the settings.
 */
#include "app/editor/wiring/editor_shortcuts.h"

#include "app/ink/canvas/viewport_navigation.h"
#include "app/ink/toolbar/tool_names.h"
#include "app/ink/tools/ink_lasso.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace brivane {

namespace {

bool isTextField(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // A read-only editor takes no typing, so focus in one leaves the shortcuts working. The walk
    // in editorTextInputActive then goes on to its parents.
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    return false;
}

bool commandHeld(Qt::KeyboardModifiers modifiers)
{
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
    // so either one counts.
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

InkCanvasController* controllerOf(const EditorKeyContext& context)
{
    // Calling an empty std::function throws, so an unset callback is treated like one that returns
    // null.
    return context.currentController ? context.currentController() : nullptr;
}

InkViewport* viewportOf(const EditorKeyContext& context)
{
    return context.currentViewport ? context.currentViewport() : nullptr;
}

bool textInputActive(const EditorKeyContext& context)
{
    // A callback set in the context has the final say; the focus walk runs only when there is
    // none.
    if (context.textInputActive)
        return context.textInputActive();
    return editorTextInputActive(controllerOf(context));
}

// The letter a key stands for, upper-cased: its text when it has one, else its key code.
std::optional<QChar> keyLetter(const QKeyEvent& event)
{
    // Text comes first so that the shortcut follows the character typed: "p" gives P, and "1"
    // gives nothing even though it has a key code. The code is used only for events without text;
    // Key_A to Key_Z equal the character codes of A to Z, so it converts directly.
    const QString text = event.text();
    if (text.size() == 1 && text.at(0).isLetter())
        return text.at(0).toUpper();
    if (text.isEmpty() && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return QChar(event.key());
    return std::nullopt;
}

bool handleCommandKey(const EditorKeyContext& context, const QKeyEvent& event)
{
    InkCanvasController* controller = controllerOf(context);
    switch (event.key()) {
    case Qt::Key_Z:
        // Returning false leaves the key to the text field, which can then undo its own typing.
        if (textInputActive(context))
            return false;
        if (controller) {
            if (event.modifiers() & Qt::ShiftModifier)
                controller->redoInkEdit();
            else
                controller->undoInkEdit();
        }
        return true;
    case Qt::Key_Y:
        if (textInputActive(context))
            return false;
        if (controller)
            controller->redoInkEdit();
        return true;
    case Qt::Key_Equal:
    case Qt::Key_Plus: // the keypad's plus too
        // The two factors are inverses (1.25 × 0.8 = 1), so one step in and one step out cancel
        // each other.
        zoomByKey(context, 1.25);
        return true;
    case Qt::Key_Minus:
        zoomByKey(context, 0.8);
        return true;
    case Qt::Key_0:
        if (InkViewport* viewport = viewportOf(context))
            resetZoom(*viewport);
        return true;
    case Qt::Key_D: {
        // Unlike undo, this key is left unhandled when there is nothing to act on.
        if (textInputActive(context) || !controller || !controller->selection())
            return false;
        InkViewport* viewport = viewportOf(context);
        duplicateSelection(*controller, viewport ? viewport->pageSize : QSizeF(595, 842));
        return true;
    }
    default:
        return false;
    }
}

bool handlePlainKey(const EditorKeyContext& context, const QKeyEvent& event)
{
    // This must come before the switch: otherwise Space, Backspace and the tool letters would be
    // taken away from the text being typed.
    if (textInputActive(context))
        return false;
    InkCanvasController* controller = controllerOf(context);
    switch (event.key()) {
    case Qt::Key_Space:
        return true; // a held space pans on the canvas
    case Qt::Key_PageDown:
        if (context.stepPage)
            context.stepPage(1);
        return true;
    case Qt::Key_PageUp:
        if (context.stepPage)
            context.stepPage(-1);
        return true;
    case Qt::Key_Escape:
        // With no selection the key stays unhandled, so Escape can still serve another handler.
        if (!controller || !controller->selection())
            return false;
        controller->clearSelection();
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (!controller || !controller->selection())
            return false;
        deleteSelection(*controller);
        return true;
    default:
        break;
    }
    const std::optional<QChar> letter = keyLetter(event);
    const std::optional<InkTool> tool = letter ? toolForShortcutLetter(*letter) : std::nullopt;
    if (!tool)
        return false;
    // The pen letter is refused, not swallowed, when pen input is off or there are no settings.
    // Other tool letters count as handled even without settings.
    if (*tool == InkTool::pen && (!context.settings || !context.settings->penInput))
        return false;
    if (context.settings)
        context.settings->setCurrentTool(*tool);
    return true;
}

} // namespace

bool editorTextInputActive(InkCanvasController* controller)
{
    if (controller && controller->editedTextBox())
        return true;
    // Focus may sit on an inner child of a field, so the parents are checked too. With no focused
    // widget the loop does not run.
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (isTextField(widget))
            return true;
    return false;
}

bool handleEditorKey(const EditorKeyContext& context, const QKeyEvent& event)
{
    // Qt also delivers releases and shortcut overrides as QKeyEvent; acting on those would run a
    // shortcut twice for one stroke of the key.
    if (event.type() != QEvent::KeyPress)
        return false;
    // The modifiers the event carries are the keyboard's state when the key went down.
    if (commandHeld(event.modifiers()))
        return handleCommandKey(context, event);
    return handlePlainKey(context, event);
}

void zoomByKey(const EditorKeyContext& context, double factor)
{
    InkViewport* viewport = viewportOf(context);
    if (!viewport || viewport->viewSize.width() <= 0 || viewport->viewSize.height() <= 0)
        return;
    // The flag has to be raised before the zoom and lowered after it, or the zoom would count as a
    // change outside any interaction.
    setViewportInteracting(*viewport, true);
    zoomAt(*viewport, QPointF(viewport->viewSize.width() / 2, viewport->viewSize.height() / 2), factor);
    setViewportInteracting(*viewport, false);
}

void switchToEraser(InkToolSettings& settings)
{
    if (settings.tool != InkTool::eraser) {
        settings.setCurrentTool(InkTool::eraser);
        return;
    }
    // From the eraser, a previous lasso gives the lasso, and no previous tool gives the pen. A
    // previous tool that is itself the eraser is replaced as well, since choosing it would leave
    // the switch without effect.
    std::optional<InkTool> target = settings.previousTool;
    if (!target || *target == InkTool::eraser)
        target = InkTool::pen;
    // Without pen input the pen cannot be chosen; going back must still leave the eraser.
    if (*target == InkTool::pen && !settings.penInput)
        target = InkTool::text;
    settings.setCurrentTool(*target);
}

void switchToPreviousTool(InkToolSettings& settings)
{
    if (settings.previousTool)
        settings.setCurrentTool(*settings.previousTool);
}

} // namespace brivane
