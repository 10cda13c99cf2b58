#pragma once

// Running one study generation and keeping its result: the engine a request really uses, the
// generation on that engine, and the save of the material as a new study_docs row. Also the
// providers the study screens read: one saved material by id and the candidate sources.
//
//   const StudyGenerators generators = readStudyGenerators(ref);
//   std::optional<StudyMaterial> material = co_await runStudyGenerationAction(generators, request);
//   if (material)
//       co_await ref.read(studyDocStoreProvider)->saveStudyDoc(*material, engine, kind, sources, title);

#include "app/ai/study_generator.h"
#include "app/ai/study_material.h"
#include "platform/async/stream.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brivane {

class AppDatabase;

// Whether only the online AI can read the source: a photo, or a notebook with ink or photos
// (the device reads no handwriting or pictures). A notebook of typed text alone is text.
bool studySourceNeedsReading(const StudySource& source);

// Cloud for quizzes and flashcards and for any source studySourceNeedsReading; otherwise the
// request's own engine.
GenerationEngine effectiveStudyEngine(const StudyRequest& request);

struct StudyGenerators {
    std::shared_ptr<StudyGenerator> cloud;
    std::shared_ptr<StudyGenerator> local;
    // Read at each run, so a band changed meanwhile counts.
    std::function<bool()> adult;
};

StudyGenerators readStudyGenerators(Ref& ref);

// The material of the request, or none when the cloud is needed and the student is not adult
// (nothing is generated then). Failures of the generator pass on.
QCoro::Task<std::optional<StudyMaterial>> runStudyGenerationAction(StudyGenerators generators, StudyRequest request);

class StudyDocStore {
public:
    explicit StudyDocStore(std::shared_ptr<AppDatabase> database)
        : database_(std::move(database))
    {
    }

    // Inserts a new row (a random id, created and updated now) and answers it as a StudyDoc.
    QCoro::Task<StudyDoc> saveStudyDoc(StudyMaterial material, GenerationEngine engine, AiOutputKind kind,
                                       QList<StudySource> sources, QString title) const;
    // The row with the id, again after every change of the table; none while it does not exist.
    Stream<std::optional<StudyDoc>> watchStudyDoc(QString id) const;
    // Writes the material into the row's content and stamps updated_at; nothing else changes.
    // Answers the number of rows changed.
    QCoro::Task<qint64> saveStudyMaterial(QString id, StudyMaterial material) const;
    QCoro::Task<qint64> renameStudyDoc(QString id, QString title) const;
    QCoro::Task<qint64> deleteStudyDoc(QString id) const;
    // Deletes the rows together: all of them or, when one fails, none. Rows already gone delete
    // nothing. The table's watchers hear of it once, not once a row.
    QCoro::Task<> deleteStudyDocs(QStringList ids) const;

private:
    std::shared_ptr<AppDatabase> database_;
};

extern const Provider<std::shared_ptr<StudyDocStore>> studyDocStoreProvider;
extern const Family<StreamProvider<std::optional<StudyDoc>>, QString> studyDocProvider;

// The sources of a screen opened on one source or on one saved material: the single source when
// given, else the saved material's sources (empty while it has none or does not exist).
QList<StudySource> selectedStudySources(Ref& ref, const std::optional<StudySource>& single,
                                        const std::optional<QString>& materialId);

// One candidate of the source picker.
struct StudySourceOption {
    StudySource source;
    QDateTime date;
    std::optional<std::chrono::milliseconds> duration; // recordings
    std::optional<int> pageCount;                      // notebooks and PDF documents
    friend bool operator==(const StudySourceOption&, const StudySourceOption&) = default;
};

// One empty list each until the app shell supplies its watched queries.
extern const StreamProvider<QList<StudySourceOption>> noteSourceOptionsProvider;
extern const StreamProvider<QList<StudySourceOption>> pdfSourceOptionsProvider;
extern const StreamProvider<QList<StudySourceOption>> transcriptSourceOptionsProvider;

} // namespace brivane
