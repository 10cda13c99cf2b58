#pragma once

// The Qt style sheet that gives the standard widgets (buttons, fields, menus, tooltips, tabs,
// progress bars, sliders, card frames) the app's look for one palette.
//
// Buttons pick their form with the dynamic property "variant": "filled", "text", or none for
// the outlined form. A QFrame with the property "card" set to true is a card.

#include "app/ui/theme/app_palette.h"

#include <QString>

namespace brivane {

QString themeStyleSheet(const AppPalette& palette, bool dark);

} // namespace brivane
