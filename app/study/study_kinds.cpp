#include "app/study/study_kinds.h"

#include "app/ai/ai_providers.h"
#include "app/base/error_reporting.h"
#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/core/rows/rows.h"
#include "app/l10n/app_localizations.h"
#include "app/study/study_hub_pieces.h"
#include "app/ui/components/icon_glyphs.h"
#include "platform/async/background_map.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <utility>

namespace brivane {

StudyKindStyle studyKindStyle(AiOutputKind kind)
{
    StudyKindStyle style;
    // The hub's create actions already carry the glyph and tint of four kinds; flashcards have
    // no action there.
    const auto& actions = studyCreateActions();
    const auto action =
        std::find_if(actions.begin(), actions.end(), [kind](const StudyCreateAction& a) { return a.output == kind; });
    if (action != actions.end()) {
        style.glyph = action->glyph;
        style.tint = action->tint;
    } else {
        style.glyph = icons::layers;
        style.tint = AppTint::rose;
    }
    switch (kind) {
    case AiOutputKind::summary:
        style.accent = QColor(0x5E, 0x8C, 0x73);
        break;
    case AiOutputKind::outline:
        style.accent = QColor(0xE8, 0xB0, 0x4A);
        break;
    case AiOutputKind::conceptMap:
        style.accent = QColor(0xF2, 0x70, 0x5E);
        break;
    case AiOutputKind::quiz:
        style.accent = QColor(0x7B, 0x7F, 0xD4);
        style.cloudOnly = true;
        break;
    case AiOutputKind::flashcards:
        style.accent = QColor(0x3D, 0x9A, 0xA1);
        style.cloudOnly = true;
        break;
    }
    return style;
}

QString aiOutputKindLabel(const AppLocalizations& texts, AiOutputKind kind)
{
    switch (kind) {
    case AiOutputKind::summary:
        return texts.studyKindSummary();
    case AiOutputKind::outline:
        return texts.studyKindOutline();
    case AiOutputKind::conceptMap:
        return texts.studyKindMap();
    case AiOutputKind::quiz:
        return texts.studyKindQuiz();
    case AiOutputKind::flashcards:
        return texts.studyFlashcardsTitle();
    }
    return {};
}

QString aiOutputKindDescription(const AppLocalizations& texts, AiOutputKind kind)
{
    switch (kind) {
    case AiOutputKind::summary:
        return texts.studyKindSummaryHint();
    case AiOutputKind::outline:
        return texts.studyKindOutlineHint();
    case AiOutputKind::conceptMap:
        return texts.studyKindMapHint();
    case AiOutputKind::quiz:
        return texts.studyQuizOptionSubtitle();
    case AiOutputKind::flashcards:
        return texts.studyFlashcardsOptionSubtitle();
    }
    return {};
}

namespace {

const QString kStudyDocsSql = QStringLiteral("SELECT * FROM study_docs ORDER BY updated_at DESC, id DESC");

QList<StudyDocRow> typedStudyDocRows(const SqlRows& rows)
{
    QList<StudyDocRow> typed;
    typed.reserve(rows.size());
    for (const SqlRow& row : rows)
        typed.append(StudyDocRow::read(row));
    return typed;
}

} // namespace

Stream<QList<StudyDoc>> watchStudyDocs(const std::shared_ptr<AppDatabase>& database,
                                       std::shared_ptr<const ErrorReporter> reporter)
{
    // Every write to the table reads it again, and turning a semester's rows into materials
    // (their dates, their JSON) is most of that read: a row read before, unchanged to the last
    // column, keeps the material made from it. Only the rows of the last read are kept; an
    // unreadable row is read (and reported) again each time, as before.
    struct Made {
        std::vector<SqlValue> values;
        StudyDoc doc;
    };
    auto last = std::make_shared<std::pair<std::mutex, QHash<QString, Made>>>();
    auto read = [reporter, last](const SqlRows& rows) {
        const int idColumn = rows.columnIndex(u"id");
        if (idColumn < 0)
            return readStudyDocRows(typedStudyDocRows(rows), *reporter);
        const std::scoped_lock guard(last->first);
        QHash<QString, Made>& before = last->second;
        QHash<QString, Made> now;
        now.reserve(rows.size());
        std::vector<const StudyDoc*> kept(std::size_t(rows.size()), nullptr);
        QList<StudyDocRow> fresh;
        for (int i = 0; i < rows.size(); ++i) {
            std::vector<SqlValue> values;
            values.reserve(std::size_t(rows.columnCount()));
            for (int column = 0; column < rows.columnCount(); ++column)
                values.push_back(rows.at(i, column));
            const QString id = rows.at(i, idColumn).toText();
            if (const auto known = before.constFind(id); known != before.cend() && known->values == values) {
                kept[std::size_t(i)] = &known->doc; // `before` stays as it is until the end
                now.insert(id, *known);
                continue;
            }
            fresh.append(StudyDocRow::read(rows.row(i)));
            now.insert(id, Made{std::move(values), StudyDoc{}});
        }
        QHash<QString, StudyDoc> made;
        for (StudyDoc& doc : readStudyDocRows(fresh, *reporter))
            made.insert(doc.id, std::move(doc));
        QList<StudyDoc> docs;
        docs.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            if (kept[std::size_t(i)]) {
                docs.append(*kept[std::size_t(i)]);
                continue;
            }
            const QString id = rows.at(i, idColumn).toText();
            if (const auto doc = made.constFind(id); doc != made.cend()) {
                docs.append(*doc);
                now[id].doc = *doc;
            } else {
                now.remove(id); // unreadable: tried again next time
            }
        }
        before = std::move(now);
        return docs;
    };
    return database->watch<QList<StudyDoc>>(kStudyDocsSql, SqlArgs{}, {QStringLiteral("study_docs")}, std::move(read));
}

Stream<QList<StudyDoc>> watchStudyDocsInBackground(const std::shared_ptr<AppDatabase>& database)
{
    // Unreadable rows are left out without a report: the study screens' own reading reports
    // them, and a second report of each would say nothing new.
    //
    // A few materials are parsed at once, so that a new student's first frame already shows
    // what the home has for them; about 64 KiB of text takes the UI thread some 2 ms.
    const auto small = [](const SqlRows& rows) {
        const int content = rows.columnIndex(u"content");
        qsizetype characters = 0;
        for (int i = 0; content >= 0 && i < rows.size(); ++i)
            characters += rows.at(i, content).toText().size();
        return characters <= 64 * 1024;
    };
    return mapInBackground(
        database->watchRows(kStudyDocsSql, SqlArgs{}, {QStringLiteral("study_docs")}),
        [](const SqlRows& rows, std::stop_token stop) {
            return studyDocsFromRows(
                typedStudyDocRows(rows), [](std::exception_ptr) {}, stop);
        },
        small);
}

const StreamProvider<QList<StudyDoc>> studyDocsProvider{
    [](Ref& ref) { return watchStudyDocs(ref.watch(appDatabaseProvider), ref.read(errorReporterProvider)); },
    KeepAlive::no, "studyDocs"};

const StreamProvider<QList<StudyDoc>> backgroundStudyDocsProvider{
    [](Ref& ref) { return watchStudyDocsInBackground(ref.watch(appDatabaseProvider)); }, KeepAlive::no,
    "backgroundStudyDocs"};

} // namespace brivane
