#pragma once

// What the pane's chrome widgets share: the theme they paint from, round icon buttons drawn
// with a glyph of the icon font, the thin separators, the floating pill with the card shadows,
// the previous/next page tooltips, and a menu built afresh each time its button is pressed.

#include "app/ui/components/component_support.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <optional>

class QMenu;

namespace brivane::pane {

// A round button showing one glyph of the icon font. Disabled, the glyph fades.
class GlyphButton : public QAbstractButton {
public:
    GlyphButton(char32_t glyph, int glyphPixels, int diameter, QWidget* parent = nullptr);

    void setGlyph(char32_t glyph);
    char32_t glyph() const { return glyph_; }
    // The glyph's colour; unset, the theme's on-surface-variant colour.
    void setGlyphColor(std::optional<QColor> color);
    const std::optional<QColor>& glyphColor() const { return color_; }
    // Sets the tooltip and the accessible name together.
    void setLabel(const QString& label);

    QSize sizeHint() const override { return {diameter_, diameter_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    char32_t glyph_;
    int glyphPixels_;
    int diameter_;
    std::optional<QColor> color_;
};

// One line of text drawn whole: when it is wider than the widget, the drawing is scaled down
// uniformly until it fits, never cut.
class ScaledDownLabel : public QWidget {
public:
    explicit ScaledDownLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setTextStyle(const TextStyle& style);
    // The factor the text is drawn at in the current width (1 when it fits).
    double shownScale() const;
    double naturalWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    TextStyle style_;
};

// A line `thickness` thick and `length` long in the outline-variant colour.
class SeparatorLine : public QWidget {
public:
    SeparatorLine(Qt::Orientation orientation, int length, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A pill (corner radius 24) in the surface-container-lowest colour with the card shadows; its
// layout holds the controls.
class PillSurface : public QWidget {
public:
    explicit PillSurface(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyle();

    components::SoftShadowEffect* shadow_;
};

// Pressing `button` builds a new menu, lets `fill` add its entries and pops it up below the
// button; the menu deletes itself once closed. Gives the menu shown now (for tests), if any.
class MenuOnPress : public QObject {
public:
    MenuOnPress(QAbstractButton* button, std::function<void(QMenu&)>* fill);

    QMenu* shown() const;

private:
    void open();

    QAbstractButton* button_;
    std::function<void(QMenu&)>* fill_;
    QPointer<QMenu> menu_;
};

} // namespace brivane::pane
