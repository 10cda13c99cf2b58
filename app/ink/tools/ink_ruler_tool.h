#pragma once

// The ruler's geometry and how pointers move it: the body and edge tests, the projection of a
// pen point onto a long edge, turning with snapping to multiples of 45 degrees, and the grab,
// drag and two-finger turn of the ruler. Angles are radians; positions are page points unless
// named view positions.

#include "app/ink/ink_ruler.h"
#include "app/ink/ink_viewport.h"

#include <QHash>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace brivane {

// The point in the ruler's frame: x along its long axis, y across it, origin at its centre.
QPointF toRulerFrame(const InkRuler& r, QPointF pagePoint);
QPointF fromRulerFrame(const InkRuler& r, QPointF framePoint);

bool isOnRuler(const InkRuler& r, QPointF pagePoint);
// +1 or -1 for the long edge within `tolerance` of the point (inside or outside the body),
// none beyond the ruler's ends or away from both edges.
std::optional<int> rulerEdgeSide(const InkRuler& r, QPointF pagePoint, double tolerance);
// The point moved across the ruler onto that edge; its position along the ruler stays.
QPointF projectOntoRulerEdge(const InkRuler& r, int edge, QPointF pagePoint);
// The nearest multiple of 45 degrees when within 1.5 degrees of it, else the angle.
double snapRulerAngle(double angle);
// Turns by delta about the pivot; the unsnapped sum is kept so small turns add up.
void rotateRuler(InkRuler& r, QPointF pivot, double deltaAngle);
void translateRuler(InkRuler& r, QPointF pageDelta);
// Puts a ruler not yet placed at the page's centre, level (without notifying); true if placed now.
bool placeRulerIfNeeded(InkRuler& r, QSizeF pageSize);

// The pointers holding the ruler (at most two), in the order they grabbed it.
struct RulerPointers {
    QHash<int, QPointF> lastViewPositions;
    std::vector<int> order;
};

// What a pointer press is, as far as the ruler cares.
struct RulerPress {
    bool stylus = false; // stylus or inverted stylus: never moves the ruler
    bool touch = false;
    bool otherPointerActive = false; // a drawing pointer or a touch gesture is running
};

// Asked for presses while the ruler is shown. Takes a press on the ruler's body when nothing else
// is going on; a second finger joins anywhere; a non-touch press or a third finger while the
// ruler is held is swallowed (true) without joining. The short form treats the press as a touch
// with nothing else active; the canvas knows better and uses the long one.
bool grabRulerOnDown(RulerPointers& p, InkRuler& r, const InkViewport& v, int pointerId, QPointF viewPos,
                     const RulerPress& press);
bool grabRulerOnDown(RulerPointers& p, InkRuler& r, const InkViewport& v, int pointerId, QPointF viewPos);
// One pointer drags the ruler; two move it by their midpoint and turn it by their angle.
void moveRulerPointers(RulerPointers& p, InkRuler& r, const InkViewport& v, int pointerId, QPointF viewPos);
// True when the pointer was holding the ruler (it lets go).
bool releaseRulerPointer(RulerPointers& p, int pointerId);
// Same, re-synchronising the raw angle with the ruler's angle.
bool releaseRulerPointer(RulerPointers& p, InkRuler& r, int pointerId);
// One wheel step over the body: one degree about the pointer's page point, in the step's sign.
void turnRulerByWheel(InkRuler& r, QPointF pivot, double wheelDeltaY);

} // namespace brivane
