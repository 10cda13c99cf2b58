/*
 * Asks an adult to accept a notice before content goes to the online AI, and remembers the
 * acceptance under the provider's name. confirmCloudAiNotice first goes through the cases that
 * need no dialog, then opens showCloudAiNoticeDialog and stores a yes. Both are coroutines, so the
 * screen can disappear while they wait.
 */
#include "app/ai/cloud_ai_notice.h"

#include "app/ai/ai_client.h"
#include "app/base/external_pages.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/ai_switches.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// Results of the two closing buttons; any result other than kAccepted counts as a refusal.
constexpr int kAccepted = 1;
constexpr int kDeclined = 2;
constexpr int kNoticeWidth = 440;
constexpr char32_t kCloudGlyph = icons::cloud;

} // namespace

QCoro::Task<bool> showCloudAiNoticeDialog(QWidget* screen, ProviderContainer* scope)
{
    const AppLocalizations& texts = appTextsOf(screen);
    auto* dialog = new CardDialog(screen->window());
    dialog->setObjectName(QStringLiteral("cloud-ai-notice"));
    dialog->setTitle(texts.settingsWhereContentGoes());

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* icon = new QLabel(glyphText(kCloudGlyph));
    icon->setObjectName(QStringLiteral("cloud-ai-notice-icon"));
    icon->setFont(components::iconFont(28));
    layout->addWidget(icon);
    auto* body = new QLabel(texts.settingsWhereContentGoesText());
    body->setObjectName(QStringLiteral("cloud-ai-notice-text"));
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    layout->addWidget(body);
    // The link may be clicked after the screen is gone; the pointer is then null and the click
    // does nothing.
    const QPointer<QWidget> context(screen);
    const auto openPrivacy = [context, scope] {
        if (context)
            runDetached(openInfoPage(context, scope, AppPage::privacy));
    };
    // On a phone-sized window three actions do not fit one row: the privacy link moves under the
    // text, where it does the same.
    const int windowWidth = screen->window()->width();
    const bool compact = windowWidth < 600;
    if (compact) {
        auto* privacy = new ThemedButton(texts.settingsPrivacyPolicy(), ThemedButton::Kind::text);
        privacy->setObjectName(QStringLiteral("cloud-ai-notice-privacy"));
        QObject::connect(privacy, &QPushButton::clicked, privacy, openPrivacy);
        layout->addWidget(privacy, 0, Qt::AlignLeft);
    }
    layout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSeeThroughScrollContent(scroll, column);
    // 440 wide, narrower on a phone-sized window so the card keeps its margins; as tall as the
    // text needs while the window has room, scrolling beyond.
    const int width = std::clamp(windowWidth - 2 * CardDialog::kShadowMargin - 64, 240, kNoticeWidth);
    column->setFont(screen->window()->font()); // what the dialog hands its content
    // The style can change font and margins, so it is applied to the column and the label before
    // the height is measured.
    column->ensurePolished();
    body->ensurePolished();
    // A wrapping label grows taller as it gets narrower, so the height is asked for at the final
    // width where the layout supports it.
    const int height = layout->hasHeightForWidth() ? layout->heightForWidth(width) : column->sizeHint().height();
    // A window 700 high allows 440, so a text of 600 gets 440 and scrolls; a window 400 high would
    // allow 140, and the limit stays at 160.
    scroll->setMinimumHeight(std::min(height, std::max(160, screen->window()->height() - 260)));
    dialog->setContent(scroll, width);

    // The wide layout has the link in the button row under the same object name, so a lookup by
    // name works in both layouts.
    if (!compact)
        dialog->addAction(texts.settingsPrivacyPolicy(), ThemedButton::Kind::text, openPrivacy)
            ->setObjectName(QStringLiteral("cloud-ai-notice-privacy"));
    const QString cancel = toolkitLabelsFor(QLocale(texts.localeName())).cancel;
    dialog->addAction(cancel, ThemedButton::Kind::text, kDeclined)
        ->setObjectName(QStringLiteral("cloud-ai-notice-cancel"));
    dialog->addAction(texts.continueButton(), ThemedButton::Kind::filled, kAccepted)
        ->setObjectName(QStringLiteral("cloud-ai-notice-accept"));
    auto asking = awaitDialog(dialog);
    const int answer = co_await asking;
    co_return answer == kAccepted;
}

QCoro::Task<bool> confirmCloudAiNotice(QWidget* screen, ProviderContainer* scope)
{
    if (!scope->read(cloudAiNoticeSwitch))
        co_return true;
    if (!scope->read(adultFlagProvider))
        co_return true;
    // Taken before the first wait, since afterwards the plain screen pointer cannot tell whether
    // the widget still exists.
    const StillShown shown(screen);
    const std::shared_ptr<PreferenceStore> preferences = scope->read(preferenceStoreProvider);
    const QString key = QString::fromLatin1(kCloudNoticeAcceptedKey);
    auto reading = preferences->readPreference(key);
    const std::optional<QString> stored = co_await reading;
    // Nothing stored and another provider's name both fail this comparison and lead towards the
    // dialog. A match returns before the screen check, as no widget is needed then.
    if (stored == QLatin1String(kAiProviderName))
        co_return true;
    if (!shown)
        co_return false;
    auto asking = showCloudAiNoticeDialog(screen, scope);
    const bool accepted = co_await asking;
    // A refusal is not stored, so the next request shows the notice again.
    if (!accepted)
        co_return false;
    // The write is awaited, so a fresh acceptance is answered with true after it has finished.
    auto storing = preferences->writePreference(key, QString::fromLatin1(kAiProviderName));
    co_await storing;
    co_return true;
}

} // namespace brivane
