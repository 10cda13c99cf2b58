#pragma once

// The surfaces that screens share: SurfaceCard, a rounded surface with a 1-px border, tappable
// as a whole when asked, with an optional soft shadow or gradient; and SectionCard, a titled
// SurfaceCard with an optional icon and trailing element above its body.

#include <QAbstractButton>
#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace brivane {

class FitLineText;

namespace components {
class ColorTransition;
class SoftShadowEffect;
} // namespace components

// Tappable only once setTappable(true): then a click, Enter or Space emits clicked().
class SurfaceCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit SurfaceCard(QWidget* content = nullptr, QWidget* parent = nullptr);

    // The card owns the content; it is laid out inside the inner spacing.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    void setPadding(const QMargins& padding);
    void setPadding(int padding) { setPadding(QMargins(padding, padding, padding, padding)); }
    // Unset colours follow the palette (card surface, line).
    void setBackground(std::optional<QColor> color);
    void setBorderColor(std::optional<QColor> color);
    void setRadius(double radius);
    double radius() const { return radius_; }
    void setTappable(bool tappable);
    bool isTappable() const { return tappable_; }
    void setShadow(bool shadow);
    bool hasShadow() const { return shadow_; }
    // Painted behind a transparent surface, in the card's own box (object bounding mode).
    void setGradient(std::optional<QLinearGradient> gradient);

    QColor shownBackground() const;
    QColor shownBorder() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    // Whether the focused card rings its whole shape; a card whose focus can rest on a part it
    // paints itself rings that part instead.
    virtual bool ringsWholeCard() const { return true; }

private:
    void restyle();

    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    std::optional<QColor> background_;
    std::optional<QColor> border_;
    std::optional<QLinearGradient> gradient_;
    double radius_ = 18;
    bool tappable_ = false;
    bool shadow_ = false;
    components::ColorTransition* fill_;
    components::ColorTransition* line_;
    components::SoftShadowEffect* shadowEffect_ = nullptr;
};

class SectionCard : public SurfaceCard {
    Q_OBJECT
public:
    SectionCard(const QString& title, QWidget* body, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // A Lucide glyph before the title (20 px); 0 for none.
    void setIcon(char32_t glyph);
    void setTrailing(QWidget* trailing);
    void setHeaderGap(int gap);
    // With expand the body fills the card's remaining height.
    void setExpand(bool expand);
    QWidget* body() const { return body_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyle();

    QVBoxLayout* column_;
    QHBoxLayout* header_;
    QLabel* icon_;
    QWidget* iconGap_;
    FitLineText* title_;
    QPointer<QWidget> trailing_;
    QWidget* body_;
    bool expand_ = false;
};

} // namespace brivane
