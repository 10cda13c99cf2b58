// A library the stand-ins' tests load to hold the dynamic loader's lock, as the app library's load
// holds it while the window opens: its initialiser, which the loader runs under that lock, tells
// the test that it runs and waits until the test lets it end.

#include <cstdlib>

#include <unistd.h>

namespace {

int descriptor(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : -1;
}

[[gnu::constructor]] void holdTheLoad()
{
    const int started = descriptor("BRIVANE_HELD_LOAD_STARTED");
    const int release = descriptor("BRIVANE_HELD_LOAD_RELEASE");
    if (started < 0 || release < 0)
        return;
    char byte = 1;
    if (::write(started, &byte, 1) == 1)
        (void)!::read(release, &byte, 1);
}

} // namespace
