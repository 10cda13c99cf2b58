/*
 * Paints a book-like cover in layers and hosts it in a widget. paintCoverArt clips to the rounded
 * outline, then draws the backdrop, the spine and the title label in that order, each over the one
 * before. The widget keeps the preset, background and title, and its setters only store a value
 * and request a repaint, so the drawing happens in paintEvent. The shadows come from a graphics
 * effect outside that painting and are refreshed on show and on theme changes.
 */
#include "app/library/cover_art.h"

#include "app/library/cover_painters.h"
#include "app/ui/art/landscape_painter.h"
#include "app/ui/components/component_support.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/text_style.h"
#include "app/ui/theme/text_styles.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace brivane {

namespace {

// The label's geometry and its text layout both use these values, so text and label stay aligned
// when one changes.
constexpr double kLabelWidthShare = 0.72;
constexpr double kLabelPaddingX = 8;
constexpr double kLabelPaddingY = 6;
constexpr int kLabelMaxLines = 2;

TextStyle titleStyle()
{
    TextStyle style;
    style.family = fonts::dmSerifText;
    style.size = 12.5;
    style.lineHeight = 1.2;
    style.color = QColor::fromRgba(0xFF1B2140);
    return style;
}

// The title's lines within `width`, at most two, the last cut with an ellipsis when the text
// runs on.
QStringList titleLines(const QString& title, const QFont& font, double width)
{
    QStringList lines;
    QTextLayout layout(title, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // On the last allowed line, everything from its start is taken, not just what fits, so
        // that elidedText can see the overflow and add the ellipsis. Text that fits comes back
        // whole.
        if (lines.size() == kLabelMaxLines - 1) {
            const QString rest = title.mid(line.textStart()).simplified();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void paintBackdrop(QPainter& painter, QSizeF size, const CoverPreset& preset, const std::optional<CoverLayer>& layer)
{
    const QRectF box(QPointF(0, 0), size);
    if (layer) {
        if (layer->image.isNull()) {
            painter.fillRect(box, layer->color);
            return;
        }
        // Cover the box: scale by the larger ratio and crop what overflows, centred.
        const QSizeF image = layer->image.size();
        // A 400x300 image on a 200x280 box gives ratios 0.5 and 0.933. The larger wins, so about
        // 214x300 image pixels are shown, starting at x = 93.
        const double scale = std::max(size.width() / image.width(), size.height() / image.height());
        const QSizeF shown(size.width() / scale, size.height() / scale);
        const QRectF source(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, layer->image, source);
        painter.restore();
        return;
    }
    // The landscape fills the cover by itself, so the preset's gradient and pattern are skipped.
    if (preset.pattern == CoverPattern::mountains) {
        LandscapePainter(mountainsLandscape()).paint(painter, size);
        return;
    }
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(preset.startColor));
    gradient.setColorAt(1, QColor::fromRgba(preset.endColor));
    painter.fillRect(box, gradient);
    CoverPatternPainter(preset.pattern).paint(painter, size);
}

void paintTitle(QPainter& painter, QSizeF size, const QString& title)
{
    const TextStyle style = titleStyle();
    const QFont font = style.font();
    // Clamped because a cover under about 22 wide would give a negative width; one 200 wide leaves
    // 128 for text.
    const double textWidth = std::max(0.0, kLabelWidthShare * size.width() - 2 * kLabelPaddingX);
    const QStringList lines = titleLines(title, font, textWidth);
    const double lineHeight = style.lineSpacing();
    // The label's height follows from the wrapped lines, so wrapping has to come first.
    const QRectF label = coverTitleRect(size, lines.size() * lineHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(QColor(Qt::white), 0.92));
    painter.drawRoundedRect(label, kCoverRadius, kCoverRadius);
    painter.setFont(font);
    painter.setPen(style.color);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF row(label.left() + kLabelPaddingX, label.top() + kLabelPaddingY + i * lineHeight, textWidth,
                         lineHeight);
        painter.drawText(row, Qt::AlignCenter | Qt::TextSingleLine, lines[i]);
    }
    painter.restore();
}

} // namespace

// The -1 to 1 alignment becomes a share of the free space through (1 + a) / 2. A 200x280 cover
// with 30 of text gives a 144x42 label at (30.8, 65.45).
QRectF coverTitleRect(QSizeF size, double textHeight)
{
    const double width = kLabelWidthShare * size.width();
    const double height = textHeight + 2 * kLabelPaddingY;
    const double x = (size.width() - width) * (1 + 0.1) / 2;
    const double y = (size.height() - height) * (1 - 0.45) / 2;
    return QRectF(x, y, width, height);
}

void paintCoverArt(QPainter& painter, QSizeF size, const CoverPreset& preset,
                   const std::optional<CoverLayer>& background, const QString& title)
{
    // The negated comparisons also turn away NaN, and no later step has to divide by an empty
    // size.
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), kCoverRadius, kCoverRadius);
    // Intersecting keeps a clip the caller has already set, where replacing it could paint outside
    // that area.
    painter.setClipPath(clip, Qt::IntersectClip);
    paintBackdrop(painter, size, preset, background);
    CoverSpinePainter(QColor::fromRgba(preset.endColor)).paint(painter, size);
    if (!title.isEmpty())
        paintTitle(painter, size, title);
    painter.restore();
}

// Only the preset's address is kept, so the preset must outlive the widget.
CoverArt::CoverArt(const CoverPreset& preset, QWidget* parent)
    : QWidget(parent)
    , preset_(&preset)
{
    setAttribute(Qt::WA_TranslucentBackground);
    applyShadows();
}

void CoverArt::setPreset(const CoverPreset& preset)
{
    // Compares identity, not content: an equal preset at another address still repaints.
    if (&preset == preset_)
        return;
    preset_ = &preset;
    update();
}

void CoverArt::setBackground(std::optional<CoverLayer> background)
{
    // CoverLayer has no equality operator, so each call repaints.
    background_ = std::move(background);
    update();
}

void CoverArt::setTitle(QString title)
{
    if (title == title_)
        return;
    title_ = std::move(title);
    update();
}

void CoverArt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCoverArt(painter, size(), *preset_, background_, title_);
}

void CoverArt::changeEvent(QEvent* event)
{
    // The card shadows are stronger in the dark theme.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyShadows();
    QWidget::changeEvent(event);
}

void CoverArt::showEvent(QShowEvent* event)
{
    applyShadows();
    QWidget::showEvent(event);
}

void CoverArt::applyShadows()
{
    // The effect is created once and then updated in place; the widget owns it after
    // setGraphicsEffect.
    if (!shadow_) {
        shadow_ = new components::SoftShadowEffect(this);
        setGraphicsEffect(shadow_);
    }
    const auto shadows = cardShadows(this);
    shadow_->setShadows({shadows.begin(), shadows.end()}, kCoverRadius);
}

} // namespace brivane
