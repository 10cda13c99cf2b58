// The executable's stand-ins for the two fontconfig functions Qt sets up each font engine with.
// Defined in the executable, they come before the library's own for every caller in the process;
// they hand the question to the platform's font answers (platform/fonts/font_answers.h), which
// answers it from the start's worker or asks the library's functions.

#include "platform/fonts/font_answers.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

template <typename Function>
Function libraryFunction(const char* name)
{
    // The next definition after the executable's: fontconfig's.
    auto* function = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
    if (!function) {
        std::fprintf(stderr, "Brivane: fontconfig's %s is missing\n", name);
        std::abort();
    }
    return function;
}

} // namespace

extern "C" {

FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind)
{
    static const auto real = libraryFunction<brivane::font_answers::SubstituteFunction>("FcConfigSubstitute");
    return brivane::font_answers::substitute(real, config, pattern, kind);
}

FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    static const auto real = libraryFunction<brivane::font_answers::MatchFunction>("FcFontMatch");
    return brivane::font_answers::match(real, config, pattern, result);
}

} // extern "C"
