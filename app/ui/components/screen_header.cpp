/*
 * Lays out the header block of a screen and the centred view shown in place of empty content. The
 * header keeps one flag for its compact look and recomputes it in restyle, which also sets fonts,
 * colours, gaps and margins. Showing, a palette change, and a resize of the header or its window
 * that flips the flag lead there. The empty state view restyles on show and palette change, and
 * its two text labels measure themselves so that wrapped lines get enough height.
 */
#include "app/ui/components/screen_header.h"

#include "app/base/text_helpers.h"
#include "app/ui/components/card_styles.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/widgets/icon_glyphs.h"
#include "platform/widgets/see_through_scroll.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

using namespace components;

ScreenHeader::ScreenHeader(const QString& title, QWidget* parent)
    : QWidget(parent)
    , outer_(new QVBoxLayout(this))
    , row_(new QHBoxLayout)
    , titleRow_(new QHBoxLayout)
    , titleBlock_(new QVBoxLayout)
    , actions_(new QHBoxLayout)
    , title_(new VariantText({title}, displayTitleStyle(appPaletteOf(this))))
    , subtitle_(new QLabel)
{
    setObjectName(QStringLiteral("screenHeader"));
    outer_->setSpacing(0);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(16);
    titleRow_->setContentsMargins(0, 0, 0, 0);
    titleRow_->setSpacing(4);
    title_->setObjectName(QStringLiteral("screenHeaderTitle"));
    titleRow_->addWidget(title_, 1);
    titleBlock_->setContentsMargins(0, 0, 0, 0);
    titleBlock_->setSpacing(8);
    titleBlock_->addLayout(titleRow_);
    subtitle_->setObjectName(QStringLiteral("screenHeaderSubtitle"));
    subtitle_->setWordWrap(true);
    subtitle_->setMaximumWidth(400);
    // An explicit hide outlasts the showing of the header, so an empty subtitle takes no space
    // until setSubtitle has text for it.
    subtitle_->hide();
    titleBlock_->addWidget(subtitle_);
    row_->addLayout(titleBlock_, 1);
    actions_->setContentsMargins(0, 0, 0, 0);
    row_->addLayout(actions_);
    row_->setAlignment(actions_, Qt::AlignTop);
    // The inner layouts had no widget until now; joining the outer one makes the title and
    // subtitle children of the header.
    outer_->addLayout(row_);
    // Maximum lets the header be no taller than its size hint, which leaves spare height to the
    // rest of the screen.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    restyle();
}

void ScreenHeader::setTitle(const QString& title)
{
    title_->setVariants({title});
}

void ScreenHeader::setSubtitle(const QString& subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void ScreenHeader::setActions(const QList<QWidget*>& actions)
{
    // The old actions go before the new ones are added, so the list must hold new widgets. An
    // action destroyed elsewhere has become null here, and deleting null does nothing.
    for (const QPointer<QWidget>& action : std::as_const(actionWidgets_))
        delete action;
    actionWidgets_.clear();
    // Deleting a layout item does not delete its widget, which is why the widgets are deleted
    // separately above.
    while (QLayoutItem* item = actions_->takeAt(0))
        delete item;
    for (QWidget* action : actions) {
        actions_->addWidget(action, 0, Qt::AlignTop);
        actionWidgets_.append(action);
    }
    restyle();
}

void ScreenHeader::setLeading(QWidget* leading)
{
    delete leading_;
    leading_ = leading;
    if (leading)
        titleRow_->insertWidget(0, leading, 0, Qt::AlignVCenter);
}

void ScreenHeader::setBottom(QWidget* bottom)
{
    delete bottom_;
    bottom_ = bottom;
    // The bottom element joins the outer column, so it spans the full width, under the actions
    // too. Null just removes the old one.
    if (bottom)
        outer_->addWidget(bottom);
}

void ScreenHeader::setOuterSpacing(std::optional<QMargins> spacing)
{
    spacing_ = spacing;
    restyle();
}

QMargins ScreenHeader::shownSpacing() const
{
    // A spacing that was set applies to both looks; otherwise the answer depends on compact_.
    if (spacing_)
        return *spacing_;
    return compact_ ? QMargins(20, 14, 12, 8) : QMargins(40, 34, 28, 12);
}

void ScreenHeader::restyle()
{
    // This comes first, because the styles and shownSpacing below depend on the flag.
    compact_ = isCompactWidth(this);
    const AppPalette& palette = appPaletteOf(this);
    title_->setTextStyle(displayTitleStyle(palette, compact_));
    styleLabel(subtitle_, bodyTextStyle(palette, compact_));
    titleBlock_->setSpacing(compact_ ? 2 : 8);
    actions_->setSpacing(compact_ ? 0 : 10);
    // The wide look lowers the actions a little: with the default spacing they start at 34 + 6 =
    // 40 from the top, and when compact at 14.
    actions_->setContentsMargins(0, compact_ ? 0 : 6, 0, 0);
    outer_->setContentsMargins(shownSpacing());
}

void ScreenHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize that does not flip the look needs no new styles.
    if (isCompactWidth(this) != compact_)
        restyle();
}

void ScreenHeader::showEvent(QShowEvent* event)
{
    // Compactness follows the window's width, which can change without this header's.
    if (watchedWindow_ != window()) {
        // The header may have moved to another window since it was last shown. The pointer is null
        // on the first show, or when the old window is gone.
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        // A header that is its own window already gets its resizes in resizeEvent.
        if (watchedWindow_ != this)
            watchedWindow_->installEventFilter(this);
    }
    restyle();
    QWidget::showEvent(event);
}

bool ScreenHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::Resize && isCompactWidth(this) != compact_)
        restyle();
    return QWidget::eventFilter(watched, event);
}

void ScreenHeader::changeEvent(QEvent* event)
{
    // restyle sets the palette of the subtitle label, not of the header, so it does not bring this
    // event back.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

namespace {

// The rounded tile that holds the empty state's icon.
class EmptyStateTile : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's drawing; the label's text merely stores the glyph. The palette is read at
    // each paint, so EmptyStateView::restyle has nothing to do for the tile.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppPalette& palette = appPaletteOf(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.secondarySoft);
        painter.drawRoundedRect(QRectF(rect()), 22, 22);
        painter.setPen(palette.onSoft);
        paintIconGlyph(painter, rect(), iconFont(34), text());
    }
};

// A wrapped, centred text of the empty state. A layout places a centred label at its preferred
// width but measures its height at the width of the whole column, so a wrapped label would be
// given the height of fewer lines than it shows. Here the preferred width is the text on one
// line (within the maximum width), and the height is measured at the width the label gets.
class EmptyStateText : public QLabel {
public:
    explicit EmptyStateText(const QString& text)
        : QLabel(text)
    {
        setAlignment(Qt::AlignHCenter);
        setWordWrap(true);
    }

    // With a maximum of 440 and no margins, a text 500 wide gets width 440 and the height of its
    // wrapped lines; one 200 wide gets 201 and a single line.
    QSize sizeHint() const override
    {
        const int width = lineWidth();
        return QSize(width, QLabel::heightForWidth(width));
    }
    // For that shorter text in a column 300 wide, the height is measured at 201, the width the
    // label really gets.
    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, lineWidth())); }

private:
    int lineWidth() const
    {
        const QMargins margins = contentsMargins();
        // Without a wrap flag the text breaks just at its own newlines, so this is the width of
        // its longest line.
        const int line = fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), 0, text()).width();
        // A pixel to spare: a text measured to the exact pixel may still break its last word.
        return std::min(maximumWidth(), line + margins.left() + margins.right() + 2 * margin() + 1);
    }
};

} // namespace

EmptyStateView::EmptyStateView(char32_t icon, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent)
    , tile_(new EmptyStateTile(glyphText(icon)))
    , title_(new EmptyStateText(title))
    , message_(new EmptyStateText(message))
{
    setObjectName(QStringLiteral("emptyState"));
    auto* scroll = new QScrollArea(this);
    // The page fills the viewport, which gives the two equal stretches room to centre the content.
    // When the content is taller, they shrink to nothing and the area scrolls.
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);
    tile_->setFixedSize(72, 72);
    column->addWidget(tile_, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    title_->setObjectName(QStringLiteral("emptyStateTitle"));
    message_->setObjectName(QStringLiteral("emptyStateMessage"));
    message_->setMaximumWidth(440);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(message_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    setSeeThroughScrollContent(scroll, page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    restyle();
}

void EmptyStateView::setTexts(const QString& title, const QString& message)
{
    title_->setText(title);
    message_->setText(message);
}

void EmptyStateView::restyle()
{
    const AppPalette& palette = appPaletteOf(this);
    styleLabel(title_, cardTitleStyle(palette));
    styleLabel(message_, smallTextStyle(palette));
}

void EmptyStateView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void EmptyStateView::showEvent(QShowEvent* event)
{
    // The view can be built without a parent and placed later, so the palette is looked up again
    // once it is shown.
    restyle();
    QWidget::showEvent(event);
}

} // namespace brivane
