/*
 * Holds the fixed colour table with the arithmetic that maps a row and column to it, and builds
 * the sheet that shows it as a grid of swatches. The sheet reads the current tool and colour once,
 * while it is built, to choose its title and mark the matching swatch. A click runs choose(),
 * which passes the colour to the settings and then closes the enclosing bottom sheet.
 */
#include "app/ink/toolbar/color_palette_sheet.h"

#include "app/ink/ink_tool_settings.h"
#include "app/ink/toolbar/sheet_support.h"
#include "app/ink/toolbar/toolbar_widgets.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/label_style.h"
#include "platform/widgets/see_through_scroll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brivane {

namespace {

// clang-format off
constexpr std::array<qint64, 80> kPalette{
    // shade 300: red, pink, purple, deep purple, indigo, blue, light blue, cyan, teal, green,
    // light green, lime, yellow, amber, orange, deep orange, brown, blue grey
    0xFFE57373, 0xFFF06292, 0xFFBA68C8, 0xFF9575CD, 0xFF7986CB, 0xFF64B5F6, 0xFF4FC3F7, 0xFF4DD0E1, 0xFF4DB6AC,
    0xFF81C784, 0xFFAED581, 0xFFDCE775, 0xFFFFF176, 0xFFFFD54F, 0xFFFFB74D, 0xFFFF8A65, 0xFFA1887F, 0xFF90A4AE,
    // shade 500
    0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3, 0xFF03A9F4, 0xFF00BCD4, 0xFF009688,
    0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39, 0xFFFFEB3B, 0xFFFFC107, 0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF607D8B,
    // shade 700
    0xFFD32F2F, 0xFFC2185B, 0xFF7B1FA2, 0xFF512DA8, 0xFF303F9F, 0xFF1976D2, 0xFF0288D1, 0xFF0097A7, 0xFF00796B,
    0xFF388E3C, 0xFF689F38, 0xFFAFB42B, 0xFFFBC02D, 0xFFFFA000, 0xFFF57C00, 0xFFE64A19, 0xFF5D4037, 0xFF455A64,
    // shade 900
    0xFFB71C1C, 0xFF880E4F, 0xFF4A148C, 0xFF311B92, 0xFF1A237E, 0xFF0D47A1, 0xFF01579B, 0xFF006064, 0xFF004D40,
    0xFF1B5E20, 0xFF33691E, 0xFF827717, 0xFFF57F17, 0xFFFF6F00, 0xFFE65100, 0xFFBF360C, 0xFF3E2723, 0xFF263238,
    // black, then grey 900 to 300
    0xFF000000, 0xFF212121, 0xFF424242, 0xFF616161, 0xFF757575, 0xFF9E9E9E, 0xFFBDBDBD, 0xFFE0E0E0};
// clang-format on

} // namespace

// The values are 64-bit because an opaque colour such as 0xFFE57373 does not fit into a signed
// 32-bit integer.
const std::array<qint64, 80>& colorPaletteColors()
{
    return kPalette;
}

// The last row takes what the full rows leave: 80 - 4 x 18 = 8. A row outside the palette has
// length 0, so a loop over its columns does not run.
int paletteRowLength(int row)
{
    if (row < 0 || row >= kPaletteRows)
        return 0;
    return row == kPaletteRows - 1 ? int(kPalette.size()) - (kPaletteRows - 1) * kPaletteColumns : kPaletteColumns;
}

// There is no range check here: the column must be below paletteRowLength(row). Row 4, column 7
// gives index 79, the last colour.
qint64 paletteColor(int row, int column)
{
    return kPalette[size_t(row * kPaletteColumns + column)];
}

// Row 1, column 0 gives 19, the number after the 18 swatches of the first row.
int paletteSwatchNumber(int row, int column)
{
    return row * kPaletteColumns + column + 1;
}

qint64 paletteTargetColor(const InkToolSettings& settings)
{
    return settings.tool == InkTool::highlighter ? settings.highlighterColor : settings.penColor;
}

bool paletteColorSelected(qint64 swatch, qint64 current)
{
    // The mask keeps the low 24 bits, so a translucent 0x80F44336 still marks the opaque swatch
    // 0xFFF44336.
    return (swatch & 0xFFFFFF) == (current & 0xFFFFFF);
}

// ---- ColorPaletteSheet

ColorPaletteSheet::ColorPaletteSheet(InkToolSettings* settings, QWidget* screen, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , screen_(screen)
    , title_(new QLabel(this))
{
    const AppTheme& theme = appThemeOrLight(this);
    // This may be null; the title then stays empty and the swatches get empty labels.
    const AppLocalizations* t = findAppTexts(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kToolSheetPadding, 0, kToolSheetPadding, kToolSheetPadding);
    column->setSpacing(0);
    const bool highlighter = settings_->tool == InkTool::highlighter;
    if (t)
        title_->setText(highlighter ? t->inkHighlighterColor() : t->inkPenColor());
    styleLabel(title_, theme.text.titleMedium);
    column->addWidget(title_);
    column->addSpacing(8);

    auto* grid = new QWidget(this);
    auto* rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const qint64 current = paletteTargetColor(*settings_);
    for (int r = 0; r < kPaletteRows; ++r) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        for (int c = 0; c < paletteRowLength(r); ++c) {
            const qint64 color = paletteColor(r, c);
            const QString label = t ? t->inkColorNumber(paletteSwatchNumber(r, c)) : QString();
            auto* swatch = new PaletteSwatch(label, color, paletteColorSelected(color, current), grid);
            // The colour is captured by value because the loop variable is gone by the time of the
            // click.
            connect(swatch, &QAbstractButton::clicked, this, [this, color] { choose(color); });
            row->addWidget(swatch);
            swatches_ << swatch;
        }
        // The stretch takes the spare width, so the 8 swatches of the last row stay aligned under
        // the first 8 columns.
        row->addStretch(1);
        rows->addLayout(row);
    }
    auto* scroll = new QScrollArea(this);
    setSeeThroughScrollContent(scroll, grid);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The grid must be filled before its size hint is read. The height holds all rows plus a
    // horizontal scroll bar, so the bar covers no swatch and no vertical scrolling is needed.
    scroll->setFixedHeight(grid->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    column->addWidget(scroll);
}

QString ColorPaletteSheet::title() const
{
    return title_->text();
}

void ColorPaletteSheet::choose(qint64 color)
{
    // screen_ turns null when the screen is destroyed, whereas settings_ is a plain pointer that
    // would not show it, so the settings are touched only while the screen exists.
    if (screen_)
        settings_->chooseSwatchColor(color);
    // The widget may also stand outside a bottom sheet; then there is nothing to close.
    if (ModalBottomSheet* sheet = ModalBottomSheet::enclosing(this))
        sheet->done(1);
}

void showColorPaletteSheet(QWidget* screen, InkToolSettings* settings)
{
    if (!screen || !settings)
        return;
    // The lambda captures the parameters by reference, so it is valid only until this function
    // returns.
    openToolSheet(screen, [&](ModalBottomSheet* sheet) { return new ColorPaletteSheet(settings, screen, sheet); });
}

} // namespace brivane
