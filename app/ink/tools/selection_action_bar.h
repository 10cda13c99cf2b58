#pragma once

// The small floating bar over a lasso selection with its two commands, Duplicate and Delete.
// It shows only while the page is editable, a selection exists, no drag is running and the view
// is not being panned or zoomed, and sits above the selection (or below it, or inside it near
// the top, when there is no room), never closer than 6 pixels to the view's edges; the layers'
// placeSelectionActions decides the place.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QToolButton;

namespace brivane {

class SelectionActionBar : public QWidget {
public:
    explicit SelectionActionBar(QWidget* parent = nullptr);
    ~SelectionActionBar() override;

    // The page the commands act on and the view the bar floats over; either may be null (the
    // bar hides). Both must outlive the bar or be replaced first.
    void setSources(InkCanvasController* controller, InkViewport* viewport, bool editable);
    // Shows, hides and places the bar from the current state; the listeners call it too.
    void refresh();
    bool shouldShow() const;
    // The selection's rectangle in view pixels, grown by 8 on every side.
    QRectF anchorInView() const;
    // A press within the bar's box grown by 4 pixels belongs to the bar.
    bool claimsPress(QPointF viewPos) const;

    QToolButton* duplicateButton() const { return duplicate_; }
    QToolButton* deleteButton() const { return delete_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void detach();
    void retranslate();

    InkCanvasController* controller_ = nullptr;
    InkViewport* viewport_ = nullptr;
    bool editable_ = false;
    int selectionListener_ = 0;
    int viewportListener_ = 0;
    QToolButton* duplicate_ = nullptr;
    QToolButton* delete_ = nullptr;
};

} // namespace brivane
