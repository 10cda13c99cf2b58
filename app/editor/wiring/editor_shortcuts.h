#pragma once

// The notebook editor's keyboard shortcuts. The screen runs handleEditorKey for every key event
// while its shortcuts are active (shown, topmost, not a replay, notebook editable); a handled
// key reaches no other handler. The context reads the active pane anew on every key, so a
// shortcut always acts on the notebook that is active at that moment.
//
//   Control (or Meta) + Z / Shift+Z / Y   undo / redo (not while text is being typed)
//   Control + = + / - / 0                  zoom in / out / fit the page
//   Control + D                            duplicate the selection
//   Page Down / Page Up                    next / previous page
//   Escape, Delete, Backspace              clear / delete the selection
//   P H E L T M                            pen, highlighter, eraser, lasso, text, move

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/ink_viewport.h"

#include <QChar>
#include <QKeyEvent>

#include <functional>
#include <optional>

namespace brivane {

struct EditorKeyContext {
    InkToolSettings* settings = nullptr;
    std::function<InkCanvasController*()> currentController; // the active pane's, or null
    std::function<InkViewport*()> currentViewport;           // the active pane's, or null
    std::function<void(int)> stepPage;                       // by a signed number of pages
    std::function<bool()> textInputActive;                   // editorTextInputActive of the active pane
};

// A text box is being typed on the controller's page, or the focused widget is (or lies inside)
// a text field.
bool editorTextInputActive(InkCanvasController* controller);

// True when the key was handled. Releases are never handled; repeats are handled like presses.
// Without a loaded page (no controller) undo, redo, the zoom keys, page steps, Space and the
// tool letters are still consumed, changing nothing.
bool handleEditorKey(const EditorKeyContext& context, const QKeyEvent& event);

// Zooms the current viewport about the view's centre; the page layers see one interaction, so
// they render their detail once, after the zoom. Nothing while the view has no size.
void zoomByKey(const EditorKeyContext& context, double factor);

// To the eraser, or back from it to the tool used before (the pen when there is none).
void switchToEraser(InkToolSettings& settings);
// To the tool used before; repeated switches alternate between two tools.
void switchToPreviousTool(InkToolSettings& settings);

} // namespace brivane
