/*
 * Drives the date and time pickers as a user would and checks what they answer. A test starts a
 * pick, which stays pending while the test finds the dialog among the window's children, works its
 * calendar or editor and confirms or dismisses it; awaiting the pick then gives the chosen value,
 * or nullopt after a dismissal. Tests that depend on language change the process-wide default
 * locale before a dialog opens and put it back at the end.
 */
#include "platform/widgets/date_time_pickers.h"

#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>
#include <QTimeEdit>

namespace brivane {
namespace {

using testing::spinUntil;

// Gives each test a fresh visible window to serve as parent, which is also where openDialog()
// searches for the dialog that a pick has opened.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 700);
        window.show();
    }
    // Waits until a dialog of type D is a visible child of the window. The result is null when
    // none was found in time, hence the ASSERT_NE after each call. findChild() gives one match, so
    // an earlier dialog of the same type must be gone before the next is looked up.
    template <class D>
    D* openDialog()
    {
        D* dialog = nullptr;
        spinUntil([&] {
            dialog = window.findChild<D*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
    QWidget window;
};

TEST_F(PickerTest, DateRangeIsFiveYearsEitherSideAndWeeksStartOnMonday)
{
    // The range covers whole calendar years around the starting date: 2025 - 5 gives 1 January
    // 2020 and 2025 + 5 gives 31 December 2030, whatever the day and month.
    DatePickerDialog dialog(QDate(2025, 6, 14), {}, &window);
    EXPECT_EQ(dialog.calendar()->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(dialog.calendar()->maximumDate(), QDate(2030, 12, 31));
    EXPECT_EQ(dialog.calendar()->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(dialog.calendar()->selectedDate(), QDate(2025, 6, 14));
}

TEST_F(PickerTest, RefusedDaysAreGreyedAndCannotBeChosen)
{
    // Only Fridays.
    const DateTest fridays = [](QDate day) { return day.dayOfWeek() == 5; };
    // 7 March 2025 is a Friday, so the dialog starts on an accepted day with its confirm button
    // enabled.
    auto picking = pickDateFromCalendar(&window, QDate(2025, 3, 7), fridays);
    auto* dialog = openDialog<DatePickerDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
    // A refused day carries a foreground brush of its own, while an accepted one keeps the default
    // empty brush: the 8th is a Saturday, the 14th a Friday.
    EXPECT_NE(dialog->calendar()->dateTextFormat(QDate(2025, 3, 8)).foreground(), QBrush());
    EXPECT_EQ(dialog->calendar()->dateTextFormat(QDate(2025, 3, 14)).foreground(), QBrush());

    // Code can still move the selection onto a refused day, so the disabled button is what keeps
    // that day from being the answer.
    dialog->calendar()->setSelectedDate(QDate(2025, 3, 8));
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    emit dialog->calendar()->activated(QDate(2025, 3, 8)); // a double click on a refused day
    EXPECT_TRUE(dialog->isVisible());

    dialog->calendar()->setSelectedDate(QDate(2025, 3, 14));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(testing::await(std::move(picking)), QDate(2025, 3, 14));
}

// March 2025 begins on a Saturday: its page opens with 24 February and closes with 6 April.
// Those days of the months around it show nothing and take no click, so a click can neither
// choose one nor turn the page; the month's own days are chosen as before.
TEST_F(PickerTest, OnlyTheShownMonthsDaysShowAndTakeClicks)
{
    auto picking = pickDateFromCalendar(&window, QDate(2025, 3, 12));
    auto* dialog = openDialog<DatePickerDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* view = dialog->calendar()->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    // The last six rows of the calendar's model are the weeks; counting back from the end skips
    // the header row above them.
    const int firstWeek = view->model()->rowCount() - 6;
    // Weeks count from 0 and weekdays from 1 for Monday, which is column 0. Week 0 starts on 24
    // February, so (2, 4) is 10 March plus three days, the 13th, and (5, 1) is 31 March.
    const auto cell = [&](int week, int weekday) {
        return view->visualRect(view->model()->index(firstWeek + week, weekday - 1));
    };
    // A cell is blank when all its pixels match its top left one; a drawn day number breaks that.
    const auto isBlank = [&](const QRect& rect) {
        const QImage shot = view->viewport()->grab().toImage();
        const QRgb first = shot.pixel(rect.topLeft());
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (shot.pixel(x, y) != first)
                    return false;
        return true;
    };
    const struct {
        int week;
        int weekday;
        bool shown; // in March
    } cells[] = {{0, 1, false}, {0, 5, false}, {0, 6, true}, {2, 4, true}, {5, 1, true}, {5, 2, false}, {5, 7, false}};
    for (const auto& c : cells) {
        const std::string where = std::to_string(c.week) + '/' + std::to_string(c.weekday);
        EXPECT_EQ(isBlank(cell(c.week, c.weekday)), !c.shown) << where;
        // Each click starts from the 12th, which is the date of no cell in the table, so a changed
        // selection can only come from the click itself.
        dialog->calendar()->setSelectedDate(QDate(2025, 3, 12));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell(c.week, c.weekday).center());
        EXPECT_EQ(dialog->calendar()->monthShown(), 3) << where;
        EXPECT_EQ(dialog->calendar()->selectedDate().month() == 3, true) << where;
        EXPECT_EQ(dialog->calendar()->selectedDate() != QDate(2025, 3, 12), c.shown) << where;
        EXPECT_TRUE(dialog->confirmButton()->isEnabled()) << where;
    }
    // A double click on a shown day both selects and confirms it, ending the pick; on a blank cell
    // it must do neither, so the dialog has to be still open for the second one.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell(5, 7).center()); // 6 April
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell(2, 3).center());
    EXPECT_EQ(testing::await(std::move(picking)), QDate(2025, 3, 12));
}

// The weekday headers show whole, in a window as narrow as a phone's, in each language.
TEST_F(PickerTest, WeekdayHeadersFitTheirColumns)
{
    // A default-constructed QLocale is the current default, kept here to be restored after the
    // loop.
    const QLocale before;
    window.resize(360, 640);
    for (const char* language : {"en_US", "de_DE", "fr_FR", "it_IT", "es_ES", "pt_PT", "pl_PL", "ro_RO"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(language)));
        auto picking = pickDateFromCalendar(&window, QDate(2025, 3, 12));
        auto* dialog = openDialog<DatePickerDialog>();
        ASSERT_NE(dialog, nullptr) << language;
        auto* view = dialog->calendar()->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        // Measured in bold, which usually runs wider than the view's normal weight, so names that
        // fit here have room in either.
        QFont bold = view->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // Item views inset their text on both sides by the style's focus margin plus one pixel; a
        // margin of 2 would take 2 * (2 + 1) = 6 pixels from the column.
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        for (int column = 0; column < 7; ++column) {
            const QString name = view->model()->index(0, column).data(Qt::DisplayRole).toString();
            EXPECT_FALSE(name.isEmpty()) << language;
            EXPECT_LE(metrics.horizontalAdvance(name) + margins, view->columnWidth(column))
                << language << ' ' << name.toStdString();
        }
        // The pick is brought to its end before its dialog is deleted, and the deletion keeps the
        // next language's lookup from finding this one.
        dialog->reject();
        testing::await(std::move(picking));
        delete dialog;
    }
    QLocale::setDefault(before);
    window.resize(800, 700);
}

// The starting value is already selected in both dialogs, yet rejecting must give nullopt rather
// than that value, so callers can tell a dismissal from a confirmed default.
TEST_F(PickerTest, DismissedPickersAnswerNothing)
{
    auto picking = pickDateFromCalendar(&window, QDate(2025, 3, 7));
    auto* dialog = openDialog<DatePickerDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    EXPECT_EQ(testing::await(std::move(picking)), std::nullopt);

    auto timing = pickTimeOfDay(&window, QTime(18, 0));
    auto* times = openDialog<TimePickerDialog>();
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->editor()->time(), QTime(18, 0));
    times->reject();
    EXPECT_EQ(testing::await(std::move(timing)), std::nullopt);
}

TEST_F(PickerTest, TimePickerAnswersHourAndMinute)
{
    auto timing = pickTimeOfDay(&window, QTime(18, 0));
    auto* dialog = openDialog<TimePickerDialog>();
    ASSERT_NE(dialog, nullptr);
    // The 30 seconds must not reach the answer: QTime(7, 45) has zero seconds, and the comparison
    // would fail on 7:45:30.
    dialog->editor()->setTime(QTime(7, 45, 30));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(testing::await(std::move(timing)), QTime(7, 45));
}

// The picker shows the clock of the app's language: 12-hour in English, 24-hour in German
// and Italian, hours and minutes only.
TEST_F(PickerTest, TimePickerFollowsTheLanguagesClock)
{
    // 18:05 tells the two clocks apart and also shows that minutes keep their leading zero while
    // the 12-hour form writes the hour as a plain 6.
    const struct {
        const char* locale;
        const char* shown; // 18:05
    } cases[] = {{"en_US", "6:05 PM"}, {"de_DE", "18:05"}, {"it_IT", "18:05"}, {"pl_PL", "18:05"}};
    // The app makes its language the default locale, which the dialogs (windows of their own)
    // take.
    const QLocale before;
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        auto timing = pickTimeOfDay(&window, QTime(18, 5));
        auto* dialog = openDialog<TimePickerDialog>();
        ASSERT_NE(dialog, nullptr) << c.locale;
        // (Newer locale data puts a narrow space before "PM".)
        EXPECT_EQ(dialog->editor()->text().replace(QChar(0x202F), u' '), QString::fromLatin1(c.shown)) << c.locale;
        EXPECT_FALSE(dialog->editor()->displayFormat().contains(u's')) << c.locale;
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The clock changes the display alone: "6:05 PM" must come back as 18:05, with the
        // afternoon half kept.
        EXPECT_EQ(testing::await(std::move(timing)), QTime(18, 5)) << c.locale;
        delete dialog;
    }
    QLocale::setDefault(before);
}

} // namespace
} // namespace brivane
