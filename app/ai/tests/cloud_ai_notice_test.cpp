/*
 * Checks the consent question shown before cloud AI is used, and the texts for its failures. Each
 * consent case builds its own preference file, provider scope and window, then lets timers press a
 * button while confirmCloudAiNotice is awaited. The answer and the stored provider name are
 * compared afterwards, since acceptance is remembered per provider. Further tests cover a window
 * that disappears during the question and the mapping of failures to messages and names.
 */
#include "app/ai/ai_generation.h"
#include "app/ai/cloud_ai_notice.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/ai_switches.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/press_when_shown.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace brivane;
using brivane::testing::await;
using brivane::testing::pressWhenShown;

namespace {

// Looks for a visible top-level window by object name, so a dialog that exists but is hidden
// doesn't count. It is cheap enough to be polled.
bool noticeShown()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String("cloud-ai-notice"))
            return true;
    return false;
}

// One row: the switch, age band and stored provider before the question, then the button to press,
// the answer and what is stored after. An empty optional means that nothing is stored.
struct NoticeCase {
    const char* name;
    bool noticeSwitch;
    std::optional<AgeBand> band;
    std::optional<QString> stored;
    const char* press; // nullptr: no dialog expected
    bool answer;
    std::optional<QString> storedAfter;
};

TEST(CloudAiNotice, AsksAdultsOncePerProvider)
{
    // The notice appears only with the switch on, an adult band and no stored acceptance of the
    // current provider; in the other cases the answer is yes without a dialog. Accepting
    // overwrites the stored name, while cancelling answers no and stores nothing.
    const NoticeCase cases[] = {
        {"switch off", false, AgeBand::adult, std::nullopt, nullptr, true, std::nullopt},
        {"minor passes silently", true, AgeBand::minor, std::nullopt, nullptr, true, std::nullopt},
        {"no band stored counts as not adult", true, std::nullopt, std::nullopt, nullptr, true, std::nullopt},
        {"accepted before", true, AgeBand::adult, QStringLiteral("mistral"), nullptr, true, QStringLiteral("mistral")},
        {"accepted for another provider", true, AgeBand::adult, QStringLiteral("other"), "cloud-ai-notice-accept", true,
         QStringLiteral("mistral")},
        {"accepted now", true, AgeBand::adult, std::nullopt, "cloud-ai-notice-accept", true, QStringLiteral("mistral")},
        {"cancelled", true, AgeBand::adult, std::nullopt, "cloud-ai-notice-cancel", false, std::nullopt},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so an acceptance written by one can't silence the dialog in
        // the next.
        QTemporaryDir folder;
        auto store = std::make_shared<PreferenceStore>(
            std::make_shared<JsonFilePreferences>(folder.path() + QStringLiteral("/preferences.json")));
        if (c.stored)
            await(store->writePreference(QString::fromLatin1(kCloudNoticeAcceptedKey), *c.stored));
        ProviderContainer scope({preferenceStoreProvider.overrideWithValue(store),
                                 cloudAiNoticeSwitch.overrideWithValue(c.noticeSwitch),
                                 initialAgeBandProvider.overrideWithValue(c.band)});
        QWidget window;
        installAppTexts(&window,
                        std::shared_ptr<const AppLocalizations>(lookupAppTexts(QLocale(QStringLiteral("en")))));
        window.resize(800, 600);
        window.show();
        bool sawDialog = false;
        if (c.press) {
            // Watcher and button press are set up before the question, because await holds this
            // function until the answer arrives. The timer fires once the event loop runs inside
            // await.
            QTimer::singleShot(0, [&] { sawDialog = brivane::testing::spinUntil(noticeShown); });
            pressWhenShown(QString::fromLatin1(c.press));
        }
        EXPECT_EQ(await(confirmCloudAiNotice(&window, &scope)), c.answer);
        EXPECT_EQ(sawDialog, c.press != nullptr);
        EXPECT_EQ(await(store->readPreference(QString::fromLatin1(kCloudNoticeAcceptedKey))), c.storedAfter);
    }
}

TEST(CloudAiNotice, AScreenGoneBeforeTheDialogAnswersNo)
{
    QTemporaryDir folder;
    auto store = std::make_shared<PreferenceStore>(
        std::make_shared<JsonFilePreferences>(folder.path() + QStringLiteral("/preferences.json")));
    ProviderContainer scope(
        {preferenceStoreProvider.overrideWithValue(store), cloudAiNoticeSwitch.overrideWithValue(true)});
    // On the heap because the test deletes it while the question is still pending; the task must
    // then notice that its parent is gone and answer no.
    auto* window = new QWidget;
    installAppTexts(window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QLocale(QStringLiteral("en")))));
    auto asking = confirmCloudAiNotice(window, &scope);
    delete window;
    EXPECT_FALSE(await(std::move(asking)));
    EXPECT_FALSE(noticeShown());
}

TEST(CloudAiFailureMessages, EachFailureHasItsOwnText)
{
    const auto texts = std::shared_ptr<const AppLocalizations>(lookupAppTexts(QLocale(QStringLiteral("en"))));
    // Listed by hand: a new failure is checked only once it is added here and to the count of 7.
    const CloudAiFailure all[] = {
        CloudAiFailure::notConfigured, CloudAiFailure::offline,         CloudAiFailure::busy,  CloudAiFailure::quota,
        CloudAiFailure::blocked,       CloudAiFailure::invalidResponse, CloudAiFailure::paused};
    QSet<QString> seen;
    for (const CloudAiFailure failure : all) {
        const QString message = cloudAiFailureMessage(*texts, failure);
        EXPECT_FALSE(message.isEmpty());
        // Two failures with the same text would collapse into one entry and leave the set smaller
        // than 7.
        seen.insert(message);
        EXPECT_EQ(cloudAiFailureFromName(cloudAiFailureName(failure)), failure);
    }
    EXPECT_EQ(seen.size(), 7);
    EXPECT_EQ(cloudAiFailureMessage(*texts, CloudAiFailure::quota), texts->aiRequestLimitReached());
    EXPECT_EQ(cloudAiFailureMessage(*texts, CloudAiFailure::blocked), texts->aiSourcesUnusable());
}

} // namespace
