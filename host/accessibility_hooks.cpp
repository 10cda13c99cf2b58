// The executable's stand-in for QAccessible::updateAccessibility, which Qt's widgets call as each
// widget is shown or hidden, named or changed. Qt Gui's own builds the widget's accessible
// interface and keeps it before it looks whether anyone listens, so with no assistive technology
// running every widget of the first screen still got one, made at its show and destroyed with
// it. Defined in the executable, it comes before Qt Gui's for the widgets' calls: an update
// goes on to Qt's while the platform's accessibility is active (an assistive technology asked
// for it), and otherwise ends here, where Qt's would have told nobody either. An assistive
// technology that starts later asks for the interfaces it wants, from the application's down.

#include "host/next_definition.h"

#include <QAccessible>

namespace {

using UpdateFunction = void (*)(QAccessibleEvent*);

constinit brivane::NextDefinition<UpdateFunction> qtUpdate("_ZN11QAccessible19updateAccessibilityEP16QAccessibleEvent",
                                                           "Qt's QAccessible::updateAccessibility");
[[maybe_unused]] const bool qtUpdateFound = qtUpdate.lookUpAtStart();

} // namespace

// `static void QAccessible::updateAccessibility(QAccessibleEvent*)` under its own symbol. The
// class is only declared by Qt's header, never defined again here.
extern "C" void brivaneUpdateAccessibility(QAccessibleEvent* event) __asm__(
    "_ZN11QAccessible19updateAccessibilityEP16QAccessibleEvent");

extern "C" void brivaneUpdateAccessibility(QAccessibleEvent* event)
{
    if (QAccessible::isActive())
        qtUpdate.get()(event);
}
