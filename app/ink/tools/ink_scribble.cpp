// Scribble-to-erase: deciding whether a finished pen stroke is a back-and-forth scribble, and
// what it covers. A scribble must reverse often enough along or across its principal axis, and
// what it removes must lie under its convex hull; strokes must also be crossed several times,
// so a hatching drawn on empty paper or next to writing stays as ink.

#include "app/ink/tools/ink_eraser.h"

#include "app/ink/ink_tool_settings.h"
#include "app/ink/tools/tool_geometry.h"
#include "app/notebook/stroke_painter.h"

#include <algorithm>
#include <cmath>

namespace brivane {

using tools::boundingBox;
using tools::cross;
using tools::insidePolygon;
using tools::rectsOverlap;

QString scribbleAxisName(ScribbleAxis axis)
{
    return axis == ScribbleAxis::across ? QStringLiteral("ScribbleAxis.across") : QStringLiteral("ScribbleAxis.along");
}

namespace {

// How often the values turn back by more than a fifth of their range.
int reversalCount(const std::vector<double>& values)
{
    // An empty list has no smallest or largest value to dereference below.
    if (values.empty())
        return 0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // The threshold scales with the movement, so jitter in a big scribble does not count as
    // turning back: values spanning 0 to 10 must go back by more than 2.
    const double threshold = 0.2 * (*high - *low);
    double ref = values.front();
    // Zero until the first move beyond the threshold; that move only sets the direction and is not
    // a reversal. The values 0, 10, 0, 10, 0, 10 therefore give 4 reversals from five sweeps.
    int dir = 0;
    int count = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        const double u = values[i];
        if (dir == 0) {
            if (std::abs(u - ref) > threshold) {
                dir = u > ref ? 1 : -1;
                ref = u;
            }
        } else if (dir * (u - ref) > 0) {
            // The reference follows the furthest value reached, so a turn is measured from its
            // extreme and many small steps back still add up to one reversal.
            ref = u;
        } else if (std::abs(u - ref) > threshold) {
            dir = -dir;
            ++count;
            ref = u;
        }
    }
    return count;
}

// Builds the hull as two monotone chains over the points sorted by x, then y. Points all on one
// line collapse to at most two, which findScribbleTargets takes as no area at all.
std::vector<QPointF> convexHull(std::vector<QPointF> points)
{
    std::sort(points.begin(), points.end(),
              [](QPointF a, QPointF b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    auto chain = [](auto begin, auto end) {
        std::vector<QPointF> out;
        for (auto it = begin; it != end; ++it) {
            // Pops the last point unless it makes a strict turn towards the new one, so duplicates
            // and points lying along an edge drop out too.
            while (out.size() >= 2 && cross(out.back() - out[out.size() - 2], *it - out[out.size() - 2]) <= 0)
                out.pop_back();
            out.push_back(*it);
        }
        return out;
    };
    std::vector<QPointF> lower = chain(points.begin(), points.end());
    std::vector<QPointF> upper = chain(points.rbegin(), points.rend());
    if (lower.empty() || upper.empty())
        return {};
    // Each chain ends on the point where the other begins; dropping both ends keeps those two
    // corners from appearing twice.
    lower.pop_back();
    upper.pop_back();
    lower.insert(lower.end(), upper.begin(), upper.end());
    return lower;
}

// The scribble's area: the hull plus a margin of `tolerance` around its edges, so a point just
// outside the outline still counts as covered.
struct Coverage {
    std::vector<QPointF> hull;
    double tolerance = 0;

    bool covers(QPointF p) const
    {
        if (insidePolygon(p, hull))
            return true;
        // Starting j at the last corner includes the edge that closes the hull.
        for (size_t i = 0, j = hull.size() - 1; i < hull.size(); j = i++) {
            if (pointToSegmentDistance(p, hull[j], hull[i]) <= tolerance)
                return true;
        }
        return false;
    }
};

// Proper crossings of the scribble's segments with the stroke's.
int crossings(const std::vector<QPointF>& scribble, const InkStroke& stroke)
{
    const InkPoints& pts = stroke.points;
    // A dot has no segments, so it adds nothing to the crossings that findScribbleTargets demands.
    if (pts.size() < 2)
        return 0;
    std::vector<QPointF> line;
    line.reserve(size_t(pts.size()));
    for (const InkPoint& p : pts)
        line.emplace_back(p.x, p.y);
    // The half-point margin gives a perfectly level or upright stroke a box with some area for the
    // quick test below.
    const QRectF sb = boundingBox(line).adjusted(-0.5, -0.5, 0.5, 0.5);
    int count = 0;
    for (size_t i = 1; i < scribble.size(); ++i) {
        const QPointF p1 = scribble[i - 1];
        const QPointF p2 = scribble[i];
        if (!rectsOverlap(tools::spanRect(p1, p2, 0), sb))
            continue;
        for (size_t j = 1; j < line.size(); ++j) {
            const QPointF p3 = line[j - 1];
            const QPointF p4 = line[j];
            const double u = cross(p4 - p3, p1 - p3);
            const double v = cross(p4 - p3, p2 - p3);
            // The scribble segment's ends must lie strictly on opposite sides of the stroke's
            // line; merely touching it gives zero and does not count.
            if (!((u > 0 && v < 0) || (u < 0 && v > 0)))
                continue;
            const double o = cross(p2 - p1, p3 - p1);
            const double e = cross(p2 - p1, p4 - p1);
            // Zero falls on the non-positive side here, so a scribble segment through a vertex
            // where the stroke passes from one side to the other counts once, not once for each
            // neighbouring segment.
            if ((o > 0) != (e > 0))
                ++count;
        }
    }
    return count;
}

QRectF scribbleBoxOf(const PageTextBox& box)
{
    // The height is estimated from explicit line breaks alone: two lines at font size 10 give 10 *
    // 1.3 * 2 = 26.
    const int lines = 1 + int(box.body.count(QLatin1Char('\n')));
    return QRectF(box.x, box.y, box.width, box.fontSize * 1.3 * lines);
}

double area(const QRectF& r)
{
    return r.width() * r.height();
}

} // namespace

// Runs the cheap rejections first, then turns the points into their principal frame and counts
// reversals on each axis. None means the stroke stays ordinary ink.
std::optional<ScribbleAxis> classifyScribble(const std::vector<QPointF>& points)
{
    if (points.size() < 8)
        return std::nullopt;
    const QRectF box = boundingBox(points);
    const double diagonal = std::hypot(box.width(), box.height());
    if (diagonal < 6)
        return std::nullopt;
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    // A straight line is about as long as its box's diagonal; going back and forth makes the path
    // several times longer.
    if (length < 3 * diagonal)
        return std::nullopt;
    double mx = 0, my = 0;
    for (const QPointF& p : points) {
        mx += p.x();
        my += p.y();
    }
    mx /= double(points.size());
    my /= double(points.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const QPointF& p : points) {
        const double dx = p.x() - mx, dy = p.y() - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    // The direction of greatest spread, from the second moments. Points along a 45 degree line
    // have sxx equal to syy and a positive sxy, so this gives 90 / 2 = 45 degrees.
    const double theta = std::atan2(2 * sxy, sxx - syy) / 2;
    const double c = std::cos(theta), s = std::sin(theta);
    std::vector<double> along, across;
    along.reserve(points.size());
    across.reserve(points.size());
    for (const QPointF& p : points) {
        const double dx = p.x() - mx, dy = p.y() - my;
        along.push_back(dx * c + dy * s);
        across.push_back(-dx * s + dy * c);
    }
    // Along is tried first and wins when both axes reverse enough, which also spares the scribble
    // the area test applied to `across` in findScribbleTargets.
    if (reversalCount(along) >= 4)
        return ScribbleAxis::along;
    if (reversalCount(across) >= 4)
        return ScribbleAxis::across;
    return std::nullopt;
}

ScribbleTargets findScribbleTargets(const std::vector<QPointF>& points, ScribbleAxis axis,
                                    const std::vector<StrokePtr>& strokes, const std::vector<TextBoxPtr>& textBoxes,
                                    double width)
{
    Coverage coverage{convexHull(points), width / 2 + 1};
    if (coverage.hull.size() < 3)
        return {};
    const QRectF pointsBox = boundingBox(points);
    const QRectF box = pointsBox.adjusted(-width, -width, width, width);

    ScribbleTargets targets;
    for (const StrokePtr& stroke : strokes) {
        const qsizetype n = stroke->points.size();
        if (n == 0 || !rectsOverlap(strokeBounds(*stroke), box))
            continue;
        qsizetype covered = 0;
        for (const InkPoint& p : stroke->points)
            covered += coverage.covers(QPointF(p.x, p.y)) ? 1 : 0;
        // Counted in sample points, not length: of 10 points at least 6 must be covered.
        if (double(covered) >= 0.6 * double(n))
            targets.strokes.push_back(stroke);
    }
    for (const TextBoxPtr& textBox : textBoxes) {
        const QRectF r = scribbleBoxOf(*textBox);
        if (!rectsOverlap(r, box))
            continue;
        if (!coverage.covers(r.center()))
            continue;
        // The count starts at 1 for the centre, so two of the four corners are needed besides it.
        int covered = 1;
        for (QPointF corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            covered += coverage.covers(corner) ? 1 : 0;
        if (covered >= 3)
            targets.textBoxes.push_back(textBox);
    }

    // Crossings add up over all candidate strokes, so several short strokes crossed once or twice
    // can reach 5 together. Falling short drops the strokes only; text boxes were judged by
    // coverage and stay.
    int crossed = 0;
    for (const StrokePtr& stroke : targets.strokes) {
        crossed += crossings(points, *stroke);
        if (crossed >= 5)
            break;
    }
    if (crossed < 5)
        targets.strokes.clear();

    // For `across`, the items' united box must have at least a fifth of the area of the scribble's
    // own box; otherwise nothing is taken, text boxes included.
    if (axis == ScribbleAxis::across) {
        std::optional<QRectF> covered;
        auto unite = [&covered](const QRectF& r) { covered = covered ? covered->united(r) : r; };
        for (const StrokePtr& stroke : targets.strokes) {
            const double grow = stroke->baseWidth / 2;
            unite(strokeBounds(*stroke).adjusted(-grow, -grow, grow, grow));
        }
        for (const TextBoxPtr& textBox : targets.textBoxes)
            unite(scribbleBoxOf(*textBox));
        if (!covered || area(*covered) < 0.2 * area(pointsBox))
            return {};
    }
    return targets;
}

// True when something was erased. On false nothing on the page has been changed, whichever test
// failed.
bool scribbleErase(InkCanvasController& c, const InkStroke& finished)
{
    if (!c.toolSettings().scribbleErase || finished.tool != InkTool::pen || c.live.snappedKind)
        return false;
    std::vector<QPointF> points;
    points.reserve(size_t(finished.points.size()));
    for (const InkPoint& p : finished.points)
        points.emplace_back(p.x, p.y);
    const std::optional<ScribbleAxis> axis = classifyScribble(points);
    if (!axis)
        return false;
    // The text box being edited is left out, so a scribble over it cannot remove it mid-edit.
    std::vector<TextBoxPtr> boxes;
    const std::optional<PageTextBox>& edited = c.editedTextBox();
    for (const TextBoxPtr& box : c.textBoxes()) {
        if (!edited || box->id != edited->id)
            boxes.push_back(box);
    }
    ScribbleTargets targets = findScribbleTargets(points, *axis, c.strokes(), boxes, finished.baseWidth);
    if (targets.isEmpty())
        return false;
    c.live.snappedKind.reset();
    c.live.audioLink.reset();
    // Strokes and text boxes go into a single edit, so one undo brings both back.
    InkEdit edit;
    edit.strokesRemoved = std::move(targets.strokes);
    edit.textBoxesRemoved = std::move(targets.textBoxes);
    c.recordInkEdit(std::move(edit));
    if (c.feedback)
        c.feedback();
    return true;
}

} // namespace brivane
