#pragma once

// Edits the editor's tests make on a page before they close it: a saved stroke and a text box
// still being typed.

#include "app/ink/ink_canvas_controller.h"

#include <QString>

#include <memory>
#include <optional>

namespace brivane::testing {

// A two-point stroke `id` on `pageId`, with the stroke's defaults otherwise.
inline InkEdit strokeEdit(const QString& pageId, const QString& id)
{
    InkStroke stroke;
    stroke.id = id;
    stroke.pageId = pageId;
    stroke.points = {InkPoint{10, 10, 0.5, 0}, InkPoint{40, 40, 0.5, 16}};
    return InkEdit{{std::make_shared<const InkStroke>(stroke)}, {}, {}, {}, {}, {}};
}

// Opens the text box "t1" holding "Momentum" on the controller's page and types it on to
// "Momentum is conserved", leaving it open.
inline void startTypingMomentum(InkCanvasController& controller)
{
    PageTextBox box;
    box.id = QStringLiteral("t1");
    box.pageId = controller.pageId();
    box.x = 50;
    box.y = 60;
    box.width = 200;
    box.body = QStringLiteral("Momentum");
    controller.beginTextEdit(box, std::nullopt);
    controller.setEditedTextBody(QStringLiteral("Momentum is conserved"));
}

} // namespace brivane::testing
