/*
 * Builds a scrolling dashboard of cards for one day, and a day column with its event blocks.
 * DayDashboard::rebuild reads the providers into one DaySnapshot, passes it to the card functions,
 * deals the finished cards out to one, two or three columns and swaps the result into the scroll
 * area; a change in the data, palette, language or form runs it again. DayTimelineColumn instead
 * gets its occurrences once, makes a WeekEventBlock for each and places them whenever it is
 * resized. Taps on entries and blocks meet in openEvent, which chooses between the details and the
 * editor.
 */
#include "app/planner_ui/day_view.h"

#include "app/base/app_clock.h"
#include "app/base/daily_quotes.h"
#include "app/base/date_words.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/focus/study_timer_card.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/event_kind_label.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/event_detail.h"
#include "app/planner_ui/event_editor.h"
#include "app/planner_ui/planner_rows.h"
#include "app/planner_ui/planner_state.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/quick_notes.h"
#include "app/planner_ui/task_editor.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/router/router.h"
#include "platform/widgets/widget_style.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane {

namespace {

char32_t kindGlyph(CalendarEventKind kind)
{
    // There is no default label, so a compiler that checks switches over enums can report a kind
    // added later. The kind other leaves the switch for the general calendar glyph.
    switch (kind) {
    case CalendarEventKind::exam:
        return glyphs::school;
    case CalendarEventKind::lecture:
        return glyphs::presentation;
    case CalendarEventKind::deadline:
        return glyphs::flag;
    case CalendarEventKind::other:
        break;
    }
    return glyphs::calendarDays;
}

QLabel* secondaryText(const QString& text, const AppPalette& palette, int above)
{
    QLabel* label = plannerLabel(text, captionTextStyle(palette).font(), palette.secondaryText);
    label->setWordWrap(true);
    // The same margin goes above and below, so the line of text keeps its distance from the card's
    // header and its bottom edge.
    label->setContentsMargins(0, above, 0, above);
    return label;
}

// Puts body into a titled card, with trailing in the header unless it is null. The name becomes
// the object name, by which the card can be found or styled. The header gap set here is only a
// start: a caller can set another one on the returned card, as openTasksCard does.
SectionCard* dashboardCard(const QString& title, QWidget* body, QWidget* trailing, const char* name)
{
    // A card stretched to its column's bottom keeps its content at the top.
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body);
    column->addStretch(1);
    auto* card = new SectionCard(title, holder);
    card->setObjectName(QString::fromLatin1(name));
    if (trailing)
        card->setTrailing(trailing);
    card->setHeaderGap(12);
    return card;
}

// A rounded frame in the card colour with a thin border, for one entry of a card's list.
class EntryFrame : public TapAndMenu<QWidget> {
public:
    EntryFrame(QColor fill, QColor border, QWidget* parent = nullptr)
        : TapAndMenu<QWidget>(parent)
        , fill_(fill)
        , border_(border)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border_, 1));
        painter.setBrush(fill_);
        // The inset of half a pixel puts the middle of the 1 wide pen on pixel centres, so the
        // border is sharp and is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor fill_;
    QColor border_;
};

// The rail beside a timeline entry: the line joins the dots of neighbouring entries.
class TimelineRail : public QWidget {
public:
    // The flags first and last say where the line stops. An entry that is both has no visible
    // line, just its dot.
    TimelineRail(QColor line, QColor dot, bool first, bool last, QWidget* parent = nullptr)
        : QWidget(parent)
        , line_(line)
        , dot_(dot)
        , first_(first)
        , last_(last)
    {
        setFixedWidth(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double x = width() / 2.0;
        painter.setPen(QPen(line_, 2));
        // The line runs the full height except at the ends of the list, where it starts or stops
        // at the dot's centre. The 34 here and in the ellipse below must stay the same, or the
        // line would miss the dot.
        painter.drawLine(QPointF(x, first_ ? 34 : 0), QPointF(x, last_ ? 34 : height()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot_);
        // Drawn after the line, so the dot covers it.
        painter.drawEllipse(QPointF(x, 34), 4.5, 4.5);
    }

private:
    QColor line_;
    QColor dot_;
    bool first_;
    bool last_;
};

// A ring that fills clockwise from the top, with a text in its middle. The share is clamped to
// 0..1 on construction, so painting can rely on the range.
class ProgressRing : public QWidget {
public:
    ProgressRing(double progress, QColor color, QColor track, const QString& text, QWidget* parent = nullptr)
        : QWidget(parent)
        , progress_(std::clamp(progress, 0.0, 1.0))
        , color_(color)
        , track_(track)
        , text_(text)
    {
        setFixedSize(66, 66);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen of width 5 reaches 2.5 beyond the outline it follows, so the inset of 4 keeps the
        // stroke inside the widget.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        QPen pen(track_, 5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawEllipse(box);
        // Skipped at zero, because the round cap could leave a dot even for an arc without length.
        if (progress_ > 0) {
            pen.setColor(color_);
            painter.setPen(pen);
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. 90 * 16
            // therefore starts at the top and the minus sign turns clockwise: a progress of 0.25
            // spans -1440, a quarter of the ring.
            painter.drawArc(box, 90 * 16, -int(std::lround(progress_ * 360 * 16)));
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(widgetStyleOf(this).textFont(15, 600));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    double progress_;
    QColor color_;
    QColor track_;
    QString text_;
};

// The values one rebuild works from. They are read once and shared by the cards, so the cards
// agree on the day and on the current time.
struct DaySnapshot {
    // The cards expand events from here to the same time on a later day, so it has to be a
    // midnight for the range to match calendar days.
    QDateTime day;
    QDateTime now;
    // The events as stored; each card that shows them expands them into occurrences for its own
    // range.
    std::vector<PlannerEvent> events;
    std::vector<PlannerTask> tasks;
};

// Builds the card with the day's occurrences, one row each: rail, then a tappable frame with time,
// title and place. The context supplies texts and palette and is the widget a new event's editor
// is opened from, so it has to outlive the card's button.
QWidget* timelineCard(ProviderContainer* scope, QWidget* context, const DaySnapshot& s)
{
    const AppLocalizations& texts = appTextsOf(context);
    const AppPalette& palette = appPaletteOf(context);
    const DateTexts dates(texts);
    std::vector<EventOccurrence> list = expandEventOccurrences(s.events, s.day, addDaysKeepingTime(s.day, 1));
    // All-day entries come first, then the timed ones by start. The sort is stable, so entries
    // with equal starts stay in the order of the expansion.
    std::stable_sort(list.begin(), list.end(), [](const EventOccurrence& a, const EventOccurrence& b) {
        if (a.event.allDay != b.event.allDay)
            return a.event.allDay;
        return a.start < b.start;
    });
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (list.empty())
        column->addWidget(secondaryText(texts.plannerNothingPlannedThisDay(), palette, 6));
    for (size_t i = 0; i < list.size(); ++i) {
        const EventOccurrence& o = list[i];
        const bool lecture = o.event.kind == CalendarEventKind::lecture;
        auto* entry = new QWidget;
        entry->setObjectName(QStringLiteral("timelineEntry"));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        // The rail learns its place in the sorted list, so it must be built after the sort.
        row->addWidget(new TimelineRail(palette.railAccent, palette.accent, i == 0, i + 1 == list.size()));
        auto* card = new EntryFrame(palette.cardSurface, palette.line);
        auto* inner = new QHBoxLayout(card);
        inner->setContentsMargins(0, 8, 10, 8);
        inner->setSpacing(0);
        auto* bar = new QWidget;
        bar->setFixedWidth(4);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                               .arg((lecture ? palette.railAccent : palette.accent).name()));
        inner->addWidget(bar);
        inner->addSpacing(14);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        QString time;
        if (o.event.allDay) {
            time = texts.plannerAllDay();
        } else {
            time = dates.formatTimeOfDay(o.start);
            // An event whose end is not after its start shows the start alone instead of an empty
            // or backward range.
            if (o.end > o.start)
                time += QStringLiteral(" – ") + dates.formatTimeOfDay(o.end);
        }
        // A lecture shows just its time; the other kinds are named in front of it and get a glyph,
        // for example "kind · 09:00 – 10:30".
        if (!lecture)
            time = calendarEventKindLabel(o.event.kind, texts) + QStringLiteral(" · ") + time;
        auto* timeRow = new QHBoxLayout;
        timeRow->setSpacing(5);
        if (!lecture)
            timeRow->addWidget(
                plannerLabel(glyphText(kindGlyph(o.event.kind)), components::iconFont(14), palette.accent));
        QLabel* timeLabel = plannerLabel(time, captionTextStyle(palette).font(), palette.secondaryText);
        timeLabel->setObjectName(QStringLiteral("timelineTime"));
        timeRow->addWidget(timeLabel, 1);
        text->addLayout(timeRow);
        QLabel* title = plannerLabel(o.event.title, serifTitleStyle(palette, 16.5).font(), palette.title);
        title->setObjectName(QStringLiteral("timelineTitle"));
        text->addWidget(title);
        if (o.event.location && !o.event.location->isEmpty())
            text->addWidget(plannerLabel(*o.event.location, captionTextStyle(palette).font(), palette.caption));
        inner->addLayout(text, 1);
        // Copies for the callbacks below: o refers into list, which is gone when this function
        // returns, while a tap comes later.
        const PlannerEvent event = o.event;
        const QDateTime start = o.start;
        // The frame holds the callback that captures it, so card is valid whenever the callback is
        // started. The scope is a plain pointer and has to outlive the frame.
        card->onTap = [card, scope, event, start] { runReporting(scope, openEvent(card, scope, event, start)); };
        card->onMenu = [card, scope, event, start] {
            runReporting(scope, showEventActions(card, scope, event, start));
        };
        row->addWidget(card, 1);
        column->addWidget(entry);
    }
    const QDate day = s.day.date();
    // The new event gets the shown day, which need not be today, and starts out as a lecture.
    QWidget* add = addIconButton(texts.plannerNewEventToday(), [context, scope, day] {
        EventEditorOptions options;
        options.day = day;
        options.kind = CalendarEventKind::lecture;
        runReporting(scope, showEventEditor(context, scope, options));
    });
    return dashboardCard(texts.plannerTheDay(), body, add, "dayTimelineCard");
}

// Shows at most two occurrences that have not ended, looking over the shown day and the seven days
// after it. Lectures are left out here and appear in the timeline card.
QWidget* upcomingCard(ProviderContainer* scope, QWidget* context, const DaySnapshot& s)
{
    const AppLocalizations& texts = appTextsOf(context);
    const AppPalette& palette = appPaletteOf(context);
    const DateTexts dates(texts);
    // On today the current time counts, so an event drops out once it has ended. On another day
    // the day's start is used, so its events are not measured against the present.
    const QDateTime reference = s.day.date() == s.now.date() ? s.now : s.day;
    std::vector<EventOccurrence> shown;
    for (const EventOccurrence& o : expandEventOccurrences(s.events, s.day, addDaysKeepingTime(s.day, 8))) {
        // An event still running stays, as its end decides and not its start; one that ends
        // exactly at the reference is over.
        if (o.event.kind == CalendarEventKind::lecture || o.end <= reference)
            continue;
        shown.push_back(o);
        if (shown.size() == 2)
            break;
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const EventOccurrence& a, const EventOccurrence& b) { return a.start < b.start; });
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (shown.empty())
        column->addWidget(secondaryText(texts.plannerNothingComingUp(), palette, 6));
    for (const EventOccurrence& o : shown) {
        auto* card = new EntryFrame(palette.cardSurface, palette.line);
        card->setObjectName(QStringLiteral("upcomingEntry"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 4, 10);
        row->setSpacing(12);
        QLabel* tile = plannerLabel(glyphText(kindGlyph(o.event.kind)), components::iconFont(18), palette.accent);
        tile->setFixedSize(36, 36);
        tile->setAlignment(Qt::AlignCenter);
        // setStyleSheet replaces the whole sheet, so the label's present one is put in front to
        // keep what plannerLabel may have set there.
        tile->setStyleSheet(tile->styleSheet() +
                            QStringLiteral("background: %1; border-radius: 10px;").arg(palette.primarySoft.name()));
        row->addWidget(tile);
        auto* text = new QVBoxLayout;
        text->setSpacing(1);
        // Says no more than needed: an all-day event its date, one that starts on the shown day
        // its time, and a later one both. An event that began before the shown day also gets its
        // date, since only the start's date is compared.
        QString when;
        if (o.event.allDay)
            when = formatWeekdayDate(dates, o.start);
        else if (o.start.date() == s.day.date())
            when = dates.formatTimeOfDay(o.start);
        else
            when = formatWeekdayDate(dates, o.start) + QStringLiteral(", ") + dates.formatTimeOfDay(o.start);
        QFont caption = captionTextStyle(palette).font();
        caption.setWeight(QFont::DemiBold);
        text->addWidget(plannerLabel(when, caption, palette.secondaryText));
        QFont label = labelTextStyle(palette).font();
        label.setPixelSize(15);
        QLabel* title = plannerLabel(o.event.title, label, palette.title);
        title->setObjectName(QStringLiteral("upcomingTitle"));
        text->addWidget(title);
        if (o.event.location && !o.event.location->isEmpty())
            text->addWidget(plannerLabel(*o.event.location, captionTextStyle(palette).font(), palette.caption));
        row->addLayout(text, 1);
        row->addWidget(plannerLabel(glyphText(glyphs::chevronRight), components::iconFont(18), palette.secondaryText));
        row->addSpacing(8);
        // Copied for the same reason as in the timeline: shown does not outlive this function, but
        // the callbacks do.
        const PlannerEvent event = o.event;
        const QDateTime start = o.start;
        card->onTap = [card, scope, event, start] { runReporting(scope, openEvent(card, scope, event, start)); };
        card->onMenu = [card, scope, event, start] {
            runReporting(scope, showEventActions(card, scope, event, start));
        };
        column->addWidget(card);
    }
    const QDate day = s.day.date();
    QWidget* add = addIconButton(texts.plannerNewEventToday(), [context, scope, day] {
        EventEditorOptions options;
        options.day = day;
        runReporting(scope, showEventEditor(context, scope, options));
    });
    return dashboardCard(texts.plannerComingUp(), body, add, "upcomingCard");
}

// Shows the first three undone tasks of the day. They come from tasksForDay, so on today overdue
// tasks are among them and the order is that of compareTasks.
QWidget* openTasksCard(ProviderContainer* scope, QWidget* context, const DaySnapshot& s)
{
    const AppLocalizations& texts = appTextsOf(context);
    const AppPalette& palette = appPaletteOf(context);
    std::vector<PlannerTask> open;
    for (const PlannerTask& task : tasksForDay(s.tasks, s.day, s.now)) {
        // Finished tasks are in the day's list too, for the progress card to count, and are passed
        // over here.
        if (!task.done)
            open.push_back(task);
        if (open.size() == 3)
            break;
    }
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (open.empty())
        column->addWidget(secondaryText(texts.plannerNoTasksThisDay(), palette, 8));
    for (size_t i = 0; i < open.size(); ++i) {
        // A divider goes before each row but the first, so there is none above or below the list.
        if (i > 0) {
            auto* divider = new QWidget;
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(palette.line.name()));
            column->addWidget(divider);
        }
        auto* row = new CompactTaskRow(scope, open[i], context);
        row->setContentsMargins(0, 4, 0, 4);
        column->addWidget(row);
    }
    column->addSpacing(8);
    auto* all = new LinkText(texts.homeSeeAllTasks());
    all->setObjectName(QStringLiteral("seeAllTasks"));
    // The link is also the connection's context object, so the connection ends with it when a
    // rebuild throws the card away. Without a router the click does nothing.
    QObject::connect(all, &QAbstractButton::clicked, all, [scope] {
        if (std::shared_ptr<Router> router = scope->read(navigatorProvider))
            pushDetached(router, QStringLiteral("/planner/tasks"));
    });
    column->addWidget(all, 0, Qt::AlignLeft);
    const QDateTime day = s.day;
    QWidget* add = addIconButton(texts.plannerNewTaskForToday(), [context, scope, day] {
        TaskEditorOptions options;
        options.dueDate = day;
        runReporting(scope, showTaskEditor(context, scope, options));
    });
    SectionCard* card = dashboardCard(texts.plannerTasksToFinish(), body, add, "openTasksCard");
    // Replaces the gap dashboardCard has set, so it has to come after that call.
    card->setHeaderGap(6);
    return card;
}

// Counts the finished tasks among those tasksForDay gives, the same list the open tasks come from.
// On today the total therefore includes overdue tasks, and finishing one moves it from open to
// done without changing the total.
QWidget* progressCard(QWidget* context, const DaySnapshot& s)
{
    const AppLocalizations& texts = appTextsOf(context);
    const AppPalette& palette = appPaletteOf(context);
    const std::vector<PlannerTask> list = tasksForDay(s.tasks, s.day, s.now);
    const int total = int(list.size());
    const int done = int(std::count_if(list.begin(), list.end(), [](const PlannerTask& t) { return t.done; }));
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    // A day without tasks must not divide by zero; it shows an empty ring and "0/0". With 2 of 5
    // done the ring gets 0.4 and the text "2/5".
    auto* ring = new ProgressRing(total ? double(done) / total : 0, palette.accent, palette.track,
                                  QStringLiteral("%1/%2").arg(done).arg(total));
    ring->setObjectName(QStringLiteral("dayProgressRing"));
    // The ring paints its text itself, so a screen reader gets it from the accessible name.
    ring->setAccessibleName(QStringLiteral("%1/%2").arg(done).arg(total));
    row->addWidget(ring);
    auto* text = new QVBoxLayout;
    text->addStretch(1);
    QFont label = labelTextStyle(palette).font();
    label.setPixelSize(15);
    text->addWidget(plannerLabel(texts.plannerStudyGoals(), label, palette.title));
    text->addWidget(plannerLabel(texts.plannerGoalsCompleted(), captionTextStyle(palette).font(), palette.caption));
    text->addStretch(1);
    row->addLayout(text, 1);
    // Only the current day is called today; any other is titled with its weekday and date.
    const QString title =
        s.day.date() == s.now.date() ? texts.plannerToday() : formatWeekdayDate(DateTexts(texts), s.day);
    return dashboardCard(title, body, nullptr, "dayProgressCard");
}

// The saying of the day, a different one from the home screen's on the same day.
class QuoteCard : public QWidget {
public:
    // The colours are fixed on construction, the light theme using its own pair and the dark one
    // the palette's soft tones. The card does not follow a palette change itself; the dashboard
    // builds a new one.
    QuoteCard(const QString& quote, bool dark, const AppPalette& palette, QWidget* parent = nullptr)
        : QWidget(parent)
        , dark_(dark)
        , from_(dark ? palette.primarySoft : QColor(0xFFF3E9FF))
        , to_(dark ? palette.secondarySoft : QColor(0xFFE8F1FF))
        , ornament_(palette.accent)
    {
        setObjectName(QStringLiteral("dailyQuoteCard"));
        auto* layout = new QVBoxLayout(this);
        // The wider margins on the right and at the bottom keep the text away from the ornament
        // that paintEvent draws in that corner.
        layout->setContentsMargins(22, 20, 48, 28);
        QFont font(fonts::dmSerifText);
        font.setPixelSize(17);
        font.setItalic(true);
        auto* label = new QLabel(quote);
        label->setObjectName(QStringLiteral("dailyQuote"));
        label->setWordWrap(true);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1; line-height: 160%;").arg(palette.title.name()));
        layout->addWidget(label);
        layout->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, from_);
        gradient.setColorAt(1, to_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 18, 18);
        painter.save();
        // Moves the origin to the ornament's centre, so the rotation turns it in place. The text
        // box below is centred on that origin, from -26 to 26 and from -34 to 34.
        painter.translate(width() - 34, height() - 30);
        // QPainter::rotate takes degrees, so the angle of -0.3 radians is converted to about
        // -17.2, a tilt to the left.
        painter.rotate(-0.3 * 180 / std::numbers::pi);
        QFont font(fonts::dmSerifText);
        font.setPixelSize(52);
        painter.setFont(font);
        QColor ornament = ornament_;
        ornament.setAlphaF(dark_ ? 0.45 : 0.35);
        painter.setPen(ornament);
        painter.drawText(QRectF(-26, -34, 52, 68), Qt::AlignCenter, QStringLiteral("\u201D"));
        painter.restore();
    }

private:
    bool dark_;
    QColor from_;
    QColor to_;
    QColor ornament_;
};

// Passed to pickDailyItem along with the shown day's date, so the quote goes with the day on view
// rather than with the current one.
constexpr qint64 kQuoteOffset = 30;

} // namespace

// Opens the details for an exam and the editor for the other kinds. The event is taken by value
// because this is a coroutine: a reference could dangle once it is suspended, for instance when a
// rebuild deletes the card whose callback started it. The occurrence's day is passed on so the
// next view knows which one of a repeated event was tapped.
QCoro::Task<> openEvent(QWidget* context, ProviderContainer* scope, PlannerEvent event,
                        std::optional<QDateTime> occurrenceDay)
{
    if (event.kind == CalendarEventKind::exam) {
        co_await showEventDetails(context, scope, std::move(event), occurrenceDay);
        co_return;
    }
    EventEditorOptions options;
    options.event = std::move(event);
    options.occurrenceDay = occurrenceDay;
    co_await showEventEditor(context, scope, std::move(options));
}

// --- Dashboard -----------------------------------------------------------------------------

DayDashboard::DayDashboard(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("dayDashboard"));
    fillWithScroll(this, scroll_);
    // One handler serves the four providers and ignores the values it is given, as rebuild reads
    // them all afresh. keepWhileAlive ties each subscription to this widget, whose pointer the
    // handler holds.
    const auto refresh = [this](const auto&, const auto&) { rebuild(); };
    keepWhileAlive(this, scope_.listen(plannerEventsProvider, refresh));
    keepWhileAlive(this, scope_.listen(plannerTasksProvider, refresh));
    keepWhileAlive(this, scope_.listen(subjectsProvider, refresh));
    keepWhileAlive(this, scope_.listen(plannerCalendarProvider, refresh));
    // Nothing is built yet; the first resizeEvent does that, because columns_ is still empty then.
    form_ = dashboardFormFor(width());
}

// The cards take colours and texts over when they are built, so a new palette or language needs
// new cards.
void DayDashboard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        rebuild();
}

void DayDashboard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const DashboardForm form = dashboardFormFor(width());
    // While the form stays the same the layouts adapt to the new width by themselves. The empty
    // check covers the first build and repeats the attempt if rebuild had to return early for lack
    // of texts.
    if (form != form_ || columns_.isEmpty()) {
        form_ = form;
        rebuild();
    }
}

// Throws the present cards away and builds new ones from the providers' current values. The order
// matters: form_ has to be up to date before the call, and the old content is removed only when
// the new one is complete.
void DayDashboard::rebuild()
{
    if (!findAppTexts(this))
        return;
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    DaySnapshot s;
    s.day = scope_.read(plannerCalendarProvider).day;
    s.now = scope_.read(appClockProvider)();
    // Without a value yet, the events and tasks count as empty lists, so the cards show their
    // texts for an empty day.
    s.events = scope_.read(plannerEventsProvider).valueOr({});
    s.tasks = scope_.read(plannerTasksProvider).valueOr({});
    ProviderContainer* scope = &scope_;

    // Created first and already a child of the dashboard, because the card functions use it as the
    // context for texts and palette before it is in the scroll area.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("dayDashboardContent"));
    const bool narrow = form_ == DashboardForm::oneColumn;
    const int side = narrow ? 16 : 28;
    QWidget* timeline = timelineCard(scope, content, s);
    QWidget* upcoming = upcomingCard(scope, content, s);
    QWidget* open = openTasksCard(scope, content, s);
    QWidget* progress = progressCard(content, s);
    // The theme is judged by how light its background is, as the quote card has separate colours
    // for dark.
    const bool dark = palette.background.lightnessF() < 0.5;
    QWidget* quote = new QuoteCard(pickDailyItem(dailyQuotes(texts), s.day.date(), kQuoteOffset), dark, palette);
    // Beside other columns the notes' input takes the rest of its column.
    QWidget* notes = new QuickNotesCard(scope_, texts.plannerQuickNotes(), !narrow, content);
    QWidget* timer = new StudyTimerCard(scope_, content);

    // Each form uses the same seven cards, and a card must stand in exactly one column: one left
    // out would get no place in the layout, and one listed twice would be moved.
    switch (form_) {
    case DashboardForm::threeColumns:
        columns_ = {{timeline, upcoming}, {open, quote}, {progress, timer, notes}};
        break;
    case DashboardForm::twoColumns:
        columns_ = {{timeline, upcoming, quote}, {progress, open, timer, notes}};
        break;
    case DashboardForm::oneColumn:
        columns_ = {{timeline, open, progress, timer, upcoming, notes, quote}};
        break;
    }
    // Stretch factors, so only their ratio counts: with 970 free the three columns get 340, 340
    // and 290. There must be one for each column of the form, as they are read by column index.
    const QList<int> weights = form_ == DashboardForm::threeColumns ? QList<int>{34, 34, 29} : QList<int>{1, 1};
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(side, narrow ? 4 : 8, side, 28);
    row->setSpacing(18);
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        auto* column = new QVBoxLayout;
        column->setSpacing(18);
        const QList<QWidget*>& cards = columns_[c];
        for (qsizetype i = 0; i < cards.size(); ++i) {
            // Beside each other, the last card of each column grows to the bottom.
            const bool grow = !narrow && i + 1 == cards.size();
            cards[i]->setSizePolicy(QSizePolicy::Preferred, grow ? QSizePolicy::Expanding : QSizePolicy::Fixed);
            // The cast gives null for a card that is no SectionCard, such as the quote; those grow
            // by size policy and stretch alone.
            if (auto* card = qobject_cast<SectionCard*>(cards[i]))
                card->setExpand(grow);
            column->addWidget(cards[i], grow ? 1 : 0);
        }
        // In one column no card grows, so this stretch takes the height left over and keeps the
        // cards together at the top.
        if (narrow)
            column->addStretch(1);
        row->addLayout(column, narrow ? 1 : weights[c]);
    }
    // Makes the content at least as high as the visible area, so the growing cards have room to
    // fill even when there is little to show.
    if (!narrow)
        content->setMinimumHeight(std::max(0, scroll_->viewport()->height()));
    // setWidget deletes the widget it replaces at once, so the old content is taken out first.
    // deleteLater then keeps it alive until control is back in the event loop, since the rebuild
    // may have been set off by a handler of one of its own cards.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(content);
    if (old)
        old->deleteLater();
}

// --- Day column ----------------------------------------------------------------------------

DayTimelineColumn::DayTimelineColumn(ProviderContainer* scope, QDateTime day, QDateTime now,
                                     std::vector<EventOccurrence> occurrences,
                                     std::function<QColor(const EventOccurrence&)> colorFor, QWidget* parent)
    : QWidget(parent)
    , day_(std::move(day))
    , now_(std::move(now))
    , occurrences_(std::move(occurrences))
{
    setObjectName(QStringLiteral("dayTimelineColumn"));
    setFixedHeight(kDayColumnHeight);
    setMinimumWidth(20);
    // blocks_ gets one block for each occurrence in the same order, and resizeEvent relies on that
    // to match rectangles to blocks. The function colorFor is needed only here and is not kept.
    for (const EventOccurrence& o : occurrences_) {
        auto* block = new WeekEventBlock(o, colorFor(o), this);
        const PlannerEvent event = o.event;
        const QDateTime start = o.start;
        block->onTap = [block, scope, event, start] { runReporting(scope, openEvent(block, scope, event, start)); };
        block->onMenu = [block, scope, event, start] {
            runReporting(scope, showEventActions(block, scope, event, start));
        };
        blocks_.push_back(block);
    }
    // Only today's column has the line, so code that uses nowLine_ has to check it first.
    if (isSameDay(day_, now_)) {
        // Over the blocks; a child so it paints after them.
        nowLine_ = new QWidget(this);
        nowLine_->setObjectName(QStringLiteral("dayColumnNowLine"));
        // Lets a click on the line through to the block or the empty space under it.
        nowLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
        nowLine_->setStyleSheet(QStringLiteral("background: #E5484D;"));
    }
    const QDate date = day_.date();
    // The action for a tap on free space: a new event on this day at the full hour that was hit.
    onEmptyTap = [this, scope, date](int hour) {
        EventEditorOptions options;
        options.day = date;
        options.time = QTime(hour, 0);
        runReporting(scope, showEventEditor(this, scope, options));
    };
}

void DayTimelineColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The blocks' places depend on the width, so they are worked out here on each resize and not
    // in the constructor.
    const std::vector<QRectF> rects = dayColumnBlocks(day_, occurrences_, width());
    for (qsizetype i = 0; i < blocks_.size(); ++i)
        blocks_[i]->setGeometry(rects[size_t(i)].toRect());
    if (nowLine_) {
        // The line is 2 high and starts one above its position to be centred on it: at 09:30 that
        // is 494, so it covers 493 and 494. now_ is fixed on construction, so the line does not
        // move with the clock.
        nowLine_->setGeometry(0, int(std::lround(dayColumnY(day_, now_))) - 1, width(), 2);
        nowLine_->raise();
    }
}

void DayTimelineColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor line = palette().color(QPalette::Mid);
    line.setAlphaF(0.6);
    painter.setPen(QPen(line, 1));
    // Starts at 1 and ends at 23, as the lines for 0 and 24 would lie on the column's edges.
    for (int h = 1; h < 24; ++h)
        painter.drawLine(QPointF(0, h * kHourHeight), QPointF(width(), h * kHourHeight));
    painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
}

// Called for free space, since the blocks accept their own mouse events. A release above or below
// the column still gives an hour, as dayColumnHourAt holds it within 0..23.
void DayTimelineColumn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onEmptyTap)
        onEmptyTap(dayColumnHourAt(event->position().y()));
}

// --- Event block ---------------------------------------------------------------------------

WeekEventBlock::WeekEventBlock(const EventOccurrence& occurrence, QColor color, QWidget* parent)
    : QWidget(parent)
    , occurrence_(occurrence)
    , color_(color)
{
    setObjectName(QStringLiteral("weekEventBlock"));
    setCursor(Qt::PointingHandCursor);
    // Holds the whole title, as the painted one may be cut.
    setToolTip(occurrence.event.title);
}

void WeekEventBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool exam = occurrence_.event.kind == CalendarEventKind::exam;
    const QColor surface = palette().color(QPalette::Base);
    QColor fill = color_;
    // An exam keeps the full colour and gets white text. The others mix a fifth of the colour into
    // the surface, so normal text stays readable: a channel of 0.5 on a surface of 1.0 becomes
    // 0.9.
    if (!exam) {
        fill =
            QColor::fromRgbF(surface.redF() * 0.8 + color_.redF() * 0.2, surface.greenF() * 0.8 + color_.greenF() * 0.2,
                             surface.blueF() * 0.8 + color_.blueF() * 0.2);
    }
    QColor border = color_;
    border.setAlphaF(0.7);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // Keeps what is painted from here on inside the rounded corners, the text included.
    painter.setClipPath(path);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
    const QColor text = exam ? QColor(Qt::white) : palette().color(QPalette::WindowText);
    painter.setPen(text);
    const ShownLines lines = shownLines();
    const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
    const QFont title = titleFont();
    const QFont small = detailFont();
    double y = area.top();
    for (qsizetype i = 0; i < lines.texts.size(); ++i) {
        const QFont& font = i < lines.titleLines ? title : small;
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        // drawText takes the baseline, while y is the top of the line, so the ascent is added.
        painter.drawText(QPointF(area.left(), y + metrics.ascent()), lines.texts[i]);
        // After the title's last line the step is a fifth larger, which sets the details apart
        // from it.
        y += metrics.lineSpacing() * (i + 1 == lines.titleLines ? 1.2 : 1.0);
    }
}

// Used both to measure in shownLines and to draw in paintEvent. The two must use the same font, or
// lines that were measured to fit would not.
QFont WeekEventBlock::titleFont() const
{
    return widgetStyleOf(this).textFont(11, 800);
}

QFont WeekEventBlock::detailFont() const
{
    return widgetStyleOf(this).textFont(10, 400);
}

// Works out the lines to paint for the block's present size: the title's first, their number in
// titleLines, then the start and the place as far as there is room. It is computed anew for each
// paint, so it holds no state that could go out of date.
WeekEventBlock::ShownLines WeekEventBlock::shownLines() const
{
    // A narrow block (a week column on a phone) breaks the title anywhere rather than cutting it
    // to an ellipsis, and shows the start and place only where they fit whole or nearly.
    ShownLines shown;
    // The same inset as in paintEvent; the two have to change together, or the text would be
    // measured for another area than it is drawn in.
    const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
    if (area.width() <= 0 || area.height() <= 0)
        return shown;
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF detailMetrics(detailFont());
    double room = area.height();
    QTextLayout layout(occurrence_.event.title, titleFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const QString& title = occurrence_.event.title;
    // At least one line, so even a block too low for it shows the start of its title. With a room
    // of 40 and a line spacing of 14 it is two.
    const int fitting = std::max(1, int(room / titleMetrics.lineSpacing()));
    QStringList titleLines;
    // createLine gives an invalid line once the title is used up. The width must be set before
    // textLength is read, since it decides where the line breaks.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        if (titleLines.size() + 1 == fitting) {
            // The last line there is room for ends the title, cut if it goes on.
            titleLines << titleMetrics.elidedText(title.mid(line.textStart()).trimmed(), Qt::ElideRight, area.width());
            break;
        }
        titleLines << title.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    shown.texts = titleLines;
    shown.titleLines = int(titleLines.size());
    // Reserves the larger step for each title line, although painting uses it only after the last,
    // so with several lines the details are dropped a little early rather than drawn too low. The
    // result may be negative, and then no detail is added.
    room -= titleMetrics.lineSpacing() * 1.2 * titleLines.size();
    QStringList details;
    if (const AppLocalizations* texts = findAppTexts(this)) {
        const QString start = DateTexts(*texts).formatTimeOfDay(occurrence_.start);
        // A time that does not fit whole is left out, as a cut one could be misread.
        if (detailMetrics.horizontalAdvance(start) <= area.width())
            details << start;
    }
    if (occurrence_.event.location && !occurrence_.event.location->isEmpty()) {
        const QString place = detailMetrics.elidedText(*occurrence_.event.location, Qt::ElideRight, area.width());
        // Keeps a cut place only if it has more than three characters, the ellipsis included:
        // "Roo…" stays, "Ro…" goes. A place that fits uncut is kept however short it is.
        if (place.size() > 3 || place == *occurrence_.event.location)
            details << place;
    }
    for (const QString& detail : details) {
        // The details have the same line height, so when one has no room the next has none either.
        if (room < detailMetrics.lineSpacing())
            break;
        shown.texts << detail;
        room -= detailMetrics.lineSpacing();
    }
    return shown;
}

void WeekEventBlock::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // the column's own tap is for its empty space
}

// Accepting the press made this block receive the release too, even if the pointer has left it by
// then. Moving off the block before letting go therefore cancels the tap.
void WeekEventBlock::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap();
}

void WeekEventBlock::contextMenuEvent(QContextMenuEvent* event)
{
    // An accepted event is not passed on to the parent, so the column does not get the request as
    // well.
    event->accept();
    if (onMenu)
        onMenu();
}

} // namespace brivane
