/*
 * Each function ties a widget's closing signal and its destruction to one shared promise, opens
 * the widget, and suspends on the promise's future until either settles it.
 */
#include "platform/widgets/await_dialog.h"

#include "platform/widgets/bottom_sheet.h"

#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QPromise>

#include <memory>

namespace brivane {

namespace {

// A promise rather than a signal: a queued resume tied to the dialog or sheet would be lost
// with it.
struct Settler {
    std::shared_ptr<QPromise<int>> promise = std::make_shared<QPromise<int>>();
    Settler() { promise->start(); }
    void operator()(int code) const
    {
        // The first code wins. A finished dialog is destroyed later through deleteLater(), so a
        // second call is the normal case and must not change the result.
        if (promise->future().isFinished())
            return;
        promise->addResult(code);
        promise->finish();
    }
};

} // namespace

QCoro::Task<int> awaitDialog(QDialog* dialog)
{
    const Settler settle;
    QFuture<int> result = settle.promise->future();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, settle](int code) {
        settle(code);
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    dialog->open();
    co_return co_await result;
}

QCoro::Task<int> awaitSheet(ModalBottomSheet* sheet)
{
    const Settler settle;
    QFuture<int> result = settle.promise->future();
    QObject::connect(sheet, &ModalBottomSheet::closed, sheet, settle);
    // A sheet destroyed before it emits closed() would otherwise leave the coroutine waiting
    // forever.
    QObject::connect(sheet, &QObject::destroyed, [settle] { settle(0); });
    sheet->openSheet();
    co_return co_await result;
}

} // namespace brivane
