/*
 * Fails each share through the returned task, since co_return makes this a coroutine.
 */
#include "app/lectures/recording_hooks.h"

#include <stdexcept>

namespace brivane {

QCoro::Task<> ShareService::shareFiles(QStringList, QString, QRect)
{
    throw std::runtime_error("this system cannot share files");
    co_return;
}

} // namespace brivane
