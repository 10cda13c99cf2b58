#pragma once

// The drawn page templates. Each template is first described as a list of shapes in page
// points (origin top-left, y down), which drawTemplate paints; templatePicture records that
// painting once per (background, page size, language) and keeps it for the whole process, so
// the canvas, thumbnails and the rasteriser replay it at any scale.
//
//   painter.fillRect(page, Qt::white);
//   if (auto picture = templatePicture(PageBackground::ruled, {595, 842}, texts))
//       painter.drawPicture(0, 0, *picture);

#include "app/l10n/app_localizations.h"
#include "app/notebook/page_background.h"

#include <QPicture>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <variant>
#include <vector>

class QPainter;

namespace brivane {

inline constexpr double kPointsPerMillimetre = 72.0 / 25.4;
inline constexpr QSizeF kA4PageSize{595.0, 842.0};

namespace templateColors {
inline constexpr QRgb lightRule = 0xFFC5D3E8;
inline constexpr QRgb faintRule = 0xFFE1E8F3;
inline constexpr QRgb strongRule = 0xFF9FB3D1;
inline constexpr QRgb marginLine = 0xFFF0B4B4;
inline constexpr QRgb labelText = 0xFF6E7F9A;
inline constexpr QRgb boxFill = 0xFFF2F6FC;
} // namespace templateColors

// A straight stroke with butt caps.
struct TemplateLine {
    QPointF from;
    QPointF to;
    QRgb color = 0;
    double width = 0;
};
// A filled rectangle, rounded when radius > 0.
struct TemplateFill {
    QRectF rect;
    double radius = 0;
    QRgb color = 0;
};
// The outline of a rectangle, rounded when radius > 0.
struct TemplateOutline {
    QRectF rect;
    double radius = 0;
    QRgb color = 0;
    double width = 0;
};
struct TemplateDot {
    QPointF centre;
    double radius = 0;
    QRgb color = 0;
};
// One line of label text in the label colour, top-left at `topLeft`.
struct TemplateLabel {
    QString text;
    QPointF topLeft;
    double size = 0;
    bool bold = false;
};
using TemplateShape = std::variant<TemplateLine, TemplateFill, TemplateOutline, TemplateDot, TemplateLabel>;

// The shapes of the template in drawing order; empty for blank, pdf and image.
std::vector<TemplateShape> templateShapes(PageBackground background, QSizeF pageSize, const AppLocalizations& texts);

// Paints the template's shapes (no page colour) in the painter's current coordinates.
void drawTemplate(QPainter& painter, QSizeF pageSize, PageBackground background, const AppLocalizations& texts);

// The recorded template, the same picture for an equal key; none for blank, pdf and image
// (which are neither recorded nor cached). UI thread only.
std::shared_ptr<const QPicture> templatePicture(PageBackground background, QSizeF pageSize,
                                                const AppLocalizations& texts);
// How many pictures the process-wide cache holds (for tests).
qsizetype templatePictureCacheSize();

// A template chooser tile: white, with the A4 template scaled by tile width / 595.
void paintTemplateThumbnail(QPainter& painter, QSizeF tileSize, PageBackground background,
                            const AppLocalizations& texts);

// Monday to Sunday (1 to 7 January 2024) in the catalogue's locale, "EEE" short or "EEEE"
// full, each beginning with an upper-case letter.
QStringList weekdayNames(const AppLocalizations& texts, const QString& datePattern);

// The laid-out width of a label (letter spacing 0.2, the interface's default font).
double templateLabelWidth(const QString& text, double size, bool bold);

} // namespace brivane
