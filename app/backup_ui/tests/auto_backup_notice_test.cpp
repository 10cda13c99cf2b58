/*
 * Checks the notice built for a failed automatic backup against the locale kept in the
 * preferences. One in-memory backend and one store serve the whole test: four failures are matched
 * to their exact English wording, then the locale is changed in the backend and the same store is
 * asked again.
 */
#include "app/backup_ui/auto_backup_main.h"
#include "app/settings/preference_store.h"
#include "platform/testing/memory_preferences.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;

TEST(AutoBackupNotice, NamesTheFailureInTheAppsLanguage)
{
    auto backend = std::make_shared<testing::MemoryPreferences>();
    backend->values.insert(QStringLiteral("app.locale"), QStringLiteral("en"));
    auto store = std::make_shared<PreferenceStore>(backend);
    const struct {
        BackupFailure failure;
        const char* text;
    } cases[] = {
        {BackupFailure::passwordMissing,
         "This device no longer has the backup password: enter it again in Settings, Backup and restore."},
        {BackupFailure::folderUnavailable,
         "Brivane can no longer write to the backup folder. Open Settings and choose a folder."},
        {BackupFailure::cloudDisconnected,
         "Brivane can’t save to Google Drive anymore. Open Settings and reconnect it."},
        {BackupFailure::cloudFull, "Your Google Drive storage is full: free up some space and try again."},
    };
    for (const auto& c : cases) {
        const QVariantMap notice = await(autoBackupFailureNotice(store, c.failure));
        EXPECT_EQ(notice.value(QStringLiteral("title")).toString(), QStringLiteral("Automatic backup failed"));
        // The expected texts are UTF-8 bytes, and the Drive one holds a curly apostrophe, so they
        // are decoded as UTF-8 before comparing.
        EXPECT_EQ(notice.value(QStringLiteral("text")).toString(), QString::fromUtf8(c.text));
        EXPECT_FALSE(notice.value(QStringLiteral("channel")).toString().isEmpty());
    }
    // Written straight to the backend, behind the store that already answered in English, so the
    // next notice must pick up the new locale.
    backend->values.insert(QStringLiteral("app.locale"), QStringLiteral("it"));
    const QVariantMap italian = await(autoBackupFailureNotice(store, BackupFailure::passwordMissing));
    // Only a difference from the English title is asked for, so the Italian wording can change
    // freely.
    EXPECT_NE(italian.value(QStringLiteral("title")).toString(), QStringLiteral("Automatic backup failed"));
}

} // namespace
} // namespace brivane
