/*
 * Puts a text style on existing labels and builds new wrapped or single-glyph ones. The functions
 * stack: styleCardLabel adds a style sheet to what styleLabel set, and plainWrappedLabel fixes the
 * text format of a wrappedLabel. Colours are written into the label as they are at the call, so a
 * label must be styled again after a theme change.
 */
#include "app/ui/components/label_style.h"

#include "app/ui/theme/app_fonts.h"

#include <QLabel>
#include <QPalette>

namespace brivane {

void styleLabel(QLabel* label, const TextStyle& style, std::optional<QColor> color)
{
    label->setFont(style.font());
    // palette() gives a copy to edit; the label changes its colour when the copy is set back.
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color.value_or(style.color));
    label->setPalette(colors);
    label->setForegroundRole(QPalette::WindowText);
}

void styleCardLabel(QLabel* label, const TextStyle& style)
{
    styleLabel(label, style);
    // Setting a sheet polishes the label again even when it is the same: screens restyle their
    // labels on every refresh.
    const QString sheet = QStringLiteral("color: %1;").arg(style.color.name(QColor::HexArgb));
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* plainWrappedLabel(const QString& text, QWidget* parent)
{
    QLabel* label = wrappedLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* glyphLabel(char32_t code, double pixels, QWidget* parent, const GlyphLook& look)
{
    auto* label = new QLabel(glyphText(code), parent);
    label->setFont(components::iconFont(pixels, look.face));
    if (look.color && look.colorInStyleSheet) {
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look.color->name()));
    } else if (look.color) {
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, *look.color);
        label->setPalette(colors);
    }
    // A zero alignment means the look names none, and the label keeps QLabel's default, left and
    // vertically centred.
    if (look.alignment.toInt() != 0)
        label->setAlignment(look.alignment);
    if (look.passesMouse)
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace brivane
