/*
 * Keeps an undo and a redo button in step with the stacks of one page controller. A click calls
 * the controller, and whenever the controller notifies its listeners, refresh reads both stacks
 * again. setController moves the single listener from the old controller to the new one, and the
 * destructor takes it off.
 */
#include "app/ink/toolbar/undo_redo_buttons.h"

#include "app/ink/toolbar/tool_names.h"
#include "app/l10n/app_texts_scope.h"

#include <QHBoxLayout>
#include <QPointer>

namespace brivane {

UndoRedoButtons::UndoRedoButtons(QWidget* parent)
    : QWidget(parent)
    , undo_(new ToolbarIconButton(material_icons::undo, this))
    , redo_(new ToolbarIconButton(material_icons::redo, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(undo_);
    layout->addWidget(redo_);
    connect(undo_, &QAbstractButton::clicked, this, [this] {
        if (controller_)
            controller_->undoInkEdit();
    });
    connect(redo_, &QAbstractButton::clicked, this, [this] {
        if (controller_)
            controller_->redoInkEdit();
    });
    undo_->setEnabled(false);
    redo_->setEnabled(false);
    retranslate();
}

UndoRedoButtons::~UndoRedoButtons()
{
    if (controller_)
        controller_->removeListener(listener_);
}

void UndoRedoButtons::setController(InkCanvasController* controller)
{
    if (controller == controller_)
        return;
    // The listener number belongs to the old controller, so it is given back before the pointer is
    // replaced.
    if (controller_)
        controller_->removeListener(listener_);
    controller_ = controller;
    listener_ = 0;
    if (controller_) {
        // The guarded pointer turns a call that arrives after the buttons are gone into a no-op.
        listener_ = controller_->addListener([self = QPointer<UndoRedoButtons>(this)] {
            if (self)
                self->refresh();
        });
    }
    // The stacks are read at once: a page that comes back with its history can be undone
    // before it changes again.
    refresh();
}

void UndoRedoButtons::refresh()
{
    // Without a controller both flags are false, which disables both buttons.
    const bool canUndo = controller_ && !controller_->undoStack().empty();
    const bool canRedo = controller_ && !controller_->redoStack().empty();
    canUndo_ = canUndo;
    canRedo_ = canRedo;
    if (undo_->isEnabled() != canUndo_)
        undo_->setEnabled(canUndo_);
    if (redo_->isEnabled() != canRedo_)
        redo_->setEnabled(canRedo_);
}

void UndoRedoButtons::retranslate()
{
    const AppLocalizations* t = findAppTexts(this);
    // With no texts in scope the present labels stay, so call this again once the widget sits
    // where texts can be found.
    if (!t)
        return;
    undo_->setToolTip(labelWithShortcut(t->undo(), undoShortcutText()));
    redo_->setToolTip(labelWithShortcut(t->inkRedo(), redoShortcutText()));
    undo_->setAccessibleName(t->undo());
    redo_->setAccessibleName(t->inkRedo());
}

} // namespace brivane
