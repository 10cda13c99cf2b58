#pragma once

// Scroll areas over the app's own surfaces (screens, sheets, the toolbar) paint nothing of their
// own: no frame and no background behind the content, so the surface they sit on shows
// through. QScrollArea::setWidget turns the content's background filling on, which would paint
// the toolkit's window grey over a sheet or a card.

class QScrollArea;
class QWidget;

namespace brivane {

// Sets `content` as the scroll area's widget with the area, its viewport and the content all
// left unfilled and the frame removed.
void setSeeThroughScrollContent(QScrollArea* scroll, QWidget* content);

// Gives the scroll area, as see-through content, a column at most `maxWidth` wide and centred
// across the area, and answers the column for the caller's layout. A page that rebuilds calls it
// again: the content it replaces is deleted once the event loop comes back.
QWidget* setCentredScrollColumn(QScrollArea* scroll, int maxWidth);

} // namespace brivane
