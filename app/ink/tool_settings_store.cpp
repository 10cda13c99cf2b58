/*
 * Loads the tool settings from one preference text and writes them back once changes have paused.
 * The restore adds a listener that restarts a single-shot timer on a change, and its timeout
 * compares the current text with lastWritten_ and passes on only a different one. The alive_ flag
 * is shared with the restoring coroutine, which can resume after the store is destroyed.
 */
#include "app/ink/tool_settings_store.h"

#include "platform/async/task_chain.h"

#include <nlohmann/json.hpp>

namespace brivane {

PreferenceReader preferenceReader(std::shared_ptr<PreferenceStore> store)
{
    // The lambda holds a share of the store, so the store lives as long as the reader does.
    return [store](QString key) { return store->readPreference(std::move(key)); };
}

PreferenceWriter preferenceWriter(std::shared_ptr<PreferenceStore> store)
{
    return [store](QString key, QString value) {
        runDetached(store->writePreference(std::move(key), std::move(value)), [](std::exception_ptr) {});
    };
}

ToolSettingsStore::ToolSettingsStore(InkToolSettings& settings, PreferenceReader reader, PreferenceWriter writer,
                                     int delayMs)
    : settings_(settings)
    , reader_(std::move(reader))
    , writer_(std::move(writer))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer); // never before the quiet time is over
    timer_.setInterval(delayMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { saveToolSettings(); });
}

ToolSettingsStore::~ToolSettingsStore()
{
    *alive_ = false;
    // The listener captures this, so it must be removed before the members go; 0 means that none
    // was added.
    if (listener_)
        settings_.removeListener(listener_);
    // A running timer means that a change has not been saved yet.
    if (timer_.isActive())
        saveToolSettings();
}

QCoro::Task<> ToolSettingsStore::restoreToolSettings()
{
    // After a wait this may already be destroyed, so the coroutine checks its own copy of the flag
    // before it touches a member.
    std::shared_ptr<bool> alive = alive_;
    QCoro::Task<std::optional<QString>> read = reader_(kToolSettingsKey);
    if (!listener_)
        listener_ = settings_.addListener([this] { scheduleToolSettingsSave(); });
    const std::optional<QString> stored = co_await read;
    if (!*alive)
        co_return;
    if (!stored) {
        QCoro::Task<std::optional<QString>> legacyRead = reader_(kLegacyFingerDrawingKey);
        const std::optional<QString> legacy = co_await legacyRead;
        if (!*alive)
            co_return;
        // Only the exact text "true" switches finger drawing on; with no value or another one the
        // settings stay as they are.
        if (legacy == QStringLiteral("true"))
            settings_.changeToolSettings([](InkToolSettings& s) { s.fingerDrawing = true; });
    } else {
        const nlohmann::ordered_json json =
            nlohmann::ordered_json::parse(stored->toStdString(), nullptr, /*allow_exceptions=*/false);
        // Text that is no JSON object or list (a bare value never was a settings text): nothing
        // applied and nothing remembered, so the next change writes a fresh text.
        if (json.is_discarded() || !json.is_structured())
            co_return;
        // A JSON list gets this far but is not applied, and the current settings then count as the
        // last written text.
        if (json.is_object())
            settings_.loadToolSettings(json);
    }
    // If applying the settings started the timer, its save finds this same text and writes
    // nothing.
    lastWritten_ = settings_.toolSettingsToJson();
}

void ToolSettingsStore::scheduleToolSettingsSave()
{
    // Starting a running timer begins the wait again: with 400 ms, changes at 0, 100 and 200 ms
    // lead to one save at about 600 ms.
    timer_.start();
}

void ToolSettingsStore::saveToolSettings()
{
    // A direct call also ends the wait, so the same change does not fire the timer later.
    timer_.stop();
    const QString text = settings_.toolSettingsToJson();
    if (text == lastWritten_)
        return;
    lastWritten_ = text;
    writer_(kToolSettingsKey, text);
}

} // namespace brivane
