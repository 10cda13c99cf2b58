/*
 * Answers whether translucency works by asking the X server for a compositing manager, and says
 * yes wherever that question cannot be put.
 */
#include "platform/widgets/internal/window_compositing.h"

#include <QByteArray>
#include <QGuiApplication>

#if __has_include(<X11/Xlib.h>) && defined(BRIVANE_HAVE_X11)
#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>
#define BRIVANE_CHECK_X11_COMPOSITING 1
#endif

namespace brivane::internal {

bool translucentWindowsBlend()
{
#ifdef BRIVANE_CHECK_X11_COMPOSITING
    // A build with X11 support can still run on another platform, such as Wayland.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return true;
    // A compositing manager announces itself by owning "_NET_WM_CM_S<screen>".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    // The selection has an owner only while a manager runs, so the answer can change between
    // calls.
    return selection != None && XGetSelectionOwner(display, selection) != None;
#else
    return true;
#endif
}

} // namespace brivane::internal
