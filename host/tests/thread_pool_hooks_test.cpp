// The executable's stand-in for QThreadPool::contains, linked into this test as into Brivane: the
// GUI thread's fills are painted on that thread even while every thread of the global pool is
// busy, and Qt splits them across the pool again inside a PoolFills, as it does for other threads;
// the stand-in's first call does not wait for a library being loaded.

#include "host/tests/held_load.h"
#include "platform/painting/gui_thread_fills.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using brivane::gui_thread_fills::PoolFills;

// Every thread the global pool may run kept busy until `releaseAfter` has passed, so that work
// handed to the pool meanwhile waits for it.
class HeldPool {
public:
    explicit HeldPool(std::chrono::milliseconds releaseAfter)
        : threads_(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < threads_; ++i) {
            QThreadPool::globalInstance()->start([this] {
                running_.release();
                gate_.acquire();
            });
        }
        running_.acquire(threads_);
        releaser_ = std::thread([this, releaseAfter] {
            std::unique_lock lock(mutex_);
            releasing_.wait_for(lock, releaseAfter, [this] { return released_.load(); });
            lock.unlock();
            release();
        });
    }

    ~HeldPool()
    {
        release();
        releaser_.join();
        QThreadPool::globalInstance()->waitForDone();
    }

    void release()
    {
        const std::lock_guard lock(mutex_);
        if (!released_.exchange(true))
            gate_.release(threads_);
        releasing_.notify_all();
    }

    bool released() const { return released_; }

private:
    const int threads_;
    QSemaphore running_;
    QSemaphore gate_;
    std::mutex mutex_;
    std::condition_variable releasing_;
    std::atomic<bool> released_ = false;
    std::thread releaser_;
};

// Tall enough for the raster engine to split it: hundreds of spans, antialiased at the corners.
QImage paintCard()
{
    QImage image(900, 700, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 40, 90, 60));
    painter.drawRoundedRect(QRectF(20.5, 20.5, 840, 640), 28, 28);
    return image;
}

struct Case {
    const char* where;
    bool onGuiThread;
    bool inPoolFills;
    bool waitsForThePool;
};

TEST(ThreadPoolHooks, OnlyTheGuiThreadsOwnFillsSkipTheGlobalPool)
{
    const QImage reference = paintCard();
    const Case cases[] = {
        {"GUI thread", true, false, false},
        {"GUI thread inside PoolFills", true, true, true},
        {"another thread", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // A fill that waits is let go after a moment; one that does not has seconds to finish.
        HeldPool pool(c.waitsForThePool ? 200ms : 20s);
        QImage painted;
        const std::function<void()> paint = [&] {
            if (c.inPoolFills) {
                const PoolFills split;
                painted = paintCard();
            } else {
                painted = paintCard();
            }
        };
        if (c.onGuiThread)
            paint();
        else
            std::thread(paint).join();
        EXPECT_EQ(pool.released(), c.waitsForThePool);
        EXPECT_EQ(painted, reference);
    }
}

// In a process of its own, where nothing called the stand-in yet: its first call comes during a
// library's load, as the window's first show comes during the app library's.
TEST(ThreadPoolHooks, TheFirstCallDoesNotWaitForALibraryBeingLoaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QThreadPool* pool = QThreadPool::globalInstance();
            const QThread* gui = QThread::currentThread();
            const bool returned = brivane::testing::returnsDuringALoad([&] { pool->contains(gui); });
            std::exit(returned ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
