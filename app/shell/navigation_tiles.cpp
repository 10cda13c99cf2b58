/*
 * Paints the destination buttons of the navigation frame and manages the strip that holds them.
 * SectionNavigation turns its items into checkable buttons through the subclass's makeButton and
 * destinationLayout, and setCurrentIndex pushes the selected state down to them. A click travels
 * the other way, as destinationSelected with the button's index, and selects nothing by itself:
 * the owner has to answer with setCurrentIndex. Tiles read the palette on each paint. The pill's
 * opacity follows the fading transition value, while the label's weight switches at once with the
 * checked state.
 */
#include "app/shell/navigation_tiles.h"

#include "app/shell/section_scaffold.h"
#include "app/ui/components/card_styles.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/fitted_text.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/icon_glyphs.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace brivane {

using namespace components;

namespace {

constexpr double kLabelLine = 16; // one 12 px label line

QPainterPath roundedPath(const QRectF& box, double radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

QColor selectionFill(const AppPalette& palette, double value)
{
    QColor fill = palette.railSelection;
    fill.setAlphaF(static_cast<float>(fill.alphaF() * value));
    return fill;
}

// One line in `box`: the label scaled down to fit (never below `floor` of its size), then cut.
void paintScaledLabel(QPainter& painter, const QRectF& box, const QString& label, const TextStyle& style,
                      Qt::Alignment align, double floor)
{
    const QFont font = scaledLabelFont(label, box.width(), style, floor);
    painter.setFont(font);
    // When the floor stops the shrinking early the text is still too wide, and this is where it
    // gets its ellipsis. The half pixel of slack spares a label that fits but for rounding.
    painter.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(label, Qt::ElideRight, box.width() + 0.5));
}

// The wide rail's label: one line when a shrink to at least 0.85 is enough, else two lines at
// full size with line height 1.15, the second cut with an ellipsis.
void paintFittedRailLabel(QPainter& painter, const QRectF& box, const QString& label, const TextStyle& style)
{
    const QFont font = style.font();
    const auto scale = fittedTextScale(QFontMetricsF(font).horizontalAdvance(label), box.width());
    if (scale) {
        // The size is already final here. With a floor of 1.0 scaledLabelFont cannot shrink it a
        // second time, so a small remaining overflow is elided.
        paintScaledLabel(painter, box, label, style.withSize(style.size * *scale), Qt::AlignLeft, 1.0);
        return;
    }
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double lineHeight = style.size * 1.15;
    QTextLayout layout(label, font);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before textLength() is read and before the next createLine(),
        // since it decides where this line breaks.
        line.setLineWidth(box.width());
        // The second line takes the whole rest of the label (-1), not just what fits, so that
        // elidedText sees the overflow and marks it. Trimming drops the space at the break.
        lines.append(label.mid(line.textStart(), i == 1 ? -1 : line.textLength()).trimmed());
    }
    layout.endLayout();
    // Centres the block on the box: at 14.5 px a line is 16.675 high, so two lines start 16.675
    // above the centre and one line starts half of that above it.
    const double top = box.center().y() - lineHeight * lines.size() / 2;
    for (int i = 0; i < lines.size(); ++i) {
        const QString text = i == 1 ? metrics.elidedText(lines[i], Qt::ElideRight, box.width()) : lines[i];
        painter.drawText(QRectF(box.x(), top + i * lineHeight, box.width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

} // namespace

QFont scaledLabelFont(const QString& label, double width, const TextStyle& style, double floor)
{
    const double measured = QFontMetricsF(style.font()).horizontalAdvance(label);
    // An empty label measures 0 and leaves here, which also keeps the division below from dividing
    // by zero.
    if (measured <= width || measured <= 0)
        return style.font();
    // The proportional step first, then smaller steps while the hinted widths still overflow; a
    // label cut at the floor (or at a tenth of its size) is what the caller elides.
    const double least = std::max(floor, 0.1);
    // A label measuring 100 in a width of 84 starts at 0.84 * 0.98 = 0.8232, then goes to 0.8032
    // and so on while it overflows. A width of zero or less starts at `least`, so the loop is
    // skipped.
    double factor = std::max(least, width / measured * 0.98);
    QFont font = style.withSize(style.size * factor).font();
    while (factor > least && QFontMetricsF(font).horizontalAdvance(label) > width) {
        factor = std::max(least, factor - 0.02);
        font = style.withSize(style.size * factor).font();
    }
    return font;
}

// --- NavigationTileButton ---

NavigationTileButton::NavigationTileButton(const NavigationItem& item, int fadeMs, QWidget* parent)
    : QAbstractButton(parent)
    , glyph_(item.glyph)
    , selection_(new ToggleTransition(this, fadeMs))
{
    setText(item.label);
    setAccessibleName(item.label);
    // Needed for setSelected: a button that is not checkable ignores setChecked, and isSelected()
    // would stay false.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    selection_->setOn(false);
}

// Sets the state that isSelected() reports and the target of the fade together. A click touches
// neither, because nextCheckState() is empty, so this is the way a tile's selection changes.
void NavigationTileButton::setSelected(bool selected)
{
    setChecked(selected);
    selection_->setOn(selected);
}

double NavigationTileButton::selectionValue() const
{
    return selection_->value();
}

void NavigationTileButton::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter activate on the press, through the same clicked signal as the mouse. Other
    // keys, Space among them, keep the base class's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// --- RailDestinationTile ---

RailDestinationTile::RailDestinationTile(const NavigationItem& item, bool iconOnly, QWidget* parent)
    : NavigationTileButton(item, 180, parent)
    , iconOnly_(iconOnly)
{
    // Goes through the setter for the tooltip and size policy; text() already holds the label, set
    // by the base constructor.
    setIconOnly(iconOnly);
}

void RailDestinationTile::setIconOnly(bool iconOnly)
{
    iconOnly_ = iconOnly;
    // The label is not painted in the icon-only form, so the tooltip shows it instead.
    setToolTip(iconOnly ? text() : QString());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

QSize RailDestinationTile::sizeHint() const
{
    // 40 high for the icon alone, 66 with the label. The terms repeat the offsets used in
    // paintEvent (top, pill, gap, label line, bottom) and have to change with them.
    const int height = iconOnly_ ? static_cast<int>(3 + 34 + 3) : static_cast<int>(6 + 34 + 4 + kLabelLine + 6);
    return QSize(88, height);
}

void RailDestinationTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    const double top = iconOnly_ ? 3 : 6;
    const QPainterPath splash = roundedPath(QRectF(rect()).adjusted(4, 0, -4, 0), 14);
    // The ink and focus ring cover nearly the whole tile and go below the pill, which is filled
    // after them.
    paintInkOverlay(painter, splash, this, palette.railText);
    paintFocusRing(painter, splash, this, palette.railText);
    const QRectF pill((width() - 56) / 2.0, top, 56, 34);
    painter.fillPath(roundedPath(pill, 17), selectionFill(palette, selection_->value()));
    painter.setPen(palette.railText);
    paintIconGlyph(painter, pill, iconFont(22), glyph_);
    if (iconOnly_)
        return;
    const double labelWidth = std::min(84.0, double(width()));
    // QRectF::bottom() is y plus height, so the label line runs from 6 + 34 + 4 = 44 to 60,
    // leaving the 6 px at the bottom that sizeHint counts.
    const QRectF box((width() - labelWidth) / 2, pill.bottom() + 4, labelWidth, kLabelLine);
    const TextStyle style = interfaceStyle(12, isSelected() ? 600 : 500, palette.railText);
    painter.setFont(style.font());
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(style.font()).elidedText(text(), Qt::ElideRight, box.width() + 0.5));
}

// --- ExpandedRailItem ---

ExpandedRailItem::ExpandedRailItem(const NavigationItem& item, QWidget* parent)
    : NavigationTileButton(item, 200, parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ExpandedRailItem::sizeHint() const
{
    return QSize(180, 2 + 46 + 2);
}

void ExpandedRailItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    const QRectF pill = QRectF(rect()).adjusted(12, 2, -12, -2);
    const QPainterPath shape = roundedPath(pill, 12);
    // Here the ink shares the pill's shape, so the fill comes first; painted later it would cover
    // the hover and press feedback.
    painter.fillPath(shape, selectionFill(palette, selection_->value()));
    paintInkOverlay(painter, shape, this, palette.railText);
    paintFocusRing(painter, shape, this, palette.railText);
    painter.setPen(palette.railText);
    const QRectF icon(pill.x() + 14, pill.y(), 23, pill.height());
    paintIconGlyph(painter, icon, iconFont(23), glyph_);
    // At the hinted width of 180 the pill spans 12 to 168 and the icon ends at 49, so the label
    // gets 65 to 160, 95 px.
    const double x = icon.right() + 16;
    paintFittedRailLabel(painter, QRectF(x, pill.y(), pill.right() - 8 - x, pill.height()), text(),
                         interfaceStyle(14.5, isSelected() ? 600 : 400, palette.railText));
}

// --- CompactNavigationItem ---

CompactNavigationItem::CompactNavigationItem(const NavigationItem& item, QWidget* parent)
    : NavigationTileButton(item, 180, parent)
{
    // Every item gets the same share of the bar, whatever its label.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize CompactNavigationItem::sizeHint() const
{
    // 50 high: pill, gap and label line as painted below. CompactNavigationBar::sizeHint repeats
    // this sum, so both must change together.
    return QSize(72, static_cast<int>(30 + 4 + kLabelLine));
}

void CompactNavigationItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    const QPainterPath splash = roundedPath(QRectF(rect()).adjusted(2, -4, -2, 4).intersected(QRectF(rect())), 16);
    paintInkOverlay(painter, splash, this, palette.railText);
    paintFocusRing(painter, splash, this, palette.railText);
    const QRectF pill((width() - 54) / 2.0, 0, 54, 30);
    painter.fillPath(roundedPath(pill, 15), selectionFill(palette, selection_->value()));
    painter.setPen(palette.railText);
    paintIconGlyph(painter, pill, iconFont(21), glyph_);
    const QRectF box(4, pill.bottom() + 4, width() - 8.0, kLabelLine);
    // With no floor the label shrinks as far as scaledLabelFont allows before anything is cut. A
    // 72 px tile leaves 64 for it, so a label measuring 80 starts at 0.784 of 12 px, about 9.4.
    // The heavier selected weight is measured afresh and may come out smaller.
    paintScaledLabel(painter, box, text(), interfaceStyle(12, isSelected() ? 600 : 500, palette.railText),
                     Qt::AlignHCenter, 0.0);
}

// --- SectionNavigation ---

SectionNavigation::SectionNavigation(Qt::Orientation keys, QWidget* parent)
    : QWidget(parent)
    , keys_(keys)
{
}

// Drops the selection as well, since an old index means nothing in a new list. The caller sets the
// current index afterwards; no signal is sent.
void SectionNavigation::setItems(const QList<NavigationItem>& items)
{
    items_ = items;
    current_ = -1;
    rebuild();
}

// Calls the pure virtual makeButton and destinationLayout, so it can run only once the subclass is
// constructed. The old buttons are deleted at once, and pointers obtained from destinationButton()
// do not survive it.
void SectionNavigation::rebuild()
{
    qDeleteAll(buttons_);
    buttons_.clear();
    for (int i = 0; i < items_.size(); ++i) {
        NavigationTileButton* button = makeButton(items_[i]);
        button->setObjectName(QStringLiteral("nav-%1").arg(i));
        button->installEventFilter(this);
        // The captured index stays right because buttons are never inserted or removed singly; the
        // whole set is replaced.
        connect(button, &QAbstractButton::clicked, this, [this, i] { emit destinationSelected(i); });
        // Equal stretch shares out the width of a horizontal strip; in a vertical one the buttons
        // get no stretch.
        destinationLayout()->addWidget(button, keys_ == Qt::Horizontal ? 1 : 0);
        buttons_.append(button);
    }
    // The new buttons start unselected, so the kept index has to be applied to them again.
    setCurrentIndex(current_);
    updateGeometry();
}

void SectionNavigation::setCurrentIndex(int index)
{
    // An index outside the list clears the selection instead of being clamped: 4 with four buttons
    // becomes -1. Nothing is emitted, so a destinationSelected handler can call this without a
    // loop.
    current_ = index >= 0 && index < buttons_.size() ? index : -1;
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setSelected(i == current_);
}

bool SectionNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The cast pointer is only compared with the stored ones; an object that is not one of the
        // buttons gives -1 and falls through.
        const int index = static_cast<int>(buttons_.indexOf(static_cast<NavigationTileButton*>(watched)));
        if (index >= 0) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool across = keys_ == Qt::Horizontal;
            int step = 0;
            if (key == (across ? Qt::Key_Right : Qt::Key_Down))
                step = 1;
            else if (key == (across ? Qt::Key_Left : Qt::Key_Up))
                step = -1;
            if (step != 0) {
                // Focus stops at the ends without wrapping: with five buttons, a step forward from
                // index 4 stays at 4. The selection does not move with it.
                const int next = std::clamp(index + step, 0, static_cast<int>(buttons_.size()) - 1);
                buttons_[next]->setFocus(Qt::TabFocusReason);
                // Consumed even at an end, because QAbstractButton has its own arrow handling that
                // could move the focus elsewhere.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SectionNavigation::paintEvent(QPaintEvent*)
{
    // Covers the layout margins too, so the bottom inset has the same background as the row.
    QPainter(this).fillRect(rect(), appPaletteOf(this).railBackground);
}

// --- CompactNavigationBar ---

CompactNavigationBar::CompactNavigationBar(QWidget* parent)
    : SectionNavigation(Qt::Horizontal, parent)
    , row_(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("compactNavigationBar"));
    row_->setContentsMargins(0, 8, 0, 8);
    row_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CompactNavigationBar::setBottomInset(int inset)
{
    // A negative inset counts as 0. An inset of 34 gives a bottom margin of 42, and sizeHint reads
    // it back from the layout: 8 + 50 + 42 = 100.
    row_->setContentsMargins(0, 8, 0, 8 + std::max(0, inset));
    updateGeometry();
}

QSize CompactNavigationBar::sizeHint() const
{
    const QMargins margins = row_->contentsMargins();
    return QSize(360, margins.top() + static_cast<int>(30 + 4 + kLabelLine) + margins.bottom());
}

NavigationTileButton* CompactNavigationBar::makeButton(const NavigationItem& item)
{
    return new CompactNavigationItem(item, this);
}

QBoxLayout* CompactNavigationBar::destinationLayout() const
{
    return row_;
}

} // namespace brivane
