#include "platform/widgets/await_dialog.h"

#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QPromise>

#include <memory>

namespace brivane {

QCoro::Task<int> awaitDialog(QDialog* dialog)
{
    // A promise rather than the signal itself: a queued resume tied to the dialog would be lost
    // with the dialog.
    auto promise = std::make_shared<QPromise<int>>();
    QFuture<int> result = promise->future();
    promise->start();
    const auto settle = [promise](int code) {
        if (promise->future().isFinished())
            return;
        promise->addResult(code);
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, settle](int code) {
        settle(code);
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    dialog->open();
    co_return co_await result;
}

} // namespace brivane
