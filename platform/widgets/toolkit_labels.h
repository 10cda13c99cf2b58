#pragma once

// The few labels the toolkit itself puts on dialogs and controls (a dialog's cancel and confirm
// buttons, the close, back and delete buttons, a notification's open action), in the interface languages the app ships.
// Qt Widgets translates its own buttons only with translation files the desktop may lack, so the toolkit layer carries
// them; an unknown language gets English.

#include <QLocale>
#include <QString>

namespace brivane {

struct ToolkitLabels {
    QString cancel;
    QString ok;
    QString close;
    QString back;
    QString remove; // "Delete"
    QString selectDate;
    QString selectTime;
    QString previous;
    QString next;
    QString open; // a notification's default action
};

const ToolkitLabels& toolkitLabelsFor(const QLocale& locale);

} // namespace brivane
