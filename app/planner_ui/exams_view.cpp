/*
 * Builds the exams page from the planner's events, tasks and subjects. A change in one of those
 * three providers, or a call of retranslate(), runs ExamsSectionBody::rebuild(), which sorts the
 * exams into upcoming and past, makes a whole new content widget and swaps it into the scroll
 * area. Cards and rows keep their own copy of an exam and do not listen to anything, so they show
 * the state of the last rebuild until the next one replaces them. Taps and right clicks hand the
 * exam to the event sheets through runReporting().
 */
#include "app/planner_ui/exams_view.h"

#include "app/base/app_clock.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/event_detail.h"
#include "app/planner_ui/event_editor.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/ui/components/component_support.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/widget_style.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// A bar 6 high with round ends: the share done in the colour over the colour at 15 %.
class ReviewProgressBar : public QWidget {
public:
    // The share is clamped to 0..1 so that the filled part cannot reach past the track: 1.2 is
    // drawn as a full bar, -0.1 as an empty one.
    ReviewProgressBar(double value, QColor color, QWidget* parent = nullptr)
        : QWidget(parent)
        , value_(std::clamp(value, 0.0, 1.0))
        , color_(color)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // Draws the track over the whole width first and the done part on top of it from the left.
    // With a value of 0.75 and a width of 200 the filled part is 150 wide.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor track = color_;
        track.setAlphaF(0.15);
        painter.setBrush(track);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        // At zero only the track is drawn, with no sliver of the full colour at the left end.
        if (value_ > 0) {
            painter.setBrush(color_);
            painter.drawRoundedRect(QRectF(0, 0, width() * value_, height()), 3, 3);
        }
    }

private:
    double value_;
    QColor color_;
};

// A tappable row in the card of past exams.
using PastExamRow = TapAndMenu<QWidget>;

// Joins the weekday and date, the time and the subject's name with middle dots. A part that does
// not apply is left out together with its dot, so an all-day exam without a subject shows the date
// alone.
QString dateLine(const DateTexts& dates, const PlannerEvent& exam, const std::optional<Subject>& subject)
{
    QStringList parts{formatWeekdayDate(dates, exam.start)};
    // An all-day exam still has a start with some time in it, which must not be shown as if the
    // exam began then.
    if (!exam.allDay)
        parts << dates.formatTimeOfDay(exam.start);
    if (subject)
        parts << subject->name;
    return parts.join(QStringLiteral(" · "));
}

} // namespace

// --- Card ----------------------------------------------------------------------------------

ExamCard::ExamCard(ProviderContainer& scope, PlannerEvent exam, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , exam_(std::move(exam))
{
    setObjectName(QStringLiteral("examCard"));
    setCursor(Qt::PointingHandCursor);
    // Texts and colours for the labels are taken once, here, from the parent; only the frame's
    // colours are looked up again at each paint. The labels therefore keep the language and theme
    // they were built with until the card is replaced.
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    const DateTexts dates(texts);
    // The provider holds a function that returns the current time, hence the second pair of
    // brackets.
    const QDateTime now = scope_.read(appClockProvider)();
    const QHash<QString, Subject> subjects = scope_.read(subjectsById);
    // Stays empty both for an exam without a subject and for an id that is not among the subjects,
    // and the date line then leaves the name out.
    std::optional<Subject> subject;
    if (exam_.subjectId && subjects.contains(*exam_.subjectId))
        subject = subjects.value(*exam_.subjectId);
    const QColor color = subjectColor(parent, subjects, exam_.subjectId);
    // Counts the tasks that carry this exam's id and how many of them are done. While the tasks
    // provider has no value the list is empty and the card says that no review is planned; the
    // body listens to that provider and rebuilds the cards when the tasks arrive.
    int total = 0;
    int done = 0;
    for (const PlannerTask& task : scope_.read(plannerTasksProvider).valueOr({})) {
        if (task.eventId == exam_.id) {
            ++total;
            done += task.done ? 1 : 0;
        }
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    // Held at the top so that the badge stays beside the title when the text wraps and the card
    // grows taller.
    row->addWidget(countdownBadge(daysBetween(now, exam_.start), color, false, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* title = plannerLabel(exam_.title, widgetStyleOf(this).textFont(16, 700), palette.title);
    title->setObjectName(QStringLiteral("examTitle"));
    // Title and date line wrap in a narrow card rather than cut the subject's name.
    title->setWordWrap(true);
    // With an ignored horizontal policy the label's own preferred width no longer counts in the
    // layout, and the minimum of 1 stands in for the width of its longest word. A long word thus
    // cannot push the card wider than its grid column.
    title->setMinimumWidth(1);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title);
    QLabel* date = plannerLabel(dateLine(dates, exam_, subject), bodyTextStyle(palette).font(), palette.secondaryText);
    date->setObjectName(QStringLiteral("examDateLine"));
    // Sized like the title, because the subject's name at the end of the line can be just as long.
    date->setWordWrap(true);
    date->setMinimumWidth(1);
    date->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(date);
    column->addSpacing(6);
    auto* progress = new QHBoxLayout;
    progress->setSpacing(8);
    // The check also keeps the division below from a total of zero. With three of four tasks done
    // the text is "3/4" and the bar gets 0.75.
    if (total > 0) {
        progress_ = QStringLiteral("%1/%2").arg(done).arg(total);
        // One operand has to be a double: 3 / 4 in whole numbers would be 0 and leave the bar
        // empty until everything is done.
        progress->addWidget(new ReviewProgressBar(double(done) / total, color), 1, Qt::AlignVCenter);
        progress->addWidget(plannerLabel(progress_, labelTextStyle(this).font(), palette.title));
    } else {
        progress_ = texts.plannerNoReviewPlanned();
        progress->addWidget(plannerLabel(progress_, labelTextStyle(this).font(), palette.secondaryText));
        progress->addStretch(1);
    }
    column->addLayout(progress);
    // Takes up the spare height when the badge is taller than the text, so that the lines are not
    // spread apart.
    column->addStretch(1);
    row->addLayout(column, 1);
    setAccessibleName(exam_.title);
}

// Returns the text the constructor put on the label, without counting the tasks again, so it
// matches what the card shows.
QString ExamCard::progressText() const
{
    return progress_;
}

// Draws the frame and background that lie behind the labels. The half-pixel inset puts the middle
// of the 1-wide line inside the widget: at a width of 100 the path runs from 0.5 to 99.5 and the
// line covers 0 to 100, where an outline on the bare edge would lose its outer half.
void ExamCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    painter.setPen(QPen(palette.line, 1));
    painter.setBrush(palette.cardSurface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// Qt sends the release to the widget that was pressed, even when the pointer has left it by then.
// Checking the position lets the user call off a tap by dragging away from the card before letting
// go.
void ExamCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    runReporting(&scope_, showEventDetails(this, &scope_, exam_));
}

// Accepting the event keeps it from travelling on to the parent widgets. The right button's
// release also reaches mouseReleaseEvent(), whose test for the left button keeps the details from
// opening as well.
void ExamCard::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    runReporting(&scope_, showEventActions(this, &scope_, exam_));
}

// --- Grid ----------------------------------------------------------------------------------

ExamCardGrid::ExamCardGrid(QList<QWidget*> cards, QWidget* parent)
    : QWidget(parent)
    , cards_(std::move(cards))
    , grid_(new QGridLayout(this))
{
    setObjectName(QStringLiteral("examCardGrid"));
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(kGap);
    // The grid becomes the cards' parent and so their owner, whatever parent they were made with.
    for (QWidget* card : cards_)
        card->setParent(this);
    // The grid has not been laid out yet and its own width says nothing, so the parent's width
    // serves as a first guess. If that is wrong too, the first resize event corrects it.
    arrange(columnsFor(parent ? parent->width() : width()));
}

// Runs for every pixel of a window being dragged, but arrange() returns at once unless the width
// has crossed the limit between one and two columns.
void ExamCardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(columnsFor(width()));
}

// Fills the grid row by row. With two columns the card at index 3 goes to row 1, column 1, and the
// one at index 4 to row 2, column 0; with one column the index is the row.
void ExamCardGrid::arrange(int columns)
{
    // columns_ starts at 0 and columnsFor() gives 1 or 2, so the first call gets past this test
    // and places the cards.
    if (columns == columns_)
        return;
    columns_ = columns;
    // Only the layout items are deleted. The cards stay alive as children of the grid and are
    // added again below.
    while (QLayoutItem* item = grid_->takeAt(0))
        delete item;
    // Both columns are set each time: going from two columns to one, a stretch left on the empty
    // second column would keep half the width for it.
    for (int c = 0; c < 2; ++c)
        grid_->setColumnStretch(c, c < columns ? 1 : 0);
    for (qsizetype i = 0; i < cards_.size(); ++i)
        grid_->addWidget(cards_[i], int(i / columns), int(i % columns), Qt::AlignTop);
}

// --- Empty state ---------------------------------------------------------------------------

QWidget* examsEmptyState(const QWidget* context, std::function<void()> onAdd, QWidget* parent)
{
    // The context supplies texts, fonts and colours, while the parent only owns the box; the two
    // may be different widgets.
    const AppLocalizations& texts = appTextsOf(context);
    const AppPalette& palette = appPaletteOf(context);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("examsEmptyState"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    // One part of the spare height goes above the block and two parts below it, which puts it a
    // little over the middle: of 300 spare pixels 100 are above and 200 below.
    column->addStretch(1);
    QLabel* icon = plannerLabel(glyphText(glyphs::school), components::iconFont(56), palette.primary);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel* title = plannerLabel(texts.plannerNoExams(), widgetStyleOf(context).textFont(22, 700), palette.title);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* hint = plannerLabel(texts.plannerNoExamsHint(), bodyTextStyle(palette).font(), palette.secondaryText);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setMaximumWidth(420);
    // Centred by the row around it, not by an alignment: an aligned label that wraps is given
    // the height of its lines at the column's width, less than it needs at its own.
    auto* hintRow = new QHBoxLayout;
    hintRow->addStretch(1);
    // The large stretch gives the label nearly the whole row until it reaches its maximum of 420,
    // and the rest is shared by the sides. In a row 1000 wide that leaves 290 on each side.
    hintRow->addWidget(hint, 1000);
    hintRow->addStretch(1);
    column->addLayout(hintRow);
    auto* add = new ThemedButton(texts.plannerAddExam(), ThemedButton::Kind::filled);
    add->setObjectName(QStringLiteral("examsAdd"));
    add->setIconGlyph(glyphText(glyphs::plus));
    // The box is the connection's context, so the connection ends with it. An empty onAdd is
    // allowed and makes the button do nothing.
    QObject::connect(add, &QPushButton::clicked, box, [onAdd = std::move(onAdd)] {
        if (onAdd)
            onAdd();
    });
    column->addSpacing(4);
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

// --- Body ----------------------------------------------------------------------------------

ExamsSectionBody::ExamsSectionBody(ProviderContainer& scope, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("examsSectionBody"));
    fillWithScroll(this, scroll_);
    // The old and new values are ignored, since rebuild() reads all the providers again. The
    // handler captures this, so the subscriptions must not outlive the widget and are tied to it.
    // The constructor does not call rebuild() itself, and content_ stays null until the first one
    // has run.
    const auto refresh = [this](const auto&, const auto&) { rebuild(); };
    keepWhileAlive(this, scope_.listen(plannerEventsProvider, refresh));
    keepWhileAlive(this, scope_.listen(plannerTasksProvider, refresh));
    keepWhileAlive(this, scope_.listen(subjectsProvider, refresh));
}

// The texts are fixed in the labels and in the toggle's handler when they are built, so a new
// language needs new content.
void ExamsSectionBody::retranslate()
{
    rebuild();
}

// The search goes through all levels, which it must, because the cards are children of the grid
// and not of the content. Before the first rebuild the list is empty.
QList<ExamCard*> ExamsSectionBody::cards() const
{
    return content_ ? content_->findChildren<ExamCard*>() : QList<ExamCard*>{};
}

QStringList ExamsSectionBody::pastTitles() const
{
    QStringList titles;
    // isHidden() asks for the rows' own flag, not whether they are on the screen, so an opened
    // tile counts as open even while the page itself is not visible.
    if (pastRows_ && !pastRows_->isHidden())
        for (QLabel* label : pastRows_->findChildren<QLabel*>(QStringLiteral("pastExamTitle")))
            titles << label->text();
    return titles;
}

void ExamsSectionBody::rebuild()
{
    // Without texts nothing can be labelled; the content that is there, if any, stays as it is.
    if (!findAppTexts(this))
        return;
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const DateTexts dates(texts);
    const QDateTime now = scope_.read(appClockProvider)();
    // A provider without a value counts as having no events, so the empty state is shown until it
    // has one.
    const std::vector<PlannerEvent> events = scope_.read(plannerEventsProvider).valueOr({});
    const QHash<QString, Subject> subjects = scope_.read(subjectsById);
    const std::vector<PlannerEvent> upcoming = filterEventsFromDay(events, now);
    // An exam is past exactly when its id is not among the upcoming ones. The line between the two
    // is drawn in filterEventsFromDay() alone, so no exam can be missing from both lists or stand
    // in both.
    std::vector<PlannerEvent> past;
    for (const PlannerEvent& event : events) {
        if (event.kind == CalendarEventKind::exam &&
            std::none_of(upcoming.begin(), upcoming.end(), [&](const PlannerEvent& e) { return e.id == event.id; }))
            past.push_back(event);
    }
    // Latest start first. Being stable, the sort leaves exams with the same start in the order the
    // provider gave them.
    std::stable_sort(past.begin(), past.end(),
                     [](const PlannerEvent& a, const PlannerEvent& b) { return a.start > b.start; });
    // Copied into the handlers below, so that those of the rows need only the container and not
    // this widget.
    ProviderContainer* scope = &scope_;

    // Inside the screen from the start: the cards take their texts and colours from it.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("examsContent"));
    // Cleared before building, as the widgets they point to are about to go. Without past exams
    // they stay null, which is how pastToggle() and pastTitles() report that there is no tile.
    pastToggle_ = nullptr;
    pastRows_ = nullptr;
    auto* column = new QVBoxLayout(content);
    if (upcoming.empty() && past.empty()) {
        column->setContentsMargins(16, 8, 16, 8);
        // Turns null when the body is destroyed, and the handler then returns without opening the
        // editor.
        QPointer<ExamsSectionBody> self(this);
        column->addWidget(examsEmptyState(
            this,
            [self, scope] {
                if (!self)
                    return;
                EventEditorOptions options;
                options.kind = CalendarEventKind::exam;
                runReporting(scope, showEventEditor(self, scope, options));
            },
            content));
    } else {
        column->setContentsMargins(16, 8, 16, 96);
        column->setSpacing(0);
        // Reached with past exams only: a notice takes the place of the grid and the tile below is
        // still shown.
        if (upcoming.empty()) {
            column->addWidget(noticeCard(glyphs::checkCheck, texts.plannerNoUpcomingExams(), content));
        } else {
            QList<QWidget*> cards;
            for (const PlannerEvent& exam : upcoming)
                cards.push_back(new ExamCard(scope_, exam, content));
            column->addWidget(new ExamCardGrid(cards, content));
        }
        if (!past.empty()) {
            column->addSpacing(16);
            auto* card = new QFrame(content);
            card->setObjectName(QStringLiteral("pastExamsCard"));
            // The rule names the card by its id, because a style sheet applies to child widgets
            // too and a plain rule would give the labels inside a border of their own.
            card->setStyleSheet(
                QStringLiteral("#pastExamsCard { background: %1; border: 1px solid %2; "
                               "border-radius: 16px; }")
                    .arg(palette.cardSurface.name(QColor::HexArgb), palette.line.name(QColor::HexArgb)));
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(4, 4, 4, 8);
            cardColumn->setSpacing(0);
            auto* toggle = new QPushButton(glyphText(glyphs::chevronRight) + QStringLiteral("  ") +
                                           texts.plannerPastExams(int(past.size())));
            toggle->setObjectName(QStringLiteral("pastExamsToggle"));
            toggle->setFlat(true);
            toggle->setCursor(Qt::PointingHandCursor);
            toggle->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; color: %1; }")
                                      .arg(palette.title.name()));
            toggle->setFont(widgetStyleOf(this).textFont(15, 700));
            cardColumn->addWidget(toggle);
            // Made without a parent; it gets the card as its parent when it is added to the card's
            // column.
            auto* rows = new QWidget;
            rows->setObjectName(QStringLiteral("pastExamRows"));
            auto* rowsColumn = new QVBoxLayout(rows);
            rowsColumn->setContentsMargins(12, 0, 12, 4);
            rowsColumn->setSpacing(4);
            for (const PlannerEvent& exam : past) {
                auto* row = new PastExamRow(rows);
                row->setCursor(Qt::PointingHandCursor);
                auto* line = new QHBoxLayout(row);
                line->setContentsMargins(4, 6, 4, 6);
                line->setSpacing(12);
                line->addWidget(new ColorDot(subjectColor(this, subjects, exam.subjectId), 14), 0, Qt::AlignVCenter);
                auto* words = new QVBoxLayout;
                words->setSpacing(0);
                QLabel* title = plannerLabel(exam.title, widgetStyleOf(this).textFont(14, 600), palette.title);
                title->setObjectName(QStringLiteral("pastExamTitle"));
                words->addWidget(title);
                words->addWidget(plannerLabel(dates.formatMediumDate(exam.start), captionTextStyle(palette).font(),
                                              palette.secondaryText));
                line->addLayout(words, 1);
                // The exam is copied into the handlers, since the list it comes from ends with
                // rebuild(). The row's address can be kept because the handlers are members of
                // that row.
                row->onTap = [row, scope, exam] { runReporting(scope, showEventDetails(row, scope, exam)); };
                row->onMenu = [row, scope, exam] { runReporting(scope, showEventActions(row, scope, exam)); };
                rowsColumn->addWidget(row);
            }
            // A rebuild also closes a tile that was open, as the new rows start hidden again.
            rows->hide(); // collapsed at first
            cardColumn->addWidget(rows);
            // Both texts can be fixed here: a change in the number of past exams comes with a
            // change of the events, which builds a new toggle.
            QString collapsed = toggle->text();
            QString expanded =
                glyphText(glyphs::chevronDown) + QStringLiteral("  ") + texts.plannerPastExams(int(past.size()));
            connect(toggle, &QPushButton::clicked, rows, [toggle, rows, collapsed, expanded] {
                // Flips the rows' own flag; the next line reads the flag in its new state, so the
                // arrow matches the rows.
                rows->setVisible(rows->isHidden());
                toggle->setText(rows->isHidden() ? collapsed : expanded);
            });
            column->addWidget(card);
            pastToggle_ = toggle;
            pastRows_ = rows;
        }
        column->addStretch(1);
    }
    // Taken out before the new content goes in, because setWidget() deletes the widget it replaces
    // at once. The rebuild may have been started from a handler inside the old content, which
    // therefore has to live until control is back in the event loop.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(content);
    content_ = content;
    if (old)
        old->deleteLater();
}

} // namespace brivane
