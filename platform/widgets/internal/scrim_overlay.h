#pragma once

// A translucent layer over a whole window behind a modal sheet or dialog: it keeps itself the
// size of the window, swallows the mouse and reports clicks on it.

#include <QColor>
#include <QWidget>

namespace brivane::internal {

class ScrimOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ScrimOverlay(QWidget* window);

    // 0..1, multiplied with the style's scrim alpha (for fading in and out).
    void setOpacity(double opacity);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double opacity_ = 1;
    bool pressed_ = false;
};

} // namespace brivane::internal
