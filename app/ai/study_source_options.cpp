#include "app/ai/study_source_options.h"

#include "app/core/app_database.h"
#include "app/core/rows/rows.h"

namespace brivane {

namespace {

const QString kNotebookPageCount =
    QStringLiteral("(SELECT count(*) FROM pages p WHERE p.notebook_id = n.id) AS page_count");

QList<StudySourceOption> notebookOptions(const SqlRows& rows, AiSourceKind kind)
{
    QList<StudySourceOption> options;
    for (const SqlRow& row : rows) {
        const NotebookRow notebook = NotebookRow::read(row);
        StudySourceOption option;
        option.source = StudySource{notebook.id, kind, notebook.title};
        if (kind == AiSourceKind::note)
            option.source.typed = row.value(u"drawn").toInteger() == 0;
        option.date = notebook.updatedAt;
        option.pageCount = int(row.value(u"page_count").toInteger());
        options.append(std::move(option));
    }
    return options;
}

} // namespace

Stream<QList<StudySourceOption>> watchNoteSourceOptions(const std::shared_ptr<AppDatabase>& database)
{
    // "drawn": the notebook holds ink or photos, which only the online AI reads.
    const QString sql = QStringLiteral("SELECT n.*, %1, EXISTS (SELECT 1 FROM pages p WHERE p.notebook_id = n.id AND "
                                       "(EXISTS (SELECT 1 FROM strokes s WHERE s.page_id = p.id) OR EXISTS (SELECT 1 "
                                       "FROM page_images i WHERE i.page_id = p.id))) AS drawn FROM notebooks n WHERE "
                                       "EXISTS (SELECT 1 FROM pages p WHERE "
                                       "p.notebook_id = n.id AND (EXISTS (SELECT 1 FROM strokes s WHERE s.page_id = "
                                       "p.id) OR EXISTS (SELECT 1 FROM page_texts t WHERE t.page_id = p.id) OR EXISTS "
                                       "(SELECT 1 FROM page_images i WHERE i.page_id = p.id))) "
                                       "ORDER BY n.updated_at DESC, n.id")
                            .arg(kNotebookPageCount);
    return database->watch<QList<StudySourceOption>>(
        sql, {},
        {QStringLiteral("notebooks"), QStringLiteral("pages"), QStringLiteral("strokes"), QStringLiteral("page_texts"),
         QStringLiteral("page_images")},
        [](const SqlRows& rows) { return notebookOptions(rows, AiSourceKind::note); });
}

Stream<QList<StudySourceOption>> watchPdfSourceOptions(const std::shared_ptr<AppDatabase>& database)
{
    const QString sql = QStringLiteral("SELECT n.*, %1 FROM notebooks n WHERE EXISTS (SELECT 1 FROM pages p WHERE "
                                       "p.notebook_id = n.id AND p.background = 'pdf') "
                                       "ORDER BY n.updated_at DESC, n.id")
                            .arg(kNotebookPageCount);
    return database->watch<QList<StudySourceOption>>(
        sql, {}, {QStringLiteral("notebooks"), QStringLiteral("pages")},
        [](const SqlRows& rows) { return notebookOptions(rows, AiSourceKind::pdf); });
}

Stream<QList<StudySourceOption>> watchTranscriptSourceOptions(const std::shared_ptr<AppDatabase>& database)
{
    const QString sql = QStringLiteral("SELECT r.* FROM recordings r WHERE EXISTS (SELECT 1 FROM transcript_segments "
                                       "t WHERE t.recording_id = r.id) ORDER BY r.created_at DESC, r.id");
    return database->watch<QList<StudySourceOption>>(
        sql, {}, {QStringLiteral("recordings"), QStringLiteral("transcript_segments")}, [](const SqlRows& rows) {
            QList<StudySourceOption> options;
            for (const SqlRow& row : rows) {
                const RecordingRow recording = RecordingRow::read(row);
                StudySourceOption option;
                option.source = StudySource{recording.id, AiSourceKind::transcript, recording.title};
                option.date = recording.createdAt;
                option.duration = std::chrono::milliseconds(recording.durationMs);
                options.append(std::move(option));
            }
            return options;
        });
}

} // namespace brivane
