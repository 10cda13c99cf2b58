/*
 * Shows an exam's sheet and, from it, a dialog that turns the days left into review tasks. The
 * sheet is filled once from values read from the container, and its buttons do no work themselves:
 * they close the enclosing dialog with a code. showEventDetails wakes with that code and opens the
 * editor, the notebooks, the focus or the review plan. The plan dialog hands back a request, from
 * which createExamReviewPlan builds the tasks, stores them in one batch and shows a note. The
 * context widget can go during any wait, so both coroutines hold it in a QPointer and test it
 * afterwards.
 */
#include "app/planner_ui/event_detail.h"

#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/base/date_words.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/calendar_values.h"
#include "app/planner_ui/event_editor.h"
#include "app/planner_ui/planner_rows.h"
#include "app/planner_ui/planner_values.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/task_editor.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/toolkit_labels.h"
#include "platform/widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

constexpr int kPlanNoteMs = 4000;

// Codes the sheet's buttons close the dialog with. They run from 10 to 13 and so stay apart from
// QDialog's own Rejected (0) and Accepted (1); either of those ends in the default branch of the
// switch and does nothing.
enum DetailAction { closed = 0, edit = 10, notebooks, studyNow, reviewPlan };

} // namespace

// --- Detail sheet --------------------------------------------------------------------------

QCoro::Task<> showEventDetails(QWidget* context, ProviderContainer* scope, PlannerEvent event,
                               std::optional<QDateTime> occurrenceDay)
{
    QPointer<QWidget> guard(context);
    const AppLocalizations& texts = appTextsOf(context);
    const AppPalette& palette = appPaletteOf(context);
    const DateTexts dates(texts);
    const QDateTime now = scope->read(appClockProvider)();
    const QHash<QString, Subject> subjects = scope->read(subjectsById);
    const QColor color = subjectColor(context, subjects, event.subjectId);
    // The badge stops at 0 and the review button needs at least 1, so an exam that is over shows 0
    // and offers no plan.
    const int days = daysBetween(now, event.start);
    std::vector<PlannerTask> preparation;
    // A task list that is not available counts as empty, and the sheet then shows the notice that
    // there are no tasks.
    for (const PlannerTask& task : scope->read(plannerTasksProvider).valueOr({}))
        if (task.eventId == event.id)
            preparation.push_back(task);
    // compareTasks gives a signed result, while the sort wants a plain "comes before". Tasks that
    // compare equal keep the order of the planner's list.
    std::stable_sort(preparation.begin(), preparation.end(),
                     [](const PlannerTask& a, const PlannerTask& b) { return compareTasks(a, b) < 0; });
    // The event may name a subject that is no longer in the map. The contains test keeps value()
    // from returning a default Subject, whose folder would mean nothing.
    const std::optional<QString> folderId = event.subjectId && subjects.contains(*event.subjectId)
        ? subjects.value(*event.subjectId).folderId
        : std::nullopt;
    const std::optional<OpenSubjectNotebooks> openNotebooks = scope->read(openSubjectNotebooksProvider);

    auto* content = new QWidget(context);
    content->setObjectName(QStringLiteral("eventDetailSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    QWidget* badge = countdownBadge(std::max(days, 0), color, true, content);
    badge->setObjectName(QStringLiteral("eventDaysLeft"));
    top->addWidget(badge);
    auto* titles = new QVBoxLayout;
    QLabel* title = plannerLabel(event.title, serifTitleStyle(palette, 22).font(), palette.title);
    title->setObjectName(QStringLiteral("eventDetailTitle"));
    title->setWordWrap(true);
    titles->addWidget(title);
    // The parts join into one line: the date, the start time unless the event lasts all day, then
    // the place if there is one.
    QString when = dates.formatFullWeekdayDate(event.start, true, now.date());
    if (!event.allDay)
        when += QStringLiteral(", ") + dates.formatTimeOfDay(event.start);
    if (event.location && !event.location->isEmpty())
        when += QStringLiteral(" · ") + *event.location;
    QLabel* whenLabel = plannerLabel(when, bodyTextStyle(palette).font(), palette.secondaryText);
    whenLabel->setObjectName(QStringLiteral("eventDetailDate"));
    whenLabel->setWordWrap(true);
    titles->addWidget(whenLabel);
    top->addLayout(titles, 1);
    column->addLayout(top);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The dialog is looked up at the click and not here, because content only comes to stand in
    // one when showEditorSheet takes it further down.
    const auto button = [&](const QString& label, const char* name, int code) {
        auto* b = new QPushButton(label);
        b->setObjectName(QString::fromLatin1(name));
        b->setCursor(Qt::PointingHandCursor);
        QObject::connect(b, &QPushButton::clicked, content, [content, code] {
            if (auto* dialog = qobject_cast<QDialog*>(content->window()))
                dialog->done(code);
        });
        actions->addWidget(b);
    };
    button(texts.plannerEdit(), "eventDetailEdit", edit);
    // Needs both a folder of the subject and an installed way to open it; the same pair is tested
    // again when the code comes back.
    if (folderId && openNotebooks)
        button(texts.plannerOpenNotebooks(), "eventDetailNotebooks", notebooks);
    button(texts.focusStudyNow(), "eventDetailStudyNow", studyNow);
    if (days >= 1)
        button(texts.plannerReviewPlan(), "eventDetailReviewPlan", reviewPlan);
    actions->addStretch(1);
    column->addLayout(actions);

    column->addWidget(sectionHeader(texts.plannerPreparation(), std::nullopt, nullptr, std::nullopt, content));
    if (preparation.empty()) {
        column->addWidget(noticeCard(glyphs::checkCheck, texts.plannerNoTasksForExam(), content));
    } else {
        const int done =
            int(std::count_if(preparation.begin(), preparation.end(), [](const PlannerTask& t) { return t.done; }));
        auto* bar = new QProgressBar;
        // The branch for no tasks also keeps this range from becoming 0 to 0, which QProgressBar
        // draws as a busy bar. With 2 of 5 tasks done the range is 0 to 5 and the value 2.
        bar->setRange(0, int(preparation.size()));
        bar->setValue(done);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        column->addWidget(bar);
        QLabel* count = plannerLabel(texts.plannerTasksDoneOfTotal(done, int(preparation.size())),
                                     captionTextStyle(palette).font(), palette.secondaryText);
        count->setObjectName(QStringLiteral("eventDetailProgress"));
        column->addWidget(count);
        column->addWidget(taskRowsCard(scope, preparation, content));
    }
    column->addStretch(1);

    // From here on only the values taken before the wait are used; content belongs to the sheet
    // that has just closed.
    const int code = co_await showEditorSheet(context, content);
    if (!guard)
        co_return;
    switch (code) {
    case edit: {
        EventEditorOptions options;
        options.event = event;
        // Lets the editor offer to skip just the day the sheet was opened from.
        options.occurrenceDay = occurrenceDay;
        co_await showEventEditor(guard, scope, std::move(options));
        break;
    }
    case notebooks:
        if (folderId && openNotebooks)
            (*openNotebooks)(guard, *folderId);
        break;
    case studyNow:
        // Works through the container alone and so needs no widget.
        co_await openFocusForTask(scope, event.subjectId);
        break;
    case reviewPlan:
        co_await createExamReviewPlan(guard, scope, event);
        break;
    default:
        break;
    }
}

// --- Review plan ---------------------------------------------------------------------------

ReviewPlanDialog::ReviewPlanDialog(int daysLeft, QWidget* parent)
    : CardDialog(parent)
    , daysLeft_(std::max(daysLeft, 1))
    , sessions_(std::min(daysLeft_, 5))
    , topics_(new QPlainTextEdit)
    , summary_(new QLabel)
    , slider_(new QSlider(Qt::Horizontal))
{
    // The initialisers keep daysLeft_ at 1 or more and start sessions_ at the smaller of that and
    // 5: 3 days left begin with 3 sessions, 20 days with 5.
    setObjectName(QStringLiteral("reviewPlanDialog"));
    const AppLocalizations& texts = appTextsOf(parent);
    setTitle(texts.plannerReviewPlan());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* days = new QLabel(texts.plannerReviewDaysLeft(daysLeft_));
    days->setWordWrap(true);
    column->addWidget(days);
    auto* topicsLabel = new QLabel(texts.plannerReviewTopicsLabel());
    topicsLabel->setWordWrap(true);
    column->addWidget(topicsLabel);
    topics_->setObjectName(QStringLiteral("reviewTopics"));
    topics_->setPlaceholderText(texts.plannerReviewTopicsHint());
    // The field is sized in lines of its own font, from 3 to 8 of them plus 12 pixels, so it
    // follows a larger font.
    const int line = topics_->fontMetrics().lineSpacing();
    topics_->setMinimumHeight(3 * line + 12);
    topics_->setMaximumHeight(8 * line + 12);
    column->addWidget(topics_);
    summary_->setObjectName(QStringLiteral("reviewSummary"));
    summary_->setWordWrap(true);
    column->addWidget(summary_);
    // At most one session per day left and no more than 30: 12 days allow 12 sessions, 45 days
    // allow 30. The starting value of up to 5 lies within this range for any number of days.
    const int cap = std::min(daysLeft_, 30);
    slider_->setObjectName(QStringLiteral("reviewSessions"));
    slider_->setRange(1, cap);
    slider_->setValue(sessions_);
    column->addWidget(slider_);
    setContent(content, 400);
    addAction(toolkitLabelsFor(QLocale(texts.localeName())).cancel, ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("reviewCancel"));
    addAction(texts.create(), ThemedButton::Kind::filled, QDialog::Accepted)
        ->setObjectName(QStringLiteral("reviewCreate"));
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        sessions_ = value;
        refresh();
    });
    connect(topics_, &QPlainTextEdit::textChanged, this, &ReviewPlanDialog::refresh);
    // The first call sets the summary and the slider's visibility for the empty topics field; no
    // signal has done so yet.
    refresh();
}

ReviewPlanRequest ReviewPlanDialog::request() const
{
    // sessions keeps the slider's last value even while typed topics hide the slider.
    return {sessions_, parseReviewTopics(topics_->toPlainText())};
}

void ReviewPlanDialog::refresh()
{
    const AppLocalizations& texts = appTextsOf(this);
    const QStringList topics = parseReviewTopics(topics_->toPlainText());
    const int cap = std::min(daysLeft_, 30);
    // Topics take the place of the session count, so the first one typed hides the slider. With
    // one day left cap is 1 and there is nothing to choose: the slider and, without topics, the
    // summary line are both hidden.
    slider_->setVisible(topics.isEmpty() && cap > 1);
    if (topics.isEmpty())
        summary_->setText(cap > 1 ? texts.plannerReviewSessionsCount(sessions_) : QString());
    else if (topics.size() == 1)
        summary_->setText(texts.plannerReviewOneSession());
    else
        summary_->setText(texts.plannerReviewOnePerTopic(int(topics.size())));
    summary_->setVisible(!summary_->text().isEmpty());
}

QCoro::Task<> createExamReviewPlan(QWidget* context, ProviderContainer* scope, PlannerEvent exam)
{
    QPointer<QWidget> guard(context);
    const QDateTime now = scope->read(appClockProvider)();
    const int days = daysBetween(now, exam.start);
    // Tested here as well as at the sheet's button, since the sheet may have stayed open past
    // midnight and this function can be called on its own.
    if (days < 1)
        co_return;
    if (!context || !context->window())
        co_return;
    // Over the whole window, dimmed, as every other dialog.
    auto* dialog = new ReviewPlanDialog(days, context->window());
    // The request is read from the dialog's fields after it has closed, so closing must not delete
    // it; deleteLater does that once the request is copied out.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const int code = co_await awaitDialog(dialog);
    const ReviewPlanRequest request = dialog->request();
    dialog->deleteLater();
    if (code != QDialog::Accepted || !guard)
        co_return;
    const AppLocalizations& texts = appTextsOf(guard);
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    // The title callback names the sessions by number; the loop below then renames the tasks that
    // have a topic. The id callback holds the repository by its shared pointer.
    std::vector<PlannerTask> tasks = buildReviewPlanTasks(
        exam, request.sessions, request.topics, now, QString(),
        [&](int i, int n) { return texts.plannerReviewTaskTitle(i, n, exam.title); },
        [repository] { return repository->newId(); });
    // Pairs topics and tasks by position and stops at the shorter list. With 2 topics and 3 tasks,
    // the first two take the topics' titles and the third keeps its session title.
    for (qsizetype i = 0; i < request.topics.size() && size_t(i) < tasks.size(); ++i)
        tasks[size_t(i)].title = texts.plannerReviewTopicTaskTitle(request.topics[i]);
    if (tasks.empty())
        co_return;
    // The note is put together before the insert because the tasks are moved into it. The last
    // task's due day is read without a test, so buildReviewPlanTasks has to set it.
    const int count = int(tasks.size());
    const QString last = formatWeekdayDate(DateTexts(texts), *tasks.back().dueAt);
    const QString note = texts.plannerReviewTasksAdded(count, last);
    // A failed batch inserts nothing and ends the plan; the error goes to the reporter.
    co_await repository->insertTasks(std::move(tasks));
    if (!guard)
        co_return;
    // The messenger's host comes first; if it has none, one inside the context's window serves.
    // Without either the tasks are stored but no note appears.
    SnackBarHost* host = scope->read(scaffoldMessengerProvider)->host.data();
    if (!host && guard->window())
        host = guard->window()->findChild<SnackBarHost*>();
    if (!host)
        co_return;
    SnackBarRequest snack;
    snack.message = note;
    snack.durationMs = kPlanNoteMs;
    host->showSnackBar(std::move(snack));
}

} // namespace brivane
