#pragma once

// Pages of handwriting-like strokes shared by the ink benchmarks: short wavy lines at random
// places (a fixed seed, so every run paints the same page), pressure varying as a pen's; and a
// page store that drops what it is given, for controllers whose saves are not measured.

#include "app/notebook/ink_page_store.h"
#include "app/notebook/ink_values.h"

#include <cmath>
#include <memory>
#include <random>
#include <span>
#include <vector>

namespace brivane::bench {

struct HandwritingShape {
    int points = 150;
    unsigned seed = 7;
    double amplitude = 4;   // of the wave, in points
    double frequency = 12;  // of the wave along the stroke
    double rightmost = 560; // where strokes may start
    bool everyTwentiethHighlights = false;
};

inline StrokePtr handwritingStroke(int index, double x0, double y0, const HandwritingShape& shape = {})
{
    std::vector<InkPoint> points;
    points.reserve(size_t(shape.points));
    for (int j = 0; j < shape.points; ++j) {
        const double t = j / double(shape.points);
        points.push_back(InkPoint{x0 + 30 * t, y0 + shape.amplitude * std::sin(t * shape.frequency),
                                  0.4 + 0.3 * std::sin(t * 5), qint64(j * 8)});
    }
    InkStroke stroke;
    stroke.id = QString::number(index);
    stroke.pageId = QStringLiteral("page");
    stroke.zIndex = index;
    const bool highlighter = shape.everyTwentiethHighlights && index % 20 == 0;
    stroke.tool = highlighter ? InkTool::highlighter : InkTool::pen;
    stroke.colorArgb = highlighter ? 0x80FFFF00 : 0xFF1F1F1F;
    stroke.baseWidth = highlighter ? 14 : 2.5;
    stroke.points = InkPoints(std::span<const InkPoint>(points));
    return std::make_shared<const InkStroke>(std::move(stroke));
}

inline std::vector<StrokePtr> handwritingPage(int count, const HandwritingShape& shape = {})
{
    std::mt19937 random(shape.seed);
    std::uniform_real_distribution<double> place(20, shape.rightmost);
    std::uniform_real_distribution<double> row(20, 820);
    std::vector<StrokePtr> strokes;
    strokes.reserve(size_t(count));
    for (int s = 0; s < count; ++s) {
        const double x = place(random), y = row(random);
        strokes.push_back(handwritingStroke(s, x, y, shape));
    }
    return strokes;
}

class DiscardingInkStore final : public InkPageStore {
public:
    QCoro::Task<> persistPageChanges(QString, InkEdit) override { co_return; }
};

} // namespace brivane::bench
