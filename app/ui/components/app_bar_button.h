#pragma once

// The icon buttons of the UI kit: the round buttons of a screen's app bar (back, help, split
// view), a Material icon glyph at 22 px on a 40 px raised-on-hover button, and flat buttons of
// one Lucide glyph.

#include <QString>

class QToolButton;
class QWidget;

namespace brivane {

QToolButton* appBarButton(const QString& glyph, const QString& tooltip, QWidget* parent = nullptr);

// The app bar's back button (arrow_back), its tooltip the toolkit's "Back" in `localeName`. It
// never takes keyboard focus.
QToolButton* appBarBackButton(const QString& localeName, QWidget* parent = nullptr);

// A flat button showing the Lucide glyph `glyph` at `pixels`, raised on hover, with the pointing
// hand; its size is left to its text and the caller.
QToolButton* glyphButton(char32_t glyph, double pixels, QWidget* parent = nullptr);

} // namespace brivane
