#include "app/ui/components/label_style.h"

#include <QLabel>
#include <QPalette>

namespace brivane {

void styleLabel(QLabel* label, const TextStyle& style, std::optional<QColor> color)
{
    label->setFont(style.font());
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

} // namespace brivane
