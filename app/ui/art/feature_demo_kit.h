#pragma once

// What the feature demos share: their colours, the eased phase of a loop, and the drawing
// routines several scenes use (card, label, pen, touch marker, handwriting line, mini page,
// viewport). Everything draws on the 300 x 220 design canvas the demo painter has scaled to.

#include "app/ui/art/measured_path.h"
#include "app/ui/theme/text_style.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace brivane {

struct AppTheme;

// The fixed colours of the scenes, the same in both themes.
namespace demo {
inline constexpr QRgb coral = 0xFFF2705E;
inline constexpr QRgb teal = 0xFF3D9AA1;
inline constexpr QRgb gold = 0xFFE8B04A;
inline constexpr QRgb green = 0xFF5E8C73;
inline constexpr QRgb navy = 0xFF24305E;
inline constexpr QRgb violet = 0xFF7B7FD4;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb highlighterYellow = 0x80FFFF00;
inline constexpr QRgb highlighterGreen = 0x8066FF00;
} // namespace demo

// The theme-dependent colours and the label style of a demo.
struct FeatureDemoColors {
    QColor card;
    QColor line;
    QColor ink;
    QColor muted;
    TextStyle label;
};
// From the theme: card = lowest surface container, line = outline variant, ink = on-surface in
// a dark theme and navy in a light one, muted = on-surface variant, label = the medium label
// style at weight 700 in the muted colour.
FeatureDemoColors featureDemoColors(const AppTheme& theme);

// x = (t - a) / (b - a) clamped to 0..1, through the ease-in-out curve: exactly 0 up to a,
// exactly 1 from b.
double demoPhase(double t, double a, double b);

// The drawing surface of one demo frame: the painter (already scaled to design units), the
// colours and the routines the scenes share.
class DemoCanvas {
public:
    DemoCanvas(QPainter& painter, const FeatureDemoColors& colors)
        : m_painter(painter)
        , m_colors(colors)
    {
    }

    QPainter& painter() const { return m_painter; }
    const FeatureDemoColors& colors() const { return m_colors; }

    // Strokes `path` with rounded caps and joins.
    void stroke(const QPainterPath& path, const QColor& color, double width) const;
    void line(QPointF from, QPointF to, const QColor& color, double width, Qt::PenCapStyle cap = Qt::RoundCap) const;
    void fill(const QPainterPath& path, const QColor& color) const;
    void fillRounded(const QRectF& rect, double radius, const QColor& color) const;
    void fillCircle(QPointF centre, double radius, const QColor& color) const;
    void strokeCircle(QPointF centre, double radius, const QColor& color, double width) const;

    // Card with shadow; ruled lines at top + 34, + 60 ... while above bottom - 8.
    void paintCard(const QRectF& rect, bool lines = true) const;
    // Up to two lines centred on `centre`, cut with an ellipsis; nothing for empty text.
    void paintLabel(const QString& text, QPointF centre, double maxWidth) const;
    // A pen leaning up and to the left with its tip on the point.
    void paintPenCursor(QPointF point, const QColor& body = QColor::fromRgba(demo::coral)) const;
    // A finger on the glass, with a ripple while 0 < ripple < 1.
    void paintTouchIndicator(QPointF point, double ripple = 0) const;
    // A small document page scaled to the rect.
    void paintMiniPage(const QRectF& rect) const;
    // Card and inset panel; saves the painter and clips it to the panel. The caller restores.
    void paintViewport() const;

private:
    QPainter& m_painter;
    const FeatureDemoColors& m_colors;
};

// A line of handwriting: seven humps of uneven height above the baseline through `start`.
QPainterPath handwritingWavePath(QPointF start, double width, double amplitude = 14);

} // namespace brivane
