/*
 * Runs the transcript clean-up over a table of inputs and expected texts, then checks the word
 * comparison built on the same normalization. The table goes through cleanRecognizedText alone, so
 * its loop rows also exercise collapseRepeatedPhrases on text whose spacing is already tidied.
 */
#include "platform/speech/transcript_cleaning.h"

#include <gtest/gtest.h>

using namespace brivane;

namespace {

// Both texts are UTF-8 and decoded at the comparison. An empty expected text stands for a dropped
// piece, as a null QString equals an empty one.
struct CleanCase {
    const char* input;
    const char* expected;
};

TEST(TranscriptCleaning, CleansNotesAsidesCreditsAndLoops)
{
    // The loop rows lie on both sides of the limits. Three "sì" stay, while four lose 3 of 4 words
    // and give nothing. "va bene" three times plus "allora" loses 4 of 7 words, just under 60 %,
    // so the rest is kept.
    const CleanCase cases[] = {
        {"[Musica] Buongiorno a tutti", "Buongiorno a tutti"},
        {"Buongiorno [rumore", "Buongiorno"},
        {"(applausi)", ""},
        {"*ride*", ""},
        {"  ( tosse  ", ""},
        {"Sottotitoli creati dalla comunità Amara.org", ""},
        {"Thanks for watching!", ""},
        {"♪ ♪", ""},
        {"🎵 la la 🎶", "la la"},
        {"Oggi   parliamo\tdi\n storia", "Oggi parliamo di storia"},
        // An aside inside a sentence is speech, not a note.
        {"Allora (come dicevo) iniziamo", "Allora (come dicevo) iniziamo"},
        {"...", ""},
        {"sì sì sì", "sì sì sì"},
        {"sì sì sì sì", ""},
        {"va bene va bene va bene allora", "va bene allora"},
        {"grazie grazie grazie grazie grazie e arrivederci a tutti voi ragazzi della classe quinta",
         "grazie e arrivederci a tutti voi ragazzi della classe quinta"},
        {"uno due tre uno due tre uno due", "uno due tre uno due tre uno due"},
        {"uno due tre uno due tre uno due tre uno due e poi basta con questo esercizio di oggi",
         "uno due tre e poi basta con questo esercizio di oggi"},
        {"uno due tre uno due tre uno due tre uno due", ""},
        // Case and punctuation do not hide a repeat; the first occurrence keeps its own form.
        {"Sì, sì sì. SÌ e poi passiamo al capitolo successivo del libro di testo",
         "Sì, e poi passiamo al capitolo successivo del libro di testo"},
        // Punctuation alone is no word to repeat.
        {"a - - - - b", "a - - - - b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanRecognizedText(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(TranscriptCleaning, SameWordsIgnoreCaseAndPunctuation)
{
    EXPECT_EQ(normalizedWords(QStringLiteral("  Allora,   vediamo. ")),
              (QStringList{QStringLiteral("allora"), QStringLiteral("vediamo")}));
    EXPECT_TRUE(hasSameWords(QStringLiteral("Allora, vediamo."), QStringLiteral("allora vediamo")));
    EXPECT_FALSE(hasSameWords(QStringLiteral("allora vediamo"), QStringLiteral("allora vediamo poi")));
    // Both texts reduce to no words, and two empty lists must not count as the same speech.
    EXPECT_FALSE(hasSameWords(QStringLiteral("..."), QStringLiteral("!")));
    EXPECT_TRUE(hasSameWords(QStringLiteral("Perché è così"), QStringLiteral("perché È così!")));
}

} // namespace
