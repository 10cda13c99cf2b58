#pragma once

// Fontconfig's answers about the faces a start draws with, worked out ahead on a worker.
//
// Qt sets up each font engine by having fontconfig substitute and match a pattern naming the
// face's file, to learn how to render it: the system's rules run over the pattern, then it is
// matched against every font, about 0.2 ms per engine on the thread that first draws with the
// face. The executable stands in for those two functions (host/fontconfig_hooks.cpp) and sends
// them here. The drawing thread's questions are remembered in the order it asked them and kept
// in a list in the cache folder; at the next start a worker asks the same questions once the
// faces are registered, while the app builds its first screen, and the drawing thread's own
// questions take the worker's answers.
//
// An answer is used only for a pattern equal to the one it was worked out for, under the same
// fontconfig configuration with the same fonts, and the match only for the pattern the
// substitution just answered, unchanged but for fontconfig's defaults; anything else asks
// fontconfig itself.

#include <fontconfig/fontconfig.h>

#include <QString>

namespace brivane::font_answers {

using SubstituteFunction = FcBool (*)(FcConfig*, FcPattern*, FcMatchKind);
using MatchFunction = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);

// The most questions the list keeps: the first screen asks about ten.
inline constexpr int kMaxListed = 16;

// On the drawing thread, before it lays out any text: reads the list kept at listPath (none when
// it is missing or unreadable) and from now on remembers the questions this thread asks. Forgets
// the answers and questions of an earlier install.
void install(const QString& listPath);

// Asks fontconfig the listed questions on the calling thread, first listed first. Call it once the
// faces the list names are registered; no font may be added or removed until it returns.
void workOutAhead();

// The stand-ins' bodies, given fontconfig's own functions.
FcBool substitute(SubstituteFunction real, FcConfig* config, FcPattern* pattern, FcMatchKind kind);
FcPattern* match(MatchFunction real, FcConfig* config, FcPattern* pattern, FcResult* result);

// Writes the questions asked since install() to the list, in the order asked, when one of them
// is not among those read. Keeps the list as it was when none were asked. False when the list
// could not be written.
bool save();

} // namespace brivane::font_answers
