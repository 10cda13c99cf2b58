#pragma once

// How the tool sheets open and close: as modal bottom sheets over the screen's window that go
// at once when the screen goes, because their controls hold the screen's tool settings.

#include "platform/widgets/bottom_sheet.h"

#include <QWidget>

#include <functional>

namespace brivane {

inline constexpr int kToolSheetPadding = 16;

// Opens a sheet over the screen's window with the content made for it (parented to the sheet
// from the start, so the content finds the window's theme and texts while it is built).
inline ModalBottomSheet* openToolSheet(QWidget* screen, const std::function<QWidget*(ModalBottomSheet*)>& makeContent)
{
    auto* sheet = new ModalBottomSheet(screen->window());
    sheet->setDeleteWhenClosed(true);
    sheet->setContent(makeContent(sheet));
    // Hidden at once (nothing paints from the settings any more), deleted on the next turn.
    QObject::connect(screen, &QObject::destroyed, sheet, [sheet] {
        sheet->hide();
        sheet->deleteLater();
    });
    sheet->openSheet();
    return sheet;
}

} // namespace brivane
