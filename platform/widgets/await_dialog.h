#pragma once

// Opens a dialog without blocking the event loop and waits for its result code. The dialog is
// deleted once it finishes; a dialog destroyed while open (its window closed) gives Rejected.
//
//   const int code = co_await awaitDialog(new CardDialog(window));

#include <QCoro/QCoroTask>

class QDialog;

namespace brivane {

class ModalBottomSheet;

QCoro::Task<int> awaitDialog(QDialog* dialog);
// Opens the sheet and waits for the code it closes with; 0 when it goes without closing (its
// window went away). The sheet deletes itself as it was told to.
QCoro::Task<int> awaitSheet(ModalBottomSheet* sheet);

} // namespace brivane
