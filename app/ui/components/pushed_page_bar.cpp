#include "app/ui/components/pushed_page_bar.h"

#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/toolkit_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

namespace brivane {

PushedPageBar::PushedPageBar(std::function<void()> back, QWidget* parent)
    : QWidget(parent)
    , onBack_(std::move(back))
{
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(8, 8, 8, 8);
    back_ = appBarBackButton(QStringLiteral("en"), this);
    connect(back_, &QToolButton::clicked, this, [this] {
        if (onBack_)
            onBack_();
    });
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("pageTitle"));
    row_->addWidget(back_);
    row_->addWidget(title_, 1);
}

void PushedPageBar::addButton(QToolButton* button)
{
    button->setParent(this);
    row_->addWidget(button);
}

void PushedPageBar::restyle(const QString& title, const QString& localeName)
{
    const AppPalette& palette = appPaletteOf(this);
    title_->setText(title);
    styleLabel(title_, appThemeOrLight(this).appBarTitle, palette.title);
    back_->setToolTip(toolkitLabelsFor(QLocale(localeName)).back);
    for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        QPalette colours = button->palette();
        colours.setColor(QPalette::ButtonText, palette.title);
        button->setPalette(colours);
    }
}

} // namespace brivane
