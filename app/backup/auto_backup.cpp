/*
 * Converts the automatic-backup settings and run status between stored JSON text and structs,
 * works out the next run and hands it to the scheduler. Loading reads one preference entry, parses
 * it leniently and falls back to defaults, so callers get a usable value even from absent or
 * broken text. rescheduleAutoBackup joins the pieces: it turns settings into a time and a network
 * rule, or into a cancel. The keeper runs that chain once in the background when it is built.
 */
#include "app/backup/auto_backup.h"

#include "app/backup/backup_service.h"
#include "platform/async/task_chain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <array>

namespace brivane {
namespace {

// Both name tables are indexed by the enum's numeric value when writing and cast back from the
// index when reading, so their order must match the enum declarations. For example "weekly" sits
// at index 1 and becomes AutoBackupFrequency::weekly.
constexpr std::array<const char*, 3> kFrequencyNames{"daily", "weekly", "monthly"};
constexpr std::array<const char*, 2> kDestinationNames{"folder", "drive"};

// An integer within bounds (a JSON number without a fraction), else the default.
int boundedInteger(const QJsonValue& value, int low, int high, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The round trip through an integer detects fractions: 3.5 becomes 3, which differs from 3.5,
    // so the fallback is returned, while 3.0 passes as 3.
    if (number != static_cast<double>(static_cast<qint64>(number)) || number < low || number > high)
        return fallback;
    return static_cast<int>(number);
}

// Text or null: the text or none; anything else makes the record unreadable.
bool optionalText(const QJsonValue& value, std::optional<QString>& out)
{
    // A missing key arrives as undefined and counts as null, so a record without the key is still
    // readable.
    if (value.isNull() || value.isUndefined()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// Writes local time to the millisecond without a zone offset; parseLocalTime reads such text back
// as local time.
QString localTimeText(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parseLocalTime(const QJsonValue& value)
{
    // Anything but a string becomes empty text, which does not parse as a date, so a wrong type
    // and a malformed time both end as none.
    const QString text = value.isString() ? value.toString() : QString();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

// Absent text, malformed JSON and valid JSON that is not an object, such as an array, all give
// none, so callers have one case to handle.
std::optional<QJsonObject> objectOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Reads the whole preference map and picks one entry; a missing key gives none. The parameters are
// taken by value because they must live in the coroutine frame across the suspension.
QCoro::Task<std::optional<QString>> readOne(BackupPreferences preferences, QString key)
{
    auto reading = preferences.readAll();
    const QMap<QString, QString> all = co_await std::move(reading);
    const auto found = all.constFind(key);
    if (found == all.constEnd())
        co_return std::nullopt;
    co_return *found;
}

} // namespace

std::optional<AutoBackupSettings> parseAutoBackupSettings(const QJsonObject& object)
{
    AutoBackupSettings settings;
    // Only a JSON true switches backups on; a missing value, 1 or the text "true" leaves them off.
    // "wifiOnly" below works the other way round: only a JSON false lifts the restriction.
    settings.enabled = object.value(QStringLiteral("enabled")) == QJsonValue(true);
    const QJsonValue frequency = object.value(QStringLiteral("frequency"));
    // An unknown name matches no entry, and the default already in the struct stays.
    for (std::size_t i = 0; i < kFrequencyNames.size(); ++i)
        if (frequency.isString() && frequency.toString() == QLatin1String(kFrequencyNames[i]))
            settings.frequency = static_cast<AutoBackupFrequency>(i);
    settings.weekday = boundedInteger(object.value(QStringLiteral("weekday")), 1, 7, 7);
    settings.day = boundedInteger(object.value(QStringLiteral("day")), 1, 31, 1);
    settings.hour = boundedInteger(object.value(QStringLiteral("hour")), 0, 23, 3);
    settings.minute = boundedInteger(object.value(QStringLiteral("minute")), 0, 59, 0);
    const int keep = boundedInteger(object.value(QStringLiteral("keep")), 1, 10, 3);
    // The range check alone would let 4 through; values between the permitted steps fall back to
    // 3.
    settings.keep = (keep == 1 || keep == 3 || keep == 5 || keep == 10) ? keep : 3;
    if (!optionalText(object.value(QStringLiteral("folder")), settings.folder) ||
        !optionalText(object.value(QStringLiteral("folderName")), settings.folderName))
        return std::nullopt;
    const QJsonValue destination = object.value(QStringLiteral("destination"));
    for (std::size_t i = 0; i < kDestinationNames.size(); ++i)
        if (destination.isString() && destination.toString() == QLatin1String(kDestinationNames[i]))
            settings.destination = static_cast<AutoBackupDestination>(i);
    settings.wifiOnly = object.value(QStringLiteral("wifiOnly")) != QJsonValue(false);
    return settings;
}

QString encodeAutoBackupSettings(const AutoBackupSettings& s)
{
    // Written by hand so that the keys keep their documented order.
    const auto text = [](const std::optional<QString>& value) {
        if (!value)
            return QStringLiteral("null");
        // A JSON document holds an array or object at its top level, so the text is wrapped in an
        // array to get it quoted and escaped, and the two brackets are then cut off: a"b becomes
        // ["a\"b"] and then "a\"b".
        const QByteArray quoted = QJsonDocument(QJsonArray{*value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    };
    return QStringLiteral(R"({"enabled":%1,"frequency":"%2","weekday":%3,"day":%4,"hour":%5,"minute":%6,"keep":%7,)"
                          R"("folder":%8,"folderName":%9,"destination":"%10","wifiOnly":%11})")
        .arg(s.enabled ? QStringLiteral("true") : QStringLiteral("false"),
             QLatin1String(kFrequencyNames[static_cast<int>(s.frequency)]), QString::number(s.weekday),
             QString::number(s.day), QString::number(s.hour), QString::number(s.minute), QString::number(s.keep),
             text(s.folder), text(s.folderName))
        .arg(QLatin1String(kDestinationNames[static_cast<int>(s.destination)]),
             s.wifiOnly ? QStringLiteral("true") : QStringLiteral("false"));
}

// One unreadable folder field discards the other fields too: {"enabled":true,"folder":5} gives the
// defaults, which means automatic backup is off.
AutoBackupSettings autoBackupSettingsFromText(const std::optional<QString>& text)
{
    const std::optional<QJsonObject> object = objectOf(text);
    if (!object)
        return {};
    return parseAutoBackupSettings(*object).value_or(AutoBackupSettings{});
}

// The fields are read independently, so a broken "ok" time does not lose the recorded failure.
AutoBackupStatus autoBackupStatusFromText(const std::optional<QString>& text)
{
    const std::optional<QJsonObject> object = objectOf(text);
    if (!object)
        return {};
    AutoBackupStatus status;
    status.ok = parseLocalTime(object->value(QStringLiteral("ok")));
    status.failedAt = parseLocalTime(object->value(QStringLiteral("failedAt")));
    const QJsonValue failure = object->value(QStringLiteral("failure"));
    if (failure.isString())
        status.failure = parseBackupFailure(failure.toString());
    return status;
}

QString encodeAutoBackupStatus(const AutoBackupStatus& status)
{
    // Adds quotes but escapes nothing, so it suits only text without quotes or backslashes.
    // Formatted times meet that; failure names have to as well.
    const auto text = [](const std::optional<QString>& value) {
        return value ? u'"' + *value + u'"' : QStringLiteral("null");
    };
    const auto time = [&](const std::optional<QDateTime>& value) {
        return text(value ? std::optional<QString>(localTimeText(*value)) : std::nullopt);
    };
    return QStringLiteral(R"({"ok":%1,"failedAt":%2,"failure":%3})")
        .arg(time(status.ok), time(status.failedAt),
             text(status.failure ? std::optional<QString>(backupFailureName(*status.failure)) : std::nullopt));
}

// A later success hides an old failure without erasing it. With ok on Monday and failedAt on
// Tuesday the failure shows; once ok moves to Wednesday it no longer does. Equal times do not show
// it.
bool autoBackupFailureShowing(const AutoBackupStatus& status)
{
    return status.failure && status.failedAt && (!status.ok || *status.failedAt > *status.ok);
}

QCoro::Task<AutoBackupSettings> loadAutoBackupSettings(BackupPreferences preferences)
{
    auto reading = readOne(preferences, QString::fromLatin1(kAutoBackupKey));
    co_return autoBackupSettingsFromText(co_await std::move(reading));
}

QCoro::Task<AutoBackupStatus> loadAutoBackupStatus(BackupPreferences preferences)
{
    auto reading = readOne(preferences, QString::fromLatin1(kAutoBackupStatusKey));
    co_return autoBackupStatusFromText(co_await std::move(reading));
}

QCoro::Task<> saveAutoBackupStatus(BackupPreferences preferences, AutoBackupStatus status)
{
    auto writing = preferences.write(QString::fromLatin1(kAutoBackupStatusKey), encodeAutoBackupStatus(status));
    co_await std::move(writing);
}

// Tries each day from today on and returns the first match. With monthly day 31, 03:00 and now 28
// February 04:00 in a common year, the 28th matches because min(31, 28) is 28, but its time has
// passed, so the result is 31 March 03:00.
QDateTime nextAutoBackupRun(const AutoBackupSettings& settings, const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    // The loop has no limit of its own and ends only when a day matches, so weekday must be within
    // 1..7 and day within 1..31, as the parser ensures.
    for (int count = 0;; ++count) {
        const QDate date = today.addDays(count);
        if (settings.frequency == AutoBackupFrequency::monthly &&
            date.day() != std::min(settings.day, date.daysInMonth()))
            continue;
        if (settings.frequency == AutoBackupFrequency::weekly && date.dayOfWeek() != settings.weekday)
            continue;
        const QDateTime at(date, QTime(settings.hour, settings.minute));
        // Strictly later, so a run starting exactly at its set time gets the following occurrence
        // and not its own time again.
        if (at > local)
            return at;
    }
}

QString autoBackupNetwork(const AutoBackupSettings& settings)
{
    if (settings.destination == AutoBackupDestination::folder)
        return QStringLiteral("none");
    return settings.wifiOnly ? QStringLiteral("unmetered") : QStringLiteral("any");
}

// The inert methods finish at once with empty answers, so a caller that skips the isSupported
// check still gets a completed task.
QCoro::Task<> InertAutoBackupScheduler::schedule(QDateTime, QString, bool)
{
    co_return;
}

QCoro::Task<> InertAutoBackupScheduler::cancel()
{
    co_return;
}

QCoro::Task<std::optional<AutoBackupFolder>> InertAutoBackupScheduler::pickFolder()
{
    co_return std::nullopt;
}

QCoro::Task<bool> InertAutoBackupScheduler::isRunning()
{
    co_return false;
}

QCoro::Task<> rescheduleAutoBackup(std::shared_ptr<AutoBackupScheduler> scheduler,
                                   std::optional<AutoBackupSettings> settings, QDateTime now, bool replace)
{
    // Comes before the cancel as well, so an unsupported scheduler receives no call at all.
    if (!scheduler->isSupported())
        co_return;
    if (!settings || !settings->enabled) {
        auto cancelling = scheduler->cancel();
        co_await std::move(cancelling);
        co_return;
    }
    auto scheduling = scheduler->schedule(nextAutoBackupRun(*settings, now), autoBackupNetwork(*settings), replace);
    co_await std::move(scheduling);
}

std::shared_ptr<AutoBackupKeeper> createAutoBackupKeeper(Ref& ref)
{
    auto keeper = std::make_shared<AutoBackupKeeper>();
    // The scheduler is checked before the preferences are watched, so without scheduling support
    // the stored settings are not read here.
    std::shared_ptr<AutoBackupScheduler> scheduler = ref.watch(autoBackupSchedulerProvider);
    if (!scheduler->isSupported())
        return keeper;
    BackupPreferences preferences = ref.watch(backupPreferencesProvider);
    // The lambda captures nothing and gets its objects as parameters, because those are kept in
    // the coroutine frame while captures would go with the temporary lambda at its first
    // suspension.
    runDetached(
        [](std::shared_ptr<AutoBackupScheduler> scheduler, BackupPreferences preferences) -> QCoro::Task<> {
            auto loading = loadAutoBackupSettings(preferences);
            const AutoBackupSettings settings = co_await std::move(loading);
            auto rescheduling = rescheduleAutoBackup(scheduler, settings, QDateTime::currentDateTime(), false);
            co_await std::move(rescheduling);
        }(std::move(scheduler), std::move(preferences)),
        [](std::exception_ptr error) {
            // The keeper may already be returned when the task fails, so the error is only logged.
            // Rethrowing the pointer is the way to reach its message.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                qWarning("automatic backup not re-armed: %s", e.what());
            } catch (...) {
                qWarning("automatic backup not re-armed");
            }
        });
    return keeper;
}

} // namespace brivane
