/*
 * Fits text into the width a widget is given by shrinking it, cutting it with an ellipsis,
 * wrapping a title to two lines, stacking facts or switching to a shorter variant. The widgets
 * resolve their style through effectiveTextStyle() for measuring as well as painting, so that both
 * see the same font. The measured widths go to helpers such as fitLineScale() and fitTitleSize(),
 * which decide on the scale, size or form. Most widgets work this out afresh from their current
 * width at paint time; MetaLine instead builds child lines and remembers which form it built. Size
 * hints are based on the unshrunk text, while minimum widths are 0 so that layouts may squeeze
 * these widgets.
 */
#include "app/ui/components/fit_text.h"

#include "app/ui/fitted_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivane {

namespace {

// Empty means that the environment decides. Changing it triggers no layout or repaint here;
// widgets read it the next time they measure or paint.
std::optional<bool> boldOverride;

// Line height as a multiple of the font size. The fit test, heightForWidth() and the painting of
// titles all use it and must agree, or a title that was found to fit would be cut.
constexpr double kTitleLineHeight = 1.15;

double lineHeightOf(const TextStyle& style)
{
    // Rounded up, because widget heights are whole pixels and rounding down could shave the line.
    return std::ceil(style.lineSpacing());
}

Qt::Alignment horizontal(Qt::Alignment alignment)
{
    // Drops the vertical flags, since drawLine() adds its own vertical centring.
    return alignment & Qt::AlignHorizontal_Mask;
}

// One line of `text` in `box`, vertically centred, cut with an ellipsis when still too wide.
void drawLine(QPainter& painter, const QRectF& box, const QString& text, const TextStyle& style,
              Qt::Alignment alignment, bool elide = true)
{
    const QFont font = style.font();
    painter.setFont(font);
    painter.setPen(style.color);
    // The half pixel of tolerance stops rounding from cutting a text that just fits its box.
    const QString shown = elide ? QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width() + 0.5) : text;
    painter.drawText(box, horizontal(alignment) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

bool boldTextRequested()
{
    if (boldOverride)
        return *boldOverride;
    // Read afresh on each call while no override is set. Case and surrounding spaces do not
    // matter: " Yes " counts as on, while "0" or an unset variable does not.
    const QByteArray value = qgetenv("BRIVANE_BOLD_TEXT").trimmed().toLower();
    return value == "1" || value == "true" || value == "yes" || value == "on";
}

void setBoldTextRequested(std::optional<bool> requested)
{
    boldOverride = requested;
}

// Fills in what the style leaves open: the family and colour come from the context widget, but a
// family or valid colour already set is kept. Without a context the family stays empty and the
// colour falls back to black. Requested bold text replaces the weight, whatever it was.
TextStyle effectiveTextStyle(const QWidget* context, const TextStyle& style)
{
    TextStyle merged = style;
    if (merged.family.isEmpty() && context)
        merged.family = context->font().family();
    if (!merged.color.isValid())
        merged.color = context ? context->palette().color(QPalette::WindowText) : QColor(Qt::black);
    if (boldTextRequested())
        merged.weight = 700;
    return merged;
}

double measureTextWidth(const QWidget* context, const QString& text, const TextStyle& style)
{
    // Measures the merged style, so requested bold text counts with its greater width.
    return QFontMetricsF(effectiveTextStyle(context, style).font()).horizontalAdvance(text);
}

void paintFittedLine(QPainter& painter, const QRectF& box, const QString& text, const TextStyle& style, double minScale,
                     Qt::Alignment alignment)
{
    // The style is used as given, without filling in family, colour or weight, so callers pass one
    // that has been through effectiveTextStyle(). Text that is still too wide at the resulting
    // scale is cut by drawLine().
    const double scale = fitLineScale(QFontMetricsF(style.font()).horizontalAdvance(text), box.width(), minScale);
    drawLine(painter, box, text, style.withSize(style.size * scale), alignment);
}

// Breaks the text into at most `most` lines; with `most` at 0 the list is empty. Lines before the
// last allowed one hold what the layout put on them, trimmed.
QStringList wrappedTextLines(const QString& text, const QFont& font, double width, int most, QTextOption::WrapMode wrap)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < most) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line has to get its width before textLength() can tell how much text it holds.
        line.setLineWidth(width);
        // The last allowed line takes the whole remaining text, not just its own share, so the
        // ellipsis appears exactly when something is left over. With `most` at 2, a text that
        // would need four lines gives its first line and then the rest cut to one width.
        if (lines.size() == most - 1) {
            lines.append(
                QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// --- FitLineText ---

FitLineText::FitLineText(QString text, TextStyle style, double minScale, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , style_(std::move(style))
    , minScale_(minScale)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FitLineText::setText(const QString& text)
{
    text_ = text;
    updateGeometry();
    update();
}

void FitLineText::setTextStyle(const TextStyle& style)
{
    style_ = style;
    updateGeometry();
    update();
}

void FitLineText::setMinScale(double scale)
{
    minScale_ = scale;
    // The size hint is based on the full size, so a new scale limit needs no new layout.
    update();
}

void FitLineText::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

double FitLineText::shownScale() const
{
    return fitLineScale(measureTextWidth(this, text_, style_), width(), minScale_);
}

bool FitLineText::isElided() const
{
    const TextStyle style = effectiveTextStyle(this, style_);
    const TextStyle shown = style.withSize(style.size * shownScale());
    // Judged at the shrunken size, because a text that scaling alone makes fit is not cut.
    return QFontMetricsF(shown.font()).horizontalAdvance(text_) > width();
}

QSize FitLineText::sizeHint() const
{
    const TextStyle style = effectiveTextStyle(this, style_);
    // Rounded up with one pixel to spare, so a widget given exactly its hint does not have to
    // shrink its text: 80.2 asks for 82.
    return QSize(static_cast<int>(std::ceil(measureTextWidth(this, text_, style_))) + 1,
                 static_cast<int>(lineHeightOf(style)));
}

QSize FitLineText::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void FitLineText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The line box stays that of the full size, so rows of these lines keep their height.
    paintFittedLine(painter, QRectF(rect()), text_, effectiveTextStyle(this, style_), minScale_, alignment_);
}

// --- FitTitleText ---

FitTitleText::FitTitleText(QString text, std::optional<TextStyle> style, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , style_(std::move(style))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FitTitleText::setText(const QString& text)
{
    text_ = text;
    updateGeometry();
    update();
}

void FitTitleText::setTextStyle(std::optional<TextStyle> style)
{
    style_ = std::move(style);
    updateGeometry();
    update();
}

TextStyle FitTitleText::baseStyle() const
{
    if (style_)
        return effectiveTextStyle(this, *style_);
    TextStyle style;
    style.family = font().family();
    // pixelSize() is -1 for a font whose size was set in points; 22 then stands in.
    style.size = font().pixelSize() > 0 ? font().pixelSize() : 22.0;
    return effectiveTextStyle(this, style);
}

// Finds the size at which the title fits, on one line or wrapped. The choice of size is left to
// fitTitleSize(), which gets the one-line width and a test it can call for a candidate size.
FitTitleText::Fit FitTitleText::fitFor(double width, double height) const
{
    const TextStyle base = baseStyle();
    const double textWidth = QFontMetricsF(base.font()).horizontalAdvance(text_);
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = text_.split(spaces, Qt::SkipEmptyParts);
    const auto fits = [&](double size, bool wordsMustFit) {
        const TextStyle style = base.withSize(size);
        const QFont font = style.font();
        // Word wrapping does not break inside a word, so a size at which a single word is wider
        // than the line is turned down before any layout is done.
        if (wordsMustFit) {
            const QFontMetricsF metrics(font);
            for (const QString& word : words)
                if (metrics.horizontalAdvance(word) > width)
                    return false;
        }
        QTextLayout layout(text_, font);
        QTextOption option;
        option.setWrapMode(wordsMustFit ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        // A third line is enough to show that the text needs more than two, so the layout stops
        // there however long the title is.
        while (lines < 3) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        // Two lines at size 20 need 2 * 20 * 1.15 = 46, so that size fails in a height of 40.
        return lines <= 2 && lines * size * kTitleLineHeight <= height;
    };
    const FitTitleSize fit = fitTitleSize(textWidth, width, base.size, fits);
    return {fit.size, fit.wraps};
}

QSize FitTitleText::sizeHint() const
{
    const TextStyle base = baseStyle();
    return QSize(static_cast<int>(std::ceil(QFontMetricsF(base.font()).horizontalAdvance(text_))) + 1,
                 static_cast<int>(lineHeightOf(base)));
}

QSize FitTitleText::minimumSizeHint() const
{
    return QSize(0, static_cast<int>(lineHeightOf(baseStyle())));
}

int FitTitleText::heightForWidth(int width) const
{
    // The height is what is being asked for, so it must not limit the fit; the width alone
    // decides.
    const Fit fit = fitFor(width, std::numeric_limits<double>::infinity());
    if (!fit.wraps)
        return static_cast<int>(lineHeightOf(baseStyle()));
    // Space for two full lines whenever the title wraps: at size 18 that is 41.4, rounded up to
    // 42.
    return static_cast<int>(std::ceil(2 * fit.size * kTitleLineHeight));
}

void FitTitleText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Titles are drawn without an ellipsis, so the clip is what keeps overlong text inside the
    // widget.
    painter.setClipRect(rect());
    const TextStyle base = baseStyle();
    const Fit fit = shownFit();
    const TextStyle style = base.withSize(fit.size);
    if (!fit.wraps) {
        drawLine(painter, QRectF(rect()), text_, style, Qt::AlignLeading, false);
        return;
    }
    // Two lines at most; what does not fit is cut off without an ellipsis.
    const QFont font = style.font();
    QTextLayout layout(text_, font);
    QTextOption option;
    // Unlike plain word wrapping, this breaks a word that is wider than the line instead of
    // letting it run past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const double lineHeight = fit.size * kTitleLineHeight;
    // Centres the font's own height in the line box. At size 20 the box is 23; with a font height
    // of 24 the shift is -0.5, which puts the second line at 22.5.
    const double ascentShift = (lineHeight - QFontMetricsF(font).height()) / 2;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        line.setPosition(QPointF(0, i * lineHeight + ascentShift));
    }
    layout.endLayout();
    painter.setPen(style.color);
    // Drawn after endLayout(), from the lines that were really made: a short text may have given
    // just one.
    for (int i = 0; i < std::min(2, layout.lineCount()); ++i)
        layout.lineAt(i).draw(&painter, QPointF());
}

// --- MetaLine ---

MetaLine::MetaLine(QStringList facts, TextStyle style, double minScale, QWidget* parent)
    : QWidget(parent)
    , facts_(std::move(facts))
    , style_(std::move(style))
    , minScale_(minScale)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

void MetaLine::setFacts(const QStringList& facts)
{
    facts_ = facts;
    // Matches neither form (0 joined, 1 stacked), so rebuild() cannot return early and leave the
    // old text or style in the children.
    builtFor_ = -1;
    rebuild();
}

void MetaLine::setTextStyle(const TextStyle& style)
{
    style_ = style;
    builtFor_ = -1;
    rebuild();
}

bool MetaLine::stacksAt(double width) const
{
    // Measured as the joined line at full size; the lowest scale is passed along so that the
    // decision can take shrinking into account.
    return metaLineStacks(static_cast<int>(facts_.size()), measureTextWidth(this, metaLineJoined(facts_), style_),
                          width, minScale_);
}

// Replaces the child lines when the form for the current width differs from the one built: a
// single joined line, or one line per fact. The children are owned by this widget through its
// layout.
void MetaLine::rebuild()
{
    const int form = stacksAt(width()) ? 1 : 0;
    if (form == builtFor_)
        return;
    builtFor_ = form;
    while (QLayoutItem* item = layout()->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both have to go; otherwise old
        // lines would stay visible as children.
        delete item->widget();
        delete item;
    }
    const QStringList lines = form == 1 ? facts_ : QStringList{metaLineJoined(facts_)};
    for (const QString& line : lines)
        layout()->addWidget(new FitLineText(line, style_, minScale_));
    updateGeometry();
}

void MetaLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Returns at once unless the width has crossed the point where the form changes. That also
    // ends the loop in which a rebuild asks for a new height and the resulting resize comes back
    // here.
    rebuild();
}

QSize MetaLine::sizeHint() const
{
    return QSize(static_cast<int>(std::ceil(measureTextWidth(this, metaLineJoined(facts_), style_))) + 1,
                 heightForWidth(width()));
}

QSize MetaLine::minimumSizeHint() const
{
    return QSize(0, static_cast<int>(lineHeightOf(effectiveTextStyle(this, style_))));
}

int MetaLine::heightForWidth(int width) const
{
    const int line = static_cast<int>(lineHeightOf(effectiveTextStyle(this, style_)));
    // Stacked lines sit without spacing, so the heights simply add up: three facts with lines of
    // 20 need 60.
    return stacksAt(width) ? line * static_cast<int>(facts_.size()) : line;
}

// --- VariantText ---

int chooseVariant(const QWidget* context, const QStringList& variants, const TextStyle& style, double available)
{
    // Widths are gathered in the order of the list, so the returned index refers to `variants`.
    // Callers treat a negative index as nothing to show.
    std::vector<double> widths;
    for (const QString& variant : variants)
        widths.push_back(measureTextWidth(context, variant, style));
    return pickFittingVariant(widths, available);
}

VariantText::VariantText(QStringList variants, TextStyle style, QWidget* parent)
    : QWidget(parent)
    , variants_(std::move(variants))
    , style_(std::move(style))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VariantText::setVariants(const QStringList& variants)
{
    variants_ = variants;
    updateGeometry();
    update();
}

void VariantText::setTextStyle(const TextStyle& style)
{
    style_ = style;
    updateGeometry();
    update();
}

int VariantText::variantFor(double width) const
{
    return chooseVariant(this, variants_, style_, width);
}

double VariantText::scaleFor(double width) const
{
    const int index = variantFor(width);
    if (index < 0)
        return 1.0;
    const double measured = measureTextWidth(this, variants_[index], style_);
    // A chosen variant that is still too wide is shrunk to the exact width, with no lower limit:
    // 120 measured in a width of 90 gives 0.75. One that fits, or an unbounded width, stays at
    // 1.0.
    return measured > width && measured > 0 && std::isfinite(width) ? width / measured : 1.0;
}

QString VariantText::shownText() const
{
    const int index = variantFor(width());
    return index < 0 ? QString() : variants_[index];
}

QSize VariantText::sizeHint() const
{
    // The preferred width is that of the first variant, so the order of the list decides how much
    // room is asked for.
    const double widest = variants_.isEmpty() ? 0 : measureTextWidth(this, variants_.first(), style_);
    return QSize(static_cast<int>(std::ceil(widest)) + 1,
                 static_cast<int>(lineHeightOf(effectiveTextStyle(this, style_))));
}

QSize VariantText::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void VariantText::paintEvent(QPaintEvent*)
{
    if (variants_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle style = effectiveTextStyle(this, style_);
    // scaleFor() has already made the text fit, so no ellipsis is wanted here.
    drawLine(painter, QRectF(rect()), shownText(), style.withSize(style.size * scaleFor(width())), Qt::AlignLeading,
             false);
}

// --- PrefixedVariantLine ---

PrefixedVariantLine::PrefixedVariantLine(QString prefix, QStringList variants, TextStyle style, QString separator,
                                         QColor separatorColor, QWidget* parent)
    : QWidget(parent)
    , prefix_(std::move(prefix))
    , variants_(std::move(variants))
    , style_(std::move(style))
    , separator_(std::move(separator))
    , separatorColor_(separatorColor)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PrefixedVariantLine::setPrefix(const QString& prefix)
{
    prefix_ = prefix;
    updateGeometry();
    update();
}

void PrefixedVariantLine::setVariants(const QStringList& variants)
{
    variants_ = variants;
    updateGeometry();
    update();
}

int PrefixedVariantLine::variantFor(double width) const
{
    if (prefix_.isEmpty())
        return chooseVariant(this, variants_, style_, width);
    const double separator = measureTextWidth(this, separator_, style_);
    // Holds back 56 pixels for the prefix, besides the separator, before a variant is chosen. With
    // a width of 300 and a separator of 12, the variant is chosen for 232.
    return chooseVariant(this, variants_, style_, width - 56 - separator);
}

QSize PrefixedVariantLine::sizeHint() const
{
    double widest = variants_.isEmpty() ? 0 : measureTextWidth(this, variants_.first(), style_);
    // Asks for room to show the prefix in full, not just the 56 that variantFor() holds back.
    if (!prefix_.isEmpty())
        widest += measureTextWidth(this, prefix_, style_) + measureTextWidth(this, separator_, style_);
    return QSize(static_cast<int>(std::ceil(widest)) + 1,
                 static_cast<int>(lineHeightOf(effectiveTextStyle(this, style_))));
}

QSize PrefixedVariantLine::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void PrefixedVariantLine::paintEvent(QPaintEvent*)
{
    const int index = variantFor(width());
    // A prefix is still painted when there is no variant; the widget stays blank if both are
    // missing.
    if (index < 0 && prefix_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle style = effectiveTextStyle(this, style_);
    const QString variant = index < 0 ? QString() : variants_[index];
    const double w = width();
    if (prefix_.isEmpty()) {
        drawLine(painter, QRectF(0, 0, w, height()), variant, style, Qt::AlignLeading);
        return;
    }
    const QFontMetricsF metrics(style.font());
    const double separator = metrics.horizontalAdvance(separator_);
    // The variant is given its width before the prefix, so the prefix is the first to be cut. In a
    // width of 200 with a separator of 10, a variant of 80 and a prefix of 150, the variant keeps
    // 80 and the prefix gets 110. The inner max keeps the upper bound from going below 0, which
    // std::clamp does not allow.
    const double variantWidth = std::clamp(metrics.horizontalAdvance(variant), 0.0, std::max(0.0, w - separator));
    const double prefixWidth =
        std::clamp(metrics.horizontalAdvance(prefix_), 0.0, std::max(0.0, w - separator - variantWidth));
    drawLine(painter, QRectF(0, 0, prefixWidth, height()), prefix_, style, Qt::AlignLeft);
    // Drawn without an ellipsis: its box is its measured width, and cutting so short a piece would
    // leave nothing to read.
    drawLine(painter, QRectF(prefixWidth, 0, separator, height()), separator_, style.withColor(separatorColor_),
             Qt::AlignLeft, false);
    drawLine(painter, QRectF(prefixWidth + separator, 0, variantWidth, height()), variant, style, Qt::AlignLeft);
}

} // namespace brivane
