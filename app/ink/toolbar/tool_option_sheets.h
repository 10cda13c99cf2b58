#pragma once

// The sheets that change the ink tool settings without leaving the page: the options of the
// current tool (pen, highlighter, eraser, text, lasso, hand) here, and the palette of 80
// colours (color_palette_sheet.h, included). Both only read and write the editor's
// InkToolSettings: every control writes its field at once through changeToolSettings, and the
// options sheet follows each change of the settings while open, switching its content when the
// tool changes.

#include "app/ink/toolbar/color_palette_sheet.h"
#include "app/ink/toolbar/option_controls.h"
#include "app/notebook/ink_enums.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace brivane {

class InkToolSettings;

// The options of the current tool, rebuilt from the settings on every change. The settings
// must live as long as `screen`; the sheet lets go of them once the screen is gone.
class ToolOptionsSheet : public QWidget {
    Q_OBJECT
public:
    ToolOptionsSheet(InkToolSettings* settings, QWidget* screen, QWidget* parent = nullptr);
    ~ToolOptionsSheet() override;

    // The column shown now (replaced when the tool or the eraser's lasso mode changes).
    QWidget* body() const { return body_; }
    InkTool shownTool() const { return shownTool_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitScrollBar();
    void onSettingsChanged();
    void rebuild();
    void buildPen(QWidget* body);
    void buildHighlighter(QWidget* body);
    void buildEraser(QWidget* body);
    void buildText(QWidget* body);
    QWidget* shapeSwitch(QWidget* body);
    void change(const std::function<void(InkToolSettings&)>& change);

    InkToolSettings* settings_;
    QPointer<QWidget> screen_;
    int listener_ = 0;
    QScrollArea* scroll_;
    QWidget* body_ = nullptr;
    InkTool shownTool_ = InkTool::pen;
    bool shownEraserLasso_ = false;
    std::vector<std::function<void()>> refreshers_; // show the current values in the body
};

// Opens the options sheet as a modal bottom sheet over the screen's window; it closes by
// itself when the screen goes away.
void showToolOptionsSheet(QWidget* screen, InkToolSettings* settings);

} // namespace brivane
