#pragma once

// The undo and redo buttons of the ink toolbar. They follow the current page's controller and
// are enabled only while its undo or redo stack holds an edit; their tooltips name the keys.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/toolbar/toolbar_widgets.h"

#include <QWidget>

namespace brivane {

class UndoRedoButtons : public QWidget {
    Q_OBJECT
public:
    explicit UndoRedoButtons(QWidget* parent = nullptr);
    ~UndoRedoButtons() override;

    // The controller must outlive the buttons or be replaced first; none disables both.
    void setController(InkCanvasController* controller);
    ToolbarIconButton* undoButton() const { return undo_; }
    ToolbarIconButton* redoButton() const { return redo_; }
    void retranslate();

private:
    void refresh();

    InkCanvasController* controller_ = nullptr;
    int listener_ = 0;
    bool canUndo_ = false;
    bool canRedo_ = false;
    ToolbarIconButton* undo_;
    ToolbarIconButton* redo_;
};

} // namespace brivane
