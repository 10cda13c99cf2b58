/*
 * Shows a flat icon button that pushes the settings route when clicked and refreshes its tooltip
 * whenever its surroundings may have changed.
 */
#include "app/ui/components/settings_button.h"

#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/theme/app_fonts.h"
#include "platform/providers/provider_container.h"

#include <QEvent>

namespace brivane {

SettingsButton::SettingsButton(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("settingsButton"));
    // A ligature name that the Material Icons font draws as a gear, so it must not be translated.
    setText(QStringLiteral("settings"));
    QFont font(fonts::materialIcons);
    font.setPixelSize(22);
    setFont(font);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
    // The navigator is read at click time, not now, so the container has to outlive the button.
    ProviderContainer* scope = &container;
    connect(this, &QToolButton::clicked, this,
            [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/settings")); });
    retranslate();
}

void SettingsButton::retranslate()
{
    if (const AppLocalizations* texts = findAppTexts(this))
        setToolTip(texts->settingsTitle());
}

void SettingsButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        retranslate();
    QToolButton::changeEvent(event);
}

void SettingsButton::showEvent(QShowEvent* event)
{
    retranslate();
    QToolButton::showEvent(event);
}

} // namespace brivane
