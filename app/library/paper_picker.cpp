/*
 * Offers page papers as two headed groups of tiles, each a small painted sample with its name.
 * PaperPicker holds the one selected value and pushes it into the tiles' checked states; a click
 * is only reported through onChanged, and the selection moves when setSelected() is called.
 * PaperTile paints itself from its checked state, and sizeHint() and paintEvent() share the same
 * geometry helpers, so that the reserved size and the drawing agree.
 */
#include "app/library/paper_picker.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/notebook/page_templates.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/flow_layout.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <array>

namespace brivane {

namespace {

constexpr int kTileWidth = 112;
constexpr int kBoxPadding = 2;
constexpr int kThickBorder = 3;
constexpr double kBoxRadius = 6;
constexpr double kPreviewRadius = 4;
constexpr int kNameGap = 4;
constexpr int kTileGap = 16;
// Height over width, the inverse of kA4AspectRatio, because a tile's width is fixed and its height
// is derived.
constexpr double kPageAspect = 842.0 / 595.0;

constexpr std::array<PageBackground, 5> kBasic{PageBackground::blank, PageBackground::ruled, PageBackground::grid,
                                               PageBackground::graph, PageBackground::dotted};
constexpr std::array<PageBackground, 6> kPlanner{PageBackground::plannerDaily,  PageBackground::plannerWeekly,
                                                 PageBackground::calendarMonth, PageBackground::timetable,
                                                 PageBackground::cornell,       PageBackground::todo};

// The same inset whichever border is drawn, so that the preview does not move on selection.
int previewInset()
{
    return kThickBorder + kBoxPadding;
}

int boxHeight()
{
    // The inset is 3 + 2 = 5 on each side, so the preview is 102 wide and 102 * 842 / 595 = 144.3,
    // rounded to 144, high; the whole box comes to 154.
    const int previewWidth = kTileWidth - 2 * previewInset();
    return qRound(previewWidth * kPageAspect) + 2 * previewInset();
}

TextStyle nameStyle(const QWidget* tile, bool selected)
{
    const TextStyle& style = appThemeOrLight(tile).text.bodySmall;
    return selected ? style.withWeight(600) : style;
}

// At most two lines, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line's length depends on its width, so this has to come before textLength() is read.
        line.setLineWidth(width);
        // Trimming drops the space at the break, which would push the centred text off the middle.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        // The cut is made from all the text left over, not from the second line alone: that line
        // already fits the width and would get no ellipsis.
        if (lines.size() == 2 && line.textStart() + line.textLength() < text.size())
            lines.last() = QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
    }
    layout.endLayout();
    return lines;
}

QLabel* heading(const QString& text, const QWidget* context)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    const AppTheme& theme = appThemeOrLight(context);
    styleLabel(label, theme.text.titleMedium, theme.scheme.onSurface);
    return label;
}

} // namespace

QString paperLabel(PageBackground background, const AppLocalizations& texts)
{
    switch (background) {
    case PageBackground::blank:
        return texts.pagesTemplateBlank();
    case PageBackground::ruled:
        return texts.pagesTemplateRuled();
    case PageBackground::grid:
        return texts.pagesTemplateGrid();
    case PageBackground::graph:
        return texts.pagesTemplateGraphPaper();
    case PageBackground::dotted:
        return texts.pagesTemplateDotted();
    case PageBackground::plannerDaily:
        return texts.pagesTemplateDailyPlanner();
    case PageBackground::plannerWeekly:
        return texts.pagesTemplateWeeklyPlanner();
    case PageBackground::calendarMonth:
        return texts.pagesTemplateMonthlyCalendar();
    case PageBackground::timetable:
        return texts.pagesTemplateClassTimetable();
    case PageBackground::cornell:
        return texts.pagesTemplateCornell();
    case PageBackground::todo:
        return texts.pagesTemplateTodoList();
    case PageBackground::pdf:
        return QStringLiteral("PDF");
    case PageBackground::image:
        return texts.pagesTemplateImage();
    }
    // Catches a value that none of the cases names.
    return texts.pagesTemplateBlank();
}

std::span<const PageBackground> basicPapers()
{
    // The span views a constant with static storage, so callers may keep it.
    return kBasic;
}

std::span<const PageBackground> plannerPapers()
{
    return kPlanner;
}

PaperTile::PaperTile(PageBackground background, const AppLocalizations& texts, QWidget* parent)
    : QAbstractButton(parent)
    , background_(background)
{
    setObjectName(QStringLiteral("paperTile"));
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setText(paperLabel(background, texts));
    // The painted name may be cut after two lines; the accessible name and the tooltip carry it
    // whole.
    setAccessibleName(text());
    setToolTip(text());
    setFixedSize(sizeHint());
}

QSize PaperTile::sizeHint() const
{
    // Room for two lines of the bolder name, so that a selection never changes the height.
    const QFontMetrics metrics(nameStyle(this, true).font());
    return {kTileWidth, boxHeight() + kNameGap + 2 * metrics.lineSpacing()};
}

void PaperTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = appThemeOrLight(this);
    const bool selected = isChecked();

    const QRectF box(0, 0, kTileWidth, boxHeight());
    const QRectF preview = box.adjusted(previewInset(), previewInset(), -previewInset(), -previewInset());
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(preview, kPreviewRadius, kPreviewRadius);
    // The clip is set in tile coordinates and the origin is moved afterwards, since the thumbnail
    // draws from (0, 0). restore() undoes both before the border is drawn.
    painter.setClipPath(clip);
    painter.translate(preview.topLeft());
    // The catalogue of the moment: the previews carry localized labels.
    if (const AppLocalizations* texts = findAppTexts(this))
        paintTemplateThumbnail(painter, preview.size(), background_, *texts);
    else
        painter.fillRect(QRectF(QPointF(0, 0), preview.size()), Qt::white);
    painter.restore();

    const double border = selected ? kThickBorder : 1;
    const QColor borderColor = selected ? theme.scheme.primary : theme.scheme.outlineVariant;
    painter.setPen(QPen(borderColor, border));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving in by half its width keeps the outer edge on the
    // box: 1.5 for the thick border, 0.5 for the thin one.
    const double half = border / 2;
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), kBoxRadius, kBoxRadius);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    components::paintInkOverlay(painter, shape, this, theme.scheme.primary);
    components::paintFocusRing(painter, shape, this, theme.scheme.primary);

    const TextStyle style = nameStyle(this, selected);
    const QFont font = style.font();
    painter.setFont(font);
    painter.setPen(theme.scheme.onSurface);
    const QFontMetrics metrics(font);
    // The box ends at 154, so the first line starts at 158; two lines of the bolder font from
    // there end exactly at the height sizeHint() reserves.
    int y = int(box.bottom()) + kNameGap;
    for (const QString& line : twoLines(text(), font, kTileWidth)) {
        painter.drawText(QRect(0, y, kTileWidth, metrics.lineSpacing()), Qt::AlignHCenter | Qt::AlignTop, line);
        y += metrics.lineSpacing();
    }
}

PaperPicker::PaperPicker(PageBackground selected, const AppLocalizations& texts, QWidget* parent)
    : QWidget(parent)
    , selected_(selected)
{
    setObjectName(QStringLiteral("paperPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Called only during construction, so it can capture by reference; the click handler made
    // inside lives on and therefore copies the background.
    const auto addGroup = [&](const QString& title, std::span<const PageBackground> papers) {
        column->addWidget(heading(title, this));
        column->addSpacing(8);
        auto* group = new QWidget;
        auto* flow = new FlowLayout(group, kTileGap, kTileGap);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const PageBackground background : papers) {
            auto* tile = new PaperTile(background, texts, group);
            tile->setChecked(background == selected_);
            // A checkable button has already flipped its state when clicked arrives, even to off
            // if it was the selected tile; the reset undoes that before the owner is told, so the
            // owner's own call has the last word. setChecked() does not emit clicked, so nothing
            // loops.
            connect(tile, &QAbstractButton::clicked, this, [this, background] {
                // The owner decides; until it does the tile keeps its old state.
                setSelected(selected_);
                if (onChanged)
                    onChanged(background);
            });
            flow->addWidget(tile);
            tiles_.push_back(tile);
        }
        column->addWidget(group);
    };
    addGroup(texts.pagesPaper(), kBasic);
    column->addSpacing(16);
    addGroup(texts.pagesTemplates(), kPlanner);
}

// Does not call onChanged. The tiles are not set up as an exclusive group, so this loop is what
// leaves at most one checked; a value without a tile, such as pdf, leaves none.
void PaperPicker::setSelected(PageBackground background)
{
    selected_ = background;
    for (PaperTile* tile : tiles_)
        tile->setChecked(tile->background() == background);
}

} // namespace brivane
