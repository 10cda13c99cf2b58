#include "platform/widgets/see_through_scroll.h"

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

} // namespace brivane
