#pragma once

// The app's named colours: one constant set for the light theme and one for the dark theme,
// each with a swatch of five colours for every pastel tint. Screens read colours from here
// (through appPaletteOf) instead of writing colour values of their own.

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace brivane {

// The seven pastel tints, in member order.
enum class AppTint { lavender, periwinkle, peach, orchid, rose, mint, sky };

inline constexpr int kAppTintCount = 7;
inline constexpr std::array<AppTint, kAppTintCount> kAppTints = {AppTint::lavender, AppTint::periwinkle, AppTint::peach,
                                                                 AppTint::orchid,   AppTint::rose,       AppTint::mint,
                                                                 AppTint::sky};

QString appTintName(AppTint tint);
// The member of that name; nothing for an unknown name.
std::optional<AppTint> appTintFromName(const QString& name);

// Five colours of one tint: tinted card background, tile fill (and tinted card border, base of
// tinted icon badges), icons on the tint, small label background, text on that label.
struct TintSwatch {
    QColor surface;
    QColor tile;
    QColor icon;
    QColor chip;
    QColor chipText;

    TintSwatch lerp(const TintSwatch& other, double t) const;
    bool operator==(const TintSwatch&) const = default;
};

struct AppPalette {
    QColor railBackground;
    QColor railSelection;
    QColor railText;
    QColor railCaption;
    QColor railAccent;
    QColor waveUpper;
    QColor waveLower;
    QColor background;
    QColor cardSurface;
    QColor line;
    QColor field;
    QColor fieldLine;
    QColor title;
    QColor secondaryText;
    QColor caption;
    QColor faint;
    QColor hint;
    QColor accent;
    QColor primary;
    QColor onPrimary;
    QColor accentStroke;
    QColor control;
    QColor primarySoft;
    QColor secondarySoft;
    QColor onSoft;
    QColor controlMuted;
    QColor track;
    QColor shadow;
    // Indexed by AppTint; every member has its swatch.
    std::array<TintSwatch, kAppTintCount> tints;

    const TintSwatch& tint(AppTint member) const { return tints[static_cast<int>(member)]; }

    // Linear blend towards `other` at t (0 gives this palette, 1 gives other), colour by colour,
    // tints member by member. Without another palette the result is this palette.
    AppPalette lerp(const AppPalette* other, double t) const;

    bool operator==(const AppPalette&) const = default;
};

// The colour slots in field order, with their names (for tables, tests and debugging).
struct AppPaletteSlot {
    const char* name;
    QColor AppPalette::*member;
};
inline constexpr int kAppPaletteColorCount = 28;
const std::array<AppPaletteSlot, kAppPaletteColorCount>& appPaletteSlots();

const AppPalette& lightAppPalette();
const AppPalette& darkAppPalette();

// Channel-wise linear interpolation of two ARGB colours, rounded to whole channel values.
QColor lerpColor(const QColor& a, const QColor& b, double t);

// The colour with its opacity replaced by `alpha` (0 to 1; values outside are clamped).
QColor withAlpha(QColor color, double alpha);

} // namespace brivane
