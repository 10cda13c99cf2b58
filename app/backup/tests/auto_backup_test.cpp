/*
 * Checks the rules of the automatic backup that need no host: when the next run falls, how the
 * settings and status records are read and written, and what is asked of the scheduler. Times are
 * passed in as fixed values, so the results do not depend on the day the tests run. The
 * rescheduling test puts a recording scheduler in place of the real one and compares its calls as
 * text.
 */
#include "app/backup/auto_backup.h"
#include "platform/testing/test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;

QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Enabled, with the remaining fields at their defaults. Weekday 7 is Sunday; a case whose
// frequency ignores the weekday or the day just passes or keeps a filler.
AutoBackupSettings settingsOf(AutoBackupFrequency frequency, int hour, int minute, int weekday = 7, int day = 1)
{
    AutoBackupSettings settings;
    settings.enabled = true;
    settings.frequency = frequency;
    settings.hour = hour;
    settings.minute = minute;
    settings.weekday = weekday;
    settings.day = day;
    return settings;
}

TEST(AutoBackupSchedule, NextRuns)
{
    using F = AutoBackupFrequency;
    struct Case {
        const char* name;
        AutoBackupSettings settings;
        QDateTime now;
        // Strictly later than now: at exactly 03:00 a daily 03:00 run moves to the next day. A day
        // the month lacks becomes its last day, for that month alone: day 31 gives 28 February
        // 2027, and asked again on 1 March it gives 31 March.
        QDateTime next;
    };
    // 2027-03-10 is a Wednesday (weekday 3).
    const Case cases[] = {
        {"day 31 in February", settingsOf(F::monthly, 4, 0, 7, 31), at(2027, 2, 15, 12, 0), at(2027, 2, 28, 4, 0)},
        {"day 31 from 1 March", settingsOf(F::monthly, 4, 0, 7, 31), at(2027, 3, 1, 0, 0), at(2027, 3, 31, 4, 0)},
        {"day 30 after the time", settingsOf(F::monthly, 3, 0, 7, 30), at(2027, 4, 30, 5, 0), at(2027, 5, 30, 3, 0)},
        {"leap February", settingsOf(F::monthly, 3, 0, 7, 30), at(2028, 2, 10, 5, 0), at(2028, 2, 29, 3, 0)},
        {"equal time is not later", settingsOf(F::daily, 3, 0), at(2027, 3, 10, 3, 0), at(2027, 3, 11, 3, 0)},
        {"daily ahead", settingsOf(F::daily, 3, 0), at(2027, 3, 10, 2, 59, 59), at(2027, 3, 10, 3, 0)},
        {"weekly today ahead", settingsOf(F::weekly, 20, 30, 3), at(2027, 3, 10, 9, 0), at(2027, 3, 10, 20, 30)},
        {"weekly today passed", settingsOf(F::weekly, 8, 0, 3), at(2027, 3, 10, 9, 0), at(2027, 3, 17, 8, 0)},
        {"weekly Sunday", settingsOf(F::weekly, 3, 0, 7), at(2027, 3, 10, 9, 0), at(2027, 3, 14, 3, 0)},
        {"year end", settingsOf(F::monthly, 3, 0, 7, 1), at(2027, 12, 15, 9, 0), at(2028, 1, 1, 3, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextAutoBackupRun(c.settings, c.now), c.next) << c.name;
}

TEST(AutoBackupSettingsRecord, ParseRulesAndRoundTrip)
{
    const auto parse = [](const char* json) { return autoBackupSettingsFromText(QString::fromUtf8(json)); };
    const AutoBackupSettings defaults;
    EXPECT_EQ(parse("not json"), defaults);
    EXPECT_EQ(parse("[1]"), defaults);
    EXPECT_EQ(autoBackupSettingsFromText(std::nullopt), defaults);
    // Every member here is of the wrong type, out of range or not a known word, and each falls
    // back on its own: 1 is not a boolean, "Weekly" has the wrong case, hour 24 is one too many
    // and 4 is no accepted keep count.
    const AutoBackupSettings odd =
        parse(R"({"enabled":1,"frequency":"Weekly","weekday":0,"day":32,"hour":24,"minute":60,"keep":4,)"
              R"("destination":"cloud","wifiOnly":0})");
    EXPECT_EQ(odd, defaults);
    // The bad day and weekday do not spoil the record; the next check shows that keep 10 is a
    // valid value.
    EXPECT_EQ(parse(R"({"day":0,"keep":10,"weekday":2.5})").day, 1);
    EXPECT_EQ(parse(R"({"keep":10})").keep, 10);
    // A fraction is refused, not rounded to 2, and the weekday falls back to 7.
    EXPECT_EQ(parse(R"({"weekday":2.5})").weekday, 7);
    EXPECT_FALSE(parse(R"({"wifiOnly":false})").wifiOnly);
    // A folder that is not text makes the whole record the defaults.
    EXPECT_EQ(parse(R"({"enabled":true,"folder":5})"), defaults);

    AutoBackupSettings set = settingsOf(AutoBackupFrequency::monthly, 22, 15, 2, 29);
    set.keep = 5;
    // The quotes inside the address show that the encoder escapes text.
    set.folder = QStringLiteral("content://tree/\"Backups\"");
    set.folderName = QStringLiteral("Backups");
    set.destination = AutoBackupDestination::drive;
    set.wifiOnly = false;
    const QString text = encodeAutoBackupSettings(set);
    // Pins the member order. QJsonObject sorts its keys and would put "day" ahead of "enabled".
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"enabled":true,"frequency":"monthly","weekday":2,)")));
    EXPECT_EQ(autoBackupSettingsFromText(text), set);
    // The network depends on the destination first: a drive backup needs "any" or "unmetered"
    // according to wifiOnly, while a folder backup gives "none" even with wifiOnly still true.
    EXPECT_EQ(autoBackupNetwork(set), QStringLiteral("any"));
    set.wifiOnly = true;
    EXPECT_EQ(autoBackupNetwork(set), QStringLiteral("unmetered"));
    set.destination = AutoBackupDestination::folder;
    EXPECT_EQ(autoBackupNetwork(set), QStringLiteral("none"));
}

TEST(AutoBackupStatusRecord, ShowsOnlyANewerFailure)
{
    // The failure is a day newer than the last success, so it shows; below, a success on 3 March
    // hides the same failure of 2 March.
    const AutoBackupStatus status{at(2027, 3, 1, 3, 0), at(2027, 3, 2, 3, 0, 5), BackupFailure::folderUnavailable};
    const QString text = encodeAutoBackupStatus(status);
    EXPECT_EQ(
        text,
        QStringLiteral(
            R"({"ok":"2027-03-01T03:00:00.000","failedAt":"2027-03-02T03:00:05.000","failure":"folderUnavailable"})"));
    EXPECT_EQ(autoBackupStatusFromText(text), status);
    EXPECT_TRUE(autoBackupFailureShowing(status));
    EXPECT_FALSE(autoBackupFailureShowing({at(2027, 3, 3, 3, 0), status.failedAt, status.failure}));
    // A mistyped time and an unknown failure name are dropped, which leaves an empty status.
    EXPECT_EQ(autoBackupStatusFromText(QStringLiteral(R"({"ok":5,"failure":"nope"})")), AutoBackupStatus{});
}

// A scheduler that says it is supported, recording its calls.
class RecordingScheduler final : public AutoBackupScheduler {
public:
    bool isSupported() const override { return true; }
    QCoro::Task<> schedule(QDateTime at, QString network, bool replace) override
    {
        // Flattens the call to one string, so arguments and order are compared together; the flag
        // is written as 1 or 0.
        calls << QStringLiteral("schedule %1 %2 %3").arg(at.toString(Qt::ISODate), network, replace ? "1" : "0");
        co_return;
    }
    QCoro::Task<> cancel() override
    {
        calls << QStringLiteral("cancel");
        co_return;
    }
    QCoro::Task<std::optional<AutoBackupFolder>> pickFolder() override { co_return std::nullopt; }
    QCoro::Task<bool> isRunning() override { co_return false; }
    QStringList calls;
};

TEST(AutoBackupSchedule, Reschedule)
{
    auto scheduler = std::make_shared<RecordingScheduler>();
    const QDateTime now = at(2027, 3, 10, 9, 0);
    // Missing settings and the disabled defaults both cancel, whatever the replace flag says. The
    // enabled daily run is scheduled for 11 March, because 03:00 on the 10th has passed by 09:00.
    await(rescheduleAutoBackup(scheduler, std::nullopt, now, false));
    await(rescheduleAutoBackup(scheduler, AutoBackupSettings{}, now, true));
    await(rescheduleAutoBackup(scheduler, settingsOf(AutoBackupFrequency::daily, 3, 0), now, false));
    EXPECT_EQ(scheduler->calls,
              (QStringList{QStringLiteral("cancel"), QStringLiteral("cancel"),
                           QStringLiteral("schedule 2027-03-11T03:00:00 none 0")}));
    // The desktop's scheduler is asked nothing.
    auto inert = std::make_shared<InertAutoBackupScheduler>();
    EXPECT_FALSE(inert->isSupported());
    await(rescheduleAutoBackup(inert, settingsOf(AutoBackupFrequency::daily, 3, 0), now, true));
}

} // namespace
} // namespace brivane
