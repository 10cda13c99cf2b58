#pragma once

// How the study screens move between their routes, and how a cited source is opened outside
// them. Each operation pushes its location over the current page and does not wait for it.
//
//   openNewStudy(scope, StudySource{id, AiSourceKind::transcript, title}, AiOutputKind::quiz);
//   openStudySourceAt(scope, screen, doc.sources[i], ref.at, ref.p);

#include "app/ai/study_material.h"
#include "platform/providers/providers.h"
#include "platform/router/location.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

QString newStudyLocation(const std::optional<StudySource>& source = std::nullopt,
                         std::optional<AiOutputKind> output = std::nullopt);
QString allStudyMaterialsLocation(const std::optional<QString>& select = std::nullopt);
QString studyDocLocation(const QString& id);
QString oralExamLocation(const std::optional<QString>& doc = std::nullopt);
QString askAiLocation(const std::optional<StudySource>& source = std::nullopt,
                      const std::optional<QString>& doc = std::nullopt);

// What the routes read back: a source only when "kind" names a source kind and "id" is there
// (no "title" gives an empty one); an output only when "output" names a kind.
std::optional<StudySource> studySourceFromQuery(const Location& location);
std::optional<AiOutputKind> studyOutputFromQuery(const Location& location);

void openNewStudy(ProviderContainer& scope, const std::optional<StudySource>& source = std::nullopt,
                  std::optional<AiOutputKind> output = std::nullopt);
void openAllStudyMaterials(ProviderContainer& scope, const std::optional<QString>& select = std::nullopt);
void showStudyDoc(ProviderContainer& scope, const QString& id);
void openOralExam(ProviderContainer& scope, const std::optional<QString>& doc = std::nullopt);
void openAskAi(ProviderContainer& scope, const std::optional<StudySource>& source = std::nullopt,
               const std::optional<QString>& doc = std::nullopt);
// The saved material in place of the current page, so going back skips it.
void openStudyDoc(ProviderContainer& scope, const QString& id);

// Opens a source at a recording position or a page counted from 1; the app shell installs it.
using StudySourceOpener =
    std::function<void(QWidget* screen, const StudySource& source, std::optional<std::chrono::milliseconds> position,
                       std::optional<int> page)>;
// None until the shell installs the app's opener.
extern const Provider<StudySourceOpener> studySourceOpenerProvider;

// Tells the student when the source is gone from every list of candidates (once all three are
// loaded); otherwise hands it to the opener. Images are in no list and are never called gone.
void openStudySourceAt(ProviderContainer& scope, QWidget* screen, const StudySource& source,
                       std::optional<std::chrono::milliseconds> position = std::nullopt,
                       std::optional<int> page = std::nullopt);

} // namespace brivane
