/*
 * Runs the planner's hub, its section pages and the task list, all driven by shared providers.
 * Controls write the chosen view, day or subject filter to a provider, and the listeners then
 * redraw the screen from what the providers hold, so a handler does not touch the display itself.
 * The task list replaces its whole content on a change, while the hub keeps its controls and swaps
 * the view below them. Drawing needs the app texts, so the redraw methods return early until the
 * widget can find them. Adding and editing go through coroutines started with runReporting.
 */
#include "app/planner_ui/planner_screens.h"

#include "app/base/app_clock.h"
#include "app/base/external_pages.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/day_view.h"
#include "app/planner_ui/event_editor.h"
#include "app/planner_ui/exams_view.h"
#include "app/planner_ui/month_view.h"
#include "app/planner_ui/planner_rows.h"
#include "app/planner_ui/planner_values.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/subjects.h"
#include "app/planner_ui/task_editor.h"
#include "app/planner_ui/timetable_screen.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/components/side_scroll_row.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/router/router.h"
#include "platform/widgets/anchored_menu.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/floating_action_button.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/segmented_buttons.h"
#include "platform/widgets/steady_width_button.h"
#include "platform/widgets/toolkit_labels.h"
#include "platform/widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

namespace {

// Limits how many rows the unfolded done group builds. With 250 done tasks the heading still says
// 250, but 100 rows are made.
constexpr int kDoneRowsShown = 100;

// Tells whether texts can be found from the widget yet. A provider may report a change before they
// can, so the redraw methods ask this first.
bool hasTexts(const QWidget* widget)
{
    return findAppTexts(widget) != nullptr;
}

QString hubDateLabel(const DateTexts& dates, PlannerView view, bool wide, const QDateTime& day)
{
    switch (view) {
    case PlannerView::month:
        return capitalizeFirst(dates.formatSkeleton(day, QStringLiteral("yMMMM")));
    case PlannerView::week: {
        // The label spans the whole week around the day, and its year is the Sunday's. The week
        // from Monday 29 December 2025 to Sunday 4 January 2026 is therefore labelled with 2026.
        const QDateTime monday = startOfWeek(day);
        const QDateTime sunday = addDaysKeepingTime(monday, 6);
        return dates.formatMonthDay(monday) + QStringLiteral(" – ") + dates.formatMonthDay(sunday) + u' ' +
            QString::number(sunday.date().year());
    }
    case PlannerView::day:
        break;
    }
    // The day view leaves the switch and ends here: a wide header spells out weekday and full
    // date, a compact one uses the shorter weekday form.
    return wide ? capitalizeFirst(dates.formatSkeleton(day, QStringLiteral("EEEE"))) + QStringLiteral(", ") +
            dates.formatSkeleton(day, QStringLiteral("yMMMMd"))
                : formatWeekdayDate(dates, day);
}

// Every label the view shows in the day's year: each month, each week from the one of 1 January,
// each day.
QStringList hubDateLabelsOfYear(const DateTexts& dates, PlannerView view, bool wide, const QDateTime& day)
{
    const int year = day.date().year();
    QStringList labels;
    // Zero stands for stepping by calendar month, which has no fixed number of days. Weeks go by 7
    // days from 1 January, so the dates are 1, 8, 15 January and so on, and hubDateLabel widens a
    // date to its week.
    const int step = view == PlannerView::month ? 0 : view == PlannerView::week ? 7 : 1;
    if (step == 0) {
        for (int month = 1; month <= 12; ++month)
            labels << hubDateLabel(dates, view, wide, QDateTime(QDate(year, month, 1), QTime(12, 0)));
        return labels;
    }
    // Noon is used because a clock change can skip midnight in some time zones, and a local time
    // that does not exist could move the date.
    for (QDate at(year, 1, 1); at.year() == year; at = at.addDays(step))
        labels << hubDateLabel(dates, view, wide, QDateTime(at, QTime(12, 0)));
    return labels;
}

} // namespace

// Opens the editor that fits the section: a plain task, an event preset as an exam, or a weekly
// lesson. The coroutine ends when the awaited editor call does, so context and scope must be
// usable until then.
QCoro::Task<> addFromPlannerSection(QWidget* context, ProviderContainer* scope, PlannerSection section)
{
    switch (section) {
    case PlannerSection::tasks:
        co_await showTaskEditor(context, scope);
        co_return;
    case PlannerSection::exams: {
        EventEditorOptions options;
        options.kind = CalendarEventKind::exam;
        co_await showEventEditor(context, scope, options);
        co_return;
    }
    case PlannerSection::timetable:
        co_await openLessonEditor(context, scope);
        co_return;
    }
}

// Opens the event editor preset as a weekly lecture, at 9:00 unless an hour is given. The hour has
// to be 0 to 23, since QTime is invalid outside that range. Without a weekday no day is set in the
// options.
QCoro::Task<> openLessonEditor(QWidget* context, ProviderContainer* scope, std::optional<int> weekday,
                               std::optional<int> hour)
{
    EventEditorOptions options;
    options.kind = CalendarEventKind::lecture;
    options.repeatWeekly = true;
    options.time = QTime(hour.value_or(9), 0);
    if (weekday) {
        const QDateTime now = scope->read(appClockProvider)();
        // Weekdays count from 1 for Monday, hence the minus one. Weekday 3 gives Monday plus 2
        // days, the Wednesday of the current week, even if that day has already passed.
        options.day = addDaysKeepingTime(startOfWeek(now), *weekday - 1).date();
    }
    co_await showEventEditor(context, scope, options);
}

// --- Task list -----------------------------------------------------------------------------

TasksScreen::TasksScreen(ProviderContainer& scope, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("tasksScreen"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    // The new values are ignored because rebuild() reads all its providers again. The generic
    // parameters let one lambda listen to providers of different types.
    const auto refresh = [this](const auto&, const auto&) { rebuild(); };
    // The subscriptions are tied to the screen's lifetime. The lambda captures this, so a
    // subscription that outlived the screen would call into a destroyed object.
    keepWhileAlive(this, scope_.listen(plannerTasksProvider, refresh));
    keepWhileAlive(this, scope_.listen(subjectsProvider, refresh));
    keepWhileAlive(this, scope_.listen(taskSubjectFilterProvider, refresh));
}

void TasksScreen::retranslate()
{
    rebuild();
}

// Makes the complete list anew from the providers and swaps it in at the end. State that has to
// survive a rebuild, such as doneExpanded_ or the filter, is therefore kept outside the content
// widget.
void TasksScreen::rebuild()
{
    if (!hasTexts(this))
        return;
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const QDateTime now = scope_.read(appClockProvider)();
    const std::optional<QString> filter = scope_.read(taskSubjectFilterProvider);
    // Where the provider has no value to give, an empty list is used. With no subjects the chip
    // row is left out.
    const std::vector<Subject> subjects = scope_.read(subjectsProvider).valueOr({});
    std::vector<PlannerTask> tasks = scope_.read(plannerTasksProvider).valueOr({});
    // With a filter set, tasks without a subject go too, because an empty subjectId does not equal
    // the filter's id. Grouping comes after this, so the section counts cover the filtered tasks.
    if (filter)
        std::erase_if(tasks, [&](const PlannerTask& task) { return task.subjectId != filter; });
    const auto groups = groupTasksBySection(tasks, now);

    // Inside the screen from the start: the rows take their texts and colours from it.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("tasksContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 96);
    column->setSpacing(8);

    if (!subjects.empty()) {
        // One line of chips that scrolls sideways, however many subjects there are.
        auto* chipRow = new SideScrollRow(content);
        chipRow->setObjectName(QStringLiteral("taskSubjectChipRow"));
        auto* chips = new ChipGroup(ChipGroup::Mode::choice, chipRow->row());
        chips->setObjectName(QStringLiteral("taskSubjectChips"));
        chips->setAllowEmptyChoice(true);
        chips->addChip(texts.plannerTaskFilterAll());
        // Chip 0 shows all tasks and subject i sits at chip i + 1. If the filter names a subject
        // that is no longer listed, the index stays -1 and no chip is selected.
        int selected = filter ? -1 : 0;
        for (size_t i = 0; i < subjects.size(); ++i) {
            chips->chip(chips->addChip(subjects[i].name))->setDotColor(QColor::fromRgba(subjects[i].colorArgb));
            if (filter && subjects[i].id == *filter)
                selected = int(i) + 1;
        }
        // The selection is set before the handler is connected. The other way round, drawing the
        // chips could write the filter again and set off another rebuild.
        chips->setCurrentIndex(selected);
        // The ids are copied in chip order, as the handler runs long after the local subject list
        // is gone.
        std::vector<QString> ids;
        for (const Subject& subject : subjects)
            ids.push_back(subject.id);
        ProviderContainer* scope = &scope_;
        connect(chips, &ChipGroup::currentChanged, this, [scope, ids](int index) {
            const auto notifier = scope->read(taskSubjectFilterProvider.notifier());
            // Index 2 selects ids[1], the second subject. Index 0 and the -1 of an empty choice
            // both clear the filter.
            notifier->select(index >= 1 && index <= int(ids.size()) ? std::optional<QString>(ids[index - 1])
                                                                    : std::nullopt);
        });
        // The group's own hint is its one line of every chip.
        const QSize line = chips->sizeHint();
        chips->setGeometry(QRect(QPoint(), line));
        chipRow->row()->setFixedSize(line);
        chipRow->setFixedHeight(chipRow->heightFor(line.height()));
        column->addWidget(chipRow);
    }

    // Handlers get this pointer by value instead of a reference to the local variable, which is
    // gone when they run.
    ProviderContainer* scope = &scope_;
    QPointer<TasksScreen> self(this);
    // Makes a tap handler with its own copy of the task. The editor is opened from the screen and
    // not from the row, because a rebuild while it is open replaces the rows.
    const auto openTask = [self, scope](const PlannerTask& task) {
        return [self, scope, task] {
            if (!self)
                return;
            TaskEditorOptions options;
            options.task = task;
            runReporting(scope, showTaskEditor(self, scope, options));
        };
    };
    // No groups means no tasks are left to show. The message differs so that an active filter is
    // not mistaken for an empty planner.
    if (groups.empty()) {
        column->addWidget(noticeCard(glyphs::checkCheck,
                                     filter ? texts.plannerNoTasksForSubject()
                                            : texts.plannerNoTasksHint(texts.plannerAddTaskButton()),
                                     content));
    }
    for (const auto& [section, list] : groups) {
        // The done group folds: its heading is a button that forms the first row of the card, and
        // task rows follow only when it is expanded.
        if (section == TaskSection::done) {
            auto* toggle =
                new QPushButton(texts.plannerSectionWithCount(taskSectionLabel(section, texts), int(list.size())));
            toggle->setObjectName(QStringLiteral("doneToggle"));
            toggle->setFlat(true);
            toggle->setCursor(Qt::PointingHandCursor);
            toggle->setFont(widgetStyleOf(this).textFont(15, 700));
            // The flag lives in the screen, so the rebuild that follows draws the new state. That
            // rebuild also replaces the very button whose click is being handled.
            connect(toggle, &QPushButton::clicked, this, [this] {
                doneExpanded_ = !doneExpanded_;
                rebuild();
            });
            QList<QWidget*> rows{toggle};
            if (doneExpanded_)
                for (size_t i = 0; i < list.size() && i < size_t(kDoneRowsShown); ++i)
                    rows.append(new TaskRow(scope, list[i], openTask(list[i]), content));
            column->addWidget(cardGroup(rows, content));
            continue;
        }
        // The overdue heading takes the error colour; the other sections pass no colour.
        const std::optional<QColor> color =
            section == TaskSection::overdue ? std::optional<QColor>(appThemeOrLight(this).scheme.error) : std::nullopt;
        column->addWidget(sectionHeader(taskSectionLabel(section, texts), int(list.size()), nullptr, color, content));
        QList<QWidget*> rows;
        for (const PlannerTask& task : list)
            rows.append(new TaskRow(scope, task, openTask(task), content));
        column->addWidget(cardGroup(rows, content));
    }
    column->addStretch(1);
    Q_UNUSED(palette);
    // Taking the old content out first hands its ownership to this method. A scroll area that is
    // given a new widget while it still holds one deletes the old one at once.
    QWidget* old = scroll_->takeWidget();
    setSeeThroughScrollContent(scroll_, content);
    content_ = content;
    // Deletion waits for the event loop because a rebuild may have been started by a chip or the
    // done button inside the old content, whose signal is still being delivered.
    if (old)
        old->deleteLater();
}

// --- Section pages -------------------------------------------------------------------------

PlannerSectionPage::PlannerSectionPage(ProviderContainer& scope, PlannerSection section, std::function<void()> back,
                                       QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , section_(section)
    , header_(new ScreenHeader)
    , backButton_(appBarBackButton(QStringLiteral("en")))
    , add_(new FloatingActionButton(glyphText(glyphs::plus), QStringLiteral("+"), this))
{
    // The section's name makes this the same text as the route the hub's menu pushes, for example
    // "/planner/tasks".
    setObjectName(QStringLiteral("/planner/") + plannerSectionName(section));
    // The signal belongs to QToolButton, so the cast requires appBarBackButton to return a button
    // of that class.
    connect(static_cast<QToolButton*>(backButton_), &QToolButton::clicked, this, std::move(back));
    header_->setLeading(backButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    QWidget* body = nullptr;
    if (section == PlannerSection::tasks)
        body = new TasksScreen(scope_);
    else if (section == PlannerSection::exams)
        body = new ExamsSectionBody(scope_);
    else
        body = new TimetableScreen(scope_);
    // This replaces the name a body gave itself, such as "tasksScreen", so the page's body is
    // found under one name whatever the section.
    body->setObjectName(QStringLiteral("plannerSectionBody"));
    layout->addWidget(body, 1);
    add_->setObjectName(QStringLiteral("planner-section-") + plannerSectionName(section));
    ProviderContainer* container = &scope_;
    // The button runs the same helper for the three sections, and section_ decides which editor
    // opens.
    connect(add_, &QAbstractButton::clicked, this,
            [this, container] { runReporting(container, addFromPlannerSection(this, container, section_)); });
    // The header and body became children after the button was created, so they would lie above it
    // without this.
    add_->raise();
}

// Sets the title and the add button's label for the section. The constructor's "en" and "+" are
// placeholders until this runs with texts available.
void PlannerSectionPage::retranslate()
{
    if (!hasTexts(this))
        return;
    const AppLocalizations& texts = appTextsOf(this);
    switch (section_) {
    case PlannerSection::tasks:
        header_->setTitle(texts.plannerTasks());
        add_->setText(texts.plannerAddTaskButton());
        break;
    case PlannerSection::exams:
        header_->setTitle(texts.plannerExams());
        add_->setText(texts.plannerKindExam());
        break;
    case PlannerSection::timetable:
        header_->setTitle(texts.plannerTimetableTitle());
        add_->setText(texts.plannerKindLecture());
        break;
    }
    backButton_->setToolTip(toolkitLabelsFor(QLocale(texts.localeName())).back);
    // A new label changes the button's width, so it is sized and placed again to keep its distance
    // from the right edge.
    add_->adjustSize();
    placeButton();
}

void PlannerSectionPage::resizeEvent(QResizeEvent* event)
{
    TranslatedScreen::resizeEvent(event);
    placeButton();
}

// The button floats outside the layout and is positioned by hand, 16 pixels from the right and
// bottom edges. On a page of 400 by 800 a button of 120 by 56 lands at 264, 728. It has to run
// again after a resize or a label change.
void PlannerSectionPage::placeButton()
{
    const QSize size = add_->sizeHint();
    add_->resize(size);
    add_->move(width() - size.width() - 16, height() - size.height() - 16);
    add_->raise();
}

// --- Hub -----------------------------------------------------------------------------------

PlannerHubScreen::PlannerHubScreen(ProviderContainer& scope, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , header_(new QWidget)
    , title_(new QLabel)
    , subtitle_(new QLabel)
    , selector_(new PlannerViewSelector(false))
    , body_(new QWidget)
    , add_(new FloatingActionButton(glyphText(glyphs::plus), QStringLiteral("+"), this))
{
    setObjectName(QStringLiteral("/planner"));
    header_->setObjectName(QStringLiteral("plannerHubHeader"));
    title_->setObjectName(QStringLiteral("plannerHubTitle"));
    subtitle_->setObjectName(QStringLiteral("plannerHubSubtitle"));
    subtitle_->setWordWrap(true);
    subtitle_->setMaximumWidth(400);
    ProviderContainer* container = &scope_;
    // The arrows are created without tooltips, because their wording depends on the view;
    // refresh() sets it.
    previous_ = plannerIconButton(
        glyphs::chevronLeft, QString(), [this] { move(-1); }, this, 36);
    previous_->setObjectName(QStringLiteral("plannerPrevious"));
    next_ = plannerIconButton(
        glyphs::chevronRight, QString(), [this] { move(1); }, this, 36);
    next_->setObjectName(QStringLiteral("plannerNext"));
    // As wide as the widest label of the view, so that the arrows on either side stay under the
    // pointer while the student clicks through days whose weekday and month names differ in length.
    auto* date = new SteadyWidthButton;
    date->setObjectName(QStringLiteral("plannerDateLabel"));
    date->setFlat(true);
    date->setCursor(Qt::PointingHandCursor);
    // A click returns to today through the calendar provider, and the listener below then updates
    // the label.
    connect(date, &QPushButton::clicked, this,
            [container] { container->read(plannerCalendarProvider.notifier())->goToToday(); });
    date_ = date;
    // Only the provider is written here. Its listener calls refresh(), which sets the selector and
    // swaps the view, so a change made elsewhere takes the same path.
    selector_->onSelect = [container](PlannerView view) {
        container->read(plannerViewProvider.notifier())->selectView(view);
    };
    QPointer<PlannerHubScreen> self(this);
    menuButton_ = plannerIconButton(
        glyphs::more, QString(),
        [self] {
            if (!self)
                return;
            QMenu* menu = self->buildMenu();
            // A new menu is built for each click and is a child of the hub, so without this
            // attribute closed menus would pile up until the hub is destroyed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            popupMenuUnder(menu, self->menuButton_);
        },
        this, 40);
    menuButton_->setObjectName(QStringLiteral("plannerMenuButton"));
    body_->setObjectName(QStringLiteral("plannerHubBody"));
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(12);
    layout->addWidget(header_);
    layout->addWidget(body_, 1);
    add_->setObjectName(QStringLiteral("planner-fab"));
    connect(add_, &QAbstractButton::clicked, this, [this, container] {
        EventEditorOptions options;
        // The new event starts on the day selected in the calendar, read at the moment of the
        // click.
        options.day = container->read(plannerCalendarProvider).day.date();
        runReporting(container, showEventEditor(this, container, options));
    });
    keepWhileAlive(this, scope_.listen(plannerViewProvider, [this](const auto&, const auto&) { refresh(); }));
    keepWhileAlive(this, scope_.listen(plannerCalendarProvider, [this](const auto&, const auto&) { refresh(); }));
    // This comes last because it lays out the controls created above.
    arrange();
}

QMenu* PlannerHubScreen::buildMenu()
{
    const AppLocalizations& texts = appTextsOf(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("plannerMenu"));
    ProviderContainer* scope = &scope_;
    QPointer<PlannerHubScreen> self(this);
    // The router is read when an entry is chosen, not when the menu is built, and without one the
    // entry does nothing. The entries copy this lambda, since they run after buildMenu() has
    // returned.
    const auto push = [scope](const QString& location) {
        if (std::shared_ptr<Router> router = scope->read(navigatorProvider))
            pushDetached(router, location);
    };
    // The menu is the context of the connection, so the handler goes away with it. The icon is a
    // character put in front of the label, and the name becomes the action's object name.
    const auto entry = [menu](char32_t icon, const QString& label, const char* name, std::function<void()> run) {
        QAction* action = menu->addAction(glyphText(icon) + QStringLiteral("  ") + label);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, menu, std::move(run));
    };
    entry(glyphs::calendarDays, texts.plannerTimetableTitle(), "menuTimetable",
          [push] { push(QStringLiteral("/planner/timetable")); });
    entry(glyphs::school, texts.plannerExams(), "menuExams", [push] { push(QStringLiteral("/planner/exams")); });
    entry(glyphs::list, texts.plannerTasks(), "menuTasks", [push] { push(QStringLiteral("/planner/tasks")); });
    entry(glyphs::palette, texts.plannerSubjectsTitle(), "menuSubjects", [self, scope] {
        if (self)
            runReporting(scope, showSubjectsSheet(self, scope));
    });
    entry(glyphs::timer, texts.focusStudyTimer(), "menuStudyTimer",
          [scope] { runReporting(scope, openFocusForTask(scope)); });
    entry(glyphs::settings, texts.settingsTitle(), "menuSettings", [push] { push(QStringLiteral("/settings")); });
    // The guide lives on the web site; a build without one could only fail to open it.
    if (!scope->read(websiteHostProvider).isEmpty())
        entry(glyphs::help, texts.guide(), "menuGuide", [self, scope] {
            if (self)
                runReporting(scope, openGuidePage(self, scope, GuideTopic::planner));
        });
    return menu;
}

QString PlannerHubScreen::dateLabel() const
{
    return date_->text();
}

// Pages by one unit of the current view, back for -1 and on for 1. In the week view 10 March
// becomes 17 March, the same weekday; the month view leaves the step to the calendar. The name
// hides QWidget::move inside this class, so moving the hub itself would need the qualified name.
void PlannerHubScreen::move(int delta)
{
    const PlannerView view = scope_.read(plannerViewProvider);
    const auto calendar = scope_.read(plannerCalendarProvider.notifier());
    const QDateTime day = scope_.read(plannerCalendarProvider).day;
    if (view == PlannerView::day)
        calendar->selectDay(addDaysKeepingTime(day, delta));
    else if (view == PlannerView::week)
        calendar->selectDay(addDaysKeepingTime(day, 7 * delta));
    else
        calendar->moveCalendarPage(delta);
}

// Sets the texts, fonts and colours that do not depend on the view or day, then leaves the rest to
// refresh(). The title's font depends on wide_, which is why resizeEvent() calls this too.
void PlannerHubScreen::retranslate()
{
    if (!hasTexts(this))
        return;
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    title_->setText(texts.navPlanner());
    title_->setFont(displayTitleStyle(palette, !wide_).font());
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.title.name()));
    subtitle_->setText(texts.plannerHubSubtitle());
    subtitle_->setFont(bodyTextStyle(palette).font());
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.secondaryText.name()));
    date_->setToolTip(texts.plannerGoToToday());
    date_->setFont(widgetStyleOf(this).textFont(15, 700));
    menuButton_->setToolTip(texts.moreActions());
    add_->setText(texts.plannerNew());
    add_->adjustSize();
    selector_->retranslate();
    refresh();
}

// Brings the header and body in line with the view and day in the providers. It runs on their
// changes and at the end of retranslate(), and it can be repeated without harm to the shown view,
// which is replaced only when its kind changes.
void PlannerHubScreen::refresh()
{
    if (!hasTexts(this))
        return;
    const AppLocalizations& texts = appTextsOf(this);
    const DateTexts dates(texts);
    const ToolkitLabels& labels = toolkitLabelsFor(QLocale(texts.localeName()));
    const PlannerView view = scope_.read(plannerViewProvider);
    const QDateTime day = scope_.read(plannerCalendarProvider).day;
    selector_->setView(view);
    switch (view) {
    case PlannerView::month:
        previous_->setToolTip(texts.plannerPreviousMonth());
        next_->setToolTip(texts.plannerNextMonth());
        break;
    case PlannerView::week:
        previous_->setToolTip(texts.plannerPreviousWeek());
        next_->setToolTip(texts.plannerNextWeek());
        break;
    case PlannerView::day:
        previous_->setToolTip(labels.previous);
        next_->setToolTip(labels.next);
        break;
    }
    // The key holds what the set of labels depends on. Going from 3 to 4 March keeps it, so up to
    // 366 labels are not formatted again; going from 31 December to 1 January changes the year and
    // renews them.
    const QString labelsKey =
        QStringLiteral("%1 %2 %3 %4").arg(int(view)).arg(wide_).arg(texts.localeName()).arg(day.date().year());
    if (labelsKey != dateLabelsKey_) {
        dateLabelsKey_ = labelsKey;
        date_->setWidthLabels(hubDateLabelsOfYear(dates, view, wide_, day));
    }
    const QString label = hubDateLabel(dates, view, wide_, day);
    date_->setText(label);
    // Paging within a view keeps its widget. Month and week use the same class, yet switching
    // between them still makes a new one, because the comparison is by view.
    if (shownView_ != view) {
        shownView_ = view;
        delete view_;
        // Clearing the pointer keeps it from pointing at the deleted widget while the next one is
        // being constructed.
        view_ = nullptr;
        if (view == PlannerView::day)
            view_ = new DayDashboard(scope_);
        else
            view_ = new CalendarAgendaLayout(scope_);
        body_->layout()->addWidget(view_);
    }
    // The day view has its own ways to add; the week and month views have the button.
    add_->setVisible(view != PlannerView::day);
    placeButton();
}

// Moves the existing controls into new layouts. A widget takes one layout at a time, so the old
// one is deleted first; that leaves the controls alive, and they are reused. It reads wide_ and
// the current width, so wide_ must be up to date before the call.
void PlannerHubScreen::arrange()
{
    // The header is laid out again for the width: wide puts the title left and the controls
    // right; compact stacks the title with the menu over a row of navigation and views.
    delete header_->layout();
    // Adding the arrows and the date to this holder's layout makes them its children, so they move
    // as one block.
    auto* nav = new QWidget;
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->setSpacing(4);
    navRow->addWidget(previous_);
    navRow->addWidget(date_);
    navRow->addWidget(next_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    if (wide_) {
        auto* row = new QHBoxLayout(header_);
        row->setContentsMargins(0, 0, 0, 0);
        row->addLayout(titles, 1);
        row->addWidget(nav, 0, Qt::AlignVCenter);
        row->addWidget(selector_, 0, Qt::AlignVCenter);
        row->addWidget(menuButton_, 0, Qt::AlignVCenter);
    } else {
        auto* column = new QVBoxLayout(header_);
        column->setContentsMargins(0, 0, 0, 0);
        auto* top = new QHBoxLayout;
        top->addLayout(titles, 1);
        top->addWidget(menuButton_, 0, Qt::AlignTop);
        column->addLayout(top);
        // The navigation and the views wrap onto lines of their own on a narrow screen.
        const bool oneLine = width() >= 520;
        auto* controls = new QHBoxLayout;
        controls->addWidget(nav);
        controls->addStretch(1);
        // At a width of 600 the selector shares the line with the navigation; at 400 it goes on a
        // line below.
        if (oneLine)
            controls->addWidget(selector_);
        column->addLayout(controls);
        if (!oneLine)
            column->addWidget(selector_);
    }
}

void PlannerHubScreen::resizeEvent(QResizeEvent* event)
{
    TranslatedScreen::resizeEvent(event);
    const bool wide = width() >= kWideFrom;
    const bool oneLine = width() >= 520;
    // The header is laid out again only when the width crosses one of the two limits, not for each
    // pixel of a drag. The 520 here must match the one in arrange(), or the header would keep the
    // old arrangement past the limit.
    if (wide != wide_ || oneLine != oneLine_) {
        // Both flags are stored before the calls below, as arrange() and retranslate() read wide_.
        wide_ = wide;
        oneLine_ = oneLine;
        selector_->setDense(!wide);
        layout()->setContentsMargins(wide ? 24 : 16, 16, wide ? 24 : 16, 0);
        arrange();
        // Title font and date label have a wide and a compact form, so they are set again after
        // the header has changed.
        retranslate();
    }
    placeButton();
}

// Places the floating button by its size hint, 16 pixels from the right and bottom edges. Raising
// it matters here as well: the header and body were added to the hub after the button and would
// otherwise cover it.
void PlannerHubScreen::placeButton()
{
    const QSize size = add_->sizeHint();
    add_->resize(size);
    add_->move(width() - size.width() - 16, height() - size.height() - 16);
    add_->raise();
}

} // namespace brivane
