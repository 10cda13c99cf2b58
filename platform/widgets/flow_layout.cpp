/*
 * Measures and places wrapping rows with a single routine, arrange, so the height promised by
 * heightForWidth matches what setGeometry does at the same width. The layout owns the items handed
 * to addItem until takeAt gives them back.
 */
#include "platform/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <utility>

namespace brivane {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , horizontal_(horizontalSpacing)
    , vertical_(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget itself alone.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything: the width it would like, wrapping only when given less.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        // Spacing goes only between items: widths 50 and 30 with spacing 8 ask for 88.
        width += hint.width() + (width > 0 ? horizontal_ : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

void FlowLayout::setCentred(bool centred)
{
    centred_ = centred;
    invalidate();
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    QList<std::pair<QLayoutItem*, QRect>> row; // the current row, placed once it is complete
    const auto placeRow = [&] {
        // Both edges count from the same left side, so half their difference centres the row. In a
        // width of 100, a row 88 wide ends at 87, and (99 - 87) / 2 shifts it by 6.
        const int shift = centred_ && !row.isEmpty() ? std::max(0, (area.right() - row.last().second.right()) / 2) : 0;
        for (const auto& [item, box] : row)
            item->setGeometry(box.translated(shift, 0));
        row.clear();
    };
    for (QLayoutItem* item : items_) {
        // isHidden is true only for explicitly hidden widgets, so children of a window not yet
        // shown still get their place.
        if (item->widget() && item->widget()->isHidden())
            continue;
        // An item wider than the whole row gets the row: past it, its end was cut off unseen
        // instead of the item fitting (and eliding) its text.
        QSize hint = item->sizeHint();
        hint.setWidth(std::min(hint.width(), std::max(area.width(), 0)));
        // The first item of a row never wraps, which avoids empty rows. QRect's right edge is x +
        // width - 1, hence the + 1: an item ending exactly at the width stays.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            if (apply)
                placeRow();
            x = area.x();
            y += rowHeight + vertical_;
            rowHeight = 0;
        }
        if (apply)
            row.append({item, QRect(QPoint(x, y), hint)});
        x += hint.width() + horizontal_;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // The last row meets no wrap, so it is placed here.
    if (apply)
        placeRow();
    // Three items of 40 by 20 in a width of 100, spacing 8 and no margins, make two rows and
    // return 28 + 20 = 48.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

} // namespace brivane
