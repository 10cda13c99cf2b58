/*
 * Turns weekly planner events into the lessons of one normal week and shows them as an invitation,
 * a list by weekday or an hour grid. Event data flows one way: rebuild reads the providers,
 * currentTimetableSlots filters and sorts, and buildList or buildGrid makes fresh widgets from the
 * result. A tap opens an event or the lesson editor, and a change in the providers comes back
 * through rebuild. List, grid and hour range all rely on minutes since midnight and on the slot
 * order set by the sort. The grid also relies on one pixel standing for one minute.
 */
#include "app/planner_ui/timetable_screen.h"

#include "app/base/app_clock.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/day_view.h"
#include "app/planner_ui/event_editor.h"
#include "app/planner_ui/planner_screens.h"
#include "app/planner_ui/planner_values.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/timetable_import.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/widget_style.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

constexpr char32_t kUploadGlyph = icons::upload;
// Used both as the gutter's width and as the left margin of the day-name header, so the names stay
// above their columns. Change it in this one place only.
constexpr int kGutterWidth = 52;
constexpr int kHeaderHeight = 44;
// 60 pixels for 60 minutes. placeBlocks uses minutes directly as pixels, so another value here
// would need a scale factor there.
constexpr int kRowHeight = 60;

// A Monday-based date of the weekday, for day-name patterns.
QDateTime dayOfWeek(int weekday)
{
    // Weekday 3 gives 3 January, a Wednesday, and 7 gives Sunday the 7th.
    return QDateTime(QDate(2024, 1, weekday), QTime(12, 0)); // 1 January 2024 is a Monday
}

// Mixes each channel by weight, so alpha 0.22 with black over white gives 0.78 per channel. The
// result is opaque, and the alpha that color itself carries is ignored.
QColor blendOver(QColor color, QColor surface, double alpha)
{
    return QColor::fromRgbF(float(surface.redF() * (1 - alpha) + color.redF() * alpha),
                            float(surface.greenF() * (1 - alpha) + color.greenF() * alpha),
                            float(surface.blueF() * (1 - alpha) + color.blueF() * alpha));
}

// A list row whose onTap and onMenu callbacks come from the base; buildList sets both.
class TimetableRow : public TapAndMenu<QWidget> {
public:
    using TapAndMenu<QWidget>::TapAndMenu;
};

// The hour labels left of the grid, each 7 above its row's top line.
class HourGutter : public QWidget {
public:
    HourGutter(QStringList labels, QColor color, QWidget* parent)
        : QWidget(parent)
        , labels_(std::move(labels))
        , color_(color)
    {
        setFixedWidth(kGutterWidth);
        // Reads the member, since the parameter of the same name has been moved from. One row per
        // label gives the gutter the same height as the day columns, as buildGrid makes one label
        // per hour row.
        setFixedHeight(int(labels_.size()) * kRowHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(color_);
        painter.setFont(widgetStyleOf(this).textFont(9, 400));
        const QFontMetrics metrics(painter.font());
        for (int row = 0; row < labels_.size(); ++row) {
            // The first label would sit above the grid: it goes just below the line instead.
            const int top = std::max(0, row * kRowHeight - 7);
            painter.drawText(QRect(0, top, width() - 8, metrics.height()), Qt::AlignRight | Qt::AlignTop, labels_[row]);
        }
    }

private:
    QStringList labels_;
    QColor color_;
};

} // namespace

std::vector<TimetableSlot> currentTimetableSlots(const std::vector<PlannerEvent>& events, const QDateTime& now)
{
    const QDate today = now.date();
    std::vector<TimetableSlot> lessonSlots;
    for (const PlannerEvent& event : events) {
        // All-day events have no time to place in the grid, and events without weekly repetition
        // are not part of a normal week.
        if (!event.repeatWeekly || event.allDay)
            continue;
        // Only the date counts: a repetition that ends today still shows for the rest of the day,
        // whatever its time. No end date means it goes on.
        if (event.repeatUntil && event.repeatUntil->date() < today)
            continue;
        TimetableSlot slot;
        slot.weekday = event.start.date().dayOfWeek();
        slot.event = event;
        slot.startMinute = event.start.time().hour() * 60 + event.start.time().minute();
        // An end on another date is cut at midnight, so 22:00 to 01:00 becomes 1320 to 1440. The
        // part after midnight gets no slot on the next weekday.
        slot.endMinute =
            event.end.date() == event.start.date() ? event.end.time().hour() * 60 + event.end.time().minute() : 1440;
        lessonSlots.push_back(std::move(slot));
    }
    // Lessons equal in weekday, start and title keep the order of the input. The builders filter
    // by day without sorting again, so they depend on this order.
    std::stable_sort(lessonSlots.begin(), lessonSlots.end(), [](const TimetableSlot& a, const TimetableSlot& b) {
        if (a.weekday != b.weekday)
            return a.weekday < b.weekday;
        if (a.startMinute != b.startMinute)
            return a.startMinute < b.startMinute;
        return QString::compare(a.event.title, b.event.title) < 0;
    });
    return lessonSlots;
}

std::vector<PlannerEvent> currentTimetableEvents(const std::vector<PlannerEvent>& events, const QDateTime& now)
{
    std::vector<PlannerEvent> list;
    // The slots are a temporary made for this loop, so their events can be moved out instead of
    // copied.
    for (TimetableSlot& slot : currentTimetableSlots(events, now))
        list.push_back(std::move(slot.event));
    return list;
}

QList<int> timetableDays(const std::vector<TimetableSlot>& lessonSlots)
{
    QList<int> days{1, 2, 3, 4, 5, 6};
    if (std::any_of(lessonSlots.begin(), lessonSlots.end(), [](const TimetableSlot& s) { return s.weekday == 7; }))
        days << 7;
    return days;
}

QDateTime minutesToClockTime(int minutes)
{
    // 570 gives 09:30. 1440 would land on 2 January at 00:00, which is why formatSlotTimeRange
    // caps the end first. The widening to qint64 comes before the multiplication, so the seconds
    // cannot overflow an int.
    return QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(qint64(minutes) * 60);
}

QString formatSlotTimeRange(const DateTexts& dates, const TimetableSlot& slot)
{
    const int end = std::clamp(slot.endMinute, 0, 1439);
    return dates.formatTimeOfDay(minutesToClockTime(slot.startMinute)) + QChar(0x2013) +
        dates.formatTimeOfDay(minutesToClockTime(end));
}

TimetableHours timetableHours(const std::vector<TimetableSlot>& lessonSlots)
{
    // Starts from the defaults 8 and 19, so lessons can only widen the range.
    TimetableHours hours;
    for (const TimetableSlot& slot : lessonSlots) {
        hours.first = std::min(hours.first, slot.startMinute / 60);
        // Rounds up to the full hour: an end at 495 (8:15) gives 554 / 60 = 9, while 480 stays 8.
        // An end at 1440 gives 24.
        hours.last = std::max(hours.last, (slot.endMinute + 59) / 60);
    }
    hours.last = std::clamp(hours.last, hours.first + 1, 24);
    return hours;
}

void openTimetableImportPage(QWidget* context, ProviderContainer* scope)
{
    // Both import buttons, in the empty state and above the lessons, come through here.
    runReporting(scope, showTimetableImport(context, scope));
}

// --- Lesson block --------------------------------------------------------------------------

TimetableLessonBlock::TimetableLessonBlock(ProviderContainer& scope, TimetableSlot slot, QColor color, bool hasSubject,
                                           QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , slot_(std::move(slot))
    , color_(color)
    , hasSubject_(hasSubject)
{
    setObjectName(QStringLiteral("timetableLessonBlock"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(slot_.event.title);
}

void TimetableLessonBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = appThemeOrLight(this);
    // A lesson without a known subject gets the neutral outline, though its fill still uses
    // color_.
    const QColor border = hasSubject_ ? color_ : theme.scheme.outline;
    QPainterPath path;
    // The inset is half the 1.5 pen width, so the whole stroke falls inside the widget instead of
    // being cut at its edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    painter.fillPath(path, blendOver(color_, theme.scheme.surface, 0.22));
    painter.setPen(QPen(border, 1.5));
    painter.drawPath(path);
    // From here on the text and the fade stay inside the rounded corners.
    painter.setClipPath(path);
    const QRectF area = QRectF(rect()).adjusted(6, 4, -6, -4);
    QStringList lines{slot_.event.title};
    if (const AppLocalizations* texts = findAppTexts(this))
        lines << formatSlotTimeRange(DateTexts(*texts), slot_);
    if (slot_.event.location && !slot_.event.location->isEmpty())
        lines << *slot_.event.location;
    double y = area.top();
    // A line is drawn when it starts above the bottom, even if it does not fit completely. A
    // half-hour block is 28 high, so its text area runs from 4 to 24; y then ends past 24 if the
    // lines need more, which triggers the fade below.
    for (int i = 0; i < lines.size() && y < area.bottom(); ++i) {
        const QFont font = widgetStyleOf(this).textFont(i == 0 ? 12 : 11, i == 0 ? 800 : 400);
        painter.setFont(font);
        painter.setPen(i == 0 ? theme.scheme.onSurface : theme.scheme.onSurfaceVariant);
        const QFontMetricsF metrics(font);
        painter.drawText(QRectF(area.left(), y, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                         metrics.elidedText(lines[i], Qt::ElideRight, area.width()));
        y += metrics.height();
    }
    // Text that runs past the bottom fades into the block.
    if (y > area.bottom()) {
        // Both stops use the block's own fill colour and differ only in alpha, so the text
        // dissolves into the background without a change of tint.
        QLinearGradient fade(0, height() - 12, 0, height());
        QColor fill = blendOver(color_, theme.scheme.surface, 0.22);
        fill.setAlpha(0);
        fade.setColorAt(0, fill);
        fill.setAlpha(255);
        fade.setColorAt(1, fill);
        painter.fillRect(QRectF(0, height() - 12, width(), 12), fade);
    }
}

void TimetableLessonBlock::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, so dragging off the block before
    // letting go cancels the tap. The event is not ignored, which keeps it from reaching the
    // column behind and opening the lesson editor as well.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    ProviderContainer* scope = &scope_;
    runReporting(scope, openEvent(this, scope, slot_.event));
}

void TimetableLessonBlock::contextMenuEvent(QContextMenuEvent* event)
{
    // Keeps the request from passing on to the parent widgets.
    event->accept();
    ProviderContainer* scope = &scope_;
    runReporting(scope, showEventActions(this, scope, slot_.event));
}

// --- Day column ----------------------------------------------------------------------------

TimetableDayColumn::TimetableDayColumn(ProviderContainer& scope, int weekday, std::vector<TimetableSlot> lessonSlots,
                                       int firstHour, int hours, const QHash<QString, Subject>& subjects,
                                       QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , weekday_(weekday)
    , lessonSlots_(std::move(lessonSlots))
    , firstHour_(firstHour)
    , hours_(hours)
{
    setObjectName(QStringLiteral("timetableDayColumn"));
    // Must match the HourGutter's height, so that the lines and the hour labels stay level.
    setFixedHeight(hours_ * kRowHeight);
    setMinimumWidth(40);
    // Adds one block per slot in the same order; placeBlocks pairs blocks_ and lessonSlots_ by
    // index. An id that is missing from subjects counts as no subject.
    for (const TimetableSlot& slot : lessonSlots_) {
        const bool known = slot.event.subjectId && subjects.contains(*slot.event.subjectId);
        blocks_ << new TimetableLessonBlock(scope_, slot, subjectColor(this, subjects, slot.event.subjectId), known,
                                            this);
    }
}

void TimetableDayColumn::placeBlocks()
{
    // An end at or before the start would make an empty interval, so it counts as 30 minutes for
    // the overlap search. The result is read by the same index as the slots.
    std::vector<TimeInterval> intervals;
    for (const TimetableSlot& slot : lessonSlots_)
        intervals.push_back(
            {slot.startMinute, slot.endMinute > slot.startMinute ? slot.endMinute : slot.startMinute + 30});
    const std::vector<OverlapSlot> columns = assignOverlapColumns(intervals);
    for (size_t i = 0; i < lessonSlots_.size(); ++i) {
        const TimetableSlot& slot = lessonSlots_[i];
        // Lessons that overlap share the width. In a column 210 wide with two side by side, share
        // is 105, so the second starts at 107 and is 101 wide, which leaves a gap of 2 on each
        // side.
        const double share = double(width()) / columns[i].columns;
        const int left = int(columns[i].column * share) + 2;
        // Minutes below the first row's hour: 9:30 in a grid from 8 is 570 - 480 = 90.
        const int top = slot.startMinute - firstHour_ * 60;
        // Short lessons still get 30, so they can be read and hit. A lesson of 90 minutes is drawn
        // 88 high, leaving a thin gap before the next one.
        const int length = std::clamp(slot.endMinute - slot.startMinute, 30, 1440);
        blocks_[int(i)]->setGeometry(left, top, std::max(1, int(share) - 4), length - 2);
    }
}

void TimetableDayColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The horizontal shares depend on the width, which is known only once the layout has sized the
    // column.
    placeBlocks();
}

void TimetableDayColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(appThemeOrLight(this).scheme.outlineVariant, 1));
    painter.drawLine(0, 0, 0, height());
    // Draws the top line of each hour; the blocks are child widgets and so appear over the lines.
    for (int row = 0; row < hours_; ++row)
        painter.drawLine(0, row * kRowHeight, width(), row * kRowHeight);
}

void TimetableDayColumn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // A release at y = 150 in a grid from 8 gives 8 + 2 = 10, so the editor opens for 10 o'clock.
    // Blocks handle their own releases, so this concerns the free cells.
    const int hour = firstHour_ + int(event->position().y()) / kRowHeight;
    ProviderContainer* scope = &scope_;
    runReporting(scope, openLessonEditor(this, scope, weekday_, std::min(hour, 23)));
}

// --- Screen --------------------------------------------------------------------------------

TimetableScreen::TimetableScreen(ProviderContainer& scope, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
{
    setObjectName(QStringLiteral("timetableScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The old and new values are ignored because rebuild reads both providers again. The callback
    // captures this, so the subscriptions are tied to the screen's lifetime.
    const auto refresh = [this](const auto&, const auto&) { rebuild(); };
    keepWhileAlive(this, scope_.listen(plannerEventsProvider, refresh));
    keepWhileAlive(this, scope_.listen(subjectsProvider, refresh));
}

void TimetableScreen::retranslate()
{
    // Texts are written into the widgets when they are built, so a new language needs new widgets.
    rebuild();
}

void TimetableScreen::resizeEvent(QResizeEvent* event)
{
    TranslatedScreen::resizeEvent(event);
    const bool wide = width() >= kGridFrom;
    // Rebuilds only when the width crosses the limit: from 600 to 599 the grid becomes a list,
    // from 599 to 500 nothing happens. The empty state looks the same at both widths and is left
    // alone.
    if ((form_ == QLatin1String("list") && wide) || (form_ == QLatin1String("grid") && !wide))
        rebuild();
}

void TimetableScreen::rebuild()
{
    // Without texts nothing can be built, so any content already shown stays.
    if (!findAppTexts(this))
        return;
    // The provider holds a function, and calling it gives the time. The one value serves both the
    // filter and the mark for today, so the two cannot disagree around midnight.
    const QDateTime now = scope_.read(appClockProvider)();
    const std::vector<TimetableSlot> lessonSlots =
        currentTimetableSlots(scope_.read(plannerEventsProvider).valueOr({}), now);
    QWidget* next = nullptr;
    if (lessonSlots.empty()) {
        next = buildEmptyState();
        form_ = QStringLiteral("empty");
    } else {
        const AppLocalizations& texts = appTextsOf(this);
        next = new QWidget(this);
        auto* column = new QVBoxLayout(next);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* import = new ThemedButton(texts.plannerTimetableImportFromPdfOrPhoto(), ThemedButton::Kind::text);
        import->setObjectName(QStringLiteral("timetableImport"));
        import->setIconGlyph(glyphText(kUploadGlyph));
        ProviderContainer* scope = &scope_;
        connect(import, &QPushButton::clicked, this, [this, scope] { openTimetableImportPage(this, scope); });
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(8, 4, 8, 0);
        bar->addStretch(1);
        bar->addWidget(import);
        column->addLayout(bar);
        // Must be the same test as in resizeEvent, or a resize could rebuild again and again or
        // miss the switch.
        const bool wide = width() >= kGridFrom;
        form_ = wide ? QStringLiteral("grid") : QStringLiteral("list");
        const int today = now.date().dayOfWeek();
        column->addWidget(wide ? buildGrid(lessonSlots, today) : buildList(lessonSlots, today), 1);
    }
    next->setObjectName(QStringLiteral("timetableContent"));
    if (content_) {
        // replaceWidget hands the old layout item to the caller, who must delete it; the widget
        // itself is separate. That one goes through deleteLater, because the rebuild may have been
        // set off from a handler of a widget inside it.
        QLayoutItem* item = layout()->replaceWidget(content_, next);
        delete item;
        content_->deleteLater();
    } else {
        layout()->addWidget(next);
    }
    content_ = next;
}

QWidget* TimetableScreen::buildEmptyState()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    // With 2 at the end, a third of the spare height goes above and two thirds below, so the
    // content sits a little above the middle.
    column->addStretch(1);
    QLabel* icon = plannerLabel(glyphText(glyphs::calendarDays), components::iconFont(56), palette.primary);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel* title = plannerLabel(texts.plannerTimetableEmpty(), widgetStyleOf(this).textFont(22, 700), palette.title);
    title->setObjectName(QStringLiteral("timetableEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    QLabel* hint =
        plannerLabel(texts.plannerTimetableEmptyHint(), bodyTextStyle(palette).font(), palette.secondaryText);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    // The full column width, so the wrapped lines get their height.
    column->addWidget(hint);
    ProviderContainer* scope = &scope_;
    auto* add = new ThemedButton(texts.plannerAddClass(), ThemedButton::Kind::filled);
    add->setObjectName(QStringLiteral("timetableAddClass"));
    add->setIconGlyph(glyphText(glyphs::plus));
    // No weekday or hour is passed, unlike the calls from a list header or a grid cell.
    connect(add, &QPushButton::clicked, this, [this, scope] { runReporting(scope, openLessonEditor(this, scope)); });
    auto* import = new ThemedButton(texts.plannerTimetableImportFromPdfOrPhoto(), ThemedButton::Kind::outlined);
    import->setObjectName(QStringLiteral("timetableImport"));
    import->setIconGlyph(glyphText(kUploadGlyph));
    connect(import, &QPushButton::clicked, this, [this, scope] { openTimetableImportPage(this, scope); });
    column->addSpacing(4);
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addWidget(import, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

QWidget* TimetableScreen::buildList(const std::vector<TimetableSlot>& lessonSlots, int today)
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const DateTexts dates(texts);
    const QHash<QString, Subject> subjects = scope_.read(subjectsById);
    ProviderContainer* scope = &scope_;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("timetableList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(this);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 0, 16, 96);
    column->setSpacing(4);
    // Days without lessons appear too, so each one offers its add button.
    for (int day : timetableDays(lessonSlots)) {
        const QString name = weekdayName(dates, day);
        // The button's callback is not bound to a receiver as a connect with this would be, so it
        // checks that the screen still exists.
        QPointer<TimetableScreen> self(this);
        QWidget* add = addIconButton(texts.plannerNewClassOnDay(name), [self, scope, day] {
            if (self)
                runReporting(scope, openLessonEditor(self, scope, day));
        });
        add->setObjectName(QStringLiteral("timetableAddOn%1").arg(day));
        column->addWidget(sectionHeader(capitalizeFirst(name), std::nullopt, add,
                                        day == today ? std::optional<QColor>(palette.primary) : std::nullopt, inner));
        QList<QWidget*> rows;
        for (const TimetableSlot& slot : lessonSlots) {
            if (slot.weekday != day)
                continue;
            auto* row = new TimetableRow;
            row->setObjectName(QStringLiteral("timetableRow"));
            row->setCursor(Qt::PointingHandCursor);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(12, 8, 12, 8);
            line->setSpacing(12);
            auto* bar = new QWidget;
            bar->setFixedSize(4, 40);
            // HexArgb writes #AARRGGBB, a form Qt style sheets read, so the colour's alpha is
            // kept.
            bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                                   .arg(subjectColor(this, subjects, slot.event.subjectId).name(QColor::HexArgb)));
            line->addWidget(bar);
            auto* words = new QVBoxLayout;
            words->setSpacing(2);
            QLabel* title = plannerLabel(slot.event.title, widgetStyleOf(this).textFont(15, 700), palette.title);
            title->setObjectName(QStringLiteral("timetableRowTitle"));
            title->setMinimumWidth(0);
            // The title's own width is ignored, so a long one cannot push the row wider than the
            // list, which has no horizontal scroll bar.
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            words->addWidget(title);
            QString detail = formatSlotTimeRange(dates, slot);
            if (slot.event.location && !slot.event.location->isEmpty())
                detail += QStringLiteral(" \u00B7 ") + *slot.event.location;
            words->addWidget(plannerLabel(detail, captionTextStyle(palette).font(), palette.secondaryText));
            line->addLayout(words, 1);
            // A copy for the callbacks: the slots belong to rebuild and are gone by the time of a
            // tap. The bare row pointer is fine to capture, since the callbacks are members of
            // that row.
            const PlannerEvent event = slot.event;
            row->onTap = [row, scope, event] { runReporting(scope, openEvent(row, scope, event)); };
            row->onMenu = [row, scope, event] { runReporting(scope, showEventActions(row, scope, event)); };
            rows << row;
        }
        if (rows.isEmpty()) {
            QLabel* none = plannerLabel(texts.plannerNoClasses(), bodyTextStyle(palette).font(), palette.secondaryText);
            none->setObjectName(QStringLiteral("timetableNoClasses"));
            none->setContentsMargins(4, 0, 0, 8);
            column->addWidget(none);
        } else {
            column->addWidget(cardGroup(rows, inner));
        }
    }
    column->addStretch(1);
    // Hands inner over to the scroll area, which owns it from here on.
    scroll->setWidget(inner);
    return scroll;
}

QWidget* TimetableScreen::buildGrid(const std::vector<TimetableSlot>& lessonSlots, int today)
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const DateTexts dates(texts);
    const QHash<QString, Subject> subjects = scope_.read(subjectsById);
    // Taken from the whole week, so the gutter and the columns share the same first hour and row
    // count. Without early or late lessons that is 8 to 19: 11 rows, 660 high.
    const TimetableHours hours = timetableHours(lessonSlots);
    const int rowCount = hours.last - hours.first;
    const QList<int> days = timetableDays(lessonSlots);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("timetableGrid"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(this);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(8, 0, 16, 24);
    column->setSpacing(0);

    // Part of the scrolled content, so the day names move with the grid.
    auto* header = new QWidget;
    header->setFixedHeight(kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    // Leaves the gutter's width free; labels and columns then both share the rest with stretch 1
    // and no spacing, which keeps them in line.
    headerRow->setContentsMargins(kGutterWidth, 0, 0, 0);
    headerRow->setSpacing(0);
    for (int day : days) {
        const bool isToday = day == today;
        QLabel* label = plannerLabel(capitalizeFirst(dates.formatSkeleton(dayOfWeek(day), QStringLiteral("E"))),
                                     widgetStyleOf(this).textFont(13, isToday ? 800 : 500),
                                     isToday ? palette.primary : palette.title);
        label->setObjectName(QStringLiteral("timetableDayName"));
        label->setAlignment(Qt::AlignCenter);
        headerRow->addWidget(label, 1);
    }
    column->addWidget(header);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    QStringList hourLabels;
    // Labels name the start of each row: with first = 8, row 2 is minute 600, or 10:00. The end of
    // the last row has no label.
    for (int row = 0; row < rowCount; ++row)
        hourLabels << dates.formatTimeOfDay(minutesToClockTime((hours.first + row) * 60));
    body->addWidget(new HourGutter(hourLabels, palette.secondaryText, inner), 0, Qt::AlignTop);
    for (int day : days) {
        // Filtering keeps the sorted order, which the column's blocks then follow.
        std::vector<TimetableSlot> ofDay;
        for (const TimetableSlot& slot : lessonSlots)
            if (slot.weekday == day)
                ofDay.push_back(slot);
        auto* dayColumn = new TimetableDayColumn(scope_, day, std::move(ofDay), hours.first, rowCount, subjects, inner);
        dayColumn->setAccessibleName(texts.plannerNewClassOnDay(weekdayName(dates, day)));
        dayColumn->setCursor(Qt::PointingHandCursor);
        body->addWidget(dayColumn, 1, Qt::AlignTop);
    }
    column->addLayout(body);
    column->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

} // namespace brivane
