#pragma once

// What the shared components have in common underneath: icon glyphs and their font, colours
// that follow a target over a short time (implicit animation, skipped under reduced motion),
// a soft shadow drawn around a widget's rounded shape, and the ink overlay of tappable shapes.

#include "app/ui/theme/app_fonts.h"   // glyphText
#include "app/ui/theme/text_styles.h" // BoxShadow

#include <QColor>
#include <QFont>
#include <QGraphicsEffect>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QPainter;
class QVariantAnimation;
class QWidget;

namespace brivane::components {

// The icon fonts the app carries: Lucide, and Material Icons filled or outlined.
enum class IconFace { lucide, material, materialOutlined };

// A font of the icon family at `pixels`, never filled in from a text face.
QFont iconFont(double pixels, IconFace face = IconFace::lucide);

// `color` moved `share` (0..1) of the way towards white, alpha kept.
QColor mixTowardsWhite(const QColor& color, double share);

// A colour that moves to each new target over `durationMs`, repainting its owner on every
// step. The first target, and every target while motion is reduced or the owner is hidden,
// is taken at once.
class ColorTransition : public QObject {
public:
    ColorTransition(QWidget* owner, int durationMs);

    QColor value() const { return value_; }
    QColor target() const { return target_; }
    bool isRunning() const;
    void setTarget(const QColor& target);

private:
    QWidget* owner_;
    QVariantAnimation* animation_;
    QColor from_;
    QColor value_;
    QColor target_;
    bool started_ = false;
};

// A 0..1 value that follows an on/off state the same way (selection pills and rings).
class ToggleTransition : public QObject {
public:
    ToggleTransition(QWidget* owner, int durationMs);

    double value() const { return value_; }
    bool isOn() const { return on_; }
    void setOn(bool on);

private:
    QWidget* owner_;
    QVariantAnimation* animation_;
    double value_ = 0;
    bool on_ = false;
    bool started_ = false;
};

// Shadows under the widget's rounded rectangle (its whole rect with `radius`, at most half its
// height), which may reach outside the widget. Each colour carries its shadow's alpha.
class SoftShadowEffect : public QGraphicsEffect {
public:
    explicit SoftShadowEffect(QObject* parent = nullptr);

    // One shadow without spread.
    void setShadow(const QColor& color, QPointF offset, double blur, double radius);
    // Box shadows drawn in order (the card shadows), each around the rectangle grown by its spread.
    void setShadows(std::vector<BoxShadow> shadows, double radius);
    // The first shadow's colour; invalid before any is set.
    QColor color() const { return shadows_.empty() ? QColor() : shadows_.front().color; }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    std::vector<BoxShadow> shadows_;
    double radius_ = 0;
};

// The hover and press overlay of a tappable shape, in `ink` at a low alpha.
void paintInkOverlay(QPainter& painter, const QPainterPath& shape, const QAbstractButton* button, const QColor& ink);
// A keyboard focus ring just outside `shape` when the button shows one.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QAbstractButton* button, const QColor& color);

} // namespace brivane::components
