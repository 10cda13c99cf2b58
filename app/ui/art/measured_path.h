#pragma once

// Arc-length measuring of a QPainterPath, contour by contour: the length of each contour, the
// piece of a contour between two lengths (cut inside lines and curves, so curves stay curves),
// and the position and direction at a length. QPainterPath's own percentAtLength works on the
// whole path at once and cannot answer per contour, which dashes and partial strokes need.
//
// A contour starts at every move-to; a move-to that no segment follows is not a contour.
// Lengths of curves come from a fine flattening, accurate to well below a design unit for the
// small drawings here.

#include <QPainterPath>
#include <QPointF>

#include <optional>
#include <vector>

namespace brivane {

class MeasuredPath {
public:
    explicit MeasuredPath(const QPainterPath& path);

    int contourCount() const { return int(m_contours.size()); }
    // Length of contour `index` (0 when out of range).
    double length(int index) const;
    // True when the contour ends where it starts (closeSubpath, or drawn back to its start).
    bool isClosed(int index) const;

    // The piece of the contour from `from` to `to`, both clamped to 0..length. Appended to
    // `into`; with `startWithMoveTo` false the piece continues the last sub-path of `into`
    // with a line to its start. Nothing is added when the piece is empty.
    void extract(int index, double from, double to, QPainterPath& into, bool startWithMoveTo = true) const;
    QPainterPath extract(int index, double from, double to) const;

    // Position at `distance` (clamped to the contour) along contour `index`; none when the
    // contour does not exist.
    std::optional<QPointF> pointAt(int index, double distance) const;
    // Unit direction of travel at `distance`; (1, 0) on a contour of zero length.
    std::optional<QPointF> tangentAt(int index, double distance) const;

private:
    struct Segment {
        bool cubic = false;
        QPointF p0, p1, p2, p3; // a line uses p0 and p3
        double start = 0;       // length along the contour where it begins
        double length = 0;
        std::vector<double> table; // cumulative length at parameter k / (size - 1)
    };
    struct Contour {
        std::vector<Segment> segments;
        double length = 0;
        bool closed = false;
    };

    const Contour* contour(int index) const;
    // Segment holding `distance` and the curve parameter there.
    static std::pair<const Segment*, double> locate(const Contour& c, double distance);
    static double parameterAt(const Segment& s, double localDistance);

    std::vector<Contour> m_contours;
};

// The piece of every contour from its start to `fraction` of its own length, in order
// (nothing when fraction <= 0; the whole path for fraction >= 1).
QPainterPath partialPath(const QPainterPath& path, double fraction);
// Position at clamp(fraction, 0, 1) of the first contour's length; none without a contour.
std::optional<QPointF> pointOnPath(const QPainterPath& path, double fraction);

} // namespace brivane
