#pragma once

// The strip above the pages of the notebook editor: one button per tool, the ruler switch, the
// font and tool-options buttons, the finger-drawing switch, the swatches of the current tool
// with "More colors", undo and redo, and the zoom indicator that fits the page back. It shows
// and changes the editor's tool settings and undoes on the current page's controller. A tool
// change shows a toast under the toolbar for 1.8 s naming the tool; switching the ruler on
// explains it for 3.5 s. Tapping the tool that is already current opens the tool options.
// Compact (a window under 600 px) the buttons lose their captions and "More colors" moves out
// of the scrolling tool row to sit beside undo and redo, so a colour is always in reach.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/ink_viewport.h"
#include "app/ink/toolbar/tool_names.h"
#include "app/ink/toolbar/tool_option_sheets.h"
#include "app/ink/toolbar/toolbar_widgets.h"
#include "app/ink/toolbar/undo_redo_buttons.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QScrollArea;
class QTimer;

namespace brivane {

// The swatch colours of the current tool: the highlighter presets for the highlighter, the pen
// presets otherwise, then the custom colour of that tool when it is set.
std::vector<qint64> toolbarSwatchColors(const InkToolSettings& settings);
// Whether a swatch of that colour shows as chosen (never with the eraser).
bool toolbarSwatchSelected(const InkToolSettings& settings, qint64 color);
// The fit control acts only while zoomed in (a zoom that is not a number counts as zoomed in).
bool fitPageEnabled(double zoom);
// "250%" for a zoom of 2.5; empty for a zoom that is not a number.
QString zoomPercentText(double zoom);

class InkToolbar : public QWidget {
    Q_OBJECT
public:
    // The settings must outlive the toolbar.
    explicit InkToolbar(InkToolSettings* settings, QWidget* parent = nullptr);
    ~InkToolbar() override;

    // The current page's controller, none while no page is loaded; each must outlive the toolbar
    // or be replaced first.
    void setController(InkCanvasController* controller);
    void setViewport(InkViewport* viewport);

    // The tap on a tool button: the current tool opens its options, another becomes current.
    void selectToolFromToolbar(InkTool tool);
    // The tap on the ruler button.
    void toggleRuler();

    // The parts, for the editor's layout and for tests. A tool button is null while hidden.
    ToolButton* toolButton(InkTool tool) const;
    ToolButton* rulerButton() const { return ruler_; }
    ToolbarIconButton* fontButton() const { return font_; }
    ToolbarIconButton* optionsButton() const { return options_; }
    ToolbarIconButton* fingerDrawingButton() const { return finger_; }
    ToolbarIconButton* moreColorsButton() const { return moreColors_; }
    ToolbarIconButton* fitButton() const { return fit_; }
    UndoRedoButtons* undoRedo() const { return undoRedo_; }
    const QList<ToolbarSwatch*>& swatches() const { return swatches_; }
    // The visible controls of the tool row, left to right.
    QList<QWidget*> toolRowControls() const;
    ToolToast* toast() const { return toast_; }
    const QTimer* toastTimer() const { return toastTimer_; }
    bool isCompact() const { return compact_; }
    // The card's rectangle inside the widget (the rest is room for its shadow).
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToolButton* addToolButton(InkTool tool);
    void refresh();
    void refreshSwatches();
    void refreshZoom();
    void updateCompact();
    void placeMoreColors();
    void showToast(const QString& title, bool hint, int milliseconds);
    void hideToast();
    void placeToast();

    InkToolSettings* settings_;
    int settingsListener_ = 0;
    InkViewport* viewport_ = nullptr;
    int viewportListener_ = 0;
    bool compact_ = false;

    QHBoxLayout* layout_;
    QScrollArea* scroll_;
    QWidget* row_;
    QHBoxLayout* rowLayout_;
    ToolButton* textFirst_;
    ToolButton* pen_;
    ToolButton* highlighter_;
    ToolButton* eraser_;
    ToolButton* lasso_;
    ToolButton* hand_;
    ToolButton* textLast_;
    ToolButton* ruler_;
    QWidget* fontGap_;
    ToolbarIconButton* font_;
    ToolbarIconButton* options_;
    ToolbarIconButton* finger_;
    QWidget* swatchBox_;
    QHBoxLayout* swatchLayout_;
    QList<ToolbarSwatch*> swatches_;
    ToolbarIconButton* moreColors_;
    UndoRedoButtons* undoRedo_;
    ToolbarIconButton* fit_;

    QPointer<ToolToast> toast_; // lives in the window's overlay, not in the toolbar
    QPointer<QWidget> overlay_;
    QTimer* toastTimer_;
};

} // namespace brivane
