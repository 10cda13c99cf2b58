#include "platform/widgets/steady_width_button.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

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
    // The push button's own measure (the text's size grown by the style's padding) for each
    // label, the widest of them kept.
    QSize size = QPushButton::sizeHint();
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    for (const QString& label : labels_) {
        option.text = label;
        const QSize text = metrics.size(Qt::TextShowMnemonic, label);
        size.setWidth(
            std::max(size.width(), style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this).width()));
    }
    return size;
}

} // namespace brivane
