#pragma once

// Keeps the mouse wheel from editing forms by accident. A combo box, spin box or slider inside a
// scrolling form or a bottom sheet takes the wheel only while it has the keyboard focus; before
// that, the wheel scrolls the area around it (or does nothing in a sheet that does not scroll),
// so a student scrolling past a field never changes its value unseen.

#include <QObject>

class QWidget;

namespace brivane {

class WheelGuard : public QObject {
public:
    using QObject::QObject;

    // Whether a wheel event over `widget` would change a value the student is not editing.
    static bool holdsBack(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one guard on the application (again: no second one).
void installWheelGuard();

} // namespace brivane
