#pragma once

// The canvas of one notebook page in the editor: it paints the page's layers and receives every
// input made on it. Each press is routed by pointer kind, buttons and tool to drawing, erasing,
// the lasso, text or moving the view; a pen that rests for half a second snaps its stroke to a
// shape; fingers pan, pinch and tap (two fingers undo, three redo); the wheel pans, and with
// Control zooms; a trackpad pinch zooms. The box being typed floats over the page in its own
// editor, the lasso selection's commands in their bar.
//
// The editor screen builds one canvas per shown page, keyed by the page id, so a new page gets
// fresh input state:
//
//   InkCanvasInputs inputs;   // controller, settings, viewport, page, and what else the page has
//   auto* canvas = new InkCanvas(std::move(inputs), pane);

#include "app/base/tablet_pen.h"
#include "app/ink/canvas/canvas_input.h"
#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/ink_viewport.h"
#include "app/ink/playback_binding.h"
#include "app/notebook/page_background.h"
#include "app/notebook/page_image_cache.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNativeGestureEvent;
class QTouchEvent;

namespace brivane {

class TextBoxEditor;
class SelectionActionBar;
struct InkCanvasLayerSources;

// The page a canvas shows.
struct InkCanvasPage {
    QString id;
    PageBackground background = PageBackground::blank;
    QSizeF size{595, 842}; // points
};

// What the editor screen gives a canvas. The pointers are not owned and must outlive it (or be
// replaced with setInputs first).
struct InkCanvasInputs {
    InkCanvasController* controller = nullptr;
    InkToolSettings* settings = nullptr;
    InkViewport* viewport = nullptr;
    InkCanvasPage page;
    PageImageCache* imageCache = nullptr; // placed photos; may be null
    bool readOnly = false;                // shared with the student as a viewer
    PlaybackBinding* playback = nullptr;  // replaying a lecture: nothing edits
    // The PDF page or photo the page is made of, with their page rectangles, and what tells
    // that they changed; both optional.
    std::function<std::vector<std::pair<QImage, QRectF>>()> pageImageRasters;
    InkNotifier* pageImageNotifier = nullptr;
    // The host's report of the tablet pen; a mouse-kind pointer counts as a pen while it is
    // down. May be null (no tablet).
    std::shared_ptr<const TabletPenState> tabletPen;
};

class InkCanvas : public QWidget {
public:
    explicit InkCanvas(InkCanvasInputs inputs, QWidget* parent = nullptr);
    ~InkCanvas() override;

    // Another controller, viewport or page state; listeners and the gesture tracker move along.
    void setInputs(InkCanvasInputs inputs);
    const InkCanvasInputs& inputs() const { return inputs_; }

    // No playback and not read-only: every editing path tests this.
    bool editable() const;

    // The editor of the box being typed (layer 12), or null.
    TextBoxEditor* textEditor() const;
    // The lasso selection's command bar (layer 11).
    SelectionActionBar* selectionBar() const;
    std::optional<QPointF> hoverPosition() const;
    // The action of the active pointer, or none while no pointer draws, erases or lassoes.
    std::optional<InkPointerAction> activeAction() const;
    // Ink of a new page, size or zoom is painted off the UI thread; the canvas repaints as its
    // tiles land. True until the last one has.
    bool inkRendering() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct State;
    InkCanvasLayerSources layerSources() const;
    void attach();
    void detach();
    void syncTextEditor();
    void applyEditorLook();
    void updateCursor();
    void updateBottomInset();
    void applyBottomInset(double inset);
    bool touchEvent(QTouchEvent* event);
    void nativeGestureEvent(QNativeGestureEvent* event);

    std::unique_ptr<State> state_;
    InkCanvasInputs inputs_;
};

} // namespace brivane
