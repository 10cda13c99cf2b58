/*
 * Drives the update widgets through a checker whose state each test sets by hand, then looks at
 * texts, visibility and object names. The fixture replaces the checker, the preference store, the
 * website host and the URL opener in one container, so no browser opens and the settings stay in
 * memory. put() changes the state, the widgets hear of it through their listeners, and the
 * expectations follow at once. Only what runs in a coroutine, such as opening a page or storing
 * the switch, is waited for with spinUntil.
 */
#include "app/base/external_pages.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/preference_store_provider.h"
#include "app/settings_page/settings_rows.h"
#include "app/ui/components/option_switch_row.h"
#include "app/updates/update_checker.h"
#include "app/updates_ui/update_views.h"
#include "platform/testing/memory_preferences.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/themed_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace brivane {
namespace {

// A checker whose state the test sets.
class ScriptedChecker : public UpdateChecker {
public:
    // Makes the notifier's own setState callable from a test, so listeners are told just as for a
    // real change.
    void put(UpdateState state) { setState(std::move(state)); }
};

class UpdateViews : public ::testing::Test {
protected:
    // The opener records each address and reports success, so the message for a page that did not
    // open stays out of these tests.
    UpdateViews()
        : container({updateCheckerProvider.overrideWithNotifier([] { return std::make_shared<ScriptedChecker>(); }),
                     preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
                     websiteHostProvider.overrideWithValue(QStringLiteral("site.test")),
                     urlOpenerProvider.overrideWithValue(UrlOpener([this](QUrl url) -> QCoro::Task<bool> {
                         opened.append(url);
                         co_return true;
                     }))})
    {
        installAppTexts(&window, english);
        window.resize(800, 600);
    }
    void put(UpdateState state)
    {
        // The cast holds because the override above creates a ScriptedChecker for this provider.
        std::static_pointer_cast<ScriptedChecker>(container.readNotifier(updateCheckerProvider))->put(state);
    }
    const AppLocalizations& en() { return *english; }

    std::shared_ptr<const AppLocalizations> english{lookupAppTexts(QStringLiteral("en"))};

    // The order of these members matters. preferences must exist before container, whose overrides
    // wrap it, and window comes last so that it is destroyed first: its child widgets keep a
    // reference to the container.
    QList<QUrl> opened;
    std::shared_ptr<testing::MemoryPreferences> preferences = std::make_shared<testing::MemoryPreferences>();
    ProviderContainer container;
    QWidget window;
};

// The archive kind is the default because its ready text promises an install on close; version
// 1.5.0 is the manifest's, progress is 0 and the update is not required.
UpdateState stateOf(UpdatePhase phase, std::optional<UpdatePackageKind> kind = UpdatePackageKind::linuxArchive)
{
    return UpdateState{phase, QStringLiteral("1.5.0"), 0, kind, false};
}

TEST_F(UpdateViews, StatusTextOfEachPhase)
{
    struct Case {
        UpdateState state;
        const char* text;
    };
    // Idle shows the running version handed in, 1.4.2 (57), and not the state's 1.5.0. Progress
    // 0.4237 is cut down to 42%. Ready has two texts, since a system package needs a password.
    const Case cases[] = {
        {stateOf(UpdatePhase::idle), "Brivane 1.4.2 (57)"},
        {stateOf(UpdatePhase::checking), "Checking for updates…"},
        {stateOf(UpdatePhase::upToDate), "You have the latest version."},
        {UpdateState{UpdatePhase::downloading, QStringLiteral("1.5.0"), 0.4237, {}, false},
         "Downloading Brivane 1.5.0… 42%"},
        {stateOf(UpdatePhase::ready), "Brivane 1.5.0 is ready: it installs when you close the app."},
        {stateOf(UpdatePhase::ready, UpdatePackageKind::linuxDeb),
         "Brivane 1.5.0 is ready: installing it needs your computer's password."},
        {stateOf(UpdatePhase::manual), "Brivane 1.5.0 is out: download it from the website."},
        {stateOf(UpdatePhase::installing), "Installing the update…"},
        {stateOf(UpdatePhase::failed), "Can't check for updates: try again later."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updateStatusText(c.state, en(), QStringLiteral("1.4.2 (57)"), QStringLiteral("en")),
                  QString::fromUtf8(c.text))
            << updatePhaseName(c.state.phase).toStdString();
    // Without a version label idle has no text at all; the settings section then puts its own in
    // place.
    EXPECT_EQ(updateStatusText(stateOf(UpdatePhase::idle), en(), QString(), QStringLiteral("en")), QString());
    // With no version known the sentence still has to hold the percentage exactly once.
    const QString percent =
        updateStatusText(UpdateState{UpdatePhase::downloading, {}, 0.4237, {}, false}, en(), {}, QStringLiteral("en"));
    EXPECT_EQ(percent.count(QStringLiteral("42%")), 1);
}

TEST_F(UpdateViews, DownloadPageInTheAppsLanguage)
{
    // The region is dropped: pt_BR asks for lang=pt.
    EXPECT_EQ(downloadPageUrl(QStringLiteral("pt_BR"), QStringLiteral("site.test")).toString(),
              u"https://site.test/brivane/?lang=pt#scarica");
    EXPECT_EQ(downloadPageUrl(QStringLiteral("en"), QStringLiteral("site.test")).toString(),
              u"https://site.test/brivane/?lang=en#scarica");
    EXPECT_TRUE(downloadPageUrl(QStringLiteral("en"), QString()).isEmpty());
}

TEST_F(UpdateViews, BannerHiddenByTheStudentStaysHiddenIntoInstalling)
{
    auto* banner = new UpdateBanner(container, &window);
    // The banner belongs to window, which must be shown first: isVisible() is false for a child of
    // a hidden window whatever its own setting.
    window.show();
    EXPECT_FALSE(banner->isVisible());
    put(stateOf(UpdatePhase::ready));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->textLabel()->text(), u"Brivane 1.5.0 is ready: it installs when you close the app.");
    EXPECT_EQ(banner->actionButton()->text(), u"Update now");
    banner->hideButton()->click();
    EXPECT_FALSE(banner->isVisible());
    // Installing would normally show the banner, so this proves that the student's choice outranks
    // the phase.
    put(stateOf(UpdatePhase::installing));
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(UpdateViews, BannerOffersTheDownloadPageWhenManual)
{
    auto* banner = new UpdateBanner(container, &window);
    window.show();
    put(stateOf(UpdatePhase::manual, std::nullopt));
    // An assertion that stops the test, because the click below makes sense only on a visible
    // banner.
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->actionButton()->text(), u"Download");
    banner->actionButton()->click();
    // The click starts a detached coroutine, so the address is waited for before it is read.
    ASSERT_TRUE(testing::spinUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.first().toString(), u"https://site.test/brivane/?lang=en#scarica");
}

TEST_F(UpdateViews, RequiredScreenControlsByPhase)
{
    // The label has no parent here; the gate's stack takes it over.
    auto* child = new QLabel(QStringLiteral("app"));
    auto* gate = new RequiredUpdateGate(container, child, &window);
    window.show();
    EXPECT_FALSE(gate->showsRequiredScreen());
    struct Case {
        UpdatePhase phase;
        const char* button; // nullptr: the progress bar instead
        bool website;
    };
    // The last three phases are the working ones: the bar replaces the button, so nothing can be
    // started twice. The website button appears only beside retry.
    const Case cases[] = {
        {UpdatePhase::ready, "required-update-install", false},
        {UpdatePhase::manual, "required-update-download", false},
        {UpdatePhase::failed, "required-update-retry", true},
        {UpdatePhase::idle, "required-update-retry", true},
        {UpdatePhase::checking, nullptr, false},
        {UpdatePhase::downloading, nullptr, false},
        {UpdatePhase::installing, nullptr, false},
    };
    // One screen serves all the cases, so each pass also proves that the controls of the pass
    // before are undone.
    RequiredUpdateScreen* screen = gate->requiredScreen();
    for (const Case& c : cases) {
        UpdateState state = stateOf(c.phase);
        state.required = true;
        put(state);
        EXPECT_TRUE(gate->showsRequiredScreen());
        const std::string name = updatePhaseName(c.phase).toStdString();
        EXPECT_EQ(screen->actionButton()->isVisible(), c.button != nullptr) << name;
        EXPECT_EQ(screen->progressBar()->isVisible(), c.button == nullptr) << name;
        // The name is compared only where the button shows; a hidden button keeps a name that
        // means nothing.
        if (c.button) {
            EXPECT_EQ(screen->actionButton()->objectName(), QLatin1String(c.button)) << name;
        }
        EXPECT_EQ(screen->websiteButton()->isVisible(), c.website) << name;
    }
    // stateOf leaves required false, so the gate goes back to the child, while the hidden screen
    // still listens and takes the failed text.
    put(stateOf(UpdatePhase::failed));
    EXPECT_EQ(screen->statusLabel()->text(), u"I can’t download the update: check your connection and try again.");
    EXPECT_FALSE(gate->showsRequiredScreen()) << "a check that clears the flag gives the app back";
}

TEST_F(UpdateViews, SettingsRowsFollowThePhaseAndStoreTheSwitch)
{
    auto* section = new UpdatesSettingsSection(container, &window);
    window.show();
    // The setting is none until the store has been read. Nothing is stored in this test, so it
    // then becomes on.
    ASSERT_TRUE(testing::spinUntil([&] { return container.read(autoUpdateSettingProvider).has_value(); }));
    EXPECT_TRUE(section->autoRow()->isOn());
    struct Case {
        UpdatePhase phase;
        const char* action; // nullptr: the spinning indicator instead
    };
    // Failed and up to date both offer a new check; a working phase shows the indicator in place
    // of the button.
    const Case cases[] = {
        {UpdatePhase::failed, "updates-check"},  {UpdatePhase::upToDate, "updates-check"},
        {UpdatePhase::ready, "updates-install"}, {UpdatePhase::manual, "updates-download"},
        {UpdatePhase::checking, nullptr},        {UpdatePhase::installing, nullptr},
    };
    for (const Case& c : cases) {
        put(stateOf(c.phase));
        const std::string name = updatePhaseName(c.phase).toStdString();
        EXPECT_EQ(section->actionButton()->isVisible(), c.action != nullptr) << name;
        if (c.action) {
            EXPECT_EQ(section->actionButton()->objectName(), QLatin1String(c.action)) << name;
        }
    }
    put(stateOf(UpdatePhase::upToDate));
    EXPECT_EQ(section->statusRow()->title(), u"You have the latest version.");

    // The switch moves at once, but the value reaches the preferences later, hence the wait for
    // "false".
    section->autoRow()->click();
    EXPECT_FALSE(section->autoRow()->isOn());
    ASSERT_TRUE(
        testing::spinUntil([&] { return preferences->values.value(QStringLiteral("updates.auto")) == u"false"; }));
}

} // namespace
} // namespace brivane
