#pragma once

// The small controls that screens share, painted from the palette: PillButton (a filled
// stadium button), LinkText and LinkRow (tappable texts with the arrow glyph), TintChip (a
// coloured label) and HeaderIconButton (the bell of the screen headers). Taps arrive as
// clicked(); a disabled control takes none. Selectable chips are the toolkit's ChipButton
// (platform/widgets/chips.h), which the theme's widget style colours from the palette.

#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_palette.h"

#include <QAbstractButton>

namespace brivane {

namespace components {
class ColorTransition;
class SoftShadowEffect;
} // namespace components

// The colours of a pill button on `palette`: the accent fill and the on-primary label; while
// disabled the fill fades towards the background and the label is translucent.
struct PillColors {
    QColor fill;
    QColor label;
};
PillColors pillButtonColors(const AppPalette& palette, bool enabled);

// Its colours follow the theme of the window it sits in, also when the theme changes.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PillButton(const QString& label, QWidget* parent = nullptr);

    // Lucide glyphs before (19 px) and after (17 px) the label; 0 for none.
    void setLeadingIcon(char32_t glyph);
    void setTrailingIcon(char32_t glyph);
    char32_t trailingIcon() const { return trailing_; }
    void setHeight(int height);
    void setShadow(bool shadow);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();

    char32_t leading_ = 0;
    char32_t trailing_ = 0;
    int height_ = 48;
    bool shadow_ = false;
    components::ColorTransition* fill_;
    components::SoftShadowEffect* shadowEffect_ = nullptr;
};

// A compact tappable row: the label in the link colour (underlined on request) and the arrow.
class LinkText : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkText(const QString& label, bool underline = false, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool underline_;
};

// A full-width tappable row on a filled surface: the label and the arrow at the end.
class LinkRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkRow(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    components::ColorTransition* fill_;
};

class TintChip : public QWidget {
public:
    TintChip(const QString& label, AppTint tint, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    AppTint tint_;
};

class HeaderIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HeaderIconButton(const QString& tooltip = {}, QWidget* parent = nullptr);
    // The bell by default; other glyphs for the same kind of button.
    void setGlyph(char32_t glyph);

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t glyph_ = icons::bell;
};

} // namespace brivane
