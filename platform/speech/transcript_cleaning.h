#pragma once

// The clean-up every recognized text passes before it becomes a transcript piece: recognizers
// on the device and online leave bracketed sound notes, short asides, music symbols, subtitle
// credits learnt from videos, and loops of one word or phrase. An empty result drops the piece.

#include <QString>
#include <QStringList>

namespace brivane {

QString cleanRecognizedText(const QString& text);

// Keeps the first of 4 or more repeats of one word, or of 3 or more of a phrase of 2 to 8
// words, and a partial repeat that follows them. A text that loses at least 60 % of its words
// and keeps fewer than 8 was a loop: the empty text.
QString collapseRepeatedPhrases(const QString& text);

// The words of a text for comparing two recognized regions: lower case, letters and digits only.
QStringList normalizedWords(const QString& text);

// Whether two texts say the same non-empty words, ignoring case and punctuation.
bool hasSameWords(const QString& a, const QString& b);

} // namespace brivane
