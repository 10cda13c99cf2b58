/*
 * Lets the user pick a page template from a wrapping grid of tiles in a modal bottom sheet. A tile
 * only paints itself and emits clicks; the picker holds the selection, marks the matching tile and
 * then calls onChosen. The sheet's coroutine hooks into onChosen, stores the tapped template in
 * shared state, closes the sheet with kChosen and returns the template once the wait ends. Any
 * other closing code gives no template. Theme and texts are looked up when a widget is shown,
 * painted or moved to a new parent, as they can be missing during construction.
 */
#include "app/editor/pane/page_template_sheet.h"

#include "app/library/paper_picker.h"

#include "app/editor/pane/internal/pane_widgets.h"
#include "app/l10n/app_texts_scope.h"
#include "app/notebook/page_templates.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_fonts.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/widget_style.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace brivane {

namespace {

constexpr double kA4Aspect = 595.0 / 842.0;
constexpr int kTilePadding = 4;
constexpr int kNameGap = 6;
constexpr int kNamePixels = 13;
constexpr int kSpacing = 12;
constexpr int kSideMargin = 20;
constexpr int kChosen = 1;

// The A4 aspect is width over height, so dividing by it gives the height: 92 / (595 / 842) is
// about 130.2, rounded to 130. Both sizeHint and paintEvent use this value, which keeps the
// drawing inside the tile.
int previewHeight()
{
    return static_cast<int>(std::lround(PageTemplateTile::kPreviewWidth / kA4Aspect));
}

// The sheet's content: the caller's title over the picker, which scrolls when the sheet is
// kept lower than the tiles need.
class TemplateSheetContent : public QWidget {
public:
    TemplateSheetContent(const QString& title, std::optional<PageBackground> selected)
        : title_(new QLabel(title, this))
        , picker_(new PageTemplatePicker(selected))
    {
        title_->setWordWrap(true);
        restyleTitle();
        auto* scroll = new QScrollArea(this);
        // The picker follows the viewport's width, so the tiles wrap onto more rows and the
        // content scrolls only downwards; a horizontal bar is never needed.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSeeThroughScrollContent(scroll, picker_);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(kSideMargin, 0, kSideMargin, 8);
        column->setSpacing(kSpacing);
        column->addWidget(title_);
        column->addWidget(scroll, 1);
    }

    PageTemplatePicker* picker() const { return picker_; }

protected:
    // The content is built before the sheet places it in the window; only there does it find
    // the window's theme (and so the dark colours and the app's face).
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
            restyleTitle();
        QWidget::changeEvent(event);
    }

    bool hasHeightForWidth() const override { return true; }
    // Adds up the same parts as the column layout: side margins, title, one gap, tiles and the
    // bottom margin of 8. A width of 400 leaves 360 for the title and tiles. A change to the
    // layout's margins or spacing has to be repeated here, or the sheet gets the wrong height. The
    // lower limit of 1 keeps the inner width positive when the sheet is narrower than its margins.
    int heightForWidth(int width) const override
    {
        const int inner = std::max(1, width - 2 * kSideMargin);
        return title_->heightForWidth(inner) + kSpacing + picker_->heightForWidth(inner) + 8;
    }
    QSize sizeHint() const override
    {
        const int width = ModalBottomSheet::kMaxWidth;
        return {width, heightForWidth(width)};
    }

private:
    void restyleTitle()
    {
        const AppTheme& theme = appThemeOrLight(this);
        styleLabel(title_, theme.text.titleMedium, theme.scheme.onSurface);
    }

    QLabel* title_;
    PageTemplatePicker* picker_;
};

} // namespace

const std::array<PageBackground, 11>& drawnPageTemplates()
{
    // Static storage keeps the returned reference valid for the whole run. The order here is also
    // the order of the tiles in the picker, and the array's size is part of the function's type,
    // so adding a template means changing the count in the declaration too.
    static constexpr std::array<PageBackground, 11> templates{
        PageBackground::blank,         PageBackground::ruled,         PageBackground::grid,
        PageBackground::graph,         PageBackground::dotted,        PageBackground::plannerDaily,
        PageBackground::plannerWeekly, PageBackground::calendarMonth, PageBackground::timetable,
        PageBackground::cornell,       PageBackground::todo,
    };
    return templates;
}

// --- PageTemplateTile ---

PageTemplateTile::PageTemplateTile(PageBackground background, QWidget* parent)
    : QAbstractButton(parent)
    , background_(background)
{
    // Checkable only so that the checked state can stand for the selection; a click does not
    // toggle it, because nextCheckState does nothing and setSelected is what sets it.
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PageTemplateTile::showEvent(QShowEvent* event)
{
    if (const AppLocalizations* texts = findAppTexts(this))
        setAccessibleName(paperLabel(background_, *texts));
    QAbstractButton::showEvent(event);
}

void PageTemplateTile::setSelected(bool selected)
{
    setChecked(selected);
}

QSize PageTemplateTile::sizeHint() const
{
    // Measured in the regular weight, while a selected name is painted at 600; the tile therefore
    // keeps one size whether or not it is selected. The width comes to 92 + 2 * 4 = 100.
    const int nameHeight =
        static_cast<int>(std::ceil(QFontMetricsF(fontWithPixelSize(fonts::figtree, kNamePixels)).height()));
    return {kPreviewWidth + 2 * kTilePadding, previewHeight() + 2 * kTilePadding + kNameGap + nameHeight};
}

void PageTemplateTile::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appThemeOrLight(this);
    const AppLocalizations* texts = findAppTexts(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF preview(kTilePadding, kTilePadding, kPreviewWidth, previewHeight());

    // The thumbnail is drawn from the origin, so the painter is moved to the preview's corner and
    // restored afterwards; the frame, hover and name below use the tile's own coordinates.
    painter.save();
    painter.translate(preview.topLeft());
    if (texts) {
        paintTemplateThumbnail(painter, preview.size(), background_, *texts);
    } else {
        painter.fillRect(QRectF(QPointF(), preview.size()), Qt::white);
    }
    painter.restore();

    const bool selected = isSelected();
    const bool focused = showsFocusRing(this);
    painter.setBrush(Qt::NoBrush);
    if (selected || focused) {
        painter.setPen(QPen(theme.scheme.primary, 2.5));
        // The pen is centred on its path, so moving the path out by half the pen's width puts the
        // frame just outside the preview. The thick ring reaches 2.5 pixels out, which fits in the
        // padding of 4.
        painter.drawRoundedRect(preview.adjusted(-1.25, -1.25, 1.25, 1.25), 6, 6);
    } else {
        painter.setPen(QPen(theme.scheme.outlineVariant, 1));
        painter.drawRoundedRect(preview.adjusted(-0.5, -0.5, 0.5, 0.5), 4, 4);
    }
    if (underMouse() && !selected) {
        QColor hover = theme.scheme.onSurface;
        hover.setAlphaF(0.06f);
        painter.fillRect(preview, hover);
    }

    if (!texts)
        return;
    const QFont font = fontWithPixelSize(fonts::figtree, kNamePixels, selected ? 600 : 400);
    painter.setFont(font);
    painter.setPen(selected ? theme.scheme.primary : theme.scheme.onSurface);
    // The name starts at 4 + 130 + 4 + 6 = 144, just where sizeHint reserves its line. The box
    // runs past the tile's bottom edge, so the top alignment is what keeps the text in view.
    const QRectF nameBox(0, preview.bottom() + kTilePadding + kNameGap, width(), height() - preview.bottom());
    const QString name =
        QFontMetricsF(font).elidedText(paperLabel(background_, *texts), Qt::ElideRight, nameBox.width());
    painter.drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, name);
}

// --- PageTemplatePicker ---

PageTemplatePicker::PageTemplatePicker(std::optional<PageBackground> selected, QWidget* parent)
    : QWidget(parent)
{
    auto* flow = new FlowLayout(this, kSpacing, kSpacing);
    flow->setContentsMargins(0, 0, 0, 0);
    for (PageBackground background : drawnPageTemplates()) {
        auto* tile = new PageTemplateTile(background, this);
        flow->addWidget(tile);
        tiles_.push_back(tile);
        // The selection is updated before onChosen runs, so a callback that asks for selected()
        // gets the new template. Tapping the tile that is already selected reports it again.
        connect(tile, &QAbstractButton::clicked, this, [this, background] {
            setSelected(background);
            if (onChosen)
                onChosen(background);
        });
    }
    setSelected(selected);
}

void PageTemplatePicker::setSelected(std::optional<PageBackground> selected)
{
    selected_ = selected;
    // Each tile is set, not just the old and new one, so at most one stays checked; an empty
    // selection clears them all.
    for (PageTemplateTile* tile : tiles_)
        tile->setSelected(selected && tile->background() == *selected);
}

PageTemplateTile* PageTemplatePicker::tile(PageBackground background) const
{
    for (PageTemplateTile* tile : tiles_)
        if (tile->background() == background)
            return tile;
    return nullptr;
}

// --- the sheet ---

QCoro::Task<std::optional<PageBackground>> showPageTemplateSheet(QWidget* screen, QString title,
                                                                 std::optional<PageBackground> selected)
{
    if (!screen || !screen->window())
        co_return std::nullopt;
    auto* sheet = new ModalBottomSheet(screen->window());
    sheet->setDeleteWhenClosed(true);
    auto* content = new TemplateSheetContent(title, selected);
    sheet->setContent(content);

    // Shared between the callback and this coroutine, so the value outlives the sheet and its
    // content, which are deleted on closing.
    auto chosen = std::make_shared<std::optional<PageBackground>>();
    content->picker()->onChosen = [chosen, guard = QPointer<ModalBottomSheet>(sheet)](PageBackground background) {
        if (!guard || !guard->isOpen())
            return; // a tap while the sheet slides away after a dismissal
        *chosen = background;
        // The template is stored before this call, so it is in place however soon the waiting
        // coroutine resumes.
        guard->done(kChosen);
    };

    auto closing = awaitSheet(sheet);
    const int code = co_await closing;
    // A dismissal ends with another code and so counts as no choice, even though the caller had
    // passed a selected template. From the wait onwards neither the screen nor the sheet is used,
    // as both may be gone by then.
    if (code != kChosen)
        co_return std::nullopt;
    const std::optional<PageBackground> result = *chosen;
    co_return result;
}

} // namespace brivane
