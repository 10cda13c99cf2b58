#pragma once

// The families of the fonts the app carries, as the font files name them; the UI kit registers
// the files (app/ui/theme/app_fonts.h) and the notebook's text boxes lay out with them.

#include <QString>

namespace brivane {

namespace fonts {
inline const QString figtree = QStringLiteral("Figtree");
inline const QString dmSerifDisplay = QStringLiteral("DM Serif Display");
inline const QString dmSerifText = QStringLiteral("DM Serif Text");
inline const QString kalam = QStringLiteral("Kalam");
inline const QString nunito = QStringLiteral("Nunito");
inline const QString lora = QStringLiteral("Lora");
inline const QString caveat = QStringLiteral("Caveat");
inline const QString patrickHand = QStringLiteral("Patrick Hand");
inline const QString jetBrainsMono = QStringLiteral("JetBrains Mono");
// Icon fonts: Lucide glyphs by code point, Material Icons by code point or ligature name.
inline const QString lucide = QStringLiteral("lucide");
inline const QString materialIcons = QStringLiteral("Material Icons");
inline const QString materialIconsOutlined = QStringLiteral("Material Icons Outlined");
} // namespace fonts

} // namespace brivane
