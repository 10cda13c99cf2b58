/*
 * Arranges the vertical navigation as an optional header, a scrolling column of destinations and
 * an optional footer. The mode decides which kind of button makeButton creates, so changing it
 * rebuilds the column, while changing the labels updates the existing tiles in place.
 */
#include "app/shell/section_rail.h"
#include "platform/widgets/see_through_scroll.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brivane {

SectionRail::SectionRail(QWidget* parent)
    : SectionNavigation(Qt::Vertical, parent)
    , outer_(new QVBoxLayout(this))
    , scroll_(new QScrollArea)
    , column_(nullptr)
{
    setObjectName(QStringLiteral("sectionRail"));
    outer_->setContentsMargins(0, 12, 0, 12);
    outer_->setSpacing(0);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    column_ = new QVBoxLayout(list);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    column_->setAlignment(Qt::AlignTop);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSeeThroughScrollContent(scroll_, list);
    // The stretch gives the scroll area the spare height, which keeps a footer at the bottom edge.
    outer_->addWidget(scroll_, 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void SectionRail::setMode(Mode mode)
{
    if (mode == mode_)
        return;
    // Stored before the rebuild, since makeButton reads it to choose the button type.
    mode_ = mode;
    column_->setSpacing(mode == Mode::compact ? 4 : 0);
    setSizePolicy(mode == Mode::compact ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Expanding);
    rebuild();
}

void SectionRail::setLabelsVisible(bool visible)
{
    if (visible == labels_)
        return;
    // Kept even when the rail holds no tiles: makeButton applies it to tiles built later.
    labels_ = visible;
    for (int i = 0; i < count(); ++i)
        if (auto* tile = qobject_cast<RailDestinationTile*>(destinationButton(i)))
            tile->setIconOnly(!visible);
}

void SectionRail::setHeader(QWidget* header)
{
    // The rail owns its header. Deleting the old one also takes it out of the layout, and null
    // just removes it.
    delete header_;
    header_ = header;
    if (header)
        outer_->insertWidget(0, header);
}

void SectionRail::setFooter(QWidget* footer)
{
    delete footer_;
    footer_ = footer;
    if (footer)
        outer_->addWidget(footer);
}

QSize SectionRail::sizeHint() const
{
    // Compact width is binding through the Fixed policy; 200 is only a preference.
    return QSize(mode_ == Mode::compact ? kCompactWidth : 200, outer_->sizeHint().height());
}

NavigationTileButton* SectionRail::makeButton(const NavigationItem& item)
{
    if (mode_ == Mode::expanded)
        return new ExpandedRailItem(item);
    return new RailDestinationTile(item, !labels_);
}

QBoxLayout* SectionRail::destinationLayout() const
{
    return column_;
}

} // namespace brivane
