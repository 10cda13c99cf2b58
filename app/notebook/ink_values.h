#pragma once

// The immutable values a page's ink is made of, and how they become table rows and back.
// Coordinates are page points (origin top-left, y down). Values are shared freely between the
// controller's lists, its undo stacks and the save chain; caches tell changes apart by object
// identity, so every element travels as a shared pointer to const.

#include "app/core/rows/rows.h"
#include "app/notebook/ink_enums.h"
#include "app/notebook/ink_points.h"

#include <QRectF>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace brivane {

// A stroke's link to the lecture recording that was running when it began.
struct StrokeAudioLink {
    QString recordingId;
    std::chrono::microseconds at{0};

    bool operator==(const StrokeAudioLink& other) const = default;
};

struct InkStroke {
    QString id;
    QString pageId;
    qint64 zIndex = 0;
    InkTool tool = InkTool::pen;
    qint64 colorArgb = 0;
    double baseWidth = 0;
    InkPoints points;
    InkPenType penType = InkPenType::fountain;
    InkLineStyle lineStyle = InkLineStyle::solid;
    std::optional<StrokeAudioLink> audioLink;

    bool operator==(const InkStroke& other) const = default;
};

struct PageTextBox {
    QString id;
    QString pageId;
    double x = 0;
    double y = 0;
    double width = 0;
    QString body;
    InkTextFont font = InkTextFont::sans;
    double fontSize = 18;
    qint64 colorArgb = 0;
    bool bold = false;

    bool operator==(const PageTextBox& other) const = default;
};

struct PageImageElement {
    QString id;
    QString pageId;
    QString assetId;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    qint64 zIndex = 0;

    QRectF rect() const { return {x, y, width, height}; }
    bool operator==(const PageImageElement& other) const = default;
};

using StrokePtr = std::shared_ptr<const InkStroke>;
using TextBoxPtr = std::shared_ptr<const PageTextBox>;
using ImagePtr = std::shared_ptr<const PageImageElement>;

// The row of a stroke (the audio link is stored apart, in stroke_audio).
StrokeRow strokeToRow(const InkStroke& stroke);
// A stroke from its row, its audio row if any and its decoded points. Names that are no
// member read as pen, fountain and solid.
InkStroke strokeFromRow(const StrokeRow& row, const std::optional<StrokeAudioRow>& audio, InkPoints points);
// A stored stroke as loading takes it: none when the blob does not decode, a point is not
// finite, or the base width is not finite; such a row is skipped, the rest of the page loads.
std::optional<InkStroke> loadStrokeRow(const StrokeRow& row, const std::optional<StrokeAudioRow>& audio);
// The stroke_audio row of a linked stroke: whole milliseconds, fractions dropped.
std::optional<StrokeAudioRow> strokeAudioRowOf(const InkStroke& stroke);

PageTextRow textBoxToRow(const PageTextBox& box);
PageTextBox textBoxFromRow(const PageTextRow& row); // unknown font names read as sans
PageImageRow imageToRow(const PageImageElement& image);
PageImageElement imageFromRow(const PageImageRow& row);

// Optional replacements for copyTextBox; id and page never change.
struct TextBoxChanges {
    std::optional<double> x, y, width;
    std::optional<QString> body;
    std::optional<InkTextFont> font;
    std::optional<double> fontSize;
    std::optional<qint64> colorArgb;
    std::optional<bool> bold;
};
PageTextBox copyTextBox(const PageTextBox& box, const TextBoxChanges& changes);
// Equal in everything but the page: tells whether editing really changed a box.
bool textBoxesEqual(const PageTextBox& a, const PageTextBox& b);

} // namespace brivane
