#pragma once

// The app's book: the badge (a rounded navy square in which a book turns its pages) and the
// bare mark (the book in two colours, for a dark surface). Both are driven from outside by the
// list of page angles that are turning, each strictly between 0 (flat on the right) and pi
// (flat on the left); an empty list is the book at rest.

#include "app/ui/art/art_painter.h"

#include <QPainterPath>

#include <vector>

namespace brivane {

// One page of the badge's or the mark's book at `angle`, in the book's unit square.
QPainterPath badgePagePath(double angle);
QPainterPath markPagePath(double angle);

// The angles of the turning pages at controller value v: page j starts at stagger x j and
// takes `share` of the run, eased; only angles strictly between 0 and pi are listed, in page
// order; v of exactly 0 or 1 is the book at rest.
std::vector<double> turningPageAngles(double v, int pages, double stagger, double share);
// The badge turns three pages, the mark two.
inline std::vector<double> badgePageAngles(double v)
{
    return turningPageAngles(v, 3, 0.18, 0.64);
}
inline std::vector<double> markPageAngles(double v)
{
    return turningPageAngles(v, 2, 0.22, 0.7);
}

// Repaints when: page angles (element by element); book scale and corner ratio are the same
// at every use.
class BrandBadgePainter : public Painter<BrandBadgePainter> {
public:
    explicit BrandBadgePainter(std::vector<double> angles, double bookScale = 0.78, double cornerRatio = 0.27)
        : m_angles(std::move(angles))
        , m_bookScale(bookScale)
        , m_cornerRatio(cornerRatio)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const BrandBadgePainter& old) const { return differs(m_angles, old.m_angles); }

private:
    std::vector<double> m_angles;
    double m_bookScale, m_cornerRatio;
};

// Repaints when: line colour, fill colour, page angles.
class BrandMarkPainter : public Painter<BrandMarkPainter> {
public:
    BrandMarkPainter(QColor lineColor, QColor fillColor, std::vector<double> angles)
        : m_line(lineColor)
        , m_fill(fillColor)
        , m_angles(std::move(angles))
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const BrandMarkPainter& old) const
    {
        return differs(m_line, old.m_line) || differs(m_fill, old.m_fill) || differs(m_angles, old.m_angles);
    }

private:
    QColor m_line, m_fill;
    std::vector<double> m_angles;
};

} // namespace brivane
