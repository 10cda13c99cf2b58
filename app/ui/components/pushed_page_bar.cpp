/*
 * Builds the top bar of a pushed page and the column that holds it above a scroll area. The bar is
 * created with an empty title and default style, so restyle has to run before it shows its text
 * and colours, and again when the theme or language changes. A click on the arrow goes to the
 * callback given at construction.
 */
#include "app/ui/components/pushed_page_bar.h"

#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/toolkit_labels.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

namespace {
constexpr double kTitleMinScale = 0.8;
}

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
    // A long title in a narrow window first shrinks a little, then ends in "…", rather than
    // being cut mid-word by the buttons after it.
    title_ = new FitLineText(QString(), TextStyle{}, kTitleMinScale, this);
    title_->setObjectName(QStringLiteral("pageTitle"));
    row_->addWidget(back_);
    // The stretch gives the title all spare width, which keeps buttons added later at the far end.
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
    title_->setTextStyle(appThemeOrLight(this).appBarTitle.withColor(palette.title));
    title_->setAccessibleName(title);
    back_->setToolTip(toolkitLabelsFor(QLocale(localeName)).back);
    // Direct children are the back arrow and what addButton reparented to the bar. A button added
    // after this call keeps its own colour until the next restyle.
    for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        QPalette colours = button->palette();
        colours.setColor(QPalette::ButtonText, palette.title);
        button->setPalette(colours);
    }
}

PushedPageFrame buildPushedPage(QWidget* page, std::function<void()> back)
{
    // The page must not have a layout yet, as a widget accepts one only.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    PushedPageFrame frame;
    frame.bar = new PushedPageBar(std::move(back), page);
    outer->addWidget(frame.bar);
    frame.scroll = new QScrollArea(page);
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(frame.scroll, 1);
    return frame;
}

} // namespace brivane
