/*
 * Turns one gesture into one stroke by way of the controller's live state: begin fills it, append
 * and snap change its points, finish and cancel empty it. An engaged live.points means a stroke is
 * in progress, and an engaged snappedKind freezes its points, so append and snap test both before
 * they touch anything. Changes to the live state end in an overlay notification. Finish alone
 * hands the result on, either to the scribble eraser or to recordInkEdit as an edit with one added
 * stroke.
 */
#include "app/ink/canvas/stroke_capture.h"

#include "app/ink/ink_tool_settings.h"
#include "app/ink/shapes/shape_recognition.h"
#include "app/ink/tools/ink_eraser.h"

#include <cmath>

namespace brivane {

InkPoint makeInkPoint(const InkCanvasController& c, QPointF pagePoint, std::chrono::microseconds eventTime,
                      double pressure)
{
    // Integer division truncates toward zero; a sample stamped before pen-down counts as 0.
    const qint64 elapsedMs = (eventTime - c.live.start).count() / 1000;
    // A sample 2,500 microseconds after pen-down gets time 2; one stamped 3,000 microseconds
    // before it gives -3, which the max raises to 0.
    return InkPoint{pagePoint.x(), pagePoint.y(), pressure, std::max<qint64>(0, elapsedMs)};
}

void beginStroke(InkCanvasController& c, const InkToolSettings& settings, QPointF pagePoint,
                 std::chrono::microseconds eventTime, double pressure)
{
    c.clearSelection();
    LiveStrokeState& live = c.live;
    const bool highlighter = settings.tool == InkTool::highlighter;
    live.tool = highlighter ? InkTool::highlighter : InkTool::pen;
    live.colorArgb = highlighter ? settings.highlighterColor : settings.penColor;
    live.width = highlighter ? settings.highlighterWidth : settings.penWidth;
    live.penType = highlighter ? InkPenType::fountain : settings.penType;
    live.lineStyle = highlighter ? InkLineStyle::solid : settings.lineStyle;
    live.snappedKind.reset();
    // Set before the first point is made, because makeInkPoint measures from live.start; otherwise
    // that point would be timed from the previous stroke.
    live.start = eventTime;
    live.audioLink = c.audioLinkSource() ? c.audioLinkSource()() : std::nullopt;
    live.points = std::vector<InkPoint>{makeInkPoint(c, pagePoint, eventTime, pressure)};
    c.overlayNotifier().notifyListeners();
}

void appendStrokePoint(InkCanvasController& c, QPointF pagePoint, std::chrono::microseconds eventTime, double pressure)
{
    LiveStrokeState& live = c.live;
    if (!live.points || live.snappedKind)
        return;
    if (!live.points->empty()) {
        const InkPoint& last = live.points->back();
        const double dx = pagePoint.x() - last.x;
        const double dy = pagePoint.y() - last.y;
        // Compares squares, 0.01 * 0.01, to spare a root. The dropped sample's pressure and time
        // go with it, and since the last point stays put, slow drift adds up until it counts.
        if (dx * dx + dy * dy < 0.0001)
            return;
    }
    live.points->push_back(makeInkPoint(c, pagePoint, eventTime, pressure));
    c.overlayNotifier().notifyListeners();
}

bool snapActiveStroke(InkCanvasController& c, double tolerance)
{
    LiveStrokeState& live = c.live;
    if (!live.points || live.points->empty() || live.snappedKind)
        return false;
    std::vector<QPointF> positions;
    positions.reserve(live.points->size());
    double pressureSum = 0;
    for (const InkPoint& point : *live.points) {
        positions.emplace_back(point.x, point.y);
        pressureSum += point.pressure;
    }
    const std::optional<RecognizedShape> shape = recognizeShape(positions, tolerance);
    // A shape without points would leave nothing to draw: keep the stroke as drawn.
    if (!shape || shape->points.empty())
        return false;
    // The early return on empty points keeps this divisor above zero.
    const double pressure = pressureSum / double(live.points->size());
    const qint64 lastTime = live.points->back().timeMs;
    const std::size_t n = shape->points.size();
    std::vector<InkPoint> snapped;
    snapped.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        // Five shape points and a last time of 200 ms give 0, 50, 100, 150 and 200. A single point
        // takes 0, as n - 1 would divide by zero.
        const qint64 time = n == 1 ? 0 : std::llround(double(lastTime) * double(j) / double(n - 1));
        snapped.push_back(InkPoint{shape->points[j].x(), shape->points[j].y(), pressure, time});
    }
    live.points = std::move(snapped);
    live.snappedKind = shape->kind;
    c.overlayNotifier().notifyListeners();
    return true;
}

void finishActiveStroke(InkCanvasController& c)
{
    // Taken before the next line drops the live points.
    std::optional<InkStroke> finished = c.liveStrokeOf();
    c.live.points.reset();
    c.overlayNotifier().notifyListeners();
    if (!finished)
        return;
    // Scribble-to-erase reads the live snapped kind, so it runs before that is cleared.
    const bool consumed = scribbleErase(c, *finished);
    // Emptied whether or not the stroke was consumed, so the link can't outlive its gesture.
    const std::optional<StrokeAudioLink> audioLink = std::exchange(c.live.audioLink, std::nullopt);
    c.live.snappedKind.reset();
    if (consumed)
        return;
    finished->id = c.newId();
    finished->pageId = c.pageId();
    finished->zIndex = nextZIndex(c);
    finished->audioLink = audioLink;
    InkEdit edit;
    edit.strokesAdded.push_back(std::make_shared<const InkStroke>(std::move(*finished)));
    c.recordInkEdit(std::move(edit));
}

void cancelActiveStroke(InkCanvasController& c)
{
    c.live.points.reset();
    c.live.snappedKind.reset();
    c.live.audioLink.reset();
    c.overlayNotifier().notifyListeners();
}

qint64 nextZIndex(const InkCanvasController& c)
{
    // Relies on the list's last stroke having the highest zIndex.
    return c.strokes().empty() ? 1 : c.strokes().back()->zIndex + 1;
}

} // namespace brivane
