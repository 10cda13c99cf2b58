#pragma once

// The look of the toolkit widgets in this folder: colours and font families, handed in by the
// app (which owns the palette) and kept on a window; every widget inside reads the style of
// its nearest ancestor that carries one, or the neutral defaults below.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QVariant>

class QPainter;
class QRectF;
class QObject;
class QWidget;

namespace brivane {

struct WidgetStyle {
    bool dark = false;
    // Surfaces and lines.
    QColor background{0xF5, 0xF5, 0xF5};
    QColor surface{0xFF, 0xFF, 0xFF};      // cards, dialogs, sheets, chips
    QColor line{0xE0, 0xE0, 0xE0};         // card borders, dividers
    QColor fieldLine{0xD0, 0xD0, 0xD0};    // borders of chips, outlined and segmented buttons
    QColor controlMuted{0xC8, 0xC8, 0xC8}; // sheet drag handle
    QColor shadow{0, 0, 0};                // shadow base; alpha applied where used
    QColor scrim{0, 0, 0, 0x8A};           // behind modal dialogs and sheets
    // Text.
    QColor title{0x20, 0x20, 0x20};
    QColor secondaryText{0x55, 0x55, 0x55};
    QColor caption{0x77, 0x77, 0x77};
    QColor accent{0x30, 0x40, 0x90}; // text buttons
    // Accents.
    QColor primary{0x30, 0x40, 0x90}; // filled buttons, selected chips and segments
    QColor onPrimary{0xFF, 0xFF, 0xFF};
    QColor fab{0x30, 0x40, 0x90};
    QColor onFab{0xFF, 0xFF, 0xFF};
    // Navigation rail and bar.
    QColor navBackground{0x20, 0x28, 0x40};
    QColor navIndicator{0x60, 0x60, 0x90};
    QColor navText{0xF0, 0xF0, 0xF0};
    // Snack bars.
    QColor snackBackground{0x20, 0x28, 0x40};
    QColor snackText{0xFF, 0xFF, 0xFF};
    QColor snackAction{0xC0, 0xC0, 0xFF};
    // Font families: interface text, dialog titles, icon glyphs.
    QString textFamily;
    QString titleFamily;
    QString iconFamily;

    // A font of the text family at `pixels` logical pixels and the given weight (100..900).
    QFont textFont(double pixels, int weight = 400) const;
    QFont titleFont(double pixels) const;
    QFont iconFont(double pixels) const;
};

// The value of the object's dynamic property `name` (one set with setProperty and declared by no
// class), or an invalid QVariant when it has none. Faster than QObject::property, which searches
// every property the object's classes declare before the dynamic ones: the way to ask each
// ancestor for a value that only one of them holds.
QVariant dynamicPropertyOf(const QObject* object, const char* name);

// Keeps the style on the window (or any widget) and repaints what is inside it.
void setWidgetStyle(QWidget* root, const WidgetStyle& style);
// The style of the nearest ancestor (the widget itself included) that carries one, else the
// defaults.
const WidgetStyle& widgetStyleOf(const QWidget* widget);

// Whether the widget should show a focus ring: it has the focus and the window's focus last
// moved by keyboard (a click or an opening sheet does not ring).
bool showsFocusRing(const QWidget* widget);

// A font of `family` whose size is `pixels` logical pixels, fractional sizes kept.
QFont fontWithPixelSize(const QString& family, double pixels, int weight = 400);

// A soft shadow under a rounded rectangle, approximated with stacked translucent outlines:
// `color` carries the shadow's alpha, `blur` how far it spreads.
void paintSoftShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color, QPointF offset,
                     double blur);

// A floating surface (dialog card, snack bar): its soft shadow, then the rounded rectangle filled
// with `fill`. `shadow` carries the shadow's alpha.
void paintFloatingSurface(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                          const QColor& shadow, QPointF shadowOffset, double blur);

} // namespace brivane
