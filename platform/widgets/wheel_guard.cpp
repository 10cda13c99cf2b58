#include "platform/widgets/wheel_guard.h"

#include "platform/widgets/bottom_sheet.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace brivane {

namespace {

bool editsAValue(const QWidget* widget)
{
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // Scroll bars are sliders too, and exactly what the wheel is for.
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

// The scroll area whose viewport holds the widget, if any.
QAbstractScrollArea* scrollingAround(const QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && area->viewport()->isAncestorOf(widget))
            return area;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

bool WheelGuard::holdsBack(const QWidget* widget)
{
    if (!widget || !editsAValue(widget) || widget->hasFocus())
        return false;
    return scrollingAround(widget) || ModalBottomSheet::enclosing(const_cast<QWidget*>(widget));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!holdsBack(widget))
        return false;
    // The toolkit does not pass a wheel event on once a widget took it, so the scroll area
    // gets its own copy.
    if (QAbstractScrollArea* area = scrollingAround(widget)) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QWidget* viewport = area->viewport();
        const QPointF at = widget->mapTo(viewport, wheel->position());
        QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                              wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                              wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &forwarded);
    }
    event->accept();
    return true;
}

void installWheelGuard()
{
    static QPointer<WheelGuard> guard;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace brivane
