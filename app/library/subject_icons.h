#pragma once

// The icon of a subject or a recording named by the student: a glyph of the app's icon font
// picked from stems of the name in the app's languages ("chim", "chem", "quim", ...), so
// "Storia della chimica", "Chemistry" and "Química" all get the flask.
//
//   tile->setGlyph(subjectIconForName(subject.name));

#include "app/ui/components/icon_glyphs.h"

#include <QString>

namespace brivane {

// What a name that matches no stem (an empty one too) gets.
inline constexpr char32_t kDefaultSubjectIcon = icons::audioLines;

// The name is folded (lower case, accents removed) and the groups are tried in a fixed order:
// chemistry, computing, languages, physics, mathematics, then history and philosophy; the first
// group with a stem anywhere in the name wins.
char32_t subjectIconForName(const QString& name);

} // namespace brivane
