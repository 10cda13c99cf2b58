#pragma once

// A text style on a QLabel: the style's font, and its colour as the colour the label draws in.

#include "app/ui/theme/text_style.h"

#include <QColor>

#include <optional>

class QLabel;

namespace brivane {

// The style's font and colour on `label`; `color`, when given, stands in for the style's
// colour. The colour becomes the window text of the label's palette, and the label draws with
// that role wherever it sits (inside a button it would otherwise take the button-text role).
void styleLabel(QLabel* label, const TextStyle& style, std::optional<QColor> color = std::nullopt);

// styleLabel for labels on cards (buttons): the colour also goes into the label's own style
// sheet, so that no style sheet above the label decides its colour.
void styleCardLabel(QLabel* label, const TextStyle& style);

} // namespace brivane
