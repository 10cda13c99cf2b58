/*
 * Builds the backup rows of the settings page, drawing them at once with fixed texts and filling
 * in what must be read afterwards. Those reads run as detached coroutines that hold their widget
 * through a QPointer, because the page can be closed while they wait. BackupPasswordTile keeps the
 * lock state of its last read and acts on it when tapped. LocalBackupSection decides in its
 * constructor which rows exist, so a row pointer may stay null and the refresh methods have to
 * allow for that. buildBackupSettingsSection stacks the section and, where there is one, the
 * export row.
 */
#include "app/backup_ui/backup_section.h"

#include "app/backup/auto_backup.h"
#include "app/backup/backup_now.h"
#include "app/backup/backup_password.h"
#include "app/backup/backup_service.h"
#include "app/backup/drive/drive_access.h"
#include "app/backup_ui/backup_flows.h"
#include "app/backup_ui/backup_texts.h"
#include "app/backup_ui/data_export.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings_page/settings_rows.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"

#include <QPointer>
#include <QVBoxLayout>

namespace brivane {
namespace {

// Makes the error handler for a detached task. The closure owns the reporter and the label and
// holds no widget, so a task that fails after its row was destroyed can still report. The label is
// read as Latin-1.
ErrorSink reporterOf(ProviderContainer& container, const char* label)
{
    std::shared_ptr<const ErrorReporter> reporter = container.read(errorReporterProvider);
    const QString name = QString::fromLatin1(label);
    return [reporter, name](std::exception_ptr error) { reporter->reportError(error, QString(), name); };
}

} // namespace

BackupPasswordTile::BackupPasswordTile(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const AppLocalizations& texts = appTextsOf(parent);
    // The row starts with the look of "off" while state_ is still empty; show() corrects it when
    // the read started by refresh() answers.
    tile_ = new SettingsTile(QStringLiteral("lock_open"), texts.backupPasswordProtect(),
                             texts.backupPasswordOffSubtitle(), this);
    tile_->setObjectName(QStringLiteral("backupPasswordTile"));
    column->addWidget(tile_);
    connect(tile_, &QAbstractButton::clicked, this, [this] {
        if (!state_)
            return;
        QPointer<BackupPasswordTile> self(this);
        ProviderContainer* scope = &container_;
        // A copy, so the action works with the state the row had when it was tapped, even if a
        // refresh replaces state_ meanwhile.
        const BackupLockState state = *state_;
        // The coroutine lambda captures nothing and takes what it needs as parameters. Parameters
        // are copied into the coroutine frame, while captures would die with this temporary lambda
        // at the first suspension. The other detached lambdas here follow the same rule.
        runDetached(
            [](QPointer<BackupPasswordTile> self, ProviderContainer* scope, BackupLockState state) -> QCoro::Task<> {
                auto acting = runPasswordAction(self, scope, state);
                const bool done = co_await std::move(acting);
                // A finished action may have changed the lock state, so it is read again. The
                // QPointer is tested after the wait because the row may be gone by then.
                if (done && self)
                    self->refresh();
            }(self, scope, state),
            reporterOf(container_, "backup"));
    });
    refresh();
}

void BackupPasswordTile::refresh()
{
    // Each read takes the next number. With reads 1 and 2 under way, reads_ is 2, so answer 1 is
    // dropped whether it comes before or after answer 2. state_ is not cleared here, so a row that
    // was read once keeps its old state, and stays tappable, until the new answer arrives.
    const int read = ++reads_;
    QPointer<BackupPasswordTile> self(this);
    std::shared_ptr<BackupPasswordService> service = container_.read(backupPasswordServiceProvider);
    runDetached(
        [](QPointer<BackupPasswordTile> self, std::shared_ptr<BackupPasswordService> service,
           int read) -> QCoro::Task<> {
            auto reading = readBackupLockState(service);
            const BackupLockState state = co_await std::move(reading);
            // Only the newest read shows, so an older answer never overwrites a newer one.
            if (self && self->reads_ == read)
                self->show(state);
        }(self, std::move(service), read),
        reporterOf(container_, "backup"));
}

// An unread state looks like "off": open lock and the "off" subtitle. "on" gets the closed lock
// and its own subtitle, and a remaining value gets the closed lock with the request to enter the
// password again. The name hides QWidget::show(), so making this widget visible through a
// BackupPasswordTile pointer needs the qualified base call.
void BackupPasswordTile::show(std::optional<BackupLockState> state)
{
    state_ = state;
    const AppLocalizations& texts = appTextsOf(this);
    const bool locked = state && *state != BackupLockState::off;
    tile_->setIcon(locked ? QStringLiteral("lock") : QStringLiteral("lock_open"));
    if (!state || *state == BackupLockState::off)
        tile_->setSubtitle(texts.backupPasswordOffSubtitle());
    else if (*state == BackupLockState::on)
        tile_->setSubtitle(texts.backupPasswordOnSubtitle());
    else
        tile_->setSubtitle(texts.backupPasswordReenterForAuto());
}

LocalBackupSection::LocalBackupSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("localBackupSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const AppLocalizations& texts = appTextsOf(parent);
    // Without support for backup files the section ends here with one disabled row. The other row
    // pointers stay null, and no read is started that could replace the "not available" subtitle.
    if (!container.read(backupFilesProvider).isSupported()) {
        create_ = new SettingsTile(QStringLiteral("backup"), texts.backupCreate(), texts.backupNotAvailable(), this);
        create_->setObjectName(QStringLiteral("backupCreateTile"));
        create_->setEnabled(false);
        column->addWidget(create_);
        return;
    }
    // The coroutines take the container as a plain pointer, so it has to outlive this section and
    // the tasks started from it.
    ProviderContainer* scope = &container;
    create_ = new SettingsTile(QStringLiteral("backup"), texts.backupCreate(), texts.backupSubtitle(), this);
    create_->setObjectName(QStringLiteral("backupCreateTile"));
    connect(create_, &QAbstractButton::clicked, this, [this, scope] {
        QPointer<LocalBackupSection> self(this);
        runDetached(
            [](QPointer<LocalBackupSection> self, ProviderContainer* scope) -> QCoro::Task<> {
                auto running = backupNowAction(self, scope);
                co_await std::move(running);
                // The time is read again whatever the action came to, so after a backup that did
                // not happen the row simply shows the earlier time once more.
                if (self)
                    self->refreshLastBackup();
            }(self, scope),
            reporterOf(container_, "backup"));
    });
    column->addWidget(create_);
    // This row starts reading its own state in its constructor and needs no refresh from the
    // section.
    password_ = new BackupPasswordTile(container, this);
    column->addWidget(password_);
    if (container.read(driveBackupServiceProvider)->offersDrive()) {
        drive_ =
            new SettingsTile(QStringLiteral("cloud"), texts.backupDestinationDrive(), texts.backupDriveIntro(), this);
        drive_->setObjectName(QStringLiteral("driveBackupTile"));
        drive_->setTrailingIcon(QStringLiteral("chevron_right"));
        connect(drive_, &QAbstractButton::clicked, this,
                [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/settings/drive-backup")); });
        column->addWidget(drive_);
        // Must come after drive_ is set, since refreshDriveAccount() returns at once without the
        // row.
        refreshDriveAccount();
    }
    // Only where the platform schedules backups; this desktop build never does.
    if (container.read(autoBackupSchedulerProvider)->isSupported()) {
        auto_ = new SettingsTile(QStringLiteral("schedule_send"), texts.backupAutomaticBackup(), texts.backupAutoOff(),
                                 this);
        auto_->setObjectName(QStringLiteral("autoBackupTile"));
        auto_->setTrailingIcon(QStringLiteral("chevron_right"));
        connect(auto_, &QAbstractButton::clicked, this,
                [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/settings/auto-backup")); });
        column->addWidget(auto_);
        // The row says "off" until the settings are loaded, and a schedule replaces that text just
        // when automatic backup is enabled.
        BackupPreferences preferences = container.read(backupPreferencesProvider);
        QPointer<LocalBackupSection> self(this);
        runDetached(
            [](QPointer<LocalBackupSection> self, BackupPreferences preferences) -> QCoro::Task<> {
                auto loading = loadAutoBackupSettings(preferences);
                const AutoBackupSettings settings = co_await std::move(loading);
                if (self && self->auto_ && settings.enabled)
                    self->auto_->setSubtitle(scheduleSummary(appTextsOf(self), settings));
            }(self, std::move(preferences)),
            reporterOf(container_, "backup"));
    }
    restore_ = new SettingsTile(QStringLiteral("settings_backup_restore"), texts.backupRestore(),
                                texts.backupRestoreSubtitle(), this);
    restore_->setObjectName(QStringLiteral("backupRestoreTile"));
    // Passes the action's task straight to runDetached; errors go under "restore", apart from the
    // "backup" label of the neighbouring rows.
    connect(restore_, &QAbstractButton::clicked, this,
            [this, scope] { runDetached(restoreFromFileAction(this, scope), reporterOf(container_, "restore")); });
    column->addWidget(restore_);
    refreshLastBackup();
}

// Reads the stored time and hands it to showLastBackup(). The preferences are moved into the
// coroutine, so the read does not depend on this widget staying alive.
void LocalBackupSection::refreshLastBackup()
{
    QPointer<LocalBackupSection> self(this);
    BackupPreferences preferences = container_.read(backupPreferencesProvider);
    runDetached(
        [](QPointer<LocalBackupSection> self, BackupPreferences preferences) -> QCoro::Task<> {
            auto reading = readLastBackupTime(preferences);
            const std::optional<QDateTime> at = co_await std::move(reading);
            if (self)
                self->showLastBackup(at);
        }(self, std::move(preferences)),
        reporterOf(container_, "backup"));
}

void LocalBackupSection::refreshDriveAccount()
{
    // The method is public and may be called on a section that has no Drive row.
    if (!drive_)
        return;
    QPointer<LocalBackupSection> self(this);
    std::shared_ptr<DriveBackupService> service = container_.read(driveBackupServiceProvider);
    runDetached(
        [](QPointer<LocalBackupSection> self, std::shared_ptr<DriveBackupService> service) -> QCoro::Task<> {
            auto reading = service->account();
            const std::optional<DriveAccount> account = co_await std::move(reading);
            // The section may have been destroyed during the wait, so self is tested before its
            // members are touched.
            if (!self || !self->drive_)
                co_return;
            const AppLocalizations& texts = appTextsOf(self);
            if (!account) {
                // Sets icon and subtitle back together, so a row that showed an account before
                // returns to its first look after a disconnect.
                self->drive_->setIcon(QStringLiteral("cloud"));
                self->drive_->setSubtitle(texts.backupDriveIntro());
                co_return;
            }
            self->drive_->setIcon(QStringLiteral("cloud_done"));
            // An account without an email shows the "connected" text alone, with no separator left
            // hanging behind it.
            self->drive_->setSubtitle(account->email.isEmpty()
                                          ? texts.backupDriveConnected()
                                          : texts.backupDriveConnected() + QStringLiteral(" · ") + account->email);
        }(self, std::move(service)),
        reporterOf(container_, "drive"));
}

void LocalBackupSection::showLastBackup(std::optional<QDateTime> at)
{
    // On a device without backup files the create row is disabled and explains why; a time or the
    // usual subtitle must not overwrite that, even when refreshLastBackup() is called from
    // outside.
    if (!create_ || !create_->isEnabled())
        return;
    const AppLocalizations& texts = appTextsOf(this);
    // No stored time means there is no backup to name, so the row falls back to its general
    // subtitle.
    if (!at) {
        create_->setSubtitle(texts.backupSubtitle());
        return;
    }
    const DateTexts dates(texts);
    create_->setSubtitle(
        texts.backupLastBackup(dates.formatMediumDate(*at) + QStringLiteral(", ") + dates.formatTimeOfDay(*at)));
}

QWidget* buildBackupSettingsSection(QWidget* parent, ProviderContainer& container)
{
    auto* rows = new QWidget(parent);
    rows->setObjectName(QStringLiteral("backupSettingsRows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new LocalBackupSection(container, rows));
    // The export row can be null, where saving is impossible or there are no sections to export,
    // and a null widget must not go into the layout.
    if (QWidget* exportTile = buildExportDataTile(rows, container))
        column->addWidget(exportTile);
    return rows;
}

} // namespace brivane
