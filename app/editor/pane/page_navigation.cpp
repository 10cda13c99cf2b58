/*
 * Builds the controls around the editor's canvas, which report clicks through callbacks and change
 * no page themselves. Both page navigations get their previous, position and next trio from
 * makePageStepRow; a click calls goToPage with a neighbouring index, and the row stays as it was
 * until setPage stores the new index and count. Texts and colours are looked up through the
 * widget's surroundings, so they are filled in by retranslate or restyle, which run at
 * construction and again on show and on language, palette, style or parent changes. An empty
 * callback makes its button do nothing.
 */
#include "app/editor/pane/page_navigation.h"

#include "app/editor/pane/internal/pane_widgets.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_fonts.h"
#include "platform/widgets/themed_button.h"

#include <QEvent>
#include <QHBoxLayout>

namespace brivane {

namespace {

constexpr char32_t kChevronLeft = icons::chevronLeft;
constexpr char32_t kChevronRight = icons::chevronRight;
constexpr char32_t kChevronDown = icons::chevronDown; // the more menu's expand-more
constexpr char32_t kPlus = icons::plus;
constexpr char32_t kBook = icons::book;
constexpr char32_t kClose = icons::x;

constexpr int kButton = 40;
constexpr int kGlyph = 20;

// The previous, position and next trio both navigations share.
struct PageStepRow {
    pane::GlyphButton* previous;
    FitLineText* position;
    pane::GlyphButton* next;
};

// The click handlers keep the two pointers, not copies: a goToPage assigned after construction is
// still found, and the index is read at the moment of the click. Both targets must therefore live
// as long as the buttons can be clicked; the callers pass members of the navigation widget that
// holds the row.
PageStepRow makePageStepRow(QWidget* owner, QHBoxLayout* row, const std::function<void(int)>* goToPage,
                            const int* index)
{
    PageStepRow made{new pane::GlyphButton(kChevronLeft, kGlyph, kButton, owner), new FitLineText({}, {}, 1.0, owner),
                     new pane::GlyphButton(kChevronRight, kGlyph, kButton, owner)};
    made.position->setAlignment(Qt::AlignCenter);
    made.position->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(made.previous);
    row->addSpacing(4);
    // The position text takes the spare width here, which pushes the buttons to the row's ends;
    // the compact form sets this stretch back to 0.
    row->addWidget(made.position, 1);
    row->addSpacing(4);
    row->addWidget(made.next);
    QObject::connect(made.previous, &QAbstractButton::clicked, owner, [goToPage, index] {
        if (*goToPage)
            (*goToPage)(*index - 1);
    });
    QObject::connect(made.next, &QAbstractButton::clicked, owner, [goToPage, index] {
        if (*goToPage)
            (*goToPage)(*index + 1);
    });
    return made;
}

// Enabling by position and the texts, when the widget can reach the catalogue.
void refreshPageStepRow(const QWidget* owner, const PageStepRow& row, int index, int count)
{
    // Indexes are 0-based, so with 5 pages index 0 disables only previous, index 4 disables only
    // next, and a single page disables both. This is what keeps the click handlers from asking for
    // -1 or for an index equal to the count, as they check no bounds. It comes before the
    // catalogue lookup so that it also holds when no texts are found.
    row.previous->setEnabled(index >= 1);
    row.next->setEnabled(index < count - 1);
    const AppLocalizations* texts = findAppTexts(owner);
    if (!texts)
        return;
    row.previous->setLabel(texts->inkPreviousPage());
    row.next->setLabel(texts->inkNextPage());
    const AppTheme& theme = appThemeOrLight(owner);
    row.position->setTextStyle(theme.text.labelLarge.withColor(theme.scheme.onSurface));
    // The reader sees a 1-based number: index 2 of 5 gives page 3 of 5.
    row.position->setText(texts->pagesPageOfTotal(index + 1, count));
}

} // namespace

// --- PageNavigationBar ---

PageNavigationBar::PageNavigationBar(QWidget* parent)
    : PageStepper(parent)
    , pill_(new pane::PillSurface(this))
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addStretch(1);
    outer->addWidget(pill_, 0, Qt::AlignBottom);
    outer->addStretch(1);

    auto* row = new QHBoxLayout(pill_);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    // goToPage and index_ belong to the PageStepper base, so they already exist here and their
    // addresses stay the same for the bar's whole life.
    const PageStepRow steps = makePageStepRow(pill_, row, &goToPage, &index_);
    previous_ = steps.previous;
    position_ = steps.position;
    next_ = steps.next;
    row->addSpacing(6);
    row->addWidget(new pane::SeparatorLine(Qt::Vertical, 24, pill_));
    row->addSpacing(6);

    addText_ = new ThemedButton(QString(), ThemedButton::Kind::text, pill_);
    addText_->setIconGlyph(glyphText(kPlus));
    addIcon_ = new pane::GlyphButton(kPlus, kGlyph, kButton, pill_);
    row->addWidget(addText_);
    row->addWidget(addIcon_);
    const auto add = [this] {
        if (addPage)
            addPage();
    };
    connect(addText_, &QAbstractButton::clicked, this, add);
    connect(addIcon_, &QAbstractButton::clicked, this, add);

    more_ = new pane::GlyphButton(kChevronDown, kGlyph, kButton, pill_);
    row->addWidget(more_);
    // The menu gets the address of fillMoreMenu, so the owner may assign or replace the function
    // after the bar is built.
    menu_ = new pane::MenuOnPress(more_, &fillMoreMenu);

    // Both add buttons exist at this point; this call hides the text one, so that the two never
    // show side by side.
    setWide(false);
    retranslate();
}

void PageNavigationBar::setWide(bool wide)
{
    wide_ = wide;
    addText_->setVisible(wide);
    addIcon_->setVisible(!wide);
}

QMenu* PageNavigationBar::shownMenu() const
{
    return menu_->shown();
}

void PageNavigationBar::retranslate()
{
    refreshPageStepRow(this, {previous_, position_, next_}, index_, count_);
    if (const AppLocalizations* texts = findAppTexts(this)) {
        addText_->setText(texts->pagesNewPage());
        addText_->setAccessibleName(texts->pagesNewPage());
        addIcon_->setLabel(texts->pagesNewPage());
        more_->setLabel(texts->more());
    }
}

// --- CompactPageNavigation ---

CompactPageNavigation::CompactPageNavigation(QWidget* parent)
    : PageStepper(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(0);
    row->addStretch(1);
    const PageStepRow steps = makePageStepRow(this, row, &goToPage, &index_);
    previous_ = steps.previous;
    position_ = steps.position;
    next_ = steps.next;
    // Without its stretch the text keeps to its preferred width, and the equal stretches on either
    // side centre the trio.
    row->setStretchFactor(position_, 0);
    row->addStretch(1);
    retranslate();
}

void CompactPageNavigation::retranslate()
{
    refreshPageStepRow(this, {previous_, position_, next_}, index_, count_);
}

// --- PaneHeader ---

PaneHeader::PaneHeader(QWidget* parent)
    : QWidget(parent)
    , book_(new pane::GlyphButton(kBook, 18, 18, this))
    , title_(new FitLineText({}, {}, 1.0, this))
    , close_(new pane::GlyphButton(kClose, 20, 32, this))
{
    // The book is a picture, not a control.
    book_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Mouse transparency does not stop the Tab key, so focus is refused separately.
    book_->setFocusPolicy(Qt::NoFocus);
    book_->setCursor(Qt::ArrowCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 2, 2, 0);
    row->setSpacing(0);
    row->addWidget(book_);
    row->addSpacing(8);
    row->addWidget(title_, 1);
    row->addWidget(close_);
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (close)
            close();
    });
    restyle();
}

void PaneHeader::setTitle(QString title)
{
    title_->setText(title);
}

void PaneHeader::setActive(bool active)
{
    active_ = active;
    restyle();
}

void PaneHeader::restyle()
{
    const AppTheme& theme = appThemeOrLight(this);
    book_->setGlyphColor(active_ ? theme.scheme.primary : theme.scheme.onSurfaceVariant);
    title_->setTextStyle(theme.text.titleSmall.withColor(theme.scheme.onSurface));
    if (const AppLocalizations* texts = findAppTexts(this))
        close_->setLabel(texts->close());
}

void PaneHeader::showEvent(QShowEvent* event)
{
    // The header may have been built outside its window, where only the light fallback theme was
    // found, so the styles are taken again before it appears.
    restyle();
    QWidget::showEvent(event);
}

void PaneHeader::changeEvent(QEvent* event)
{
    if (retranslatesPaneControl(event))
        restyle();
    QWidget::changeEvent(event);
}

// --- FloatingBar ---

FloatingBar::FloatingBar(QList<QWidget*> controls, QWidget* parent)
    : QWidget(parent)
    , pill_(new pane::PillSurface(this))
    , row_(new QHBoxLayout(pill_))
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 8);
    outer->addStretch(1);
    outer->addWidget(pill_, 0, Qt::AlignTop);
    outer->addStretch(1);
    row_->setContentsMargins(4, 0, 4, 0);
    row_->setSpacing(0);
    for (QWidget* control : controls)
        addControl(control);
}

void FloatingBar::addControl(QWidget* control)
{
    // The row's layout belongs to the pill, so adding a control to it makes the control a child of
    // the pill.
    row_->addWidget(control);
}

} // namespace brivane
