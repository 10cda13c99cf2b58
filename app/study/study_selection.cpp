/*
 * Answers the questions of picking sources as plain functions over the lists passed in, keeping
 * nothing between calls. One test, id and kind together, decides whether two sources are the same;
 * selecting and toggling build on it, and the quiz lookup uses the same pair as its set key.
 * Engine questions are wrapped in a StudyRequest and passed to the overload that takes one.
 */
#include "app/study/study_selection.h"

#include "app/ai/study_run.h"
#include "app/l10n/app_localizations.h"
#include "app/study/study_kinds.h"

#include <algorithm>
#include <set>
#include <utility>

namespace brivane {

bool sameStudySource(const StudySource& a, const StudySource& b)
{
    return a.id == b.id && a.kind == b.kind;
}

bool isStudySourceSelected(const QList<StudySource>& selection, const StudySource& source)
{
    return std::any_of(selection.begin(), selection.end(),
                       [&](const StudySource& chosen) { return sameStudySource(chosen, source); });
}

// The selection comes in by value, so the caller's list stays as it was and only the returned one
// holds the change.
QList<StudySource> toggleStudySource(QList<StudySource> selection, const StudySource& source)
{
    if (!isStudySourceSelected(selection, source)) {
        selection.append(source);
        return selection;
    }
    selection.removeIf([&](const StudySource& chosen) { return sameStudySource(chosen, source); });
    return selection;
}

QList<StudySource> toggleStudySourceGroup(QList<StudySource> selection, const QList<StudySource>& group)
{
    // An empty group counts as fully selected; the removal below then matches nothing and the
    // selection comes back unchanged.
    const bool all = std::all_of(group.begin(), group.end(),
                                 [&](const StudySource& source) { return isStudySourceSelected(selection, source); });
    if (all) {
        selection.removeIf([&](const StudySource& chosen) { return isStudySourceSelected(group, chosen); });
        return selection;
    }
    for (const StudySource& source : group) {
        // Tested against the growing selection, so a source listed twice in the group goes in
        // once: [A] with the group [A, B, B] gives [A, B].
        if (!isStudySourceSelected(selection, source))
            selection.append(source);
    }
    return selection;
}

namespace {

StudyRequest requestOf(AiOutputKind kind, const QList<StudySource>& sources, GenerationEngine engine)
{
    StudyRequest request;
    request.kind = kind;
    request.sources = sources;
    request.engine = engine;
    return request;
}

} // namespace

bool studyNeedsCloudEngine(AiOutputKind kind, const QList<StudySource>& sources)
{
    // Starts from the device engine: if even that choice comes back as cloud, the kind or the
    // sources force it.
    return effectiveStudyEngine(requestOf(kind, sources, GenerationEngine::onDevice)) == GenerationEngine::cloud;
}

GenerationEngine effectiveStudyEngine(AiOutputKind kind, const QList<StudySource>& sources, GenerationEngine chosen)
{
    return effectiveStudyEngine(requestOf(kind, sources, chosen));
}

QString defaultStudyTitle(const AppLocalizations& texts, AiOutputKind kind, const QList<StudySource>& sources)
{
    const QString label = aiOutputKindLabel(texts, kind);
    const QString first = sources.isEmpty() ? QString() : sources.first().title;
    // Three sources give the label, the first title and 2 for the others. An empty list takes this
    // short form too, so the count passed below is at least 1.
    if (sources.size() <= 1)
        return texts.studyDefaultTitle(label, first);
    return texts.studyDefaultTitleMore(label, first, static_cast<int>(sources.size() - 1));
}

QStringList earlierQuizQuestions(const QList<StudyDoc>& docs, const QList<StudySource>& sources)
{
    std::set<std::pair<AiSourceKind, QString>> chosen;
    for (const StudySource& source : sources)
        chosen.emplace(source.kind, source.id);
    QList<const StudyDoc*> quizzes;
    for (const StudyDoc& doc : docs) {
        if (doc.kind != AiOutputKind::quiz)
            continue;
        const bool shares = std::any_of(doc.sources.begin(), doc.sources.end(), [&](const StudySource& source) {
            return chosen.count({source.kind, source.id}) > 0;
        });
        if (shares)
            quizzes.append(&doc);
    }
    // Quizzes with the same creation time keep their order in docs.
    std::stable_sort(quizzes.begin(), quizzes.end(),
                     [](const StudyDoc* a, const StudyDoc* b) { return a->createdAt > b->createdAt; });
    QStringList questions;
    for (const StudyDoc* quiz : quizzes) {
        for (const QuizQuestion& question : quiz->content.questions) {
            // Checked before each append, so the list stops exactly at the limit: quizzes of 40
            // and 30 questions give all 40 of the newer and the first 20 of the older.
            if (questions.size() == kAvoidedQuestionLimit)
                return questions;
            questions.append(question.q);
        }
    }
    return questions;
}

QStringList earlierQuizzesForSources(AiOutputKind kind, const QList<StudyDoc>& docs, const QList<StudySource>& sources)
{
    if (kind != AiOutputKind::quiz)
        return {};
    return earlierQuizQuestions(docs, sources);
}

} // namespace brivane
