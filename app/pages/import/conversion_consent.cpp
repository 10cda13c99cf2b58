/*
 * Asks for consent before a conversion with Google and remembers a yes in the preferences.
 * confirmDriveConversion() looks for a stored yes first and opens the dialog only without one; the
 * dialog function itself stores nothing.
 */
#include "app/pages/import/conversion_consent.h"

#include "app/l10n/app_texts_scope.h"
#include "app/pages/import/import_progress.h"
#include "app/settings/preference_store_provider.h"
#include "platform/async/task_chain.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/toolkit_labels.h"

#include <QLabel>

namespace brivane {

namespace {

constexpr int kAccepted = 1;
constexpr int kDeclined = 2;

} // namespace

QCoro::Task<bool> showConversionConsentDialog(QWidget* screen)
{
    const AppLocalizations& texts = appTextsOf(screen);
    auto* dialog = new CardDialog(screen->window());
    dialog->setObjectName(QStringLiteral("conversion-consent"));
    dialog->setTitle(texts.pagesConvertWithGoogle());
    auto* body = new QLabel(texts.pagesConvertWithGoogleExplained());
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    dialog->setContent(body, 360);
    const QString cancel = toolkitLabelsFor(QLocale(texts.localeName())).cancel;
    dialog->addAction(cancel, ThemedButton::Kind::text, kDeclined)->setObjectName(QStringLiteral("consent-decline"));
    dialog->addAction(texts.continueButton(), ThemedButton::Kind::filled, kAccepted)
        ->setObjectName(QStringLiteral("consent-accept"));
    auto asking = awaitDialogResult(dialog);
    const int answer = co_await asking;
    // Any result other than the accept button's counts as a no.
    co_return answer == kAccepted;
}

// A no is not stored, so the next conversion asks again.
QCoro::Task<bool> confirmDriveConversion(QWidget* screen, ProviderContainer* scope)
{
    // Taken before the first wait, because the screen can go away while the preference is read and
    // the dialog needs it as parent.
    const StillShown shown(screen);
    const std::shared_ptr<PreferenceStore> preferences = scope->read(preferenceStoreProvider);
    const QString key = QString::fromLatin1(kConversionConsentKey);
    auto reading = preferences->readPreference(key);
    const std::optional<QString> stored = co_await reading;
    // A missing value compares unequal, so it leads to the question just like any other text.
    if (stored == QStringLiteral("true"))
        co_return true;
    if (!shown)
        co_return false;
    auto asking = showConversionConsentDialog(screen);
    const bool accepted = co_await asking;
    if (!accepted)
        co_return false;
    // Not awaited: the answer holds even when the write fails.
    runDetached(preferences->writePreference(key, QStringLiteral("true")));
    co_return true;
}

} // namespace brivane
