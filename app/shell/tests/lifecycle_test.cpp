/*
 * Checks small pieces that screens and startup rely on: a listener that follows one notifier at a
 * time, tickets that tell whether a background result is still wanted, startup values compared by
 * content, and error reports written as log records. The first two are tested through object
 * lifetimes, by destroying a notifier or a generation while something still refers to it. The
 * reporting test swaps in its own Qt message handler, which collects records in a list shared
 * across this file, and puts the former handler back.
 */
#include "app/base/error_reporting.h"
#include "app/shell/startup_values.h"
#include "app/ui/screen_lifecycle.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace brivane;

namespace {

// Being a Q_OBJECT class defined in a .cpp file, it needs the moc include at the very end. Without
// that include its signal has no implementation to link.
class Counter : public QObject {
    Q_OBJECT
signals:
    void changed();
};

TEST(ScreenLifecycle, AListenerMovesOnlyWhenTheNotifierInstanceChanges)
{
    QObject screen;
    int calls = 0;
    NotifierListener<Counter> listener(&screen, &Counter::changed, [&calls] { ++calls; });
    Counter a, b;
    listener.listenTo(&a);
    listener.listenTo(&a); // a rebuild with the same instance
    emit a.changed();
    EXPECT_EQ(calls, 1) << "one listener, however often the same instance comes back";
    listener.listenTo(&b);
    emit a.changed();
    emit b.changed();
    EXPECT_EQ(calls, 2) << "the old notifier is no longer heard";
    listener.listenTo(nullptr);
    emit b.changed();
    EXPECT_EQ(calls, 2);
    {
        auto c = std::make_unique<Counter>();
        listener.listenTo(c.get());
    }
    EXPECT_EQ(listener.notifier(), nullptr) << "a notifier that went away is forgotten, never deleted";
}

TEST(ScreenLifecycle, LateBackgroundResultsAreDropped)
{
    // Held by pointer so that it can be destroyed below while a ticket from it lives on.
    auto generation = std::make_unique<RenderGeneration>();
    const RenderGeneration::Ticket first = generation->begin();
    EXPECT_TRUE(first.current());
    const RenderGeneration::Ticket second = generation->begin();
    EXPECT_FALSE(first.current()) << "a newer job overtakes an older one";
    EXPECT_TRUE(second.current());
    generation->drop();
    EXPECT_FALSE(second.current()) << "dropping the cache drops pending results";
    // Current when issued, so the false result after the reset comes from the generation's end and
    // not from the earlier drop.
    const RenderGeneration::Ticket third = generation->begin();
    generation.reset();
    EXPECT_FALSE(third.current()) << "nothing is current once the state is gone";
    EXPECT_FALSE(RenderGeneration::Ticket().current());
}

TEST(ShellRecords, StartupValuesAreValues)
{
    StartupValues a;
    a.provenInputs = {InputSetup::pen};
    a.ageBandChangedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    // Changing the copy's set must leave the original alone, otherwise the two would still compare
    // equal at the end.
    StartupValues b = a;
    EXPECT_EQ(a, b);
    b.provenInputs.insert(InputSetup::touch);
    EXPECT_NE(a, b);
}

// At namespace scope because Qt takes a plain function as message handler, which cannot carry
// state of its own.
QStringList records;
void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Other log output is ignored, so the record count below covers telemetry only.
    if (QLatin1String(context.category) == u"telemetry")
        records << message;
}

TEST(ErrorReporting, EveryReportIsOneTelemetryRecordWithLabelAndSequence)
{
    records.clear();
    const auto previous = qInstallMessageHandler(capture);
    // Reading the number does not use it up: if it gives 7, the two reports carry 7 and 8 and the
    // last call gives 9.
    const quint64 first = nextTelemetrySequence();
    const auto error = std::make_exception_ptr(std::runtime_error("boom"));
    LogOnlyErrorReporter().reportError(error, QStringLiteral("at frame 1"));
    CrashReportingErrorReporter().reportError(error, QString(), QStringLiteral("timetable_import"));
    // Restored before the first assertion, since a failing ASSERT leaves the function and would
    // keep the capturing handler installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0].startsWith(QStringLiteral("error [time="))) << qPrintable(records[0]);
    EXPECT_TRUE(records[0].contains(QStringLiteral("seq=%1]").arg(first)));
    EXPECT_TRUE(records[0].contains(u"boom"));
    EXPECT_TRUE(records[0].contains(u"at frame 1"));
    EXPECT_TRUE(records[1].startsWith(u"timetable_import "));
    EXPECT_TRUE(records[1].contains(QStringLiteral("seq=%1]").arg(first + 1)));
    EXPECT_EQ(nextTelemetrySequence(), first + 2);
}

} // namespace

#include "lifecycle_test.moc"
