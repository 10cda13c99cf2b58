// The executable's stand-ins for the two fontconfig functions Qt sets up each font engine with.
// Defined in the executable, they come before the library's own for every caller in the process;
// they hand the question to the platform's font answers (platform/fonts/font_answers.h), which
// answers it from the start's worker or asks the library's functions.

#include "host/next_definition.h"
#include "platform/fonts/font_answers.h"

namespace {

constinit brivane::NextDefinition<brivane::font_answers::SubstituteFunction>
    fcSubstitute("FcConfigSubstitute", "fontconfig's FcConfigSubstitute");
constinit brivane::NextDefinition<brivane::font_answers::MatchFunction> fcMatch("FcFontMatch",
                                                                                "fontconfig's FcFontMatch");
[[maybe_unused]] const bool fcFound = fcSubstitute.lookUpAtStart() && fcMatch.lookUpAtStart();

} // namespace

extern "C" {

FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind)
{
    return brivane::font_answers::substitute(fcSubstitute.get(), config, pattern, kind);
}

FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    return brivane::font_answers::match(fcMatch.get(), config, pattern, result);
}

} // extern "C"
