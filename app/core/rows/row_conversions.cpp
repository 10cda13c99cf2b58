/*
 * Copies a page row with chosen fields replaced, and hands rows to the companion and JSON code of
 * their own types. The JSON readers differ in the serializer they pass: page, stroke, page text,
 * page image and stroke audio rows take the Base64 one, while subject, planner and focus session
 * rows take the default one.
 */
#include "app/core/rows/rows.h"

namespace brivane {

PageRow copyPageRow(const PageRow& row, std::optional<QString> notebookId,
                    Value<std::optional<QString>> backgroundAssetId)
{
    PageRow copy = row;
    // Null here means keep the old notebook, so a page cannot be left without one through this
    // argument.
    if (notebookId)
        copy.notebookId = std::move(*notebookId);
    // Presence is asked apart from the value because the value is itself optional: an absent Value
    // keeps the old asset, a present one holding nullopt clears it.
    if (backgroundAssetId.present())
        copy.backgroundAssetId = backgroundAssetId.value();
    return copy;
}

FocusSessionsCompanion focusSessionRowToCompanion(const FocusSessionRow& row)
{
    return FocusSessionsCompanion::fromRow(row);
}

PageImagesCompanion pageImageRowToCompanion(const PageImageRow& row)
{
    return PageImagesCompanion::fromRow(row);
}

PageTextsCompanion pageTextRowToCompanion(const PageTextRow& row)
{
    return PageTextsCompanion::fromRow(row);
}

RowJson ftsRowToJson(const PageTextFt& row, const ValueSerializer& serializer)
{
    return row.toJson(serializer);
}

RowJson ftsRowToJson(const PdfTextFt& row, const ValueSerializer& serializer)
{
    return row.toJson(serializer);
}

RowJson ftsRowToJson(const InkTextFt& row, const ValueSerializer& serializer)
{
    return row.toJson(serializer);
}

PageRow pageRowFromJson(const RowJson& json)
{
    return PageRow::fromJson(json, rowJsonSerializer());
}

StrokeRow strokeRowFromJson(const RowJson& json)
{
    return StrokeRow::fromJson(json, rowJsonSerializer());
}

PageTextRow pageTextRowFromJson(const RowJson& json)
{
    return PageTextRow::fromJson(json, rowJsonSerializer());
}

PageImageRow pageImageRowFromJson(const RowJson& json)
{
    return PageImageRow::fromJson(json, rowJsonSerializer());
}

StrokeAudioRow strokeAudioRowFromJson(const RowJson& json)
{
    return StrokeAudioRow::fromJson(json, rowJsonSerializer());
}

// The default serializer is strict: 3.0 for an integer is a type failure, where rowJsonSerializer
// would yield 3.
SubjectRow subjectRowFromJson(const RowJson& json)
{
    return SubjectRow::fromJson(json, defaultValueSerializer());
}

PlannerEventRow plannerEventRowFromJson(const RowJson& json)
{
    return PlannerEventRow::fromJson(json, defaultValueSerializer());
}

PlannerTaskRow plannerTaskRowFromJson(const RowJson& json)
{
    return PlannerTaskRow::fromJson(json, defaultValueSerializer());
}

FocusSessionRow focusSessionRowFromJson(const RowJson& json)
{
    return FocusSessionRow::fromJson(json, defaultValueSerializer());
}

} // namespace brivane
