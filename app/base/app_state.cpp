/*
 * Matches language texts against the supported locales, picks the language the app runs in, and
 * finds the snack-bar host for a short message.
 */
#include "app/base/app_state.h"

#include "app/l10n/app_texts_lookup.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/snack_bar_host.h"

#include <QLocale>

namespace brivane {

std::optional<QString> matchSupportedLocale(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString code = canonicalLanguageCode(*text);
    for (const QString& supported : supportedAppLocales()) {
        if (code == supported)
            return supported;
    }
    return std::nullopt;
}

QString resolveAppLocale(const std::optional<QString>& chosen, const QStringList& deviceLocales)
{
    // The choice is returned unchecked; ChosenLocaleNotifier has already matched it against the
    // supported locales.
    if (chosen)
        return *chosen;
    for (const QString& device : deviceLocales) {
        // "pt-BR", "mo", "en_US.UTF-8": the language part, with legacy codes mapped.
        qsizetype end = 0;
        // Stops at the first character that isn't a letter: "en_US.UTF-8" ends at 2 and gives
        // "en".
        while (end < device.size() && device[end].isLetter())
            ++end;
        const QString language = canonicalLanguageCode(QStringView(device).left(end));
        if (supportedAppLocales().contains(language))
            return language;
    }
    return QStringLiteral("en");
}

void showAppMessage(ProviderContainer* scope, QWidget* screen, const QString& text, int durationMs, QWidget* above)
{
    // The host is a QPointer, so it reads as null once the app root is gone, and the screen's
    // window is tried next.
    SnackBarHost* host = scope ? scope->read(scaffoldMessengerProvider)->host.data() : nullptr;
    if (!host && screen)
        host = screen->window()->findChild<SnackBarHost*>();
    if (!host)
        return;
    SnackBarRequest request;
    request.message = text;
    request.durationMs = durationMs;
    request.above = above;
    host->showSnackBar(std::move(request));
}

} // namespace brivane
