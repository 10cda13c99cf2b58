#pragma once

// A modal dialog in the app's look: a rounded card (radius 24) with a serif title, a content
// widget and a row of action buttons at the end, over a dimmed parent window. Each action
// closes the dialog with its result code; Escape rejects. The first filled action is the
// default button, so Enter presses it.

#include "platform/widgets/themed_button.h"

#include <QDialog>
#include <QPointer>

class QHBoxLayout;
class QRectF;
class QLabel;
class QVBoxLayout;

namespace brivane {

namespace internal {
class ScrimOverlay;
}

class CardDialog : public QDialog {
    Q_OBJECT
public:
    explicit CardDialog(QWidget* parent = nullptr);
    ~CardDialog() override;

    void setTitle(const QString& title);
    QString title() const;
    // The dialog takes ownership; a width above 0 fixes the content's width.
    void setContent(QWidget* content, int width = 0);
    QWidget* content() const { return content_; }

    // An action at the end of the row that closes the dialog with `result`.
    ThemedButton* addAction(const QString& text, ThemedButton::Kind kind, int result);
    // An action that runs `handler` and leaves closing to it (e.g. a submit that validates).
    ThemedButton* addAction(const QString& text, ThemedButton::Kind kind, std::function<void()> handler);

    // A dialog that is not dismissible ignores Escape and the window's close button; it ends
    // only through its actions or done().
    void setDismissible(bool dismissible) { dismissible_ = dismissible; }
    bool dismissible() const { return dismissible_; }
    void reject() override;

    static constexpr int kShadowMargin = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF cardRect() const;
    ThemedButton* appendAction(const QString& text, ThemedButton::Kind kind);
    void applyStyle();

    QLabel* title_;
    QVBoxLayout* body_;
    QHBoxLayout* actions_;
    QPointer<QWidget> content_;
    QPointer<internal::ScrimOverlay> scrim_;
    bool hasDefault_ = false;
    bool dismissible_ = true;
    // Whether the window system blends this window's transparent pixels (see
    // window_compositing.h); decided once, before the window exists.
    bool blended_;
};

} // namespace brivane
