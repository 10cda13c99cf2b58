#pragma once

// A push button in the app's look, painted from the widget style: filled (primary fill),
// outlined (surface with a line border) or text (accent label on no fill). Stadium-shaped,
// with an optional leading icon glyph. Being a QPushButton it takes part in a dialog's default
// button and Enter handling.

#include <QColor>
#include <QPushButton>

#include <optional>

namespace brivane {

class ThemedButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { filled, outlined, text };

    explicit ThemedButton(const QString& text, Kind kind = Kind::filled, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    // A glyph of the style's icon font shown before the label.
    void setIconGlyph(const QString& glyph);
    // Label colour in place of the kind's own (snack bar actions use it).
    void setLabelColor(std::optional<QColor> color);
    // Fill of a filled button in place of the style's primary colour.
    void setFillColor(std::optional<QColor> color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    Kind kind_;
    QString glyph_;
    std::optional<QColor> labelColor_;
    std::optional<QColor> fillColor_;
};

} // namespace brivane
