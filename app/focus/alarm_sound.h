#pragma once

// What rings at the end of a focus phase or break: the app's own chime, an audio file of the
// student's (copied into "alarm_sounds" of the data folder) or nothing. The choice is stored as
// JSON under "focus.alarm_sound"; AlarmPlayer (alarm_player.h) plays it.
//
//   {"kind": "custom", "name": "Lecture.MP3", "file": "alarm_sounds/<uuid>.mp3"}

#include "app/core/app_database.h"
#include "app/core/enum_names.h"
#include "app/settings/preference_store.h"
#include "platform/providers/notifier_provider.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>

namespace brivane {

enum class AlarmSoundKind { none, system, custom };
inline constexpr EnumNames<AlarmSoundKind, 3> alarmSoundKindNames{
    {{{AlarmSoundKind::none, "none"}, {AlarmSoundKind::system, "system"}, {AlarmSoundKind::custom, "custom"}}}};

struct AlarmSound {
    AlarmSoundKind kind = AlarmSoundKind::system;
    // The picked file's name, shown for a custom sound.
    std::optional<QString> name;
    // Custom only: the copy, relative to the data folder ("alarm_sounds/<uuid><.ext>").
    std::optional<QString> file;
    // Custom only: what the sound registry answered for the copy.
    std::optional<QString> ref;

    bool operator==(const AlarmSound&) const = default;
};

inline constexpr char kAlarmSoundKey[] = "focus.alarm_sound";
inline constexpr char kAlarmSoundsFolder[] = "alarm_sounds";
// Largest custom sound; exactly this size is accepted.
inline constexpr qint64 kMaxAlarmSoundBytes = 20 * 1024 * 1024;

// A stored file value: the folder, one separator, a lower-case UUID and an optional short
// extension; nothing that could leave the folder.
const QRegularExpression& customAlarmFilePattern();

nlohmann::ordered_json alarmSoundToJson(const AlarmSound& sound);
// A missing or unknown kind, or a custom sound without a valid file, reads as the system sound.
AlarmSound alarmSoundFromJson(const nlohmann::ordered_json& json);

enum class AlarmSoundFailure { tooLarge, unreadable };
class AlarmSoundException : public std::runtime_error {
public:
    explicit AlarmSoundException(AlarmSoundFailure failure)
        : std::runtime_error(failure == AlarmSoundFailure::tooLarge ? "alarm sound too large"
                                                                    : "alarm sound unreadable")
        , failure_(failure)
    {
    }
    AlarmSoundFailure failure() const { return failure_; }

private:
    AlarmSoundFailure failure_;
};

// Lets a custom file be known to the system's notification sounds and asks to ring alarms.
// Desktop notifications carry no sound of their own, so this platform's registry knows no
// files (register gives none) and may always ring.
class AlarmSoundRegistry {
public:
    virtual ~AlarmSoundRegistry() = default;
    virtual QCoro::Task<std::optional<QString>> registerSound(QString path, QString name);
    virtual QCoro::Task<> unregisterSound(QString ref);
    virtual QCoro::Task<bool> requestAlarmPermission();
};

inline const Provider<std::shared_ptr<AlarmSoundRegistry>> alarmSoundRegistryProvider{
    [](Ref&) { return std::make_shared<AlarmSoundRegistry>(); }, KeepAlive::yes, "alarmSoundRegistry"};

// The folder the custom copies' paths are relative to: the data folder unless a container
// says otherwise.
inline const Provider<QString> alarmSoundBaseDirectoryProvider{[](Ref&) { return appDataDirectory(); }, KeepAlive::yes,
                                                               "alarmSoundBaseDirectory"};

// The chosen sound: the system sound until the stored choice is read, unless the student chose
// meanwhile; every choice is stored at once. At most one custom copy is in use: moving away
// from it deletes it.
class AlarmSoundChoiceNotifier : public Notifier<AlarmSound>,
                                 public std::enable_shared_from_this<AlarmSoundChoiceNotifier> {
public:
    AlarmSound build(Ref& ref) override;

    QCoro::Task<> loadAlarmSoundChoice();
    QCoro::Task<> setAlarmSoundChoice(AlarmSound sound);
    // None for kind none, else the system sound.
    QCoro::Task<> chooseStandardAlarmSound(AlarmSoundKind kind);
    // Copies the file into the sounds folder under a new name and chooses it. Throws
    // AlarmSoundException: tooLarge above the limit, unreadable when the size cannot be read or
    // the registry refuses the copy (which is then deleted). A failing copy passes through.
    QCoro::Task<> addCustomAlarmSound(QString sourcePath, QString name);
    // Forgets the sound's registration and deletes its copy; never fails.
    QCoro::Task<> deleteCustomAlarmSound(AlarmSound sound);

    bool chosen() const { return chosen_; }

private:
    bool chosen_ = false;
};

inline const NotifierProvider<AlarmSoundChoiceNotifier> alarmSoundChoiceProvider{KeepAlive::yes, "alarmSoundChoice"};

// The lower-cased extension of a file name with its dot ("Lecture.MP3" -> ".mp3"); empty for a
// name without one, one whose only dot leads, or one longer than six characters with the dot.
QString alarmSoundExtension(const QString& name);

} // namespace brivane
