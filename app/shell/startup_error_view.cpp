/*
 * Builds a centred column of title, detail text and quit button without needing an app scope: the
 * language comes from the device and the theme is always the light one. The button only emits
 * quitRequested(), so whoever shows the view must connect that signal and do the quitting.
 */
#include "app/shell/startup_error_view.h"

#include "app/base/app_state.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/widgets/themed_button.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace brivane {

StartupErrorView::StartupErrorView(QWidget* parent)
    : QWidget(parent)
    , detail_(new QLabel)
{
    setObjectName(QStringLiteral("startupError"));
    installAppTheme(this, lightAppTheme());
    setAutoFillBackground(true);
    // No scope means no chosen language: the device's decides.
    const auto texts = lookupAppTexts(resolveAppLocale(std::nullopt, QLocale::system().uiLanguages()));
    // The palette is looked up on this widget, so the theme has to be installed on it first.
    const AppPalette& palette = appPaletteOf(this);

    auto* title = new QLabel(texts->somethingWentWrongTryLater());
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(serifTitleStyle(palette, 24).font());
    detail_->setWordWrap(true);
    detail_->setAlignment(Qt::AlignCenter);
    detail_->setFont(smallTextStyle(palette).font());
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* quit = new ThemedButton(texts->close(), ThemedButton::Kind::filled);
    quit->setObjectName(QStringLiteral("startup-error-quit"));
    connect(quit, &QPushButton::clicked, this, &StartupErrorView::quitRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(detail_);
    layout->addSpacing(20);
    layout->addWidget(quit, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void StartupErrorView::setMessage(const QString& detail)
{
    detail_->setText(detail);
    // An empty text hides the label, so the layout gives it no room. The constructor has already
    // placed it under this view; without a parent, showing it would open a window of its own.
    detail_->setVisible(!detail.isEmpty());
}

} // namespace brivane
