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

} // namespace brivane
