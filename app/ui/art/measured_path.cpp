/*
 * Measures a painter path by distance, so that a point, a direction or a stretch can be taken at a
 * given length along it. The constructor splits the path into contours of lines and cubics, noting
 * where each segment starts and, for cubics, a table of chord lengths. Queries clamp the distance,
 * find the segment with locate and turn the remaining distance into a curve parameter with
 * parameterAt. The free functions at the end build a new measurement on each call that needs one,
 * so repeated queries are cheaper on a kept object.
 */
#include "app/ui/art/measured_path.h"

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

// Chords per cubic when measuring it: fine enough that a curve of a few hundred units is
// measured to a small fraction of a unit.
constexpr int kCubicSamples = 48;

QPointF cubicPoint(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

QPointF cubicDerivative(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const double u = 1 - t;
    return 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

QPointF unit(const QPointF& v)
{
    const double n = std::hypot(v.x(), v.y());
    // A zero vector gives a null point, which tangentAt uses to recognise that there is no
    // direction.
    return n > 0 ? v / n : QPointF();
}

struct Cubic {
    QPointF p0, p1, p2, p3;
};

// The part of the cubic from parameter 0 to t (de Casteljau).
Cubic leftOf(const Cubic& c, double t)
{
    const QPointF a = c.p0 + (c.p1 - c.p0) * t;
    const QPointF b = c.p1 + (c.p2 - c.p1) * t;
    const QPointF d = c.p2 + (c.p3 - c.p2) * t;
    const QPointF ab = a + (b - a) * t;
    const QPointF bd = b + (d - b) * t;
    const QPointF m = ab + (bd - ab) * t;
    return {c.p0, a, ab, m};
}

// The part of the cubic from parameter t to 1.
Cubic rightOf(const Cubic& c, double t)
{
    // The part from t to 1 is the first 1 - t of the curve run backwards. Swapping the points
    // again restores the direction of travel.
    const Cubic reversed{c.p3, c.p2, c.p1, c.p0};
    const Cubic r = leftOf(reversed, 1 - t);
    return {r.p3, r.p2, r.p1, r.p0};
}

} // namespace

MeasuredPath::MeasuredPath(const QPainterPath& path)
{
    Contour current;
    QPointF start, pen;
    auto finish = [&] {
        // A move with nothing drawn after it is dropped, so every stored contour has at least one
        // segment. locate relies on this when it takes the front one.
        if (!current.segments.empty()) {
            const QPointF end = current.segments.back().p3;
            // qFuzzyCompare is relative and hardly ever matches near zero, so both sides are
            // shifted by 1.
            current.closed = qFuzzyCompare(end.x() + 1, start.x() + 1) && qFuzzyCompare(end.y() + 1, start.y() + 1);
            m_contours.push_back(std::move(current));
        }
        current = Contour();
    };
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // Must come before start is overwritten, because closing the previous contour compares
            // against its own start.
            finish();
            start = pen = QPointF(e.x, e.y);
            continue;
        }
        Segment s;
        s.p0 = pen;
        s.start = current.length;
        if (e.isLineTo()) {
            s.p3 = QPointF(e.x, e.y);
            s.length = distance(s.p0, s.p3);
        } else if (e.isCurveTo() && i + 2 < count) {
            // Qt stores a cubic as three elements: this one holds the first control point, the
            // next two the second control point and the end. All three are consumed here.
            s.cubic = true;
            s.p1 = QPointF(e.x, e.y);
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            s.p2 = QPointF(c2.x, c2.y);
            s.p3 = QPointF(end.x, end.y);
            i += 2;
            // Entry k is the chord length from the start to parameter k / 48. The entries never
            // decrease, which the binary search in parameterAt needs.
            s.table.resize(kCubicSamples + 1);
            s.table[0] = 0;
            QPointF previous = s.p0;
            for (int k = 1; k <= kCubicSamples; ++k) {
                const QPointF p = cubicPoint(s.p0, s.p1, s.p2, s.p3, double(k) / kCubicSamples);
                s.table[k] = s.table[k - 1] + distance(previous, p);
                previous = p;
            }
            s.length = s.table.back();
        } else {
            continue; // stray curve data
        }
        pen = s.p3;
        current.length += s.length;
        current.segments.push_back(std::move(s));
    }
    finish();
}

const MeasuredPath::Contour* MeasuredPath::contour(int index) const
{
    return index >= 0 && index < contourCount() ? &m_contours[index] : nullptr;
}

double MeasuredPath::length(int index) const
{
    const Contour* c = contour(index);
    return c ? c->length : 0;
}

bool MeasuredPath::isClosed(int index) const
{
    const Contour* c = contour(index);
    return c && c->closed;
}

// Turns a distance within the segment into a parameter from 0 to 1. A segment without length gives
// 0, which avoids a division by zero.
double MeasuredPath::parameterAt(const Segment& s, double local)
{
    if (s.length <= 0)
        return 0;
    if (!s.cubic)
        return std::clamp(local / s.length, 0.0, 1.0);
    const auto it = std::lower_bound(s.table.begin(), s.table.end(), local);
    if (it == s.table.begin())
        return 0;
    if (it == s.table.end())
        return 1;
    const int k = int(it - s.table.begin());
    const double a = s.table[k - 1], b = s.table[k];
    // Interpolates between two table entries. If entry 12 is 30 and entry 13 is 34, a distance of
    // 33 gives 0.75 within the step and a parameter of 12.75 / 48, about 0.266.
    const double within = b > a ? (local - a) / (b - a) : 0;
    return (k - 1 + within) / kCubicSamples;
}

std::pair<const MeasuredPath::Segment*, double> MeasuredPath::locate(const Contour& c, double d)
{
    d = std::clamp(d, 0.0, c.length);
    // The last segment that begins at or before d; zero-length segments at d are skipped so
    // that a direction is taken from a segment that goes somewhere.
    const Segment* found = &c.segments.front();
    for (const Segment& s : c.segments) {
        if (s.start > d)
            break;
        // At a joint the later segment wins: with lengths 10, 0 and 5, a distance of 10 picks the
        // third segment at its start. The second test lets a contour that opens with empty
        // segments move on to a real one.
        if (s.length > 0 || found->length <= 0)
            found = &s;
    }
    return {found, parameterAt(*found, d - found->start)};
}

std::optional<QPointF> MeasuredPath::pointAt(int index, double d) const
{
    const Contour* c = contour(index);
    if (!c)
        return std::nullopt;
    const auto [s, t] = locate(*c, d);
    if (!s->cubic)
        return s->p0 + (s->p3 - s->p0) * t;
    return cubicPoint(s->p0, s->p1, s->p2, s->p3, t);
}

std::optional<QPointF> MeasuredPath::tangentAt(int index, double d) const
{
    const Contour* c = contour(index);
    if (!c)
        return std::nullopt;
    const auto [s, t] = locate(*c, d);
    QPointF v = s->cubic ? cubicDerivative(s->p0, s->p1, s->p2, s->p3, t) : s->p3 - s->p0;
    if (s->cubic && std::hypot(v.x(), v.y()) < 1e-9) {
        // Control point on an end point: the direction is that of the nearby chord.
        const double a = std::max(0.0, t - 1e-3), b = std::min(1.0, t + 1e-3);
        v = cubicPoint(s->p0, s->p1, s->p2, s->p3, b) - cubicPoint(s->p0, s->p1, s->p2, s->p3, a);
    }
    const QPointF u = unit(v);
    // A contour with no extent still gets a usable direction, pointing right. Only a bad index
    // gives no value.
    return u.isNull() ? QPointF(1, 0) : u;
}

void MeasuredPath::extract(int index, double from, double to, QPainterPath& into, bool startWithMoveTo) const
{
    const Contour* c = contour(index);
    if (!c)
        return;
    from = std::clamp(from, 0.0, c->length);
    to = std::clamp(to, 0.0, c->length);
    if (!(to > from))
        return;
    const QPointF first = *pointAt(index, from);
    // Without a move the piece is joined to what the path already holds by a straight line; an
    // empty path gets a move in either case.
    if (startWithMoveTo || into.elementCount() == 0)
        into.moveTo(first);
    else
        into.lineTo(first);
    for (const Segment& s : c->segments) {
        const double s0 = s.start, s1 = s.start + s.length;
        if (s1 <= from || s.length <= 0)
            continue;
        if (s0 >= to)
            break;
        const double t0 = parameterAt(s, std::max(from, s0) - s0);
        const double t1 = parameterAt(s, std::min(to, s1) - s0);
        if (!s.cubic) {
            // Only the end is added, since the path already stands at the start of this stretch.
            into.lineTo(s.p0 + (s.p3 - s.p0) * t1);
            continue;
        }
        Cubic piece{s.p0, s.p1, s.p2, s.p3};
        // The tail is cut first, so t0 has to be rescaled to the shorter piece. Keeping 0.25 to
        // 0.5 leaves the first half of the curve, in which the old 0.25 lies at 0.5.
        if (t1 < 1)
            piece = leftOf(piece, t1);
        if (t0 > 0 && t1 > 0)
            piece = rightOf(piece, t0 / t1);
        into.cubicTo(piece.p1, piece.p2, piece.p3);
    }
}

QPainterPath MeasuredPath::extract(int index, double from, double to) const
{
    QPainterPath out;
    extract(index, from, to, out);
    return out;
}

QPainterPath partialPath(const QPainterPath& path, double fraction)
{
    QPainterPath out;
    if (!(fraction > 0))
        return out;
    if (fraction >= 1)
        return path;
    const MeasuredPath measured(path);
    // The fraction applies to each contour by its own length, so they all grow at once: contours
    // of 10 and 40 at 0.5 give 5 and 20.
    for (int i = 0; i < measured.contourCount(); ++i)
        measured.extract(i, 0, fraction * measured.length(i), out);
    return out;
}

std::optional<QPointF> pointOnPath(const QPainterPath& path, double fraction)
{
    const MeasuredPath measured(path);
    if (measured.contourCount() == 0)
        return std::nullopt;
    // Looks at the first contour alone; 0.25 of a contour 80 long is the point at distance 20.
    return measured.pointAt(0, std::clamp(fraction, 0.0, 1.0) * measured.length(0));
}

} // namespace brivane
