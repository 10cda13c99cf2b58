// Strokes to rows and back: names that are no member fall back, the audio link is kept apart
// in whole milliseconds, and loading drops a stroke that would not paint.

#include "app/notebook/ink_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brivane {
namespace {

// Tool, pen type and line style all differ from the fallbacks pen, fountain and solid, so a name
// lost on the way to the row and back cannot pass unnoticed. The audio time has a part below one
// millisecond on purpose.
InkStroke sample()
{
    InkStroke s;
    s.id = "s1";
    s.pageId = "p1";
    s.zIndex = 7;
    s.tool = InkTool::highlighter;
    s.colorArgb = 0x80FFFF00;
    s.baseWidth = 14;
    s.points = InkPoints{{10.1, 20.2, 0.3, 1500}};
    s.penType = InkPenType::marker;
    s.lineStyle = InkLineStyle::dotted;
    s.audioLink = StrokeAudioLink{"rec", std::chrono::microseconds(2500400)};
    return s;
}

TEST(InkValues, AStrokeRoundTripsThroughItsRows)
{
    const InkStroke stroke = sample();
    const StrokeRow row = strokeToRow(stroke);
    EXPECT_EQ(row.tool, "highlighter");
    EXPECT_EQ(row.penType, "marker");
    EXPECT_EQ(row.lineStyle, "dotted");
    // 5 header bytes plus 16 for the single point.
    EXPECT_EQ(row.points.size(), 21);
    const std::optional<StrokeAudioRow> audio = strokeAudioRowOf(stroke);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->atMs, 2500); // 2.5004 s, fractions dropped
    const std::optional<InkStroke> back = loadStrokeRow(row, audio);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, "s1");
    EXPECT_EQ(back->zIndex, 7);
    EXPECT_EQ(back->tool, InkTool::highlighter);
    EXPECT_EQ(back->penType, InkPenType::marker);
    EXPECT_EQ(back->points[0].x, double(10.1f));
    EXPECT_EQ(back->points[0].timeMs, 1500);
    // The link comes back as 2500 ms, not the original 2500.4 ms, so the loaded stroke is not
    // equal to the sample as a whole and the fields are compared one by one.
    EXPECT_EQ(back->audioLink, (StrokeAudioLink{"rec", std::chrono::milliseconds(2500)}));
    // The link comes only from the audio row: the same stroke row without one gives a stroke with
    // no link.
    EXPECT_FALSE(strokeFromRow(row, std::nullopt, back->points).audioLink);
}

TEST(InkValues, NamesThatAreNoMemberFallBack)
{
    StrokeRow row = strokeToRow(sample());
    row.tool = "brush";
    row.penType = "quill";
    row.lineStyle = "wavy";
    // The points are passed in already decoded, so an empty list is enough when only the names
    // matter.
    const InkStroke stroke = strokeFromRow(row, std::nullopt, {});
    EXPECT_EQ(stroke.tool, InkTool::pen);
    EXPECT_EQ(stroke.penType, InkPenType::fountain);
    EXPECT_EQ(stroke.lineStyle, InkLineStyle::solid);
    PageTextRow text = textBoxToRow(PageTextBox{});
    text.font = "comic";
    EXPECT_EQ(textBoxFromRow(text).font, InkTextFont::sans);
}

TEST(InkValues, LoadingDropsStrokesThatCannotBePainted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    StrokeRow nanPressure = strokeToRow(sample());
    // Encoding does not refuse a NaN pressure; the stroke is dropped when the row is loaded.
    nanPressure.points = encodeInkPoints(std::vector<InkPoint>{{1, 2, nan, 0}});
    StrokeRow short4 = strokeToRow(sample());
    // One byte short of the five-byte header, though its version byte is a valid 1.
    short4.points = QByteArray(4, '\x01');
    StrokeRow infiniteWidth = strokeToRow(sample());
    // The points of this row are fine; the width alone makes it unpaintable.
    infiniteWidth.baseWidth = std::numeric_limits<double>::infinity();
    for (const StrokeRow& row : {nanPressure, short4, infiniteWidth})
        EXPECT_FALSE(loadStrokeRow(row, std::nullopt));
}

TEST(InkValues, TextBoxCopiesAndEquality)
{
    PageTextBox box;
    box.id = "t";
    box.pageId = "p1";
    box.body = "hi";
    TextBoxChanges changes;
    changes.body = QStringLiteral("hello");
    changes.bold = true;
    // Only the fields set in changes replace those of the box, so the id carries over.
    const PageTextBox copy = copyTextBox(box, changes);
    EXPECT_EQ(copy.id, "t");
    EXPECT_EQ(copy.body, "hello");
    EXPECT_TRUE(copy.bold);
    EXPECT_FALSE(textBoxesEqual(box, copy));
    PageTextBox otherPage = box;
    otherPage.pageId = "p2";
    EXPECT_TRUE(textBoxesEqual(box, otherPage)); // the page is not compared
    EXPECT_EQ(textBoxFromRow(textBoxToRow(copy)), copy);
}

} // namespace
} // namespace brivane
