#pragma once

// Stroke capture: one pen or highlighter gesture becomes one stroke. Samples grow the
// controller's live stroke (only the live layer repaints per sample); a pen held still may
// snap the stroke to a recognised shape; pen-up either lets scribble-to-erase consume the
// stroke or records it as one InkEdit, which adds it to the page, makes it undoable and saves it.
//
//   beginStroke(controller, settings, page, time, pressure);
//   appendStrokePoint(controller, page, time, pressure);    // every move
//   finishActiveStroke(controller);                         // or cancelActiveStroke

#include "app/ink/ink_canvas_controller.h"

#include <QPointF>

#include <chrono>

namespace brivane {

class InkToolSettings;

// The sample's point: time in whole milliseconds since pen-down (truncated, never negative).
InkPoint makeInkPoint(const InkCanvasController& c, QPointF pagePoint, std::chrono::microseconds eventTime,
                      double pressure);

// Starts the live stroke with the current tool's colour, width, pen type and line style (a
// highlighter always draws fountain and solid), the audio link of this moment and one point.
// Clears the selection.
void beginStroke(InkCanvasController& c, const InkToolSettings& settings, QPointF pagePoint,
                 std::chrono::microseconds eventTime, double pressure);

// Adds a sample; nothing without a live stroke, after a snap, or closer than 0.01 page points
// to the last sample.
void appendStrokePoint(InkCanvasController& c, QPointF pagePoint, std::chrono::microseconds eventTime, double pressure);

// Replaces the live points by the recognised shape's, at the mean pressure with times spread
// evenly up to the last sample's. False without a live stroke, once snapped, or when nothing
// is recognised within the tolerance (page points).
bool snapActiveStroke(InkCanvasController& c, double tolerance);

// Pen-up: offers the stroke to scribble-to-erase, else records it as one InkEdit.
void finishActiveStroke(InkCanvasController& c);
// Drops the live stroke; nothing is recorded.
void cancelActiveStroke(InkCanvasController& c);

// 1 on an empty page, else one above the topmost stroke's zIndex.
qint64 nextZIndex(const InkCanvasController& c);

} // namespace brivane
