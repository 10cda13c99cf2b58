/*
 * Keeps one library load unfinished while a call runs on another thread, and reports whether that
 * call ended meanwhile. The library gets two pipe descriptors through environment variables: its
 * initialiser writes to the first and blocks on the second, so its load lasts until this side
 * writes there.
 */
#include "host/tests/held_load.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

namespace brivane::testing {

namespace {

struct Pipe {
    Pipe() { ok = ::pipe(ends) == 0; }
    ~Pipe()
    {
        if (ok) {
            ::close(ends[0]);
            ::close(ends[1]);
        }
    }
    int ends[2] = {-1, -1};
    bool ok = false;
};

} // namespace

bool returnsDuringALoad(const std::function<void()>& call)
{
    Pipe started;
    Pipe release;
    if (!started.ok || !release.ok)
        return false;
    ::setenv("BRIVANE_HELD_LOAD_STARTED", std::to_string(started.ends[1]).c_str(), 1);
    ::setenv("BRIVANE_HELD_LOAD_RELEASE", std::to_string(release.ends[0]).c_str(), 1);
    // Started before the load: a thread started while it holds the lock would wait for it.
    std::promise<void> go;
    std::promise<void> done;
    std::future<void> returned = done.get_future();
    std::thread caller([&, going = go.get_future()]() mutable {
        going.wait();
        call();
        done.set_value();
    });
    std::thread loader([end = started.ends[1]] {
        if (void* library = ::dlopen(BRIVANE_HELD_LOAD_LIBRARY, RTLD_NOW | RTLD_LOCAL))
            ::dlclose(library);
        // Also when the library could not be loaded, which its initialiser's 1 would have preceded.
        const char finished = 0;
        (void)!::write(end, &finished, 1);
    });
    char byte = 0;
    // The initialiser writes 1 from inside the load, the loader thread 0 after dlopen returns, so
    // a first byte of 0 means no load was held.
    const bool held = ::read(started.ends[0], &byte, 1) == 1 && byte == 1;
    // Let go even when nothing was held, since the caller must end before it can be joined.
    go.set_value();
    const bool inTime = held && returned.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    (void)!::write(release.ends[1], &byte, 1);
    loader.join();
    caller.join();
    ::unsetenv("BRIVANE_HELD_LOAD_STARTED");
    ::unsetenv("BRIVANE_HELD_LOAD_RELEASE");
    return inTime;
}

} // namespace brivane::testing
