#pragma once

// Text that keeps to its line budget in narrow windows: FitLineText shrinks one line within a
// minimum scale and then ellipsises; FitTitleText shrinks a title on one line and then wraps it
// onto two at a smaller size; MetaLine joins short facts with " · " and stacks them when many
// cannot fit; VariantText and PrefixedVariantLine pick the longest variant of a text that fits.
// Widths are measured with measureTextWidth in the widget's effective style.

#include "app/ui/theme/text_style.h"

#include <QStringList>
#include <QTextOption>
#include <QWidget>

#include <optional>

class QPainter;

namespace brivane {

// The widget's default text style merged with `style` (family and colour where the style has
// none); weight 700 on top while bold text is requested.
TextStyle effectiveTextStyle(const QWidget* context, const TextStyle& style);
// The width of `text` on one line, unlimited, in the effective style.
double measureTextWidth(const QWidget* context, const QString& text, const TextStyle& style);

// Paints one line of `text` in `box` as FitLineText shows it: shrunk within `minScale` of the
// style's size, then cut with an ellipsis.
void paintFittedLine(QPainter& painter, const QRectF& box, const QString& text, const TextStyle& style, double minScale,
                     Qt::Alignment alignment = Qt::AlignLeading);
// The lines of `text` in `font` at `width`, at most `most`, the last one cut with an ellipsis
// when text is left over.
QStringList wrappedTextLines(const QString& text, const QFont& font, double width, int most,
                             QTextOption::WrapMode wrap = QTextOption::WordWrap);

// Whether the platform asks for bold text. Linux desktops have no common setting for it, so it
// follows BRIVANE_BOLD_TEXT ("1", "true", "yes", "on"); the setter overrides that (nullopt: back
// to the environment).
bool boldTextRequested();
void setBoldTextRequested(std::optional<bool> requested);

class FitLineText : public QWidget {
public:
    explicit FitLineText(QString text = {}, TextStyle style = {}, double minScale = 0.7, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setTextStyle(const TextStyle& style);
    void setMinScale(double scale);
    void setAlignment(Qt::Alignment alignment);
    QString text() const { return text_; }

    // What the current width shows: the font factor and whether the end is cut.
    double shownScale() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    TextStyle style_;
    double minScale_;
    Qt::Alignment alignment_ = Qt::AlignLeading;
};

class FitTitleText : public QWidget {
public:
    // Without a style the widget's own font is the base (22 px when it has no pixel size).
    explicit FitTitleText(QString text = {}, std::optional<TextStyle> style = std::nullopt, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setTextStyle(std::optional<TextStyle> style);
    QString text() const { return text_; }

    struct Fit {
        double size;
        bool wraps;
    };
    // The size and form for a space; an infinite height leaves only the width to fit.
    Fit fitFor(double width, double height) const;
    Fit shownFit() const { return fitFor(width(), height()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextStyle baseStyle() const;

    QString text_;
    std::optional<TextStyle> style_;
};

class MetaLine : public QWidget {
public:
    explicit MetaLine(QStringList facts = {}, TextStyle style = {}, double minScale = 0.7, QWidget* parent = nullptr);

    void setFacts(const QStringList& facts);
    void setTextStyle(const TextStyle& style);
    bool stacksAt(double width) const;
    bool isStacked() const { return stacksAt(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    QStringList facts_;
    TextStyle style_;
    double minScale_;
    int builtFor_ = -1; // 0: one line, 1: stacked
};

class VariantText : public QWidget {
public:
    // Variants of one text, longest first.
    explicit VariantText(QStringList variants = {}, TextStyle style = {}, QWidget* parent = nullptr);

    void setVariants(const QStringList& variants);
    void setTextStyle(const TextStyle& style);
    // The variant shown in a width, and the factor it is scaled down by when even it is wider.
    int variantFor(double width) const;
    double scaleFor(double width) const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList variants_;
    TextStyle style_;
};

// The index of the first variant whose one-line width fits `available`, else the last one.
int chooseVariant(const QWidget* context, const QStringList& variants, const TextStyle& style, double available);

class PrefixedVariantLine : public QWidget {
public:
    PrefixedVariantLine(QString prefix, QStringList variants, TextStyle style, QString separator, QColor separatorColor,
                        QWidget* parent = nullptr);

    void setPrefix(const QString& prefix);
    void setVariants(const QStringList& variants);
    // The variant chosen for a width: the full width without a prefix, else the width less 56
    // and the separator, so the prefix always keeps 56 pixels.
    int variantFor(double width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString prefix_;
    QStringList variants_;
    TextStyle style_;
    QString separator_;
    QColor separatorColor_;
};

} // namespace brivane
