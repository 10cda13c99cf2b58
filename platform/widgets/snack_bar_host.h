#pragma once

// Brief notices at the bottom of a window: one snack bar at a time, each for its duration,
// with an optional action; further requests wait in a queue and follow one after another.
// The host is a child of the window it serves and keeps itself placed when that resizes.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>

class QLabel;
class QTimer;

namespace brivane {

class ThemedButton;

struct SnackBarRequest {
    QString message;
    int durationMs = 4000;
    QString actionLabel;            // no action when empty
    std::function<void()> onAction; // called before the bar closes
    // When set and shown in the host's window, the bar stands just above it rather than at the
    // window's bottom edge, so a notice about a field at the bottom never covers that field.
    QPointer<QWidget> above;
};

enum class SnackBarClosedReason { timeout, action, hidden, cleared };

class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    explicit SnackBarHost(QWidget* window);

    // Shows the notice now when none is showing, else after those before it.
    void showSnackBar(SnackBarRequest request);
    // Closes the notice on screen (reason hidden); the next one in the queue follows.
    void hideCurrent();
    // Closes the notice on screen and drops the queue.
    void clear();

    bool isShowing() const { return showing_; }
    QString currentMessage() const;
    int queuedCount() const { return static_cast<int>(queue_.size()); }
    ThemedButton* actionButton() const { return action_; }

signals:
    void snackBarShown(const QString& message);
    void snackBarClosed(const QString& message, brivane::SnackBarClosedReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showNext();
    void close(SnackBarClosedReason reason);
    void place();

    std::deque<SnackBarRequest> queue_;
    SnackBarRequest current_;
    bool showing_ = false;
    QTimer* timer_;
    QLabel* text_;
    ThemedButton* action_;
};

} // namespace brivane
