#pragma once

// The five output kinds as the study screens present them (order, icons, accents, texts) and the
// stream of every saved study material.
//
//   for (AiOutputKind kind : kStudyOutputKinds)
//       label->setText(aiOutputKindLabel(texts, kind));

#include "app/ai/ai_kinds.h"
#include "app/ai/study_material.h"
#include "app/ui/theme/app_palette.h"
#include "platform/async/stream.h"
#include "platform/providers/providers.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <memory>

namespace brivane {

class AppDatabase;
class AppLocalizations;
class ErrorReporter;

inline constexpr std::array<AiOutputKind, 5> kStudyOutputKinds = {AiOutputKind::summary, AiOutputKind::outline,
                                                                  AiOutputKind::conceptMap, AiOutputKind::quiz,
                                                                  AiOutputKind::flashcards};

struct StudyKindStyle {
    char32_t glyph = 0; // Lucide
    AppTint tint = AppTint::peach;
    QColor accent;
    bool cloudOnly = false;
};
StudyKindStyle studyKindStyle(AiOutputKind kind);

QString aiOutputKindLabel(const AppLocalizations& texts, AiOutputKind kind);
QString aiOutputKindDescription(const AppLocalizations& texts, AiOutputKind kind);

// Every saved material, last changed first, again after each change of the table; unreadable
// rows are reported and left out.
Stream<QList<StudyDoc>> watchStudyDocs(const std::shared_ptr<AppDatabase>& database,
                                       std::shared_ptr<const ErrorReporter> reporter);
extern const StreamProvider<QList<StudyDoc>> studyDocsProvider;

// The same list parsed on a worker, for the home screen, which must not wait for a semester of
// materials before its first frame; unreadable rows are left out without a report.
Stream<QList<StudyDoc>> watchStudyDocsInBackground(const std::shared_ptr<AppDatabase>& database);
extern const StreamProvider<QList<StudyDoc>> backgroundStudyDocsProvider;

} // namespace brivane
