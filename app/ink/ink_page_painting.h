#pragma once

// What the editor paints of an open page beyond its stored content: the text boxes as the
// controller holds them (the one being typed is left to its editor) and the sample stroke of
// the current tool.

#include "app/notebook/text_box_layout.h"

#include <QRectF>
#include <QSizeF>

class QPainter;

namespace brivane {

class InkCanvasController;
class InkViewport;
class InkToolSettings;

// Paints the controller's boxes, except the one being typed, through the viewport's mapping.
void paintTextBoxes(QPainter& painter, const InkCanvasController& controller, const InkViewport& viewport,
                    TextLayoutCache& cache);
// The laid-out rectangle (at least 24 wide) with the controller's layout source, else an
// estimate: the box's width by fontSize x 1.3 per line.
QRectF textBoxRect(const InkCanvasController& controller, const TextBoxPtr& box);

// The sample stroke of the tool-options panel, a wave across a canvas of that size.
void paintToolPreview(QPainter& painter, QSizeF size, const InkToolSettings& settings);

} // namespace brivane
