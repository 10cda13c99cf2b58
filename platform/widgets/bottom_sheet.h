#pragma once

// A modal bottom sheet: a surface with rounded top corners and a drag handle that slides up
// over a dimmed window and holds one content widget. A click on the dimmed part or Escape
// dismisses it (result 0); the content can close it with any result through done().

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace brivane {

namespace internal {
class ScrimOverlay;
}

class ModalBottomSheet : public QWidget {
    Q_OBJECT
public:
    // A sheet over `window` (a top-level widget) that deletes itself once closed.
    static ModalBottomSheet* open(QWidget* window, QWidget* content);
    // The sheet a widget sits in, if any.
    static ModalBottomSheet* enclosing(QWidget* widget);
    // Whether a sheet is open over the window (such a sheet takes the keys for itself).
    static bool anyOpenOver(const QWidget* window);

    explicit ModalBottomSheet(QWidget* window);
    ~ModalBottomSheet() override;

    void setContent(QWidget* content); // the sheet takes ownership
    QWidget* content() const { return content_; }
    // Whether a click on the scrim or Escape closes the sheet (on by default).
    void setDismissible(bool dismissible) { dismissible_ = dismissible; }
    void setDeleteWhenClosed(bool on) { deleteWhenClosed_ = on; }

    void openSheet();
    void done(int result);
    bool isOpen() const { return open_; }
    // The sheet's own rectangle (the part above the scrim) in window coordinates.
    QRect sheetRect() const;

    static constexpr int kMaxWidth = 640;

signals:
    void closed(int result);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();
    void finishClose();

    QPointer<internal::ScrimOverlay> scrim_; // a sibling: the window may delete it first
    QPointer<QWidget> content_;
    QVariantAnimation* slide_;
    double shown_ = 0; // 0 hidden below the window, 1 fully up
    bool open_ = false;
    bool dismissible_ = true;
    bool deleteWhenClosed_ = false;
    int result_ = 0;
};

} // namespace brivane
