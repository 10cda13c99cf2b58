#pragma once

#include <QString>

namespace brivane {

// The first `units` UTF-16 code units of `text`, one fewer when the cut would split a surrogate
// pair, so a cut text never ends in half a character.
inline QString cutUtf16(const QString& text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    if (units > 0 && text.at(units - 1).isHighSurrogate() && text.at(units).isLowSurrogate())
        --units;
    return text.left(units);
}

} // namespace brivane
