#pragma once

// Ticks a widget's animation about sixty times a second while the animation wants frames and the
// widget is on screen; a hidden one (a page behind others, a bar shown only now and then) wakes
// nobody. By default a tick repaints the widget.
//
//   FrameTicker frames(this);
//   frames.setWanted(!paused);   // runs from the next show on, stops at the hide

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace brivane {

class FrameTicker final : public QObject {
public:
    explicit FrameTicker(QWidget* widget, std::function<void()> tick = {});

    void setWanted(bool wanted);
    bool isTicking() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();

    QWidget* widget_;
    QTimer timer_;
    bool wanted_ = false;
};

} // namespace brivane
