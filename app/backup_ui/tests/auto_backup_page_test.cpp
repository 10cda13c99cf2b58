/*
 * Drives the automatic backup page, and the settings section that links to it, without a real
 * platform scheduler or preference file. The fixture puts a recording scheduler and a map of
 * preferences into a container, and the pages are built on that container. Tests await the page's
 * own save and turnOn instead of clicking, then compare what the rows show, what the map stores
 * and which calls the scheduler received.
 */
#include "app/backup/auto_backup.h"
#include "app/backup/backup_now.h"
#include "app/backup/backup_service.h"
#include "app/backup_ui/auto_backup_page.h"
#include "app/backup_ui/backup_section.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings_page/settings_rows.h"
#include "app/ui/components/option_switch_row.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

// A host that schedules backups; its folder pick answers what the test says.
class SupportingScheduler final : public AutoBackupScheduler {
public:
    bool isSupported() const override { return true; }
    QCoro::Task<> schedule(QDateTime, QString network, bool replace) override
    {
        // The log keeps the network and the replace flag, as in "schedule none replace", but
        // leaves out the time, so expectations don't depend on the day the test runs.
        calls << QStringLiteral("schedule ") + network + (replace ? QStringLiteral(" replace") : QString());
        co_return;
    }
    QCoro::Task<> cancel() override
    {
        calls << QStringLiteral("cancel");
        co_return;
    }
    QCoro::Task<std::optional<AutoBackupFolder>> pickFolder() override
    {
        calls << QStringLiteral("pick");
        std::optional<AutoBackupFolder> copy = folder;
        co_return copy;
    }
    QCoro::Task<bool> isRunning() override { co_return false; }
    // None plays a cancelled pick, which is the starting state; a test sets a folder to make the
    // next pick succeed.
    std::optional<AutoBackupFolder> folder;
    // Grows in call order and is not cleared between steps, so a test compares either the whole
    // list or its last entry.
    QStringList calls;
};

class AutoBackupScreen : public ::testing::Test {
protected:
    AutoBackupScreen()
    {
        // Stored before any page opens, since the page reads its settings from here: off, weekly,
        // weekday 1 at 22:30, which the rows show as Monday and 10:30 PM.
        values->insert(QString::fromLatin1(kAutoBackupKey),
                       QStringLiteral(R"({"enabled":false,"frequency":"weekly","weekday":1,"hour":22,"minute":30})"));
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            autoBackupSchedulerProvider.overrideWithValue(std::shared_ptr<AutoBackupScheduler>(scheduler)),
            backupPreferencesProvider.overrideWithValue(
                BackupPreferences{.readAll = [this]() -> QCoro::Task<QMap<QString, QString>> {
                                      // Hands out a copy, so a later write or remove doesn't
                                      // change what a reader already received.
                                      QMap<QString, QString> copy = *values;
                                      co_return copy;
                                  },
                                  .write = [this](QString key, QString value) -> QCoro::Task<> {
                                      values->insert(key, value);
                                      co_return;
                                  },
                                  .remove = [this](QString key) -> QCoro::Task<> {
                                      values->remove(key);
                                      co_return;
                                  }}),
        });
        installAppTexts(&window, english);
        window.resize(800, 900);
        window.show();
    }
    AutoBackupPage* openPage()
    {
        auto* page = new AutoBackupPage(
            *scope, [] {}, &window);
        page->resize(800, 900);
        // A child created after its parent was shown stays hidden until it is shown itself.
        page->show();
        // The settings arrive asynchronously, so the event loop runs until they are there. EXPECT
        // is used because the fatal ASSERT form can't appear in a function that returns a value.
        EXPECT_TRUE(spinUntil([&] { return page->settings().has_value(); }));
        return page;
    }

    std::shared_ptr<const AppLocalizations> english{lookupAppTexts(QStringLiteral("en"))};
    std::shared_ptr<QMap<QString, QString>> values = std::make_shared<QMap<QString, QString>>();
    std::shared_ptr<SupportingScheduler> scheduler = std::make_shared<SupportingScheduler>();
    std::unique_ptr<ProviderContainer> scope;
    // Declared last and so destroyed first: a page still parented to it goes while the container
    // it was built on is alive.
    QWidget window;
};

TEST_F(AutoBackupScreen, RowsFollowTheFrequency)
{
    AutoBackupPage* page = openPage();
    EXPECT_TRUE(page->row(QStringLiteral("auto-weekday")));
    EXPECT_FALSE(page->row(QStringLiteral("auto-day")));
    EXPECT_EQ(static_cast<SettingsTile*>(page->row(QStringLiteral("auto-weekday")))->subtitle(),
              QStringLiteral("Monday"));
    EXPECT_EQ(static_cast<SettingsTile*>(page->row(QStringLiteral("auto-folder")))->subtitle(),
              QStringLiteral("Choose where to save backups"));
    // An edited copy: the page keeps its weekly settings until save is awaited.
    AutoBackupSettings monthly = *page->settings();
    monthly.frequency = AutoBackupFrequency::monthly;
    monthly.day = 31;
    await(page->save(monthly));
    EXPECT_FALSE(page->row(QStringLiteral("auto-weekday")));
    EXPECT_EQ(static_cast<SettingsTile*>(page->row(QStringLiteral("auto-day")))->subtitle(),
              QStringLiteral("On day 31"));
    // The stored text is parsed back and compared as settings, so the order of its keys doesn't
    // matter.
    EXPECT_EQ(autoBackupSettingsFromText(values->value(QString::fromLatin1(kAutoBackupKey))), monthly);
    // Saved while off: the platform's job is cancelled.
    EXPECT_EQ(scheduler->calls, QStringList{QStringLiteral("cancel")});
    // Day 31 is still set in this copy, yet the day row must go, because the frequency decides
    // which rows exist.
    monthly.frequency = AutoBackupFrequency::daily;
    await(page->save(monthly));
    EXPECT_FALSE(page->row(QStringLiteral("auto-weekday")));
    EXPECT_FALSE(page->row(QStringLiteral("auto-day")));
    delete page;
}

TEST_F(AutoBackupScreen, TurningOnAsksForAFolderFirst)
{
    AutoBackupPage* page = openPage();
    // Cancelled pick: the switch stays off and nothing is stored.
    await(page->turnOn());
    EXPECT_FALSE(page->settings()->enabled);
    EXPECT_FALSE(page->enabledSwitch()->isOn());
    // The pick is the only call: a cancelled one leads to neither schedule nor cancel.
    EXPECT_EQ(scheduler->calls, QStringList{QStringLiteral("pick")});

    scheduler->folder = AutoBackupFolder{QStringLiteral("content://backups"), QString()};
    await(page->turnOn());
    EXPECT_TRUE(page->settings()->enabled);
    EXPECT_EQ(page->settings()->folder, QStringLiteral("content://backups"));
    EXPECT_TRUE(page->enabledSwitch()->isOn());
    // The seeded 22:30 appears on a 12-hour clock, with a narrow no-break space (U+202F) before
    // PM; an ordinary space would not match.
    EXPECT_EQ(page->enabledSwitch()->subtitle(), QStringLiteral("Every Monday at 10:30\u202fPM"));
    EXPECT_EQ(static_cast<SettingsTile*>(page->row(QStringLiteral("auto-folder")))->subtitle(),
              QStringLiteral("Folder selected"));
    EXPECT_TRUE(page->row(QStringLiteral("auto-next")));
    // Both picks are already in the log, so only the last entry is compared: scheduling comes
    // after the folder is known.
    EXPECT_EQ(scheduler->calls.last(), QStringLiteral("schedule none replace"));
    delete page;
}

// The section offers the automatic-backup row only where scheduling works.
TEST_F(AutoBackupScreen, TileOnlyWithASupportingScheduler)
{
    const BackupFiles files{
        std::make_shared<DesktopExportFileService>(
            [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }),
        [](QString) -> QCoro::Task<bool> { co_return false; }};
    for (const bool supported : {true, false}) {
        std::vector<Override> overrides{backupFilesProvider.overrideWithValue(files)};
        // The supported round adds no scheduler of its own and gets the fixture's through the
        // parent container; the other round covers it with the inert one.
        if (!supported)
            overrides.push_back(autoBackupSchedulerProvider.overrideWithValue(
                std::shared_ptr<AutoBackupScheduler>(std::make_shared<InertAutoBackupScheduler>())));
        ProviderContainer child(*scope, std::move(overrides));
        auto* section = new LocalBackupSection(child, &window);
        EXPECT_TRUE(section->createTile()->isEnabled());
        // Fatal on a mismatch, because the supported branch below dereferences the tile.
        ASSERT_EQ(section->autoBackupTile() != nullptr, supported);
        if (supported) {
            EXPECT_EQ(section->autoBackupTile()->subtitle(), QStringLiteral("Off"));
        }
        // Deleted by hand because the child container ends with this round, while the window would
        // keep the section alive beyond it.
        delete section;
    }
}

} // namespace
} // namespace brivane
