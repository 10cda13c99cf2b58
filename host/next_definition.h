#pragma once

#include <dlfcn.h>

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

} // namespace brivane
