// The executable's stand-in for QThreadPool::contains, which Qt's GUI library asks before it
// splits a fill, an image conversion or a smooth scaling across the global pool. Defined in the
// executable, it comes before Qt Core's own for every library's call; it hands the question to
// the platform's gui_thread_fills (platform/painting/gui_thread_fills.h), which keeps the GUI
// thread's raster work on that thread.

#include "host/next_definition.h"
#include "platform/painting/gui_thread_fills.h"

namespace {

constinit brivane::NextDefinition<brivane::gui_thread_fills::ContainsFunction>
    qtContains("_ZNK11QThreadPool8containsEPK7QThread", "Qt's QThreadPool::contains");
[[maybe_unused]] const bool qtContainsFound = qtContains.lookUpAtStart();

} // namespace

// `bool QThreadPool::contains(const QThread*) const` under its own symbol; a const member takes
// the object as its first argument, so the plain function below has the member's signature. The
// class is only named here, never defined, so the compiler sees no second definition of it.
extern "C" bool brivaneThreadPoolContains(const QThreadPool* pool,
                                          const QThread* thread) __asm__("_ZNK11QThreadPool8containsEPK7QThread");

extern "C" bool brivaneThreadPoolContains(const QThreadPool* pool, const QThread* thread)
{
    return brivane::gui_thread_fills::poolContains(qtContains.get(), pool, thread);
}
