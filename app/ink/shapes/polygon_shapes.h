#pragma once

// Polygon and star outlines for closed strokes whose corners were found: decides between
// triangle, square, rectangle, star and polygon, and builds the clean outline (equal sides and
// angles where the drawing was nearly regular, right angles where it was nearly rectangular,
// upright or level where it nearly was). Outlines are closed: every edge cut into pieces of at
// most 2 page units, corners included, the first point repeated at the end.

#include "app/ink/shapes/shape_geometry.h"
#include "app/ink/shapes/shape_recognition.h"

#include <optional>

namespace brivane::shapes {

// The kind and outline for 3 to 6 corners, or the 8, 10 or 12 corners of a star outline.
RecognizedShape buildPolygonShape(const Points& corners);

// Every turn of the four corners within 20 degrees of a right angle.
bool isRightAngledQuad(const Points& corners);
// The bounding box of the four corners in their own orientation (level when within 7 degrees),
// as top-left, top-right, bottom-right, bottom-left of that box whatever the drawing direction.
Points fitRectangle(const Points& corners);
// The square with the rectangle's centre and direction and the mean of its first two sides.
Points makeSquare(const Points& rectangle);
// The exact regular polygon (or star polygon drawn as one crossing line) the corners nearly
// are, in the drawing direction; nothing when sides or turns are too uneven.
std::optional<Points> regularizePolygon(const Points& corners);
// A regular star with one outer and one inner radius, in the drawing direction.
Points regularizeStar(const Points& corners);
// The closed outline of the corners, cut into pieces of at most 2 page units.
Points densifyClosedPolygon(const Points& corners);
long greatestCommonDivisor(long a, long b);

} // namespace brivane::shapes
