/*
 * Shows a centred title, with an optional back button above it, in the app's current language and
 * palette. The constructor only builds the widgets; retranslate() fills in text and colours when
 * the page is shown and again on each language or palette change.
 */
#include "app/shell/placeholder_pages.h"

#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"

#include "app/ui/components/app_bar_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

PlaceholderPage::PlaceholderPage(QString objectName, TitleOf title, std::function<void()> back, QWidget* parent)
    : QWidget(parent)
    , titleOf_(std::move(title))
    , title_(new QLabel)
{
    setObjectName(std::move(objectName));
    title_->setObjectName(QStringLiteral("pageTitle"));
    title_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // An empty function tests false, so back_ stays null and retranslate() has to check it.
    if (back) {
        back_ = appBarBackButton(QStringLiteral("en"));
        connect(back_, &QToolButton::clicked, this, std::move(back));
        layout->addWidget(back_, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    layout->addWidget(title_, 1);
}

QString PlaceholderPage::title() const
{
    return title_->text();
}

void PlaceholderPage::retranslate()
{
    try {
        title_->setText(titleOf_(appTextsOf(this)));
    } catch (const AppTextsNotInstalled&) {
        // The title keeps its old text; showEvent tries again the next time the page is shown.
        return; // not inside the app root yet
    }
    const AppPalette& palette = appPaletteOf(this);
    styleLabel(title_, serifTitleStyle(palette, 32), palette.title);
    if (back_) {
        back_->setToolTip(toolkitLabelsFor(QLocale(appTextsOf(this).localeName())).back);
        QPalette buttonColors = back_->palette();
        buttonColors.setColor(QPalette::ButtonText, palette.title);
        // This sends PaletteChange to the button, not to the page, so changeEvent does not call
        // retranslate() again.
        back_->setPalette(buttonColors);
    }
}

void PlaceholderPage::showEvent(QShowEvent* event)
{
    retranslate();
    QWidget::showEvent(event);
}

void PlaceholderPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace brivane
