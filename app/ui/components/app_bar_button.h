#pragma once

// The round icon buttons of a screen's app bar (back, help, split view): a Material icon glyph
// at 22 px on a 40 px raised-on-hover button.

#include <QString>

class QToolButton;
class QWidget;

namespace brivane {

QToolButton* appBarButton(const QString& glyph, const QString& tooltip, QWidget* parent = nullptr);

// The app bar's back button (arrow_back), its tooltip the toolkit's "Back" in `localeName`. It
// never takes keyboard focus.
QToolButton* appBarBackButton(const QString& localeName, QWidget* parent = nullptr);

} // namespace brivane
