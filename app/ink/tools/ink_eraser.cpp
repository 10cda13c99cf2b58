/*
 * Turns an eraser gesture into changes of the page's strokes and, at its end, into a single undo
 * step. beginErase resets the gesture's state in the controller, each eraseAt sweeps the segment
 * from the last position to the new one, and endErase builds the edit from what was gathered.
 * During the gesture erasedStrokes holds strokes that were there before it, and eraserPieces the
 * fragments it made and has not erased again. Both erasing modes hand over a new stroke list only
 * when something was hit.
 */
#include "app/ink/tools/ink_eraser.h"

#include "app/ink/ink_tool_settings.h"
#include "app/ink/tools/tool_geometry.h"
#include "app/notebook/stroke_painter.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace brivane {

using tools::cross;
using tools::dot;
using tools::rectsOverlap;
using tools::spanRect;

double pointToSegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = dot(ab, ab);
    // Both ends coincide, as in the first dab of a gesture; the division below would be by zero.
    if (lengthSquared == 0)
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    // Clamping keeps the nearest point on the segment. For a = (0, 0), b = (10, 0) and p = (13,
    // 4), t is 1.3 and becomes 1, so the distance is measured to b and is 5.
    const double t = std::clamp(dot(p - a, ab) / lengthSquared, 0.0, 1.0);
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

double segmentToSegmentDistance(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const double o1 = cross(b - a, c - a);
    const double o2 = cross(b - a, d - a);
    const double o3 = cross(d - c, a - c);
    const double o4 = cross(d - c, b - c);
    // Strictly opposite signs on both segments mean a true crossing. Touching or collinear
    // segments give a zero product and go on to the end point distances, which yield 0 for them as
    // well.
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        return 0;
    return std::min({pointToSegmentDistance(a, c, d), pointToSegmentDistance(b, c, d), pointToSegmentDistance(c, a, b),
                     pointToSegmentDistance(d, a, b)});
}

bool eraserHitsStroke(const InkStroke& stroke, const QRectF& bounds, QPointF from, QPointF to, double radius)
{
    // A cheap test before walking the points. Only the eraser's radius widens the sweep here, so
    // bounds must already include half the stroke's width, or hits on the edge would be missed.
    if (stroke.points.isEmpty() || !rectsOverlap(spanRect(from, to, radius), bounds))
        return false;
    const double reach = radius + strokeExtentWidth(stroke) / 2;
    const InkPoints& pts = stroke.points;
    // A dot has no segment, so the loop below would never test it.
    if (pts.size() == 1)
        return pointToSegmentDistance(QPointF(pts[0].x, pts[0].y), from, to) <= reach;
    for (qsizetype i = 1; i < pts.size(); ++i) {
        const QPointF a(pts[i - 1].x, pts[i - 1].y);
        const QPointF b(pts[i].x, pts[i].y);
        if (segmentToSegmentDistance(a, b, from, to) <= reach)
            return true;
    }
    return false;
}

std::vector<InkPoint> resampleStroke(std::span<const InkPoint> points, double spacing)
{
    // Written as a negation so that a NaN spacing also returns the points unchanged.
    if (points.size() < 2 || !(spacing > 0))
        return std::vector<InkPoint>(points.begin(), points.end());
    std::vector<InkPoint> result;
    result.reserve(points.size());
    result.push_back(points.front());
    for (size_t i = 1; i < points.size(); ++i) {
        const InkPoint& a = points[i - 1];
        const InkPoint& b = points[i];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // The number of equal parts that keeps each at most one spacing long: a length of 10 with
        // spacing 4 gives 3 parts and 2 new points. Coincident points give 0 and add nothing, but
        // b itself is still kept.
        const qint64 k = qint64(std::ceil(length / spacing));
        for (qint64 j = 1; j < k; ++j) {
            const double t = double(j) / double(k);
            result.push_back(InkPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                                      a.pressure + t * (b.pressure - a.pressure),
                                      a.timeMs + qint64(std::llround(t * double(b.timeMs - a.timeMs)))});
        }
        result.push_back(b);
    }
    return result;
}

// No value means the stroke is untouched; an empty list means it was hit and nothing of it is
// left. Callers must keep the two apart.
std::optional<std::vector<std::vector<InkPoint>>> splitStrokeAtEraser(const InkStroke& stroke, QPointF from, QPointF to,
                                                                      const QRectF& bounds, double radius)
{
    if (!rectsOverlap(spanRect(from, to, radius), bounds))
        return std::nullopt;
    const double reach = radius + strokeExtentWidth(stroke) / 2;
    // Only points are tested below, so they must lie closer together than the eraser reaches. A
    // radius of 5 and a width of 4 give a reach of 7 and a spacing of 3.5; the floor of 0.25
    // limits how many points a tiny reach creates.
    const double spacing = std::max(reach / 2, 0.25);
    const std::vector<InkPoint> pts = resampleStroke(stroke.points, spacing);
    std::vector<char> hit(pts.size());
    bool any = false;
    for (size_t i = 0; i < pts.size(); ++i) {
        hit[i] = pointToSegmentDistance(QPointF(pts[i].x, pts[i].y), from, to) <= reach;
        any = any || hit[i];
    }
    // Leaves the caller with the original stroke instead of its resampled copy.
    if (!any)
        return std::nullopt;
    std::vector<std::vector<InkPoint>> runs;
    std::vector<InkPoint> run;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (hit[i]) {
            // A single point left between two hits is dropped; a piece needs at least two.
            if (run.size() >= 2)
                runs.push_back(std::move(run));
            run = {};
        } else {
            run.push_back(pts[i]);
        }
    }
    if (run.size() >= 2)
        runs.push_back(std::move(run));
    return runs;
}

namespace {

// A stroke the gesture takes away: a piece it made itself simply goes again; anything that was
// on the page before the gesture is remembered for the undo.
void noteErasedStroke(InkCanvasController& c, const StrokePtr& stroke)
{
    // If A is cut into B and B later into C, B leaves eraserPieces without being recorded: the
    // undo brings back A, and only C counts as added.
    if (!c.eraserPieces.remove(stroke->id))
        c.erasedStrokes.push_back(stroke);
}

} // namespace

bool eraseWholeStrokes(InkCanvasController& c, QPointF from, QPointF to)
{
    const double radius = c.eraserRadius;
    const std::vector<StrokePtr>& strokes = c.strokes();
    std::vector<StrokePtr> kept;
    bool changed = false;
    for (size_t i = 0; i < strokes.size(); ++i) {
        const StrokePtr& stroke = strokes[i];
        if (!eraserHitsStroke(*stroke, c.boundsOf(stroke), from, to, radius)) {
            if (changed)
                kept.push_back(stroke);
            continue;
        }
        // The first hit copies the strokes before it, and later survivors are appended. With a hit
        // at index 2 of 4, strokes 0 and 1 are copied here and 3 is added by the loop, so the
        // order holds.
        if (!changed) {
            kept.reserve(strokes.size());
            kept.insert(kept.end(), strokes.begin(), strokes.begin() + qsizetype(i));
            changed = true;
        }
        noteErasedStroke(c, stroke);
    }
    // Only after the loop, because strokes refers to the controller's own list.
    if (changed)
        c.setCanvasStrokes(std::move(kept));
    return changed;
}

bool eraseStrokeParts(InkCanvasController& c, QPointF from, QPointF to)
{
    const double radius = c.eraserRadius;
    const std::vector<StrokePtr>& strokes = c.strokes();
    std::vector<StrokePtr> result;
    bool changed = false;
    for (size_t i = 0; i < strokes.size(); ++i) {
        const StrokePtr& stroke = strokes[i];
        std::optional<std::vector<std::vector<InkPoint>>> runs =
            splitStrokeAtEraser(*stroke, from, to, c.boundsOf(stroke), radius);
        if (!runs) {
            if (changed)
                result.push_back(stroke);
            continue;
        }
        if (!changed) {
            // The untouched strokes before the first cut one; copied only once something changes.
            result.reserve(strokes.size() + runs->size());
            result.insert(result.end(), strokes.begin(), strokes.begin() + qsizetype(i));
            changed = true;
        }
        noteErasedStroke(c, stroke);
        for (const std::vector<InkPoint>& run : *runs) {
            // The copy carries over the stroke's other properties; only the id and the points
            // differ. The pieces take the place of their stroke in the list, which keeps the order
            // of the page.
            InkStroke piece = *stroke;
            piece.id = c.newId();
            piece.points = InkPoints(std::span<const InkPoint>(run));
            auto pointer = std::make_shared<const InkStroke>(std::move(piece));
            // The map takes its copy of the pointer before the next line moves it away.
            c.eraserPieces.insert(pointer->id, pointer);
            result.push_back(std::move(pointer));
        }
    }
    if (changed)
        c.setCanvasStrokes(std::move(result));
    return changed;
}

void beginErase(InkCanvasController& c, QPointF pagePoint, double radius, InkEraserMode mode)
{
    c.clearSelection();
    c.erasedStrokes.clear();
    c.eraserPieces.clear();
    // Without a last position the first eraseAt acts as a dab at pagePoint, not as a sweep from
    // where the previous gesture ended.
    c.eraserPosition.reset();
    c.eraserRadius = radius;
    c.eraserMode = mode;
    eraseAt(c, pagePoint);
}

void eraseAt(InkCanvasController& c, QPointF pagePoint)
{
    // Read before it is overwritten. Sweeping from the last position also catches strokes lying
    // between two pointer events.
    const QPointF from = c.eraserPosition.value_or(pagePoint);
    c.eraserPosition = pagePoint;
    // The overlay hears of each move, while the controller's own listeners are told only when
    // strokes changed.
    c.overlayNotifier().notifyListeners();
    const bool changed = c.eraserMode == InkEraserMode::stroke ? eraseWholeStrokes(c, from, pagePoint)
                                                               : eraseStrokeParts(c, from, pagePoint);
    if (changed)
        c.notifyListeners();
}

void endErase(InkCanvasController& c)
{
    c.eraserPosition.reset();
    c.overlayNotifier().notifyListeners();
    // A gesture that hit nothing leaves no empty step in the history.
    if (c.erasedStrokes.empty() && c.eraserPieces.isEmpty())
        return;
    InkEdit edit;
    // The pieces in the order the page holds them, so a redo rebuilds the very same list.
    QSet<QString> placed;
    for (const StrokePtr& stroke : c.strokes()) {
        if (c.eraserPieces.contains(stroke->id)) {
            edit.strokesAdded.push_back(stroke);
            placed.insert(stroke->id);
        }
    }
    // Pieces not found in the page's list are still recorded, after the ones that were.
    for (auto it = c.eraserPieces.cbegin(); it != c.eraserPieces.cend(); ++it) {
        if (!placed.contains(it.key()))
            edit.strokesAdded.push_back(it.value());
    }
    edit.strokesRemoved = std::move(c.erasedStrokes);
    c.erasedStrokes.clear();
    c.eraserPieces.clear();
    c.pushAppliedEdit(std::move(edit)); // tells the listeners
}

} // namespace brivane
