#pragma once

// Opens a dialog without blocking the event loop and waits for its result code. The dialog is
// deleted once it finishes; a dialog destroyed while open (its window closed) gives Rejected.
//
//   const int code = co_await awaitDialog(new CardDialog(window));

#include <QCoro/QCoroTask>

class QDialog;

namespace brivane {

QCoro::Task<int> awaitDialog(QDialog* dialog);

} // namespace brivane
