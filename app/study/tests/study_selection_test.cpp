/*
 * Checks how study sources are picked and what follows from the pick: toggling one source or a
 * whole group, the engine that really runs, the default title and the earlier quiz questions to
 * avoid. Small builders make the sources and documents, and a selection is flattened to strings so
 * that one comparison covers both its content and its order. Each test builds its own values, so
 * the tests share no state and can run in any order.
 */
#include "app/l10n/app_texts_lookup.h"
#include "app/study/study_selection.h"

#include <gtest/gtest.h>

using namespace brivane;

namespace {

// Only id, kind and title are set here; a test that needs typed text sets that flag on the result.
StudySource src(const char* id, AiSourceKind kind = AiSourceKind::transcript, const char* title = "")
{
    return StudySource{QString::fromLatin1(id), kind, QString::fromUtf8(title)};
}

// Joins id and kind because the id alone does not tell two sources apart: a transcript and a pdf
// may both be "a".
QStringList ids(const QList<StudySource>& sources)
{
    QStringList out;
    for (const StudySource& s : sources)
        out.append(s.id + QLatin1Char('/') + enumName(aiSourceKindNames, s.kind));
    return out;
}

// Question texts carry the document id and count from 0, so 25 questions for "new" run from new-q0
// to new-q24 and a result shows which quiz each came from. Documents of other kinds get questions
// too, so a test can show that the kind alone keeps them out.
StudyDoc quiz(const char* id, qint64 createdMs, QList<StudySource> sources, int questions,
              AiOutputKind kind = AiOutputKind::quiz)
{
    StudyDoc doc;
    doc.id = QString::fromLatin1(id);
    doc.kind = kind;
    doc.sources = std::move(sources);
    doc.createdAt = QDateTime::fromMSecsSinceEpoch(createdMs);
    for (int i = 0; i < questions; ++i)
        doc.content.questions.append(QuizQuestion{doc.id + QStringLiteral("-q") + QString::number(i), {}, 0, {}, {}});
    return doc;
}

} // namespace

TEST(StudySelection, SourcesToggleByIdAndKind)
{
    const StudySource a = src("a"), b = src("b"), notebookA = src("a", AiSourceKind::pdf);
    // The toggle returns the new selection, so each step must assign the result back.
    QList<StudySource> chosen = toggleStudySource({}, a);
    chosen = toggleStudySource(chosen, notebookA);
    EXPECT_EQ(ids(chosen), (QStringList{"a/transcript", "a/pdf"}));
    // A differently titled copy is the same source.
    EXPECT_TRUE(isStudySourceSelected(chosen, src("a", AiSourceKind::transcript, "Renamed")));
    // Removal goes by id and kind too: the renamed transcript takes out the original, while the
    // pdf with the same id stays.
    chosen = toggleStudySource(chosen, src("a", AiSourceKind::transcript, "Renamed"));
    EXPECT_EQ(ids(chosen), (QStringList{"a/pdf"}));
    EXPECT_FALSE(isStudySourceSelected(chosen, b));
}

TEST(StudySelection, GroupTogglesOnPartlyAndFullySelectedGroups)
{
    const QList<StudySource> group = {src("g1"), src("g2"), src("g3")};
    const StudySource other = src("x", AiSourceKind::note);
    // Partly selected: the missing ones come after the existing selection, in group order.
    QList<StudySource> chosen = toggleStudySourceGroup({src("g2"), other}, group);
    // g2 was already chosen and keeps its place ahead of x; only g1 and g3 are appended.
    EXPECT_EQ(ids(chosen), (QStringList{"g2/transcript", "x/note", "g1/transcript", "g3/transcript"}));
    // Fully selected: exactly the group leaves, the rest keeps its order.
    chosen = toggleStudySourceGroup({src("g3"), other, src("g1"), src("g2"), src("y", AiSourceKind::pdf)}, group);
    EXPECT_EQ(ids(chosen), (QStringList{"x/note", "y/pdf"}));
}

TEST(StudySelection, EffectiveEnginePerKindAndSourceKind)
{
    // Rows that leave out the last field describe sources that are not typed text.
    const struct {
        AiOutputKind kind;
        AiSourceKind source;
        GenerationEngine chosen;
        GenerationEngine effective;
        bool typed = false;
    } cases[] = {
        {AiOutputKind::summary, AiSourceKind::transcript, GenerationEngine::onDevice, GenerationEngine::onDevice},
        {AiOutputKind::outline, AiSourceKind::pdf, GenerationEngine::onDevice, GenerationEngine::onDevice},
        {AiOutputKind::conceptMap, AiSourceKind::pdf, GenerationEngine::cloud, GenerationEngine::cloud},
        {AiOutputKind::summary, AiSourceKind::note, GenerationEngine::onDevice, GenerationEngine::cloud},
        {AiOutputKind::outline, AiSourceKind::image, GenerationEngine::onDevice, GenerationEngine::cloud},
        {AiOutputKind::quiz, AiSourceKind::transcript, GenerationEngine::onDevice, GenerationEngine::cloud},
        {AiOutputKind::flashcards, AiSourceKind::pdf, GenerationEngine::onDevice, GenerationEngine::cloud},
        // A notebook of typed text alone is text: the device reads it.
        {AiOutputKind::summary, AiSourceKind::note, GenerationEngine::onDevice, GenerationEngine::onDevice, true},
        {AiOutputKind::quiz, AiSourceKind::note, GenerationEngine::onDevice, GenerationEngine::cloud, true},
    };
    for (const auto& c : cases) {
        StudySource source = src("s", c.source);
        source.typed = c.typed;
        // The plain transcript comes first, so a row that ends on the cloud because of its source
        // shows that one such source decides for the whole list, even in second place.
        const QList<StudySource> sources = {src("t"), source};
        EXPECT_EQ(effectiveStudyEngine(c.kind, sources, c.chosen), c.effective)
            << enumName(aiOutputKindNames, c.kind).toStdString() << " "
            << enumName(aiSourceKindNames, c.source).toStdString();
        // Works out the need from kind and sources alone. The concept map row runs in the cloud by
        // choice, yet must not count as needing it.
        const bool cloudOnly = c.kind == AiOutputKind::quiz || c.kind == AiOutputKind::flashcards ||
            (c.source == AiSourceKind::note && !c.typed) || c.source == AiSourceKind::image;
        EXPECT_EQ(studyNeedsCloudEngine(c.kind, sources), cloudOnly);
    }
}

TEST(StudySelection, DefaultTitlesNameTheKindAndTheFirstSource)
{
    const auto catalogue = lookupAppTexts(u"en");
    EXPECT_EQ(defaultStudyTitle(*catalogue, AiOutputKind::quiz, {src("a", AiSourceKind::transcript, "Biology 3")}),
              QStringLiteral("Quiz: Biology 3"));
    // Three sources give the first title plus 3 - 1 = 2 more; untitled ones still count.
    EXPECT_EQ(defaultStudyTitle(*catalogue, AiOutputKind::summary,
                                {src("a", AiSourceKind::pdf, "Cells"), src("b"), src("c", AiSourceKind::note)}),
              QStringLiteral("Summary: Cells and 2 more"));
    EXPECT_EQ(defaultStudyTitle(*catalogue, AiOutputKind::outline, {src("a", AiSourceKind::pdf, "Cells"), src("b")}),
              QStringLiteral("Outline: Cells and 1 more"));
}

TEST(StudySelection, AvoidKeepsSixtyQuestionsOfTheNewestQuizzesFirst)
{
    const StudySource lecture = src("rec");
    // Listed out of date order so that the result depends on sorting. The two newest must stay
    // out: "elsewhere" has the same id but another source kind, and "summary" is no quiz. "new"
    // counts although it shares just one of its two sources.
    const QList<StudyDoc> docs = {
        quiz("old", 1000, {lecture}, 30),
        quiz("new", 3000, {src("other"), lecture}, 25),
        quiz("mid", 2000, {lecture}, 25),
        quiz("elsewhere", 4000, {src("rec", AiSourceKind::pdf)}, 5),
        quiz("summary", 5000, {lecture}, 5, AiOutputKind::summary),
    };
    const QStringList avoid = earlierQuizQuestions(docs, {lecture});
    // Stops the test on a wrong size, since the fixed indexes below would otherwise read past the
    // end.
    ASSERT_EQ(avoid.size(), 60);
    EXPECT_EQ(avoid.first(), QStringLiteral("new-q0"));
    EXPECT_EQ(avoid[25], QStringLiteral("mid-q0"));
    // 25 from "new" and 25 from "mid" fill indexes 0 to 49, which leaves 60 - 50 = 10 places for
    // "old": q0 to q9 of its 30.
    EXPECT_EQ(avoid[50], QStringLiteral("old-q0"));
    EXPECT_EQ(avoid.last(), QStringLiteral("old-q9"));
    // Flashcards get nothing to avoid, even with matching quizzes at hand.
    EXPECT_TRUE(earlierQuizzesForSources(AiOutputKind::flashcards, docs, {lecture}).isEmpty());
    EXPECT_EQ(earlierQuizzesForSources(AiOutputKind::quiz, docs, {lecture}), avoid);
}
