#pragma once

// The row classes and companions of the app's tables (generated at build time from the schema
// description) and the conversions that stand beside them: reading whole results, the copy of a
// page row, the full companions the app writes, and the row JSON constructors of the rows that
// arrive from snapshots and sync.
//
//   auto pages = readRows<PageRow>(co_await db.customSelect(sql, args));
//   auto copy = copyPageRow(page, notebookId, Value<std::optional<QString>>(std::nullopt));

#include "app/core/rows/app_rows.h"

#include <vector>

namespace brivane {

// Every row of a result as `Row`; the first row that does not read throws RowReadException.
template <class Row>
std::vector<Row> readRows(const SqlRows& rows, QStringView prefix = {})
{
    std::vector<Row> result;
    result.reserve(size_t(rows.size()));
    for (const SqlRow row : rows)
        result.push_back(Row::read(row, prefix));
    return result;
}

// A copy of `row` with, when given, another notebook, and, when the change is present, another
// background asset (a present null clears it). Every other field is kept.
PageRow copyPageRow(const PageRow& row, std::optional<QString> notebookId = std::nullopt,
                    Value<std::optional<QString>> backgroundAssetId = {});

// Full companions: every column present (an empty optional field as null), rowid absent, so a
// write overwrites every stored column.
FocusSessionsCompanion focusSessionRowToCompanion(const FocusSessionRow& row);
PageImagesCompanion pageImageRowToCompanion(const PageImageRow& row);
PageTextsCompanion pageTextRowToCompanion(const PageTextRow& row);

// The row JSON of the three full-text rows that carry only `body`.
RowJson ftsRowToJson(const PageTextFt& row, const ValueSerializer& serializer = defaultValueSerializer());
RowJson ftsRowToJson(const PdfTextFt& row, const ValueSerializer& serializer = defaultValueSerializer());
RowJson ftsRowToJson(const InkTextFt& row, const ValueSerializer& serializer = defaultValueSerializer());

// Rows built from row JSON. Page content (snapshots, shared notebooks) reads with
// RowJsonSerializer, planner rows (planner sync) with the default serializer. The first field
// that cannot be read throws its RowJsonException; keys that are no field are ignored.
PageRow pageRowFromJson(const RowJson& json);
StrokeRow strokeRowFromJson(const RowJson& json);
PageTextRow pageTextRowFromJson(const RowJson& json);
PageImageRow pageImageRowFromJson(const RowJson& json);
StrokeAudioRow strokeAudioRowFromJson(const RowJson& json);
SubjectRow subjectRowFromJson(const RowJson& json);
PlannerEventRow plannerEventRowFromJson(const RowJson& json);
PlannerTaskRow plannerTaskRowFromJson(const RowJson& json);
FocusSessionRow focusSessionRowFromJson(const RowJson& json);

} // namespace brivane
