#pragma once

// The palette sheet of the ink editor: 80 colours in five rows for the pen, or for the
// highlighter while it is the current tool. A tap applies the colour through
// chooseSwatchColor and closes the sheet; dismissing it changes nothing.

#include "app/ink/toolbar/option_controls.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;

namespace brivane {

class InkToolSettings;

// The palette: the 18 Material hues at shades 300, 500, 700 and 900 (four rows of 18), then
// black and the greys 900 to 300 (a row of 8), all opaque, row by row.
inline constexpr int kPaletteColumns = 18;
inline constexpr int kPaletteRows = 5;
const std::array<qint64, 80>& colorPaletteColors();
int paletteRowLength(int row);
qint64 paletteColor(int row, int column);
// Row r and column c counted from 0 give number r x 18 + c + 1: 1..72 for the hues, 73..80 last.
int paletteSwatchNumber(int row, int column);
// The colour the palette edits: the highlighter's for the highlighter, the pen's for any other.
qint64 paletteTargetColor(const InkToolSettings& settings);
// Colours agree when their red, green and blue do (the alpha is ignored).
bool paletteColorSelected(qint64 swatch, qint64 current);

// The 80 swatches under "Pen color" or "Highlighter color"; a tap applies its colour and closes
// the sheet. Built once when it opens.
class ColorPaletteSheet : public QWidget {
    Q_OBJECT
public:
    ColorPaletteSheet(InkToolSettings* settings, QWidget* screen, QWidget* parent = nullptr);

    QString title() const;
    const QList<PaletteSwatch*>& swatches() const { return swatches_; }

private:
    void choose(qint64 color);

    InkToolSettings* settings_;
    QPointer<QWidget> screen_;
    QLabel* title_;
    QList<PaletteSwatch*> swatches_;
};

// Opens the palette as a modal bottom sheet over the screen's window; it closes by itself when
// the screen goes away.
void showColorPaletteSheet(QWidget* screen, InkToolSettings* settings);

} // namespace brivane
