/*
 * Overrides Qt's pool membership answer only while the calling thread's own depth count is zero;
 * PoolFills raises that count for its lifetime.
 */
#include "platform/painting/gui_thread_fills.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace brivane::gui_thread_fills {

namespace {

// A count rather than a flag: when an inner PoolFills ends, 2 drops to 1 and the outer one still
// holds.
thread_local int poolFillsDepth = 0;

} // namespace

bool poolContains(ContainsFunction qtContains, const QThreadPool* pool, const QThread* thread)
{
    if (poolFillsDepth == 0 && thread && pool == QThreadPool::globalInstance()) {
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && thread == app->thread())
            return true;
    }
    return qtContains(pool, thread);
}

PoolFills::PoolFills()
{
    ++poolFillsDepth;
}

PoolFills::~PoolFills()
{
    --poolFillsDepth;
}

} // namespace brivane::gui_thread_fills
