#pragma once

// A shown window of a fixed size with the English catalogue, for the pane chrome's tests, and
// mouse events sent straight to a widget.

#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "platform/testing/test_support.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace brivane::testing {

class PaneFixture : public ::testing::Test {
protected:
    QWidget window;

    void SetUp() override
    {
        installAppTexts(&window, lookupAppTexts(QStringLiteral("en")));
        window.resize(900, 700);
        window.show();
    }
};

// A mouse event of `type` at `local` in the widget, with `buttons` held.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPointF at)
{
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
inline void moveHeld(QWidget* widget, QPointF at)
{
    sendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}
inline void release(QWidget* widget, QPointF at)
{
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

} // namespace brivane::testing
