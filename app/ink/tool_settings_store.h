#pragma once

// Keeps an editor screen's tool settings under "ink.tool_settings": restores them once when the
// screen starts and writes them 400 ms after the last change, only when the text differs from
// the last one written or restored. Restoring never writes. Closing the screen (destroying the
// store) writes a pending change at once, so the last change is never lost.
//
//   ToolSettingsStore store(settings, preferenceReader(prefs), preferenceWriter(prefs));
//   co_await store.restoreToolSettings();

#include "app/ink/ink_tool_settings.h"
#include "app/settings/preference_store.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

inline const QString kToolSettingsKey = QStringLiteral("ink.tool_settings");
inline const QString kLegacyFingerDrawingKey = QStringLiteral("ink.finger_drawing");

using PreferenceReader = std::function<QCoro::Task<std::optional<QString>>(QString key)>;
// Starts a write and does not wait for it.
using PreferenceWriter = std::function<void(QString key, QString value)>;

PreferenceReader preferenceReader(std::shared_ptr<PreferenceStore> store);
// Write failures are dropped: the next change writes again.
PreferenceWriter preferenceWriter(std::shared_ptr<PreferenceStore> store);

class ToolSettingsStore {
public:
    // `settings` must outlive the store.
    ToolSettingsStore(InkToolSettings& settings, PreferenceReader reader, PreferenceWriter writer, int delayMs = 400);
    ~ToolSettingsStore();

    // Reads the stored settings (or the older finger-drawing switch) and applies them; adds the
    // save listener while the read is pending. Nothing happens once the store is gone.
    QCoro::Task<> restoreToolSettings();
    void scheduleToolSettingsSave();
    void saveToolSettings();
    const std::optional<QString>& lastWritten() const { return lastWritten_; }
    // The quiet time after a change, for tests to end at once instead of waiting it out.
    QTimer& saveTimer() { return timer_; }

private:
    InkToolSettings& settings_;
    PreferenceReader reader_;
    PreferenceWriter writer_;
    std::optional<QString> lastWritten_;
    int listener_ = 0;
    QTimer timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace brivane
