#pragma once

// Icon tiles and the slanted handwriting text. TintIconTile fills a rounded square with a
// diagonal gradient of a pastel tint and shows the icon in the tint's icon colour;
// ColorIconTile does the same for any colour, with a white or dark icon chosen by the colour's
// estimated brightness. SlantedText draws each line of a text leaning like handwriting.

#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/text_style.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace brivane {

// Whether a colour reads as dark: its relative luminance L with (L + 0.05)^2 <= 0.15.
bool isDarkColor(const QColor& color);
// The icon colour on a ColorIconTile: white on dark colours, else the dark ink 0xFF1B2140.
QColor iconColorOn(const QColor& color);

class TintIconTile : public QWidget {
public:
    TintIconTile(char32_t icon, AppTint tint, int edge, QWidget* parent = nullptr);

    void setIcon(char32_t icon);
    void setTint(AppTint tint);
    QSize sizeHint() const override { return {edge_, edge_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t icon_;
    AppTint tint_;
    int edge_;
};

class ColorIconTile : public QWidget {
public:
    ColorIconTile(char32_t icon, QColor color, int edge, QWidget* parent = nullptr);

    void setColor(QColor color);
    QSize sizeHint() const override { return {edge_, edge_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t icon_;
    QColor color_;
    int edge_;
};

// The handwriting style (Kalam, weight 300, line height 1.55) at a size, in the given colour.
TextStyle handwritingStyle(double size, const QColor& color);

class SlantedText : public QWidget {
public:
    // Without a colour the palette's title ink is used.
    SlantedText(QString text, double fontSize, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(std::optional<QColor> color);
    QString text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextStyle style() const;

    QString text_;
    double fontSize_;
    std::optional<QColor> color_;
};

// tan(-0.16): the horizontal skew of each slanted line.
inline constexpr double kSlantSkew = -0.16137946073521095;

} // namespace brivane
