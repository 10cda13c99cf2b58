/*
 * Turns presses, finger moves and wheel steps into shifts and turns of the ruler, and answers
 * where a page point lies relative to it. The geometry works in a frame centred on the ruler, with
 * x along its length and y across it. RulerPointers remembers the holding pointers and their last
 * view positions: a grab adds one, a move updates it and a release removes it. The ruler keeps
 * both the angle it shows, which may be snapped, and the raw angle that turning has reached.
 */
#include "app/ink/tools/ink_ruler_tool.h"

#include <cmath>
#include <numbers>

namespace brivane {

namespace {

constexpr double kSnapStep = std::numbers::pi / 4;
constexpr double kSnapZone = 1.5 * std::numbers::pi / 180; // 0.02617993877991494

QPointF rotated(QPointF v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

// An angle difference brought into (-pi, pi], so a pair of fingers turning across the
// straight-back direction turns the ruler a little, not almost a full turn the other way.
double wrapped(double angle)
{
    // Turning from 179 to -179 degrees gives a difference of -358, which becomes 2. The remainder
    // can be exactly -pi, which the next line moves to pi.
    angle = std::remainder(angle, 2 * std::numbers::pi);
    return angle <= -std::numbers::pi ? angle + 2 * std::numbers::pi : angle;
}

double direction(QPointF v)
{
    return std::atan2(v.y(), v.x());
}

} // namespace

QPointF toRulerFrame(const InkRuler& r, QPointF pagePoint)
{
    const QPointF d = pagePoint - r.centre;
    const double c = std::cos(r.angle), s = std::sin(r.angle);
    // Turns the offset back by the ruler's angle, the inverse of fromRulerFrame. With the centre
    // at (100, 100) and a quarter turn, the page point (100, 130) becomes (30, 0), which is 30
    // along the ruler.
    return {d.x() * c + d.y() * s, -d.x() * s + d.y() * c};
}

QPointF fromRulerFrame(const InkRuler& r, QPointF framePoint)
{
    const double c = std::cos(r.angle), s = std::sin(r.angle);
    return r.centre + framePoint.x() * QPointF(c, s) + framePoint.y() * QPointF(-s, c);
}

bool isOnRuler(const InkRuler& r, QPointF pagePoint)
{
    const QPointF f = toRulerFrame(r, pagePoint);
    return std::abs(f.x()) <= InkRuler::kHalfLength && std::abs(f.y()) <= InkRuler::kHalfWidth;
}

std::optional<int> rulerEdgeSide(const InkRuler& r, QPointF pagePoint, double tolerance)
{
    const QPointF f = toRulerFrame(r, pagePoint);
    if (std::abs(f.x()) > InkRuler::kHalfLength + tolerance)
        return std::nullopt;
    const double toMinus = std::abs(f.y() + InkRuler::kHalfWidth);
    const double toPlus = std::abs(f.y() - InkRuler::kHalfWidth);
    // Written as negated comparisons so that a NaN distance counts as a miss.
    if (!(toMinus <= tolerance) && !(toPlus <= tolerance))
        return std::nullopt;
    // The sign is the one projectOntoRulerEdge expects. A point equally far from both edges gets
    // -1.
    return toMinus > toPlus ? 1 : -1;
}

QPointF projectOntoRulerEdge(const InkRuler& r, int edge, QPointF pagePoint)
{
    const QPointF f = toRulerFrame(r, pagePoint);
    // Only the position across the ruler changes. The position along it is not limited to the
    // ruler's length, so a line can run on past its end.
    return fromRulerFrame(r, QPointF(f.x(), (edge < 0 ? -1 : 1) * InkRuler::kHalfWidth));
}

double snapRulerAngle(double angle)
{
    // Angles snap to multiples of 45 degrees from within 1.5 degrees: 46 becomes 45, while 47
    // stays.
    const double nearest = std::round(angle / kSnapStep) * kSnapStep;
    return std::abs(angle - nearest) <= kSnapZone ? nearest : angle;
}

void rotateRuler(InkRuler& r, QPointF pivot, double deltaAngle)
{
    if (deltaAngle == 0 || !std::isfinite(deltaAngle))
        return;
    // Turning adds up on the raw angle. If it started from the snapped one, steps smaller than the
    // snap zone would be pulled back each time and the ruler could never leave a snapped
    // direction.
    const double raw = r.rawAngle.value_or(r.angle) + deltaAngle;
    const double next = snapRulerAngle(raw);
    // The centre turns by the change actually shown, not by the requested delta, so the ruler
    // stays fixed at the pivot when it snaps. This needs the old angle and must come before the
    // assignment below.
    r.centre = pivot + rotated(r.centre - pivot, next - r.angle);
    r.angle = next;
    r.rawAngle = raw;
    r.notifyListeners();
}

void translateRuler(InkRuler& r, QPointF pageDelta)
{
    if (pageDelta == QPointF(0, 0) || !std::isfinite(pageDelta.x()) || !std::isfinite(pageDelta.y()))
        return;
    r.centre += pageDelta;
    r.notifyListeners();
}

bool placeRulerIfNeeded(InkRuler& r, QSizeF pageSize)
{
    // The negated comparisons also turn away a NaN size. Unlike the other changes to the ruler,
    // placing it notifies no listeners; the caller learns of it from the result.
    if (r.placed || !(pageSize.width() > 0) || !(pageSize.height() > 0))
        return false;
    r.centre = QPointF(pageSize.width() / 2, pageSize.height() / 2);
    r.angle = 0;
    r.rawAngle = 0.0;
    r.placed = true;
    return true;
}

bool grabRulerOnDown(RulerPointers& p, InkRuler& r, const InkViewport& v, int pointerId, QPointF viewPos,
                     const RulerPress& press)
{
    if (press.stylus)
        return false;
    if (p.lastViewPositions.isEmpty()) {
        // Only the first pointer has to land on the ruler, and only while no other pointer is
        // active. A second finger may come down anywhere.
        if (press.otherPointerActive || !isOnRuler(r, v.viewToPage(viewPos)))
            return false;
    } else if (!press.touch || p.lastViewPositions.size() >= 2 || p.lastViewPositions.contains(pointerId)) {
        // While the ruler is held, a third finger or a press that is not a touch is reported as
        // taken but does not join the grab.
        return true;
    }
    p.lastViewPositions.insert(pointerId, viewPos);
    p.order.push_back(pointerId);
    // Starts the new grab from the angle on show, dropping what an earlier turn had built up
    // inside the snap zone.
    r.rawAngle = r.angle;
    return true;
}

bool grabRulerOnDown(RulerPointers& p, InkRuler& r, const InkViewport& v, int pointerId, QPointF viewPos)
{
    return grabRulerOnDown(p, r, v, pointerId, viewPos, RulerPress{false, true, false});
}

void moveRulerPointers(RulerPointers& p, InkRuler& r, const InkViewport& v, int pointerId, QPointF viewPos)
{
    if (!p.lastViewPositions.contains(pointerId))
        return;
    const QHash<int, QPointF> before = p.lastViewPositions;
    // The position is stored even when the scale below is unusable, so the next move does not jump
    // by the skipped distance.
    p.lastViewPositions.insert(pointerId, viewPos);
    const double scale = v.viewScale();
    if (!(scale > 0))
        return;
    if (p.lastViewPositions.size() == 1) {
        translateRuler(r, (viewPos - before.value(pointerId)) / scale);
        return;
    }
    // The two holding pointers in the order they grabbed the ruler.
    std::vector<int> ids;
    for (int id : p.order) {
        if (p.lastViewPositions.contains(id))
            ids.push_back(id);
    }
    if (ids.size() < 2)
        return;
    const QPointF a1 = before.value(ids[0]), a2 = before.value(ids[1]);
    const QPointF b1 = p.lastViewPositions.value(ids[0]), b2 = p.lastViewPositions.value(ids[1]);
    // The shift follows the midpoint of the fingers and must come first: it brings the page point
    // that was under the old midpoint to the new one, which the turn then uses as its pivot.
    translateRuler(r, ((b1 + b2) - (a1 + a2)) / 2 / scale);
    rotateRuler(r, v.viewToPage((b1 + b2) / 2), wrapped(direction(b2 - b1) - direction(a2 - a1)));
}

bool releaseRulerPointer(RulerPointers& p, int pointerId)
{
    if (!p.lastViewPositions.remove(pointerId))
        return false;
    std::erase(p.order, pointerId);
    return true;
}

bool releaseRulerPointer(RulerPointers& p, InkRuler& r, int pointerId)
{
    if (!releaseRulerPointer(p, pointerId))
        return false;
    r.rawAngle = r.angle;
    return true;
}

void turnRulerByWheel(InkRuler& r, QPointF pivot, double wheelDeltaY)
{
    if (wheelDeltaY == 0)
        return;
    // One degree per call, whatever the size of the wheel delta. From a snapped 45 the first step
    // shows no change (raw 46) and the second jumps to 47.
    rotateRuler(r, pivot, (wheelDeltaY > 0 ? 1 : -1) * std::numbers::pi / 180);
}

} // namespace brivane
