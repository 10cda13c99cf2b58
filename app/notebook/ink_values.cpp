/*
 * Converts strokes, text boxes and images between the editor's values and their table rows, with
 * enumerations as names and a stroke's points as one blob. A stroke is saved as two rows, from
 * strokeToRow and strokeAudioRowOf. It is loaded through loadStrokeRow, which refuses unusable
 * data before strokeFromRow builds the value.
 */
#include "app/notebook/ink_values.h"

#include <cmath>

namespace brivane {

StrokeRow strokeToRow(const InkStroke& stroke)
{
    StrokeRow row;
    row.id = stroke.id;
    row.pageId = stroke.pageId;
    row.zIndex = stroke.zIndex;
    row.tool = enumName(inkToolNames, stroke.tool);
    row.colorArgb = stroke.colorArgb;
    row.baseWidth = stroke.baseWidth;
    // Encoding rounds x, y and pressure to single precision, so a reloaded stroke need not equal
    // the one saved: 0.1 comes back as about 0.1000000015.
    row.points = encodeInkPoints(stroke.points);
    row.penType = enumName(inkPenTypeNames, stroke.penType);
    row.lineStyle = enumName(inkLineStyleNames, stroke.lineStyle);
    return row;
}

InkStroke strokeFromRow(const StrokeRow& row, const std::optional<StrokeAudioRow>& audio, InkPoints points)
{
    InkStroke stroke;
    stroke.id = row.id;
    stroke.pageId = row.pageId;
    stroke.zIndex = row.zIndex;
    stroke.tool = enumFromName(inkToolNames, row.tool);
    stroke.colorArgb = row.colorArgb;
    stroke.baseWidth = row.baseWidth;
    stroke.points = std::move(points);
    stroke.penType = enumFromName(inkPenTypeNames, row.penType);
    stroke.lineStyle = enumFromName(inkLineStyleNames, row.lineStyle);
    if (audio)
        stroke.audioLink = StrokeAudioLink{audio->recordingId, std::chrono::milliseconds(audio->atMs)};
    return stroke;
}

std::optional<InkStroke> loadStrokeRow(const StrokeRow& row, const std::optional<StrokeAudioRow>& audio)
{
    // Checked before the points, so a refused row costs no decoding.
    if (!std::isfinite(row.baseWidth))
        return std::nullopt;
    // A valid blob with a count of zero decodes to an empty list, which is not a failure; such a
    // stroke still loads.
    std::optional<InkPoints> points = decodeInkPointsOrNull(row.points);
    if (!points)
        return std::nullopt;
    return strokeFromRow(row, audio, std::move(*points));
}

std::optional<StrokeAudioRow> strokeAudioRowOf(const InkStroke& stroke)
{
    if (!stroke.audioLink)
        return std::nullopt;
    // The cast truncates: 1,234,567 microseconds are stored as 1234 ms and load as 1,234,000
    // microseconds.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(stroke.audioLink->at);
    return StrokeAudioRow{stroke.id, stroke.audioLink->recordingId, qint64(ms.count())};
}

PageTextRow textBoxToRow(const PageTextBox& box)
{
    // Filled by position, so the order here must follow the members of PageTextRow; two swapped
    // doubles would still compile.
    return PageTextRow{
        box.id,       box.pageId,    box.x,   box.y, box.width, box.body, enumName(inkTextFontNames, box.font),
        box.fontSize, box.colorArgb, box.bold};
}

PageTextBox textBoxFromRow(const PageTextRow& row)
{
    return PageTextBox{
        row.id,       row.pageId,    row.x,   row.y, row.width, row.body, enumFromName(inkTextFontNames, row.font),
        row.fontSize, row.colorArgb, row.bold};
}

PageImageRow imageToRow(const PageImageElement& image)
{
    return PageImageRow{image.id, image.pageId, image.assetId, image.x,
                        image.y,  image.width,  image.height,  image.zIndex};
}

PageImageElement imageFromRow(const PageImageRow& row)
{
    return PageImageElement{row.id, row.pageId, row.assetId, row.x, row.y, row.width, row.height, row.zIndex};
}

PageTextBox copyTextBox(const PageTextBox& box, const TextBoxChanges& changes)
{
    // Starting from a full copy carries over the id and page, which TextBoxChanges cannot name.
    PageTextBox copy = box;
    copy.x = changes.x.value_or(box.x);
    copy.y = changes.y.value_or(box.y);
    copy.width = changes.width.value_or(box.width);
    // Only an unset optional keeps the old value. An empty string that is set clears the body,
    // just as a set false turns bold off.
    copy.body = changes.body.value_or(box.body);
    copy.font = changes.font.value_or(box.font);
    copy.fontSize = changes.fontSize.value_or(box.fontSize);
    copy.colorArgb = changes.colorArgb.value_or(box.colorArgb);
    copy.bold = changes.bold.value_or(box.bold);
    return copy;
}

bool textBoxesEqual(const PageTextBox& a, const PageTextBox& b)
{
    // Doubles are compared exactly, so even a tiny move counts as a change.
    return a.id == b.id && a.x == b.x && a.y == b.y && a.width == b.width && a.body == b.body && a.font == b.font &&
        a.fontSize == b.fontSize && a.colorArgb == b.colorArgb && a.bold == b.bold;
}

} // namespace brivane
