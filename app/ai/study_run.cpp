/*
 * Chooses the engine for a study request, runs the generation and stores the resulting documents.
 * The providers connect these steps to the rest of the app, and a watched document is read again
 * through a stream on the study_docs table. Store methods are coroutines that take their arguments
 * by value and hold their own pointer to the database, so they stay valid while suspended. Every
 * write names the table it touches, which is how the watchers learn of it.
 */
#include "app/ai/study_run.h"

#include "app/ai/ai_providers.h"
#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"
#include "app/settings/ai_switches.h"

#include <QUuid>

namespace brivane {

// An image always needs reading, a note only when it is not typed; for any other kind the typed
// flag plays no part.
bool studySourceNeedsReading(const StudySource& source)
{
    return source.kind == AiSourceKind::image || (source.kind == AiSourceKind::note && !source.typed);
}

// The requested engine is only a preference. Quizzes and flashcards go to the cloud whatever the
// sources are, and for the other kinds one source that needs reading is enough to send the whole
// request there.
GenerationEngine effectiveStudyEngine(const StudyRequest& request)
{
    if (request.kind == AiOutputKind::quiz || request.kind == AiOutputKind::flashcards)
        return GenerationEngine::cloud;
    for (const StudySource& source : request.sources) {
        if (studySourceNeedsReading(source))
            return GenerationEngine::cloud;
    }
    return request.engine;
}

StudyGenerators readStudyGenerators(Ref& ref)
{
    StudyGenerators generators;
    generators.cloud = ref.read(cloudStudyGeneratorProvider);
    generators.local = ref.read(localStudyGeneratorProvider);
    // The closure keeps its own Ref, so the flag is read when a generation starts and not when the
    // generators are collected. A change made in between is therefore respected.
    Ref later = ref;
    generators.adult = [later]() mutable { return later.read(adultFlagProvider); };
    return generators;
}

QCoro::Task<std::optional<StudyMaterial>> runStudyGenerationAction(StudyGenerators generators, StudyRequest request)
{
    std::shared_ptr<StudyGenerator> generator;
    if (effectiveStudyEngine(request) == GenerationEngine::cloud) {
        // Applies to the engine actually used, so a request that asked for local but was moved to
        // the cloud is checked too. A missing callback counts as a refusal. The empty result tells
        // the caller that nothing was generated, before any generator is called.
        if (!generators.adult || !generators.adult())
            co_return std::nullopt;
        generator = generators.cloud;
    } else {
        generator = generators.local;
    }
    // The request is moved away here, so the engine has to be worked out before this line.
    auto generating = generator->generate(std::move(request));
    GeneratedStudy result = co_await std::move(generating);
    co_return std::move(result.material);
}

namespace {

StudyDocRow newStudyDocRow(const StudyMaterial& material, GenerationEngine engine, AiOutputKind kind,
                           const QList<StudySource>& sources, const QString& title)
{
    // Taken once, so a new document has equal creation and update times.
    const QDateTime now = QDateTime::currentDateTime();
    StudyDocRow row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.title = title;
    row.kind = enumName(aiOutputKindNames, kind);
    row.engine = enumName(generationEngineNames, engine);
    row.sources = encodeStudySourcesText(sources);
    row.content = encodeStudyMaterialText(material);
    row.createdAt = now;
    row.updatedAt = now;
    return row;
}

// No row is a normal answer, for example after the document was deleted, and gives an empty
// optional instead of an error.
std::optional<StudyDoc> studyDocFromRows(const SqlRows& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return studyDocFromRow(StudyDocRow::read(rows[0]));
}

} // namespace

QCoro::Task<StudyDoc> StudyDocStore::saveStudyDoc(StudyMaterial material, GenerationEngine engine, AiOutputKind kind,
                                                  QList<StudySource> sources, QString title) const
{
    // A local owner keeps the database alive across the suspension, even if the store is destroyed
    // meanwhile; nothing after the await uses the store itself.
    std::shared_ptr<AppDatabase> database = database_;
    StudyDocRow row = newStudyDocRow(material, engine, kind, sources, title);
    // The insert consumes this copy, and the original row is still needed afterwards. The returned
    // document is built with the same conversion that reading uses, so both have the same form.
    StudyDocRow written = row;
    auto insert = insertRow(*database, std::move(written));
    co_await std::move(insert);
    co_return studyDocFromRow(row);
}

Stream<std::optional<StudyDoc>> StudyDocStore::watchStudyDoc(QString id) const
{
    SqlArgs args{id};
    return database_->watch<std::optional<StudyDoc>>(QStringLiteral("SELECT * FROM study_docs WHERE id = ?"),
                                                     std::move(args), {QStringLiteral("study_docs")},
                                                     &studyDocFromRows);
}

const Provider<std::shared_ptr<StudyDocStore>> studyDocStoreProvider{
    [](Ref& ref) { return std::make_shared<StudyDocStore>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "studyDocStore"};

const Family<StreamProvider<std::optional<StudyDoc>>, QString> studyDocProvider{
    [](Ref& ref, const QString& id) { return ref.watch(studyDocStoreProvider)->watchStudyDoc(id); }, KeepAlive::no,
    "studyDoc"};

QCoro::Task<qint64> StudyDocStore::saveStudyMaterial(QString id, StudyMaterial material) const
{
    std::shared_ptr<AppDatabase> database = database_;
    // Values are bound by position, so their order must follow the placeholders: content, time,
    // id. The time is bound as whole seconds since the epoch.
    SqlArgs args{encodeStudyMaterialText(material), QDateTime::currentSecsSinceEpoch(), id};
    auto write =
        database->customStatement(QStringLiteral("UPDATE study_docs SET content = ?, updated_at = ? WHERE id = ?"),
                                  std::move(args), {{QStringLiteral("study_docs"), UpdateKind::update}});
    const SqlExecResult result = co_await std::move(write);
    // The number of changed rows lets the caller notice a missing document: an unknown id gives 0
    // and raises no error here.
    co_return result.changes;
}

QCoro::Task<qint64> StudyDocStore::renameStudyDoc(QString id, QString title) const
{
    std::shared_ptr<AppDatabase> database = database_;
    // Renaming also moves the update time forward, while the content stays as it was.
    SqlArgs args{title, QDateTime::currentSecsSinceEpoch(), id};
    auto write =
        database->customStatement(QStringLiteral("UPDATE study_docs SET title = ?, updated_at = ? WHERE id = ?"),
                                  std::move(args), {{QStringLiteral("study_docs"), UpdateKind::update}});
    const SqlExecResult result = co_await std::move(write);
    co_return result.changes;
}

QCoro::Task<qint64> StudyDocStore::deleteStudyDoc(QString id) const
{
    std::shared_ptr<AppDatabase> database = database_;
    SqlArgs args{id};
    auto write = database->customStatement(QStringLiteral("DELETE FROM study_docs WHERE id = ?"), std::move(args),
                                           {{QStringLiteral("study_docs"), UpdateKind::delete_}});
    const SqlExecResult result = co_await std::move(write);
    co_return result.changes;
}

QCoro::Task<> StudyDocStore::deleteStudyDocs(QStringList ids) const
{
    std::shared_ptr<AppDatabase> database = database_;
    // One batch: one transaction and one sync on the worker for the whole selection, and the
    // table's watchers hear of it once, after the commit.
    auto write = database->batch([ids = std::move(ids)](SqlBatch& batch) {
        // The ids were moved into the closure, which therefore does not depend on the coroutine's
        // parameter. Ids without a row simply delete nothing, and no count is reported.
        for (const QString& id : ids)
            batch.customStatement(QStringLiteral("DELETE FROM study_docs WHERE id = ?"), SqlArgs{id},
                                  {{QStringLiteral("study_docs"), UpdateKind::delete_}});
    });
    co_await std::move(write);
}

// An explicitly given source takes precedence over a stored document. The document is watched
// rather than read once, so the selection follows later changes to it.
QList<StudySource> selectedStudySources(Ref& ref, const std::optional<StudySource>& single,
                                        const std::optional<QString>& materialId)
{
    if (single)
        return {*single};
    if (!materialId)
        return {};
    const AsyncValue<std::optional<StudyDoc>> doc = ref.watch(studyDocProvider(*materialId));
    // Two levels can be empty: there may be no value to read yet, or there is one and it says that
    // no such document exists. Both give an empty selection, and the order of the tests matters
    // because value() is used only after hasValue().
    if (!doc.hasValue() || !doc.value())
        return {};
    return doc.value()->sources;
}

namespace {

// Shared by the three option providers below. It ignores its Ref, so none of them depends on
// another provider.
Stream<QList<StudySourceOption>> oneEmptyList(Ref&)
{
    return Stream<QList<StudySourceOption>>::value({});
}

} // namespace

const StreamProvider<QList<StudySourceOption>> noteSourceOptionsProvider{oneEmptyList, KeepAlive::no,
                                                                         "noteSourceOptions"};
const StreamProvider<QList<StudySourceOption>> pdfSourceOptionsProvider{oneEmptyList, KeepAlive::no,
                                                                        "pdfSourceOptions"};
const StreamProvider<QList<StudySourceOption>> transcriptSourceOptionsProvider{oneEmptyList, KeepAlive::no,
                                                                               "transcriptSourceOptions"};

} // namespace brivane
