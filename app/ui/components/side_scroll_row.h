#pragma once

// A row of items wider than its room, scrolled sideways (the label chips above a list): the
// mouse wheel turns it while it has more to show (at either end the wheel passes to the page
// around it), the thin bar under it can be dragged, and Tab and the arrow keys bring the next
// item into view. Place the items on row() and size it; the area paints nothing of its own.
//
//   auto* chips = new SideScrollRow(parent);
//   auto* chip = new PillButton(label, chips->row());
//   chips->row()->setFixedSize(rowWidth, rowHeight);

#include <QScrollArea>

namespace brivane {

class SideScrollRow : public QScrollArea {
    Q_OBJECT
public:
    explicit SideScrollRow(QWidget* parent = nullptr);

    QWidget* row() const { return row_; }
    // The height the area needs for a row of `rowHeight`, with room for its bar.
    int heightFor(int rowHeight) const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* row_;
};

} // namespace brivane
