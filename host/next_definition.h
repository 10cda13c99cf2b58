#pragma once

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace brivane {

// The definition of `symbol` that comes after the executable's own: the library's, which the
// executable's stand-in for it hands calls on to. Without it the program cannot go on.
template <typename Function>
Function nextDefinition(const char* symbol, const char* description)
{
    auto* function = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, symbol));
    if (!function) {
        std::fprintf(stderr, "Brivane: %s is missing\n", description);
        std::abort();
    }
    return function;
}

// A stand-in's hold on the library's definition, kept as a constant-initialised global. The
// lookup takes the dynamic loader's lock, which the app library's load on its worker holds for
// milliseconds, and a stand-in first called during that load (the window's first show, its first
// fill) would wait for all of it: so each stand-in looks its definition up as the executable's
// globals are set up (`lookUpAtStart`, before main), and one called earlier still (a thread
// started from the program's pre-initialisation) looks it up then.
template <typename Function>
class NextDefinition {
public:
    constexpr NextDefinition(const char* symbol, const char* description)
        : symbol_(symbol)
        , description_(description)
    {
    }
    NextDefinition(const NextDefinition&) = delete;
    NextDefinition& operator=(const NextDefinition&) = delete;

    Function get()
    {
        Function function = function_.load(std::memory_order_acquire);
        if (!function) {
            // Two threads may both look it up; they find the same definition.
            function = nextDefinition<Function>(symbol_, description_);
            function_.store(function, std::memory_order_release);
        }
        return function;
    }
    // For the global that looks the definition up as the program starts.
    bool lookUpAtStart() { return get() != nullptr; }

private:
    const char* symbol_;
    const char* description_;
    std::atomic<Function> function_{nullptr};
};

} // namespace brivane
