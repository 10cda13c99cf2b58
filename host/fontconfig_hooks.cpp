// The executable's stand-ins for the two fontconfig functions Qt sets up each font engine with.
// Defined in the executable, they come before the library's own for every caller in the process;
// they hand the question to the platform's font answers (platform/fonts/font_answers.h), which
// answers it from the start's worker or asks the library's functions.

#include "host/next_definition.h"
#include "platform/fonts/font_answers.h"

extern "C" {

FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind)
{
    static const auto real = brivane::nextDefinition<brivane::font_answers::SubstituteFunction>(
        "FcConfigSubstitute", "fontconfig's FcConfigSubstitute");
    return brivane::font_answers::substitute(real, config, pattern, kind);
}

FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    static const auto real =
        brivane::nextDefinition<brivane::font_answers::MatchFunction>("FcFontMatch", "fontconfig's FcFontMatch");
    return brivane::font_answers::match(real, config, pattern, result);
}

} // extern "C"
