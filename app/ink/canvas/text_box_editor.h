#pragma once

// The editor that floats over the text box being typed: a field showing the box's text at the
// page's zoom, framed in the accent colour, and a small toolbar with a move handle, Delete and
// Done. Near the top of the view the toolbar sits under the field, elsewhere above it, so the
// field always starts at the box's corner. Typing changes the box being typed (its commit is
// the controller's); dragging the handle moves it, kept on the page.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <tuple>

class QTextEdit;
class QToolButton;

namespace brivane {

class AppLocalizations;

class TextBoxEditor : public QWidget {
public:
    // One editor per box: `boxId` names the box being typed when the editor is made.
    TextBoxEditor(InkCanvasController& controller, InkViewport& viewport, QString boxId, QWidget* parent);
    ~TextBoxEditor() override;

    const QString& boxId() const { return boxId_; }
    // Places and sizes the editor from the box being typed and the view; call after changes.
    void relayout();
    // Hint and tooltips from the catalogue (none leaves them empty), frame and toolbar colours.
    void setLook(const AppLocalizations* texts, QColor accent, QColor surface, QColor onSurface);

    QTextEdit* field() const { return field_; }
    QWidget* moveHandle() const { return moveHandle_; }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* doneButton() const { return done_; }
    QWidget* toolbar() const { return toolbar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class MoveHandle;
    void applyTextStyle(const PageTextBox& box, double scale);
    void onTextChanged();
    void moveBy(QPointF viewDelta);

    InkCanvasController& controller_;
    InkViewport& viewport_;
    QString boxId_;
    QTextEdit* field_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QWidget* moveHandle_ = nullptr;
    QToolButton* delete_ = nullptr;
    QToolButton* done_ = nullptr;
    QColor accent_{0x3F, 0x51, 0xB5};
    // What the field was last styled for: scale, colour, font, size, bold.
    std::optional<std::tuple<double, qint64, InkTextFont, double, bool>> styledFor_;
    bool settingText_ = false;
};

} // namespace brivane
