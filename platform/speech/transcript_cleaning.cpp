/*
 * Strips recognizer noise from a text, drops it whole if it is a credit or has no letter or digit,
 * and hands the rest to the loop collapse. Loop detection and region comparison share one
 * normalization, so case and punctuation count in neither. The patterns are function-local
 * statics, compiled on first use and then reused.
 */
#include "platform/speech/transcript_cleaning.h"

#include <QRegularExpression>

#include <array>
#include <vector>

namespace brivane {

namespace {

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression& bracketSpan()
{
    // An unclosed bracket takes everything up to the end of the text.
    static const QRegularExpression re(QStringLiteral("\\[[^\\]]*(\\]|$)"), kUnicode);
    return re;
}

const QRegularExpression& wholeAside()
{
    // Anchored at both ends, so only a text that is nothing but one aside of up to 30 characters
    // matches; the closing sign may be missing.
    static const QRegularExpression re(QStringLiteral("^\\s*[(*][^()*]{1,30}[)*]?\\s*$"), kUnicode);
    return re;
}

const QRegularExpression& musicSymbols()
{
    static const QRegularExpression re(QStringLiteral("[♪♫🎵🎶]"), kUnicode);
    return re;
}

const QRegularExpression& whiteSpace()
{
    static const QRegularExpression re(QStringLiteral("\\s+"), kUnicode);
    return re;
}

const QRegularExpression& letterOrDigit()
{
    static const QRegularExpression re(QStringLiteral("[\\p{L}\\p{N}]"), kUnicode);
    return re;
}

const QRegularExpression& notLetterOrDigit()
{
    static const QRegularExpression re(QStringLiteral("[^\\p{L}\\p{N}]"), kUnicode);
    return re;
}

// Punctuation alone gives an empty string, which callers treat as no word.
QString normalizedWord(const QString& word)
{
    return word.toLower().remove(notLetterOrDigit());
}

} // namespace

QString cleanRecognizedText(const QString& text)
{
    QString result = text;
    // Each removal leaves a space so that neighbouring words do not join. Brackets go first, so an
    // aside left alone by them is still recognized as the whole text.
    result.replace(bracketSpan(), QStringLiteral(" "));
    result.replace(wholeAside(), QStringLiteral(" "));
    result.replace(musicSymbols(), QStringLiteral(" "));
    result.replace(whiteSpace(), QStringLiteral(" "));
    result = result.trimmed();

    // Entries must be lower case, as they are sought in the lowered text; one hit anywhere drops
    // the whole piece.
    static const std::array<QString, 6> credits = {QStringLiteral("amara.org"),
                                                   QStringLiteral("sottotitoli creati"),
                                                   QStringLiteral("sottotitoli e revisione"),
                                                   QStringLiteral("subtitles by"),
                                                   QStringLiteral("thanks for watching"),
                                                   QStringLiteral("grazie per la visione")};
    const QString lower = result.toLower();
    for (const QString& credit : credits)
        if (lower.contains(credit))
            return {};
    if (!result.contains(letterOrDigit()))
        return {};
    return collapseRepeatedPhrases(result);
}

QString collapseRepeatedPhrases(const QString& text)
{
    // Splits on single spaces: a doubled space would give an empty word, which matches nothing and
    // breaks a loop.
    const QStringList words = text.split(QLatin1Char(' '));
    const int count = int(words.size());
    std::vector<QString> norm;
    norm.reserve(std::size_t(count));
    for (const QString& word : words)
        norm.push_back(normalizedWord(word));

    // Phrases of d words at a and b are equal when every word matches and none of the first is
    // empty (punctuation alone never repeats a phrase).
    auto samePhrase = [&](int a, int b, int d) {
        for (int i = 0; i < d; ++i) {
            const QString& first = norm[std::size_t(a + i)];
            if (first.isEmpty() || first != norm[std::size_t(b + i)])
                return false;
        }
        return true;
    };

    std::vector<bool> keep(std::size_t(count), true);
    int removed = 0;
    int l = 0;
    while (l < count) {
        int bestLength = 0;
        int bestRepeats = 0;
        for (int d = 1; d <= 8 && l + 2 * d <= count; ++d) {
            // Counts the copies including the first one.
            int e = 1;
            while (l + d * (e + 1) <= count && samePhrase(l, l + d * e, d))
                ++e;
            const bool enough = d == 1 ? e >= 4 : e >= 3;
            // The strict comparison lets the shorter phrase win a tie: eight equal words are one
            // word 8 times, not a pair 4 times, so one word is kept.
            if (enough && d * e > bestLength * bestRepeats) {
                bestLength = d;
                bestRepeats = e;
            }
        }
        if (bestLength == 0) {
            ++l;
            continue;
        }
        int end = l + bestLength * bestRepeats;
        // Takes in a cut-off last copy: "uno due tre" three times and then "uno due" moves the end
        // from 9 to 11. A full copy would already have been counted, hence at most one word less
        // than the phrase.
        for (int k = 0; k < bestLength - 1 && end < count && norm[std::size_t(end)] == norm[std::size_t(l + k)]; ++k)
            ++end;
        for (int i = l + bestLength; i < end; ++i)
            keep[std::size_t(i)] = false;
        removed += end - l - bestLength;
        l = end;
    }
    if (removed == 0)
        return text;

    QStringList kept;
    for (int i = 0; i < count; ++i)
        if (keep[std::size_t(i)])
            kept.append(words[i]);
    // In that example 8 of 11 words go, above the limit of 6.6, and 3 stay, so nothing is
    // returned.
    if (removed >= 0.6 * count && kept.size() < 8)
        return {};
    return kept.join(QLatin1Char(' '));
}

QStringList normalizedWords(const QString& text)
{
    QStringList words;
    for (const QString& part : text.split(whiteSpace())) {
        QString word = normalizedWord(part);
        if (!word.isEmpty())
            words.append(std::move(word));
    }
    return words;
}

bool hasSameWords(const QString& a, const QString& b)
{
    const QStringList first = normalizedWords(a);
    // Checking one list is enough, since equal lists are empty together.
    return !first.isEmpty() && first == normalizedWords(b);
}

} // namespace brivane
