/*
 * Runs a 16 ms timer while the wanted flag is set and the widget is visible. Calls to setWanted
 * and the widget's show and hide events both end in sync, which starts or stops it.
 */
#include "app/ui/art/frame_ticker.h"

#include <QEvent>
#include <QWidget>

namespace brivane {

FrameTicker::FrameTicker(QWidget* widget, std::function<void()> tick)
    : QObject(widget)
    , widget_(widget)
{
    timer_.setInterval(16);
    if (!tick)
        tick = [widget] { widget->update(); };
    connect(&timer_, &QTimer::timeout, this, std::move(tick));
    widget->installEventFilter(this);
}

void FrameTicker::setWanted(bool wanted)
{
    wanted_ = wanted;
    sync();
}

bool FrameTicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        sync();
    // False lets the widget still receive the event itself.
    return false;
}

void FrameTicker::sync()
{
    if (wanted_ && widget_->isVisible())
        timer_.start();
    else
        timer_.stop();
}

} // namespace brivane
