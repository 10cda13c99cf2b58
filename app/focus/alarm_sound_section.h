#pragma once

// The "End sound" part of the focus durations sheet: the three kinds of sound as single
// choices, a button that tries the chosen sound for 6 seconds (or stops it) and, for an own
// file, a button that picks another. Removing the section stops whatever rings, a try or a
// phase-end alarm.

#include "app/focus/alarm_sound.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QRadioButton;

namespace brivane {

class AlarmPlayer;
class ProviderContainer;
class ThemedButton;

// One audio file the student picked: the name shown and the local path it is copied from.
struct PickedAlarmSoundFile {
    QString name;
    QString path;
};

// Opens the platform's picker for one audio file; none when nothing (or nothing local) was
// picked. The shell installs a file dialog; without it nothing can be picked.
using AlarmSoundFilePicker = std::function<QCoro::Task<std::optional<PickedAlarmSoundFile>>(QWidget* parent)>;

inline const Provider<AlarmSoundFilePicker> alarmSoundFilePickerProvider{
    [](Ref&) {
        return AlarmSoundFilePicker(
            [](QWidget*) -> QCoro::Task<std::optional<PickedAlarmSoundFile>> { co_return std::nullopt; });
    },
    KeepAlive::yes, "alarmSoundFilePicker"};

class AlarmSoundSection : public QWidget {
public:
    explicit AlarmSoundSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~AlarmSoundSection() override;

    // Ignored while busy. An own file is chosen only once one is added.
    QCoro::Task<> selectAlarmSoundKind(AlarmSoundKind kind);
    // Stops a ringing sound, else rings the chosen one for 6 seconds.
    QCoro::Task<> previewAlarmSound();
    QCoro::Task<> pickAlarmSoundFile();

    bool busy() const { return busy_; }
    QRadioButton* option(AlarmSoundKind kind) const;
    QLabel* customLine() const { return customLine_; }
    ThemedButton* tryButton() const { return try_; }
    ThemedButton* fileButton() const { return file_; }

private:
    void refresh();
    void setBusy(bool busy);

    ProviderContainer& container_;
    std::shared_ptr<AlarmPlayer> player_;
    bool busy_ = false;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    QRadioButton* options_[3] = {};
    QLabel* customLine_ = nullptr;
    ThemedButton* try_ = nullptr;
    ThemedButton* file_ = nullptr;
};

} // namespace brivane
