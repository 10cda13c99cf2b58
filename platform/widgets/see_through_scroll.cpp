#include "platform/widgets/see_through_scroll.h"

#include <QHBoxLayout>
#include <QScrollArea>

namespace brivane {

void setSeeThroughScrollContent(QScrollArea* scroll, QWidget* content)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
}

QWidget* setCentredScrollColumn(QScrollArea* scroll, int maxWidth)
{
    // Later, not now: the old content may hold the control whose action led to the rebuild.
    if (QWidget* old = scroll->takeWidget())
        old->deleteLater();
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(holder);
    column->setMaximumWidth(maxWidth);
    centring->addWidget(column);
    setSeeThroughScrollContent(scroll, holder);
    return column;
}

} // namespace brivane
