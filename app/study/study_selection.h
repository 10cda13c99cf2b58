#pragma once

// The pure rules of the study screen: which sources are chosen, which engine a request really
// uses, the default title of a new material and the earlier quiz questions a new quiz avoids.

#include "app/ai/study_material.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brivane {

class AppLocalizations;

// Two sources are the same when their id and kind are; the title does not count.
bool sameStudySource(const StudySource& a, const StudySource& b);

bool isStudySourceSelected(const QList<StudySource>& selection, const StudySource& source);
// Removes every entry of the source when it is selected, else appends it.
QList<StudySource> toggleStudySource(QList<StudySource> selection, const StudySource& source);
// A fully selected group leaves the selection; otherwise its missing sources are appended in
// group order.
QList<StudySource> toggleStudySourceGroup(QList<StudySource> selection, const QList<StudySource>& group);

// Quizzes, flashcards and any note or image source need the cloud (the device reads neither
// handwriting nor pictures).
bool studyNeedsCloudEngine(AiOutputKind kind, const QList<StudySource>& sources);
GenerationEngine effectiveStudyEngine(AiOutputKind kind, const QList<StudySource>& sources, GenerationEngine chosen);

// Only called with at least one source.
QString defaultStudyTitle(const AppLocalizations& texts, AiOutputKind kind, const QList<StudySource>& sources);

inline constexpr int kAvoidedQuestionLimit = 60;
// The questions of the saved quizzes that share a source with the selection, newest quiz
// first, at most 60.
QStringList earlierQuizQuestions(const QList<StudyDoc>& docs, const QList<StudySource>& sources);
// Empty unless the kind is quiz.
QStringList earlierQuizzesForSources(AiOutputKind kind, const QList<StudyDoc>& docs, const QList<StudySource>& sources);

} // namespace brivane
