/*
 * Provides the colours, the phase timing and the drawing routines that demo scenes are composed
 * from. Larger pieces such as cards, pens and mini pages are built from the small stroke and fill
 * helpers. Those helpers share one painter and keep a convention: whoever sets a pen or brush
 * switches it off again, so the next shape gets no stray outline or fill. paintViewport() is the
 * exception to leaving the painter as found, since its clip has to stay active for the caller's
 * drawing.
 */
#include "app/ui/art/feature_demo_kit.h"

#include "app/ui/art/easing.h"
#include "app/ui/art/internal/paint_support.h"
#include "app/ui/theme/app_theme.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane {

using namespace art;

FeatureDemoColors featureDemoColors(const AppTheme& theme)
{
    const AppColorScheme& scheme = theme.scheme;
    FeatureDemoColors colors;
    colors.card = scheme.surfaceContainerLowest;
    colors.line = scheme.outlineVariant;
    colors.ink = theme.dark ? scheme.onSurface : QColor::fromRgba(demo::navy);
    colors.muted = scheme.onSurfaceVariant;
    // Must come after muted is set, because the label style takes its colour from there.
    colors.label = theme.text.labelMedium.withWeight(700).withColor(colors.muted);
    return colors;
}

double demoPhase(double t, double a, double b)
{
    // An empty or reversed span would divide by zero or run backwards, so it becomes a step at b.
    // In a normal span such as 0.25 to 0.75, t = 0.5 is halfway and eases to 0.5.
    if (!(b > a))
        return t >= b ? 1 : 0;
    return kEaseInOut.transform(std::clamp((t - a) / (b - a), 0.0, 1.0));
}

void DemoCanvas::stroke(const QPainterPath& path, const QColor& color, double width) const
{
    m_painter.strokePath(path, roundPen(color, width));
}

void DemoCanvas::line(QPointF from, QPointF to, const QColor& color, double width, Qt::PenCapStyle cap) const
{
    m_painter.setPen(strokePen(color, width, cap, Qt::RoundJoin));
    m_painter.drawLine(from, to);
    m_painter.setPen(Qt::NoPen);
}

void DemoCanvas::fill(const QPainterPath& path, const QColor& color) const
{
    m_painter.fillPath(path, color);
}

void DemoCanvas::fillRounded(const QRectF& rect, double radius, const QColor& color) const
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    m_painter.fillPath(path, color);
}

void DemoCanvas::fillCircle(QPointF centre, double radius, const QColor& color) const
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    m_painter.drawEllipse(centre, radius, radius);
    m_painter.setBrush(Qt::NoBrush);
}

void DemoCanvas::strokeCircle(QPointF centre, double radius, const QColor& color, double width) const
{
    m_painter.setPen(roundPen(color, width));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawEllipse(centre, radius, radius);
    m_painter.setPen(Qt::NoPen);
}

void DemoCanvas::paintCard(const QRectF& rect, bool lines) const
{
    // The shadow is the same shape moved down three units and painted first, so the card leaves
    // only its lower rim showing.
    fillRounded(rect.translated(0, 3), 14, withAlpha(argb(demo::black), 0.06));
    fillRounded(rect, 14, m_colors.card);
    if (!lines)
        return;
    // For a rect from 14 to 206 the lines fall at 48, 74, 100, 126, 152 and 178; the next, 204, is
    // past the limit of 198.
    for (double y = rect.top() + 34; y < rect.bottom() - 8; y += 26)
        line(QPointF(rect.left() + 14, y), QPointF(rect.right() - 14, y), m_colors.line, 1);
}

void DemoCanvas::paintLabel(const QString& text, QPointF centre, double maxWidth) const
{
    if (text.isEmpty() || !(maxWidth > 0))
        return;
    const QFont font = m_colors.label.font();
    const QFontMetricsF metrics(font);
    QTextOption option(Qt::AlignHCenter);
    // Breaks inside a word when the word alone is wider than maxWidth, so a long word cannot stick
    // out.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);

    // Lay out freely; when more than two lines result, the second one takes the rest of the
    // text, cut with an ellipsis.
    QStringList shown;
    {
        QTextLayout layout(text, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The line's text length is known only once its width is set, so this must precede the
            // reads below.
            line.setLineWidth(maxWidth);
            if (shown.size() == 1) {
                // Starts at the second line's first character and runs to the end of the text, so
                // the ellipsis appears only if the remainder does not fit.
                const QString rest = text.mid(line.textStart());
                shown << metrics.elidedText(rest.trimmed(), Qt::ElideRight, maxWidth);
                break;
            }
            shown << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    const double lineHeight = m_colors.label.lineSpacing();
    const double height = lineHeight * shown.size();
    m_painter.setPen(m_colors.label.color);
    m_painter.setFont(font);
    // Centres the whole block: two lines of height 16 around y = 100 start at 84.
    double y = centre.y() - height / 2;
    for (const QString& line : shown) {
        const QRectF box(centre.x() - maxWidth / 2, y, maxWidth, lineHeight);
        // The text is already broken into lines, so single-line drawing keeps Qt from wrapping it
        // again.
        m_painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
    m_painter.setPen(Qt::NoPen);
}

void DemoCanvas::paintPenCursor(QPointF point, const QColor& body) const
{
    m_painter.save();
    m_painter.translate(point);
    // Qt takes degrees, and a negative angle turns anticlockwise on screen; -0.7 radians is about
    // -40 degrees. The tip is at the origin after the translation, so the pen pivots around it and
    // the tip stays on the point.
    m_painter.rotate(-0.7 * 180 / std::numbers::pi);
    fillRounded(QRectF(QPointF(-4, -46), QPointF(4, -8)), 3, body);
    QPainterPath tip;
    tip.moveTo(-4, -8);
    tip.lineTo(0, 0);
    tip.lineTo(4, -8);
    tip.closeSubpath();
    fill(tip, m_colors.ink);
    m_painter.restore();
}

void DemoCanvas::paintTouchIndicator(QPointF point, double ripple) const
{
    const QColor coral = argb(demo::coral);
    fillCircle(point, 10, withAlpha(coral, 0.3));
    strokeCircle(point, 10, coral, 2);
    // The ring grows and fades together: at ripple 0.5 its radius is 17 and its opacity 0.5. At 0
    // and 1 nothing is drawn.
    if (ripple > 0 && ripple < 1)
        strokeCircle(point, 10 + 14 * ripple, withAlpha(coral, 1 - ripple), 2);
}

void DemoCanvas::paintMiniPage(const QRectF& rect) const
{
    const double w = rect.width(), h = rect.height();
    // Margins, line positions and stroke widths are all fractions of the rect, so the page looks
    // alike at any size.
    const double L = rect.left() + 0.1 * w, T = rect.top() + 0.1 * h, W = 0.8 * w;
    m_painter.fillRect(rect.translated(0, 2), withAlpha(argb(demo::black), 0.08));
    m_painter.fillRect(rect, m_colors.card);
    line(QPointF(L, T), QPointF(L + 0.6 * W, T), m_colors.ink, 0.03 * h);
    const QColor text = withAlpha(m_colors.muted, 0.55);
    for (int k = 0; k < 7; ++k) {
        const double y = rect.top() + (0.2 + 0.075 * k) * h;
        const double end = L + (k % 2 == 0 ? W : 0.85 * W);
        // The highlight band goes under the third text line, so it has to be drawn before that
        // line.
        if (k == 2)
            line(QPointF(L, y), QPointF(end, y), withAlpha(argb(demo::gold), 0.55), 0.045 * h);
        line(QPointF(L, y), QPointF(end, y), text, 0.018 * h);
    }
    stroke(handwritingWavePath(QPointF(L, rect.top() + 0.85 * h), 0.7 * W, 0.07 * h), argb(demo::coral), 0.013 * h);
}

void DemoCanvas::paintViewport() const
{
    // Painted before the clip is set, because the card reaches eight units beyond the panel on
    // every side.
    paintCard(QRectF(QPointF(20, 14), QPointF(280, 206)), false);
    const QRectF panel(QPointF(28, 22), QPointF(272, 198));
    fillRounded(panel, 8, withAlpha(m_colors.line, 0.7));
    m_painter.save();
    QPainterPath clip;
    clip.addRoundedRect(panel, 8, 8);
    m_painter.setClipPath(clip, Qt::IntersectClip);
}

QPainterPath handwritingWavePath(QPointF start, double width, double amplitude)
{
    QPainterPath path;
    path.moveTo(start);
    for (int j = 1; j <= 60; ++j) {
        // The sine is zero at j = 0 and j = 60, so the line starts and ends on the baseline, with
        // seven humps between.
        const double hump = std::abs(std::sin(7 * std::numbers::pi * j / 60.0));
        // Varies the height between 0.6 and 1.0 of the amplitude. It depends only on j, so the
        // shape is the same in every frame and does not flicker.
        const double unevenness = 0.6 + 0.4 * std::abs(std::sin(0.9 * j));
        path.lineTo(start.x() + width * j / 60.0, start.y() - hump * amplitude * unevenness);
    }
    return path;
}

} // namespace brivane
