#pragma once

// What the study benchmarks share: a database in a folder of its own, the study_docs rows they
// seed, and the plain sqlite3 floor of reading those rows back with their JSON parsed.

#include "app/ai/study_material.h"
#include "app/core/app_database.h"
#include "app/study/study_kinds.h"
#include "platform/testing/test_support.h"

#include <QDir>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <memory>
#include <string_view>

namespace brivane::bench {

inline std::shared_ptr<AppDatabase> openStudyBenchDatabase(const QString& folder)
{
    QDir(folder).mkpath("tmp");
    return std::make_shared<AppDatabase>(
        openDatabaseConnection(DatabaseLocations{[folder] { return folder + "/tmp"; }, [folder] { return folder; }}));
}

// The sources column of every seeded row: one transcript.
inline QString studyBenchSources()
{
    return encodeStudySourcesText(
        {StudySource{QStringLiteral("rec-1"), AiSourceKind::transcript, QStringLiteral("Biology 3")}});
}

// A summary of `sections` sections with `points` referenced points each, its titles numbered by
// `n` so that no two rows are alike.
inline StudyMaterial studyBenchSummary(int n, int sections, int points)
{
    StudyMaterial material;
    for (int s = 0; s < sections; ++s) {
        StudySection section;
        section.title = QStringLiteral("Section %1 of material %2").arg(s).arg(n);
        for (int p = 0; p < points; ++p)
            section.points.append(
                SourceRef{QStringLiteral("Cells divide by mitosis into two daughter cells, point %1.").arg(p), 0,
                          std::chrono::milliseconds(1000 * (s * points + p)), std::nullopt});
        material.sections.append(section);
    }
    return material;
}

// A summary row changed at `n`, told to the table's watchers as `updates` says.
inline void insertStudyDocRow(AppDatabase& db, const QString& id, int n, const QString& sources,
                              const StudyMaterial& material, TableUpdates updates = {})
{
    SqlArgs args{id, QStringLiteral("Summary %1").arg(n), sources, encodeStudyMaterialText(material), qint64(n)};
    testing::await(db.customStatement(QStringLiteral("INSERT INTO study_docs (id, title, kind, engine, sources, "
                                                     "content, created_at, updated_at) VALUES (?, ?, 'summary', "
                                                     "'cloud', ?, ?, ?5, ?5)"),
                                      std::move(args), std::move(updates)));
}

// Every row, newest first, with its sources and content parsed; answers a figure of the work
// for DoNotOptimize.
inline size_t selectAndParseStudyDocs(sqlite3* db)
{
    using Json = nlohmann::ordered_json;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM study_docs ORDER BY updated_at DESC, id DESC", -1, &statement, nullptr);
    size_t parsed = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto text = [statement](int column) {
            return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                    size_t(sqlite3_column_bytes(statement, column)));
        };
        parsed += Json::parse(text(4)).size() + Json::parse(text(5)).size() + text(0).size() + text(1).size();
    }
    sqlite3_finalize(statement);
    return parsed;
}

} // namespace brivane::bench
