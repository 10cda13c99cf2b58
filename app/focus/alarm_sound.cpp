/*
 * Turns a sound choice into JSON and back, and keeps the current choice, its stored text and the
 * copied audio file in step. A new file is checked, copied, registered and only then chosen;
 * setAlarmSoundChoice shows the choice, stores it and last deletes the custom copy it replaces.
 * The stored choice is read after build, and chosen_ makes a late read give way to a choice made
 * meanwhile. Each coroutine of the notifier holds a shared pointer to it, so it outlives its
 * waits.
 */
#include "app/focus/alarm_sound.h"

#include "app/core/json_text.h"
#include "app/focus/focus_timer_controller.h"
#include "app/settings/preference_store_provider.h"
#include "platform/async/task_chain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace brivane {

namespace {

std::optional<QString> textMember(const nlohmann::ordered_json& json, const char* key)
{
    // A missing member and one of another type both give none, so a malformed field is dropped
    // instead of throwing.
    const nlohmann::ordered_json* value = jsonMember(json, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return jsonString(*value);
}

} // namespace

const QRegularExpression& customAlarmFilePattern()
{
    // Built once, at the first call. Either separator is accepted because addCustomAlarmSound
    // writes the system's own. The extension has one to five characters after its dot, so ".mp3"
    // fits and ".tar.gz" does not.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^alarm_sounds[/\\][0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(\.[^./\\]{1,5})?$)"));
    return pattern;
}

nlohmann::ordered_json alarmSoundToJson(const AlarmSound& sound)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["kind"] = enumName(alarmSoundKindNames, sound.kind).toStdString();
    if (sound.name)
        json["name"] = sound.name->toStdString();
    if (sound.file)
        json["file"] = sound.file->toStdString();
    if (sound.ref)
        json["ref"] = sound.ref->toStdString();
    return json;
}

AlarmSound alarmSoundFromJson(const nlohmann::ordered_json& json)
{
    const std::optional<QString> kindName = textMember(json, "kind");
    const std::optional<AlarmSoundKind> kind =
        kindName ? enumMember(alarmSoundKindNames, *kindName) : std::optional<AlarmSoundKind>();
    // A file that fails the pattern is dropped before the kind is judged: a custom sound then
    // becomes the default, while another kind stays and merely loses the file.
    std::optional<QString> file = textMember(json, "file");
    if (file && !customAlarmFilePattern().match(*file).hasMatch())
        file.reset();
    if (!kind || (*kind == AlarmSoundKind::custom && !file))
        return AlarmSound{};
    return AlarmSound{*kind, textMember(json, "name"), file, textMember(json, "ref")};
}

QString alarmSoundExtension(const QString& name)
{
    // No dot gives -1 and a leading dot gives 0, so one test covers both. "Lecture.MP3" has its
    // dot at 7 and gives ".mp3"; ".flac12" has seven characters and gives an empty extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return {};
    const QString extension = name.mid(dot).toLower();
    return extension.size() > 6 ? QString() : extension;
}

// --- Registry ------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> AlarmSoundRegistry::registerSound(QString, QString)
{
    co_return std::nullopt;
}

QCoro::Task<> AlarmSoundRegistry::unregisterSound(QString)
{
    co_return;
}

QCoro::Task<bool> AlarmSoundRegistry::requestAlarmPermission()
{
    co_return true;
}

// --- Choice --------------------------------------------------------------------------------

AlarmSound AlarmSoundChoiceNotifier::build(Ref&)
{
    loadAfterBuild(*this, &AlarmSoundChoiceNotifier::loadAlarmSoundChoice);
    return AlarmSound{};
}

QCoro::Task<> AlarmSoundChoiceNotifier::loadAlarmSoundChoice()
{
    const std::shared_ptr<AlarmSoundChoiceNotifier> self = shared_from_this();
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    auto reading = store->readPreference(QString::fromLatin1(kAlarmSoundKey));
    const std::optional<QString> text = co_await std::move(reading);
    // Checked after the wait, since a choice or an unmount may have happened during the read; an
    // older stored value must not replace a newer choice.
    if (!text || chosen_ || !mounted())
        co_return;
    // With exceptions turned off, broken text gives a discarded value, and the default from build
    // stays.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        co_return;
    setState(alarmSoundFromJson(json));
}

QCoro::Task<> AlarmSoundChoiceNotifier::setAlarmSoundChoice(AlarmSound sound)
{
    const std::shared_ptr<AlarmSoundChoiceNotifier> self = shared_from_this();
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    // Set before the first wait, so a load still reading sees it when it resumes.
    chosen_ = true;
    const AlarmSound old = state();
    setState(sound);
    // The write is awaited before the old copy is deleted: if it throws, the file that the stored
    // choice may still name is kept.
    auto writing = store->writePreference(QString::fromLatin1(kAlarmSoundKey), jsonText(alarmSoundToJson(sound)));
    co_await std::move(writing);
    // Choosing the same custom sound again must not delete the file it uses.
    if (old.kind == AlarmSoundKind::custom && old != sound) {
        auto deleting = deleteCustomAlarmSound(old);
        co_await std::move(deleting);
    }
}

QCoro::Task<> AlarmSoundChoiceNotifier::chooseStandardAlarmSound(AlarmSoundKind kind)
{
    // Starts as the system sound without name, file or ref, so passing custom here also gives the
    // system sound.
    AlarmSound sound;
    if (kind == AlarmSoundKind::none)
        sound.kind = AlarmSoundKind::none;
    return setAlarmSoundChoice(sound);
}

QCoro::Task<> AlarmSoundChoiceNotifier::addCustomAlarmSound(QString sourcePath, QString name)
{
    const std::shared_ptr<AlarmSoundChoiceNotifier> self = shared_from_this();
    const std::shared_ptr<AlarmSoundRegistry> registry = ref().read(alarmSoundRegistryProvider);
    const QString base = ref().read(alarmSoundBaseDirectoryProvider);

    const QFileInfo source(sourcePath);
    if (!source.exists() || !source.isFile())
        throw AlarmSoundException(AlarmSoundFailure::unreadable);
    // 20971520 bytes pass; one byte more is refused before anything is written.
    if (source.size() > kMaxAlarmSoundBytes)
        throw AlarmSoundException(AlarmSoundFailure::tooLarge);

    // The choice keeps this relative path, and the base folder is joined on at each use. The fresh
    // UUID avoids name clashes, which matter because QFile::copy does not overwrite.
    const QString relative = QString::fromLatin1(kAlarmSoundsFolder) + QDir::separator() +
        QUuid::createUuid().toString(QUuid::WithoutBraces).toLower() + alarmSoundExtension(name);
    const QString destination = QDir(base).filePath(relative);
    if (!QDir().mkpath(QFileInfo(destination).absolutePath()) || !QFile::copy(sourcePath, destination))
        throw std::runtime_error("the alarm sound could not be copied");

    std::optional<QString> reference;
    try {
        auto registering = registry->registerSound(destination, name);
        reference = co_await std::move(registering);
    } catch (...) {
        // No choice names the copy yet, so nothing else would remove it. A registry that answers
        // none has not failed, and the copy stays.
        QFile::remove(destination);
        throw AlarmSoundException(AlarmSoundFailure::unreadable);
    }
    // Comes last, so the state never names a copy that was not made; this call also deletes the
    // previous custom copy.
    auto choosing = setAlarmSoundChoice(AlarmSound{AlarmSoundKind::custom, name, relative, reference});
    co_await std::move(choosing);
}

QCoro::Task<> AlarmSoundChoiceNotifier::deleteCustomAlarmSound(AlarmSound sound)
{
    const std::shared_ptr<AlarmSoundChoiceNotifier> self = shared_from_this();
    std::shared_ptr<AlarmSoundRegistry> registry;
    QString base;
    // Once unmounted, the registry stays null and the base empty, which skips both steps below.
    if (mounted()) {
        registry = ref().read(alarmSoundRegistryProvider);
        base = ref().read(alarmSoundBaseDirectoryProvider);
    }
    if (sound.ref && registry) {
        // A failing registry is ignored so that the file is still deleted.
        try {
            auto unregistering = registry->unregisterSound(*sound.ref);
            co_await std::move(unregistering);
        } catch (...) {
        }
    }
    // Only a path of the pattern: a stored value never reaches outside the sounds folder.
    if (sound.file && !base.isEmpty() && customAlarmFilePattern().match(*sound.file).hasMatch()) {
        const QString path = QDir(base).filePath(*sound.file);
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
}

} // namespace brivane
