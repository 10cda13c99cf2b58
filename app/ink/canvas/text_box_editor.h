#pragma once

// The editor that floats over the text box being typed: a field showing the box's text at the
// page's zoom, framed in the accent colour, and a small toolbar with a move handle, Delete and
// Done. Near the top of the view the toolbar sits under the field, elsewhere above it, so the
// field always starts at the box's corner. Typing changes the box being typed (its commit is
// the controller's); dragging the handle moves it, kept on the page.
//
// Typing ends with Done, Delete, Escape, and a press anywhere in the window outside the box and
// outside the canvas (the canvas's own taps end it there; the ink toolbar restyles the box and
// keeps it open). Until then a pause in typing writes the box as a draft, so a crash or a kill
// loses at most that pause.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"

#include <QColor>
#include <QPointF>
#include <QTimer>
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
    // Restarted by every change of the box; its timeout writes the draft.
    QTimer& draftTimer() { return draftTimer_; }
    static constexpr int kDraftDelayMs = 1000;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class MoveHandle;
    void applyTextStyle(const PageTextBox& box, double scale);
    void onTextChanged();
    void moveBy(QPointF viewDelta);
    bool endsTyping(const QObject* pressed) const;
    void finish();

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
    QTimer draftTimer_;
    struct PressKey {
        int type = 0;
        quint64 time = 0;
        QPointF globalPosition;
        bool operator==(const PressKey&) const = default;
    };
    std::optional<PressKey> lastPress_;
};

} // namespace brivane
