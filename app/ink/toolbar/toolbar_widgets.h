#pragma once

// The small pieces the ink toolbar is made of: the theme colours and glyphs it draws with, the
// card shadows, the tool button with its caption, the tool picture, plain icon buttons, the
// colour swatch and the toast that names a new tool. Each paints itself from the theme of the
// window it sits in (the light theme where none is installed).

#include "app/ink/toolbar/material_glyphs.h"
#include "app/notebook/ink_enums.h"
#include "app/ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace brivane {

// The app's two card shadows under a rounded rectangle.
void paintCardShadows(QPainter& painter, const QRectF& rect, double radius, const QWidget* context);

// Paints an icon into a square; the widget is the one being painted (for its theme).
using IconPainter = std::function<void(QPainter& painter, const QRectF& square, const QWidget* context)>;
// A glyph in a theme colour, or in `color`; a colour of its own that does not stand out from the
// tool button's fill by 3:1 is ringed in the theme's on-surface colour.
IconPainter glyphIconPainter(MaterialGlyph glyph, std::function<QColor(const QWidget*)> color = {});
// A tool's picture: its colour made opaque (ringed as above when too close to the fill), a theme
// colour when none is given.
IconPainter toolIconPainter(InkTool tool, InkPenType penType, std::optional<qint64> color);

// What a tool button's icon sits on: the selection fill when selected, else the toolbar's card.
QColor toolButtonFill(const AppColorScheme& scheme, bool selected);
// The ring the icon parts in a tool's own colour get on that fill: none when the colour stands
// out from it by 3:1, else the scheme's on-surface colour.
std::optional<QColor> toolColorOutline(const AppColorScheme& scheme, const QColor& color, bool selected);

// One tool of the toolbar: its icon (grown to 1.12 when selected, over 160 ms) and, unless
// compact, the caption below it. The tooltip names the tool with its letter; accessibility sees
// a button named by the caption with its selected (checked) state.
class ToolButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToolButton(QWidget* parent = nullptr);

    void setIcon(IconPainter icon, double size);
    void setCaption(const QString& caption);
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    double iconScale() const { return scale_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    IconPainter icon_;
    double iconSize_ = 28;
    double scale_ = 1.0;
    bool compact_ = false;
    QVariantAnimation* scaleAnimation_;
};

// A round icon button (40 x 40, 24 px glyph), or a flat text button when it has a label. A
// selected button shows its selected glyph; a disabled one is faded and takes no taps.
class ToolbarIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToolbarIconButton(MaterialGlyph glyph, QWidget* parent = nullptr);

    void setGlyph(MaterialGlyph glyph, double pixels = 24);
    void setSelectedGlyph(std::optional<MaterialGlyph> glyph);
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    // A label after the glyph in its own font (none: the theme's label style).
    void setLabel(const QString& label, std::optional<QFont> font = std::nullopt);
    QString label() const { return text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    QFont labelFont() const;

    MaterialGlyph glyph_;
    std::optional<MaterialGlyph> selectedGlyph_;
    double pixels_ = 24;
    std::optional<QFont> font_;
};

// A 36 x 36 colour swatch: a 24 px circle of the colour made opaque, ringed 3 px in the accent
// colour when selected, 1 px in the outline colour otherwise. Accessibility: a button named by
// its label with its selected state.
class ToolbarSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarSwatch(const QString& label, qint64 color, QWidget* parent = nullptr);

    qint64 color() const { return color_; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    qint64 color_;
};

// The toast under the toolbar: the title and, with the hint, "Tap again for options", on a
// contrasting rounded box. It fades in and slides down 6 px over 180 ms whenever the title
// changes. It never takes pointer input.
class ToolToast : public QWidget {
    Q_OBJECT
public:
    explicit ToolToast(QWidget* parent = nullptr);

    void setContent(const QString& title, bool hint);
    const QString& title() const { return title_; }
    bool showsHint() const { return hint_; }
    QString hintText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QFont hintFont() const;

    QString title_;
    bool hint_ = true;
    double value_ = 1.0;
    QVariantAnimation* appear_;
};

} // namespace brivane
