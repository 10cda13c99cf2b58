#pragma once

// The automatic-backup page ("/settings/auto-backup"): on or off, the folder, how often, the day,
// the time, how many to keep, the next and the last run, and a card for the last failure. Every
// change is stored at once and re-arms the platform schedule. Reached only where the platform
// schedules backups; the desktop build offers no way to it.

#include "app/backup/auto_backup.h"
#include "app/ui/translated_screen.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QScrollArea;

namespace brivane {

class OptionSwitchRow;
class ProviderContainer;
class PushedPageBar;
class SettingsTile;

// A list of choices under a title, the current one checked; the index tapped, none when dismissed.
QCoro::Task<std::optional<int>> chooseOption(QWidget* screen, QString title, QStringList labels, int current);

// The last failure on the error container's colours, with the repair it allows.
QWidget* autoBackupFailureCard(const QDateTime& failedAt, BackupFailure failure, std::function<void()> chooseFolder,
                               QWidget* parent);

class AutoBackupPage : public TranslatedScreen {
    Q_OBJECT
public:
    AutoBackupPage(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

    const std::optional<AutoBackupSettings>& settings() const { return settings_; }
    // The setting rows by their names ("auto-frequency", ...), for tests and the picks.
    QWidget* row(const QString& name) const;
    OptionSwitchRow* enabledSwitch() const { return enabled_; }

    // Stores the settings at once (the rows show them before the write) and re-arms the schedule.
    QCoro::Task<> save(AutoBackupSettings settings);
    QCoro::Task<> turnOn();
    QCoro::Task<> chooseFolder();

protected:
    void retranslate() override;

private:
    QCoro::Task<> load();
    void rebuild();

    ProviderContainer& container_;
    std::function<void()> back_;
    PushedPageBar* bar_;
    QScrollArea* scroll_;
    OptionSwitchRow* enabled_ = nullptr; // rebuilt with the rows
    std::optional<AutoBackupSettings> settings_;
    AutoBackupStatus status_;
};

} // namespace brivane
