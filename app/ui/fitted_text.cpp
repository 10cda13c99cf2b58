/*
 * Turns measured widths into a scale, a size or a choice; nothing here lays out text, and the one
 * layout test comes in as the fits callback. Text that overflows is aimed at 98% of the space. The
 * functions share no state. Overflow is tested as !(a > b), so a NaN text width counts as fitting
 * unless a function checks for it, as fitTitleSize does.
 */
#include "app/ui/fitted_text.h"

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

bool bounded(double width)
{
    return std::isfinite(width);
}

} // namespace

double fitLineScale(double textWidth, double available, double minScale)
{
    if (!bounded(available) || !(textWidth > available) || textWidth <= 0)
        return 1.0;
    // The inner min keeps the lower bound at or below 1, because std::clamp is undefined when its
    // bounds cross.
    return std::clamp(available / textWidth * 0.98, std::min(minScale, 1.0), 1.0);
}

FitTitleSize fitTitleSize(double textWidth, double available, double baseSize,
                          const std::function<bool(double size, bool wordsMustFit)>& fits)
{
    if (!bounded(available) || !(textWidth > available || std::isnan(textWidth)))
        return {baseSize, false};
    const double factor = std::isnan(textWidth) ? 0.0 : available / textWidth * 0.98;
    if (factor >= 0.8)
        return {baseSize * factor, false};
    const auto search = [&](bool wordsMustFit) -> std::optional<double> {
        double hi = 0.8 * baseSize;
        if (fits(hi, wordsMustFit))
            return hi;
        double lo = 0.5 * baseSize;
        if (!fits(lo, wordsMustFit))
            return std::nullopt;
        // lo is a size that fits and hi one that does not. Eight halvings cut the gap of 0.3 x
        // baseSize by 256: for a base of 20, 10 to 16 narrows to about 0.02.
        for (int i = 0; i < 8; ++i) {
            const double mid = (lo + hi) / 2;
            if (fits(mid, wordsMustFit))
                lo = mid;
            else
                hi = mid;
        }
        return lo;
    };
    if (const auto size = search(true))
        return {*size, true};
    // Only when no size down to half the base passes with wordsMustFit is the search repeated
    // without it.
    if (const auto size = search(false))
        return {*size, true};
    return {0.5 * baseSize, true};
}

bool metaLineStacks(int factCount, double joinedWidth, double available, double minScale)
{
    return factCount > 3 && bounded(available) && joinedWidth * minScale > 0.98 * available;
}

QString metaLineJoined(const QStringList& facts)
{
    return facts.join(QStringLiteral(" · "));
}

int pickFittingVariant(const std::vector<double>& widths, double available)
{
    for (size_t i = 0; i < widths.size(); ++i)
        if (!(widths[i] > available))
            return static_cast<int>(i);
    return widths.empty() ? -1 : static_cast<int>(widths.size()) - 1;
}

std::optional<double> fittedTextScale(double needed, double available)
{
    if (!(needed > available) && !std::isnan(available))
        return 1.0;
    const double factor = std::isnan(available) || needed <= 0 ? 0.0 : available / needed * 0.98;
    if (factor >= 0.85)
        return factor;
    return std::nullopt;
}

} // namespace brivane
