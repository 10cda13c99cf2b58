/*
 * Checks the plain-text form of a study document for each output kind by comparing the whole
 * string, so blank lines, indents and a stray trailing newline count as well. The fixture supplies
 * a document titled "Cells" with two keywords, the test fills in the content for its kind, and the
 * English texts provide words such as "Keywords" and "Part 1". Though each document has keywords,
 * the expected text shows them for summaries and outlines and not for maps, quizzes or cards.
 */
#include "app/l10n/app_texts_lookup.h"
#include "app/study/study_plain_text.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using std::chrono::milliseconds;

SourceRef point(const QString& text, std::optional<milliseconds> at = {}, std::optional<int> page = {})
{
    return SourceRef{text, 0, at, page};
}

class PlainText : public ::testing::Test {
protected:
    QString text(const StudyDoc& doc) const { return studyMaterialToPlainText(*texts_, doc); }
    StudyDoc doc(AiOutputKind kind) const
    {
        StudyDoc d;
        d.title = QStringLiteral("Cells");
        d.kind = kind;
        d.content.keywords = {QStringLiteral("cell"), QStringLiteral("membrane")};
        return d;
    }
    std::unique_ptr<AppLocalizations> texts_ = lookupAppTexts(u"en");
};

TEST_F(PlainText, SummaryJoinsEachSectionIntoOneLine)
{
    StudyDoc summary = doc(AiOutputKind::summary);
    // A summary leaves section titles out, so the word "unused" must not turn up in the result.
    summary.content.sections = {
        StudySection{
            QStringLiteral("unused"), {}, {}, {}, {point(QStringLiteral("One.")), point(QStringLiteral("Two."))}},
        StudySection{{}, {}, {}, {}, {point(QStringLiteral("Three."))}}};
    EXPECT_EQ(text(summary), QStringLiteral("Cells\n\nKeywords: cell, membrane\n\nOne. Two.\n\nThree."));
}

TEST_F(PlainText, OutlineNamesPositionsAndFallsBackToNumberedTitles)
{
    StudyDoc outline = doc(AiOutputKind::outline);
    // The first point has both a time and a page: the time wins, 75000 ms becoming (1:15), and
    // page 2 is dropped. The second section has no points and is still written, as its title
    // alone.
    outline.content.sections = {
        StudySection{{},
                     {},
                     {},
                     {},
                     {point(QStringLiteral("At a time"), milliseconds(75000), 2),
                      point(QStringLiteral("On a page"), {}, 4), point(QStringLiteral("Bare"))}},
        StudySection{QStringLiteral("Named"), {}, {}, {}, {}}};
    EXPECT_EQ(text(outline),
              QStringLiteral("Cells\n\nKeywords: cell, membrane\n\nPart 1\n- At a time (1:15)\n"
                             "- On a page (p. 4)\n- Bare\n\nNamed"));
}

TEST_F(PlainText, MapIsAnIndentedTreeWithoutCrossLinksOrKeywords)
{
    StudyDoc map = doc(AiOutputKind::conceptMap);
    auto node = [](const char* id) {
        return ConceptNode{QString::fromLatin1(id), QString::fromLatin1(id), 0, 0, 0, {}};
    };
    // Edge order matters. The walk goes from A to B and on to C, so the later edge from A to C
    // finds C already written. The edge marked true is a cross link and is skipped, and "ghost"
    // matches no node and adds no line.
    map.content.map = ConceptMap{{node("A"), node("B"), node("C"), node("D")},
                                 {{QStringLiteral("A"), QStringLiteral("B"), false},
                                  {QStringLiteral("B"), QStringLiteral("C"), false},
                                  {QStringLiteral("C"), QStringLiteral("A"), true},
                                  {QStringLiteral("A"), QStringLiteral("C"), false},
                                  {QStringLiteral("A"), QStringLiteral("ghost"), false}}};
    // C is shared by two parents and written under the first only; D is unreachable.
    EXPECT_EQ(text(map), QStringLiteral("Cells\n\nA\n  - B\n    - C"));
}

TEST_F(PlainText, QuestionsLetterTheirOptionsAndNameTheRightOne)
{
    StudyDoc quiz = doc(AiOutputKind::quiz);
    // Index 1 is written as the option's text, y. In the second question index 3 lies past its
    // single option, so the answer line is left out, and the empty explanation adds no line.
    quiz.content.questions = {QuizQuestion{QStringLiteral("Which?"),
                                           {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
                                           1,
                                           QStringLiteral("Because."),
                                           {}},
                              QuizQuestion{QStringLiteral("Broken?"), {QStringLiteral("p")}, 3, {}, {}}};
    EXPECT_EQ(text(quiz),
              QStringLiteral("Cells\n\n1. Which?\n   A) x\n   B) y\n   C) z\n   Correct answer: y\n"
                             "   Because.\n\n2. Broken?\n   A) p"));
}

TEST_F(PlainText, CardsShowFrontThenBack)
{
    StudyDoc deck = doc(AiOutputKind::flashcards);
    // The spaces after "A2" are missing from the expected text, so the end of the output is
    // trimmed.
    deck.content.cards = {Flashcard{QStringLiteral("Q1"), QStringLiteral("A1"), {}, 0, {}},
                          Flashcard{QStringLiteral("Q2"), QStringLiteral("A2  "), {}, 0, {}}};
    EXPECT_EQ(text(deck), QStringLiteral("Cells\n\nQ1\n→ A1\n\nQ2\n→ A2"));
}

} // namespace
} // namespace brivane
