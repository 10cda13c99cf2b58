#pragma once

// The question before a page is deleted: "Delete this page?", with the page's number and the
// warning that it cannot be undone, a text button that keeps the page and a filled one that
// deletes it. The dialog only asks; the caller deletes.
//
//   auto asking = confirmDeletePage(screen, shownPage);
//   if (co_await asking) ...

#include <QCoro/QCoroTask>

class QWidget;

namespace brivane {

// True when the student chose to delete page `pageIndex` (0-based); false when they kept it,
// dismissed the dialog, or the screen or its window went away.
QCoro::Task<bool> confirmDeletePage(QWidget* screen, int pageIndex);

inline constexpr int kDeletePageDialogMaxWidth = 420;

} // namespace brivane
