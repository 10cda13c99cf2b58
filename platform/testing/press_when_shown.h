#pragma once

// For tests that open a modal dialog: presses the dialog's button once a window shows it, since
// the call that opens the dialog returns only after it is answered.
//
//   pressWhenShown(QStringLiteral("deleteStudyDocsConfirm"));
//   screen->deleteSelected(); // runs the dialog, which the press answers

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace brivane::testing {

// Looks for a visible button with that object name in the visible windows every millisecond, at
// most `attemptsLeft` more times.
inline void pressWhenShown(const QString& name, int attemptsLeft = 2000)
{
    QTimer::singleShot(1, [name, attemptsLeft] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (auto* button = top->findChild<QPushButton*>(name); button && button->isVisible()) {
                button->click();
                return;
            }
        }
        if (attemptsLeft > 0)
            pressWhenShown(name, attemptsLeft - 1);
    });
}

} // namespace brivane::testing
