/*
 * Lays out the page controls in one column and passes each press on to its owner. The current
 * index and page count come from PageStepper; retranslate() turns them into enabled buttons,
 * labels and the counter text, and the constructor runs it once so that the strip starts in step.
 * The menu helper reads fillPageMenu through a pointer, so the owner may set it after
 * construction.
 */
#include "app/editor/pane/editor_side_strip.h"

#include "app/editor/pane/internal/pane_widgets.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/icon_glyphs.h"

#include <QEvent>
#include <QVBoxLayout>

namespace brivane {

namespace {

// The strip steps through pages from top to bottom, as the page turn does.
constexpr char32_t kChevronUp = icons::chevronUp;
constexpr char32_t kChevronDown = icons::chevronDown;
constexpr char32_t kNewPage = icons::filePlusCorner;
constexpr char32_t kTrash = icons::trash2;
constexpr char32_t kMore = icons::ellipsisVertical;
constexpr int kButton = 40;
constexpr int kGlyph = 20;

} // namespace

// menuButton_ has to exist before menu_, which connects to it. Members are initialised in the
// order the header declares them, so that order must be kept there.
EditorSideStrip::EditorSideStrip(QWidget* parent)
    : PageStepper(parent)
    , previous_(new pane::GlyphButton(kChevronUp, kGlyph, kButton, this))
    , position_(new pane::ScaledDownLabel(this))
    , next_(new pane::GlyphButton(kChevronDown, kGlyph, kButton, this))
    , newPage_(new pane::GlyphButton(kNewPage, kGlyph, kButton, this))
    , delete_(new pane::GlyphButton(kTrash, kGlyph, kButton, this))
    , menuButton_(new pane::GlyphButton(kMore, kGlyph, kButton, this))
    , menu_(new pane::MenuOnPress(menuButton_, &fillPageMenu))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    position_->setFixedWidth(kLabelWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(4);
    column->addWidget(previous_, 0, Qt::AlignHCenter);
    column->addWidget(position_, 0, Qt::AlignHCenter);
    column->addWidget(next_, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(new pane::SeparatorLine(Qt::Horizontal, 24, this), 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(newPage_, 0, Qt::AlignHCenter);
    column->addWidget(delete_, 0, Qt::AlignHCenter);
    column->addWidget(menuButton_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Each callback is tested at the press, since calling an empty std::function throws.
    connect(previous_, &QAbstractButton::clicked, this, [this] {
        if (goToPage)
            goToPage(index_ - 1);
    });
    connect(next_, &QAbstractButton::clicked, this, [this] {
        if (goToPage)
            goToPage(index_ + 1);
    });
    connect(newPage_, &QAbstractButton::clicked, this, [this] {
        if (newPage)
            newPage();
    });
    connect(delete_, &QAbstractButton::clicked, this, [this] {
        if (deletePage)
            deletePage();
    });
    retranslate();
}

QMenu* EditorSideStrip::shownMenu() const
{
    return menu_->shown();
}

void EditorSideStrip::retranslate()
{
    // This runs before the lookup of the texts, so the buttons follow the page even when no texts
    // are found. With 3 pages, index 2 enables previous but not next; with a single page all three
    // are off.
    previous_->setEnabled(index_ >= 1);
    next_->setEnabled(index_ < count_ - 1);
    delete_->setEnabled(count_ >= 2);
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    previous_->setLabel(texts->inkPreviousPage());
    next_->setLabel(texts->inkNextPage());
    const AppTheme& theme = appThemeOrLight(this);
    position_->setTextStyle(theme.text.labelLarge.withColor(theme.scheme.onSurface));
    // The index is 0-based, while the shown text counts from 1.
    position_->setText(texts->pagesPageCounter(index_ + 1, count_));
    position_->setToolTip(texts->pagesPageOfTotal(index_ + 1, count_));
    newPage_->setLabel(texts->pagesNewPage());
    delete_->setLabel(texts->inkDeletePage());
    menuButton_->setLabel(texts->pagesPageOptions());
}

} // namespace brivane
