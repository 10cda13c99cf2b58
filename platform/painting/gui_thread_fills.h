#pragma once

// Qt's raster engine hands every fill of more than about a hundred spans, and every large image
// conversion or smooth scaling, to QThreadPool::globalInstance() in pieces and waits for them,
// unless the painting thread is one of that pool's threads. For the GUI thread's usual work (the
// rounded cards, the page's composed tiles) the hand-off costs more than the fill: 2 to 3 times
// the fill alone, a millisecond over the first frame. And the global pool is the one QtConcurrent
// runs the app's file copies, hashing and local generation on, so a paint would wait behind them.
//
// The executable therefore stands in for QThreadPool::contains (host/thread_pool_hooks.cpp) and
// asks `poolContains`, which counts the GUI thread in the global pool: Qt then does the GUI
// thread's raster work on that thread. A `PoolFills` in scope lets Qt split again, for the few
// large smoothly scaled images where splitting pays.

class QThread;
class QThreadPool;

namespace brivane::gui_thread_fills {

using ContainsFunction = bool (*)(const QThreadPool* pool, const QThread* thread);

// Qt's answer (`qtContains`) but for the GUI thread asked about the global pool outside a
// `PoolFills`, which is counted in.
bool poolContains(ContainsFunction qtContains, const QThreadPool* pool, const QThread* thread);

// While one lives on the GUI thread, Qt may split that thread's raster work across the global
// pool again. Nests; other threads are unaffected.
class PoolFills {
public:
    PoolFills();
    ~PoolFills();
    PoolFills(const PoolFills&) = delete;
    PoolFills& operator=(const PoolFills&) = delete;
};

} // namespace brivane::gui_thread_fills
