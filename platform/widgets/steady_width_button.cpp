#include "platform/widgets/steady_width_button.h"

#include <QFontMetrics>

#include <algorithm>

namespace brivane {

SteadyWidthButton::SteadyWidthButton(QWidget* parent)
    : QPushButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SteadyWidthButton::setWidthLabels(QStringList labels)
{
    labels_ = std::move(labels);
    updateGeometry();
}

QSize SteadyWidthButton::sizeHint() const
{
    // The push button's own hint fits the current text with the style's padding; the widest
    // label widens it by what that label needs beyond the text.
    QSize size = QPushButton::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& label : labels_)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    size.rwidth() += std::max(0, widest - metrics.horizontalAdvance(text()));
    return size;
}

} // namespace brivane
