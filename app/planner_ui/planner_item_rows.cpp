/*
 * Turns one planner task or one class occurrence into a clickable row, and turns raw mouse events
 * into taps and menu requests. The row constructors read the providers once, store callbacks in
 * onTap and onMenu, and lay out their labels; the base class then decides from press, timer and
 * release which callback runs. The task's check box takes a separate path: toggling it writes
 * straight to the repository without passing through the row's tap. Row texts, strike-through and
 * colours are a snapshot taken at construction, so a changed task shows fully only in a newly
 * built row.
 */
#include "app/planner_ui/planner_item_rows.h"

#include "app/base/app_clock.h"
#include "app/base/date_words.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/event_kind_label.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/providers/provider_container.h"

#include <algorithm>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr int kLongPressMs = 500;
constexpr char32_t kClassGlyph = icons::bookOpen;

// A label of one line that ends in an ellipsis when the row is narrower than its text.
class OneLineLabel : public QLabel {
public:
    using QLabel::QLabel;
    // QLabel would ask for the full width of unwrapped text; a minimum width of 0 lets the layout
    // squeeze the label, which is what gives the elision in paintEvent something to do.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces QLabel's own drawing, so only the font and the palette's WindowText colour reach
    // the screen. text() keeps the whole string; the ellipsis exists only in the painting.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect box = contentsRect();
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
};

QLabel* rowLabel(const QString& text, const TextStyle& style, bool struck)
{
    auto* label = new OneLineLabel(text);
    // Titles are user text: as plain text, one containing markup is measured as typed and not as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    styleCardLabel(label, style);
    if (struck) {
        // Has to follow styleCardLabel, so that the strike is added to the styled font and not
        // replaced by it.
        QFont font = label->font();
        font.setStrikeOut(true);
        label->setFont(font);
    }
    return label;
}

// One line that ends in an ellipsis when it does not fit.
FitLineText* oneLine(const QString& text, const TextStyle& style, const QString& name)
{
    auto* line = new FitLineText(text, style, 1.0);
    line->setObjectName(name);
    // Lets presses on the text fall through to the row, which does the tap and long-press
    // handling.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}

} // namespace

PlannerRowBase::PlannerRowBase(QWidget* parent)
    : QWidget(parent)
    , longPress_(new QTimer(this))
{
    setCursor(Qt::PointingHandCursor);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        longPressed_ = true;
        if (onMenu)
            onMenu();
    });
}

void PlannerRowBase::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        longPressed_ = false;
        longPress_->start();
        // The row keeps the press, so that a tappable card around it does not take the click.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Only a left release that ends a short press inside the row is a tap. With the 500 ms limit, a
// release after 300 ms calls onTap; at 600 ms the timer has already called onMenu and the release
// does nothing more.
void PlannerRowBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The single-shot timer is inactive once it has fired, and also when no left press started
        // it, so a stray release is not taken for a tap either.
        const bool wasLong = longPressed_ || !longPress_->isActive();
        longPress_->stop();
        // Dragging off the row before letting go cancels the tap.
        if (!wasLong && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PlannerRowBase::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (onMenu)
        onMenu();
}

namespace {

// The tick over a ticked task's box: a style sheet that fills the box draws no mark of its own.
class TaskTick : public QWidget {
public:
    explicit TaskTick(QCheckBox* box)
        : QWidget(box)
        , box_(box)
    {
        setObjectName(QStringLiteral("taskTick"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The tick is a child laid over the box, so it must watch the box's resize, show and style
        // changes to stay on the indicator.
        box->installEventFilter(this);
        connect(box, &QCheckBox::toggled, this, [this] { follow(); });
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::StyleChange)
            follow();
        // The events are only observed; the box still has to handle them itself.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal w = width();
        const qreal h = height();
        QPainterPath tick;
        tick.moveTo(w * 0.24, h * 0.52);
        tick.lineTo(w * 0.43, h * 0.70);
        tick.lineTo(w * 0.77, h * 0.32);
        // The stroke grows with the indicator: a width of 20 gives 2.4, while below 12.5 the floor
        // of 1.5 keeps the mark visible.
        painter.setPen(QPen(Qt::white, std::max(1.5, w * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    }

private:
    // Asks the box's current style where the indicator lies, so the tick fits whatever size the
    // style sheet gives it, and shows the tick only while the box is checked.
    void follow()
    {
        QStyleOptionButton option;
        option.initFrom(box_);
        setGeometry(box_->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box_));
        setVisible(box_->isChecked());
        raise();
    }

    QCheckBox* box_;
};

} // namespace

void styleTaskCheck(QCheckBox* box, QColor color)
{
    box->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: 18px; height: 18px; border: 2px solid %1; "
                       "border-radius: 4px; } QCheckBox::indicator:checked { background: %1; image: none; }")
            .arg(color.name()));
    // Calling this again on the same box changes its colour without stacking a second tick.
    if (!box->findChild<TaskTick*>(QString(), Qt::FindDirectChildrenOnly))
        new TaskTick(box);
}

void connectTaskDone(QCheckBox* box, ProviderContainer* scope, const QString& taskId)
{
    // The box is the context object, so the connection ends with it. The scope is held as a plain
    // pointer and must outlive the box; the task id is copied.
    QObject::connect(box, &QCheckBox::toggled, box, [scope, taskId](bool done) {
        runReporting(scope, scope->read(plannerRepositoryProvider)->setTaskDone(taskId, done));
    });
}

CompactTaskRow::CompactTaskRow(ProviderContainer* scope, const PlannerTask& task, QWidget* parent)
    : PlannerRowBase(parent)
    , check_(new QCheckBox)
{
    setObjectName(QStringLiteral("compactTaskRow"));
    const PlannerItemActions actions = scope->read(plannerItemActionsProvider);
    // The callbacks hold copies of the action and the task, and a guarded pointer that turns null
    // when the row is destroyed, so a late call does nothing.
    QPointer<CompactTaskRow> self(this);
    if (actions.openTask)
        onTap = [self, open = actions.openTask, task] {
            if (self)
                open(self, task);
        };
    if (actions.taskMenu)
        onMenu = [self, menu = actions.taskMenu, task] {
            if (self)
                menu(self, task);
        };
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    const QHash<QString, Subject> subjects = scope->read(subjectsById);
    // A task whose subject id is not in the map is shown like a task without a subject.
    const std::optional<Subject> subject = task.subjectId && subjects.contains(*task.subjectId)
        ? std::optional<Subject>(subjects.value(*task.subjectId))
        : std::nullopt;
    const QDateTime now = scope->read(appClockProvider)();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(8);
    check_->setObjectName(QStringLiteral("compactTaskDone"));
    check_->setFixedSize(32, 24);
    // Set before connectTaskDone, so that showing the stored state does not write it back to the
    // repository.
    check_->setChecked(task.done);
    styleTaskCheck(check_, subject ? QColor::fromRgba(subject->colorArgb) : appThemeOrLight(parent).scheme.outline);
    connectTaskDone(check_, scope, task.id);
    row->addWidget(check_);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    QLabel* first = rowLabel(
        subject ? subject->name : task.title,
        labelTextStyle(palette).withSize(14.5).withColor(task.done ? palette.controlMuted : palette.title), task.done);
    first->setObjectName(QStringLiteral("compactTaskFirst"));
    first_ = first;
    column->addWidget(first);
    // With a subject the second line is the title, otherwise the due date; a task with neither
    // gets no second label, and second_ stays null.
    QString second;
    if (subject)
        second = task.title;
    else if (task.dueAt)
        second = formatRelativeDate(texts, DateTexts(texts), *task.dueAt, now, task.dueHasTime);
    if (!second.isEmpty()) {
        // Only a row that shows the due date can be marked. A day difference of -1 marks an open
        // task and 0 does not; a task with a subject is never marked here, however late it is.
        overdue_ = !subject && !task.done && task.dueAt && daysBetween(now, *task.dueAt) < 0;
        QLabel* line = rowLabel(
            second,
            captionTextStyle(palette).withColor(overdue_ ? appThemeOrLight(parent).scheme.error : palette.caption),
            false);
        line->setObjectName(QStringLiteral("compactTaskSecond"));
        second_ = line;
        column->addWidget(line);
    }
    row->addLayout(column, 1);
}

QString CompactTaskRow::firstLine() const
{
    // The cast relies on first_ and second_ holding nothing but labels made by rowLabel.
    return static_cast<QLabel*>(first_)->text();
}

QString CompactTaskRow::secondLine() const
{
    return second_ ? static_cast<QLabel*>(second_)->text() : QString();
}

NextClassRow::NextClassRow(ProviderContainer* scope, const EventOccurrence& occurrence, QWidget* parent)
    : PlannerRowBase(parent)
{
    setObjectName(QStringLiteral("nextClassRow"));
    const PlannerItemActions actions = scope->read(plannerItemActionsProvider);
    QPointer<NextClassRow> self(this);
    if (actions.openOccurrence)
        onTap = [self, open = actions.openOccurrence, occurrence] {
            if (self)
                open(self, occurrence);
        };
    if (actions.occurrenceMenu)
        onMenu = [self, menu = actions.occurrenceMenu, occurrence] {
            if (self)
                menu(self, occurrence);
        };
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    const DateTexts dates(texts);
    const PlannerEvent& event = occurrence.event;

    auto* row = new QHBoxLayout(this);
    // The accent bar takes the first 4 pixels; the content starts clear of it.
    row->setContentsMargins(4 + 12, 12, 12, 12);
    row->setSpacing(14);
    row->addWidget(new TintIconTile(kClassGlyph, AppTint::lavender, 42), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    const TextStyle caption = captionTextStyle(palette);
    lines_ << oneLine(event.title, serifTitleStyle(palette, 16), QStringLiteral("nextClassTitle"));
    lines_ << oneLine(dates.formatTimeOfDay(occurrence.start) + QStringLiteral(" – ") +
                          dates.formatTimeOfDay(occurrence.end) + QStringLiteral(" · ") +
                          calendarEventKindLabel(event.kind, texts),
                      caption, QStringLiteral("nextClassTime"));
    // A missing and an empty location are treated alike, leaving two lines instead of three.
    if (event.location && !event.location->isEmpty())
        lines_ << oneLine(*event.location, caption, QStringLiteral("nextClassPlace"));
    for (QWidget* line : lines_)
        column->addWidget(line);
    row->addLayout(column, 1);
}

QStringList NextClassRow::lines() const
{
    QStringList out;
    // Every entry comes from oneLine, which the cast depends on; a widget of another type must not
    // be added to lines_.
    for (QWidget* line : lines_)
        out << static_cast<FitLineText*>(line)->text();
    return out;
}

void NextClassRow::paintEvent(QPaintEvent*)
{
    const AppPalette& palette = appPaletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on pixel centres: in a row 200 wide it runs
    // from 0.5 to 199.5 and is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    p.fillPath(shape, palette.cardSurface);
    // The bar runs along the left edge, inside the rounded corners.
    p.save();
    // The clip is dropped again before the border is drawn, since it would cut away the outer half
    // of that stroke. The border comes last so that it also covers the edge of the bar.
    p.setClipPath(shape);
    p.fillRect(QRectF(0, 0, 4, height()), palette.accent);
    p.restore();
    p.setPen(QPen(palette.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

} // namespace brivane
