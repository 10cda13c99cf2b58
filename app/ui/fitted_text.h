#pragma once

// The sizing rules of the text that fits its width: a line that shrinks within a minimum
// scale, a title that shrinks on one line and then wraps onto two at a smaller size, a row of
// facts that stacks when it cannot fit, and the choice among variants of one text. Widths are
// one-line widths; an unbounded (infinite or NaN) width never shrinks anything.

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace brivane {

// The font factor of a FitLineText: (W / T) x 0.98 clamped to [minScale, 1] when it overflows.
double fitLineScale(double textWidth, double available, double minScale);

struct FitTitleSize {
    double size;
    bool wraps; // two lines at line height 1.15
};
// `fits(size, wordsMustFit)` lays the title out at that size in at most two lines and answers
// whether it fits the width and height.
FitTitleSize fitTitleSize(double textWidth, double available, double baseSize,
                          const std::function<bool(double size, bool wordsMustFit)>& fits);

// Whether a MetaLine of these facts stacks them, one line each.
bool metaLineStacks(int factCount, double joinedWidth, double available, double minScale);
QString metaLineJoined(const QStringList& facts);

// The first candidate whose one-line width fits, else the last (to be scaled down).
int pickFittingVariant(const std::vector<double>& widths, double available);

// How a label that needs `needed` pixels fits `available`: one line at the returned scale
// (1 when it fits; 0.98 x available / needed when that is at least 0.85), or none when it has
// to wrap at full size instead.
std::optional<double> fittedTextScale(double needed, double available);

} // namespace brivane
