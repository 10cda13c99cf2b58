/*
 * Builds the widgets and dialogs that the planner's pages and editors share. An editor puts its
 * rows into an EditorSheetFrame, which showEditorSheet wraps in a card or a sheet over the whole
 * window, depending on the window's width, and awaits. Menus, confirmations and date picking are
 * coroutines too, and they report a cancel as an empty or false result. Colours, fonts and texts
 * are looked up through a widget, often the parent passed in, so that parent should already sit
 * under the right theme and language. Controls report choices through callbacks, which may be
 * empty.
 */
#include "app/planner_ui/planner_widgets.h"

#include "app/base/error_reporting.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/event_kind_label.h"
#include "app/planner_ui/planner_state.h"
#include "app/planner_ui/planner_values.h"
#include "app/ui/components/component_support.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/segmented_buttons.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"
#include "platform/widgets/widget_style.h"

#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace brivane {

namespace {

QColor errorColorOf(const QWidget* context)
{
    return appThemeOrLight(context).scheme.error;
}

} // namespace

// Without a scope or a reporter the error is dropped silently.
void reportPlannerError(ProviderContainer* scope, std::exception_ptr error)
{
    if (scope)
        if (const auto reporter = scope->read(errorReporterProvider))
            reporter->reportError(error, QString());
}

// Starts the task without waiting for it and sends a failure to the reporter. The scope is
// captured as a bare pointer, so it has to outlive the task.
void runReporting(ProviderContainer* scope, QCoro::Task<> task)
{
    runDetached(std::move(task), [scope](std::exception_ptr e) { reportPlannerError(scope, e); });
}

// --- Dialogs -------------------------------------------------------------------------------

EditorSheetDialog::EditorSheetDialog(QWidget* content, QWidget* window)
    : QDialog(window, Qt::FramelessWindowHint)
    , window_(window)
{
    setObjectName(QStringLiteral("editorSheet"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog takes the content over, so it goes when the dialog is deleted.
    content->setParent(this);
    layout->addWidget(content);
    setAutoFillBackground(false);
    // The sheet is a window of its own, so it has to watch the window below to follow its moves
    // and resizes.
    if (window)
        window->installEventFilter(this);
    place();
}

void EditorSheetDialog::place()
{
    if (!window_)
        return;
    // A top-level window is placed in screen coordinates, hence the mapping of the window's
    // corner.
    setGeometry(QRect(window_->mapToGlobal(QPoint(0, 0)), window_->size()));
}

bool EditorSheetDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    // The event is only observed here; the watched window still gets it.
    return QDialog::eventFilter(watched, event);
}

void EditorSheetDialog::showEvent(QShowEvent* event)
{
    place();
    // The window's font and palette: a window of its own gets neither under a style sheet.
    if (window_) {
        setFont(window_->font());
        setPalette(window_->palette());
        if (const AppTheme* theme = appThemeOf(window_))
            setAppThemeScope(this, *theme);
    }
    QDialog::showEvent(event);
}

void EditorSheetDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), appPaletteOf(this).cardSurface);
}

// Takes ownership of the content in every case, so the caller must not use it once this returns.
// The result is the dialog's code, Rejected when there is no window to show it on.
QCoro::Task<int> showEditorSheet(QWidget* context, QWidget* content)
{
    if (!context || !context->window()) {
        // No dialog will own the content on this path, so it is deleted here.
        delete content;
        co_return QDialog::Rejected;
    }
    QWidget* window = context->window();
    if (window->width() >= EditorSheetDialog::kCardFrom) {
        // A card over the dimmed window; its own padding is part of the 560 x 760.
        auto* card = new CardDialog(window);
        card->setObjectName(QStringLiteral("editorSheet"));
        constexpr int kCardInset = 2 * (CardDialog::kShadowMargin + 24);
        // The 48 is the padding of 24 on both sides, which leaves 512 x 712 for the content out of
        // 560 x 760. In a low window the height shrinks instead, keeping 32 pixels free beyond the
        // card's shadow and padding.
        content->setFixedHeight(std::min(EditorSheetDialog::kMaxHeight - 48, window->height() - kCardInset - 32));
        card->setContent(content, EditorSheetDialog::kMaxWidth - 48);
        auto waiting = awaitDialog(card);
        co_return co_await waiting;
    }
    auto* sheet = new EditorSheetDialog(content, window);
    auto waiting = awaitDialog(sheet);
    co_return co_await waiting;
}

QCoro::Task<std::optional<QDateTime>> pickDate(QWidget* context, QDateTime initial, DateTest selectable)
{
    auto picking = pickDateFromCalendar(context, initial.date(), std::move(selectable));
    const std::optional<QDate> day = co_await picking;
    if (!day)
        co_return std::nullopt;
    // The chosen day comes back as a local midnight; the time of day in initial is not carried
    // over.
    co_return QDateTime(*day, QTime(0, 0));
}

QCoro::Task<bool> confirmAction(QWidget* context, QString title, std::optional<QString> message,
                                std::optional<QString> confirmLabel)
{
    if (!context || !context->window())
        co_return false;
    // Cancel and the default confirm label are the toolkit's words for the default locale; only
    // title, message and confirmLabel come from the caller.
    const ToolkitLabels& labels = toolkitLabelsFor(QLocale());
    auto* dialog = new CardDialog(context->window());
    dialog->setObjectName(QStringLiteral("plannerConfirmDialog"));
    dialog->setTitle(title);
    auto* body = new QLabel(message.value_or(QString()));
    body->setObjectName(QStringLiteral("plannerConfirmMessage"));
    body->setWordWrap(true);
    // Without a message the empty label is hidden, so it takes no room in the dialog.
    body->setVisible(message.has_value());
    dialog->setContent(body, 380);
    dialog->addAction(labels.cancel, ThemedButton::Kind::text, QDialog::Rejected);
    dialog->addAction(confirmLabel.value_or(labels.remove), ThemedButton::Kind::filled, QDialog::Accepted);
    auto asking = awaitDialog(dialog);
    // Any way of closing other than the confirm button counts as no.
    co_return (co_await asking) == QDialog::Accepted;
}

QAction* actionMenuEntry(QMenu* menu, PlannerItemAction value, char32_t icon, const QString& label, bool destructive)
{
    // The glyph leads the label; a menu of the style draws both in its text colour.
    QAction* action = menu->addAction(glyphText(icon) + QStringLiteral("  ") + label);
    // runActionMenu reads the choice back from this number, so a menu passed to it needs its
    // entries made here or carrying the same data.
    action->setData(int(value));
    action->setFont(menu->font());
    if (destructive)
        action->setProperty("destructive", true);
    return action;
}

// In screen coordinates, as QMenu::popup expects them.
QRect menuAnchorRect(const QWidget* item)
{
    return QRect(item->mapToGlobal(QPoint(0, 0)), item->size());
}

// Opens the menu without blocking and waits on a future that is finished after it hides. The
// triggered handler notes the choice; a menu closed without one gives nullopt. The menu is deleted
// here, so the caller must not keep it.
QCoro::Task<std::optional<PlannerItemAction>> runActionMenu(QWidget* item, QMenu* menu)
{
    // Both the item and the menu can be destroyed while the menu is open, for instance when a list
    // is rebuilt, so neither may be touched after the wait without a check.
    QPointer<QWidget> guard(item);
    QPointer<QMenu> shown(menu);
    // The choice and the promise are shared with the handlers, so they stay valid whichever of the
    // coroutine and the menu ends first.
    auto chosen = std::make_shared<std::optional<PlannerItemAction>>();
    QObject::connect(menu, &QMenu::triggered, menu,
                     [chosen](QAction* action) { *chosen = PlannerItemAction(action->data().toInt()); });
    auto done = std::make_shared<QPromise<int>>();
    done->start();
    QObject::connect(menu, &QMenu::aboutToHide, menu, [done] {
        // Triggered comes after aboutToHide: settle on the next turn.
        QMetaObject::invokeMethod(
            qApp,
            [done] {
                // A menu can hide more than once before this runs, and a promise may be finished
                // only once.
                if (!done->future().isFinished()) {
                    done->addResult(0);
                    done->finish();
                }
            },
            Qt::QueuedConnection);
    });
    const QRect anchor = menuAnchorRect(item);
    menu->popup(anchor.bottomLeft());
    co_await done->future();
    if (shown)
        shown->deleteLater();
    // With the item gone the choice is dropped too, so the caller never acts for a row that no
    // longer exists.
    if (!guard)
        co_return std::nullopt;
    co_return *chosen;
}

// The outline colour stands in for a missing subject, and also for an id that is not in the map,
// such as one whose subject was deleted.
QColor subjectColor(const QWidget* context, const QHash<QString, Subject>& subjects,
                    const std::optional<QString>& subjectId)
{
    if (subjectId) {
        const auto found = subjects.constFind(*subjectId);
        // fromRgba keeps the alpha of the stored value; the plain QColor constructor would ignore
        // it.
        if (found != subjects.constEnd())
            return QColor::fromRgba(found->colorArgb);
    }
    return appThemeOrLight(context).scheme.outline;
}

// --- Display components --------------------------------------------------------------------

ColorDot::ColorDot(QColor color, int size, QWidget* parent)
    : QWidget(parent)
    , color_(color)
{
    setFixedSize(size, size);
}

void ColorDot::setColor(QColor color)
{
    color_ = color;
    update();
}

void ColorDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(rect()));
}

PlannerViewSelector::PlannerViewSelector(bool dense, QWidget* parent)
    : QWidget(parent)
    , segments_(new SegmentedButtons(SegmentedButtons::Mode::single, this))
{
    setObjectName(QStringLiteral("plannerViewSelector"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(segments_);
    segments_->setLabelPixels(dense ? 12.5 : 13.5);
    // Three blank segments make the indexes valid at once, so setView can be called before
    // retranslate fills in the labels.
    segments_->setSegments({{}, {}, {}});
    // A tap on the segment already shown still reports it.
    connect(segments_, &SegmentedButtons::currentChanged, this, [this](int index) {
        // The index is cast straight to PlannerView, so the segments must stay in the enum's order
        // of day, week, month.
        if (onSelect)
            onSelect(PlannerView(index));
    });
    segments_->installEventFilter(this);
}

void PlannerViewSelector::setDense(bool dense)
{
    segments_->setLabelPixels(dense ? 12.5 : 13.5);
}

void PlannerViewSelector::setView(PlannerView view)
{
    segments_->setCurrentIndex(int(view));
}

void PlannerViewSelector::retranslate()
{
    const AppLocalizations& texts = appTextsOf(this);
    // The selection is read before the segments are replaced and set again after, so a language
    // change keeps the shown view.
    const int current = segments_->currentIndex();
    segments_->setSegments(
        {{texts.plannerViewDaily(), {}}, {texts.plannerViewWeekly(), {}}, {texts.plannerViewMonthly(), {}}});
    segments_->setCurrentIndex(current);
}

EventChip::EventChip(const EventOccurrence& occurrence, QColor color, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , solid_(occurrence.event.kind == CalendarEventKind::exam)
{
    // The text is fixed here, with the time left out for all-day events. It is looked up through
    // the parent because the chip itself may not be in the widget tree yet; another language or
    // time format needs a new chip.
    text_ = occurrence.event.allDay ? occurrence.event.title
                                    : DateTexts(appTextsOf(parent ? parent : this)).formatTimeOfDay(occurrence.start) +
            u' ' + occurrence.event.title;
    setFixedHeight(17);
}

void EventChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    // An exam is filled solid with white text. Other kinds get an 18 % tint of the colour, on
    // which the normal title colour stays readable.
    if (!solid_)
        fill.setAlphaF(0.18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The chip is painted 15 high in a widget of 17, which leaves a gap of 2 below it when chips
    // are stacked.
    const QRectF chip(0, 0, width(), 15);
    painter.drawRoundedRect(chip, 4, 4);
    painter.setPen(solid_ ? QColor(Qt::white) : appPaletteOf(this).title);
    painter.setFont(widgetStyleOf(this).textFont(10, 700));
    // A long title is cut at the chip's edge, without an ellipsis.
    painter.setClipRect(chip);
    painter.drawText(chip.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

QLabel* plannerLabel(const QString& text, const QFont& font, QColor color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    setPlannerLabelColor(label, color);
    return label;
}

// Sets the colour in the palette and in a style sheet as well, since a style sheet that applies to
// the label takes precedence over its palette. HexArgb keeps a translucent colour translucent.
void setPlannerLabelColor(QLabel* label, QColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

QWidget* plannerIconButton(char32_t glyph, const QString& tooltip, std::function<void()> onPressed, QWidget* parent,
                           int size)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setText(glyphText(glyph));
    button->setFont(components::iconFont(size * 0.6));
    button->setToolTip(tooltip);
    // The button's text is just an icon glyph, so a screen reader needs the tooltip as its name.
    button->setAccessibleName(tooltip);
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    // The handler is moved into the connection and lives as long as the button.
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

QWidget* addIconButton(const QString& tooltip, std::function<void()> onPressed, QWidget* parent)
{
    QWidget* button = plannerIconButton(glyphs::plus, tooltip, std::move(onPressed), parent, 32);
    // Replaces the size derived from the button, 32 * 0.6 = 19.2, with 19.
    button->setFont(components::iconFont(19));
    return button;
}

// The parent is also the source of font and colours, so it must be a real widget. A count of 0 is
// shown as 0; only nullopt leaves the number out.
QWidget* sectionHeader(const QString& title, std::optional<int> count, QWidget* trailing, std::optional<QColor> color,
                       QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("plannerSectionHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 12, 4, 6);
    layout->setSpacing(8);
    const AppPalette& palette = appPaletteOf(parent);
    QLabel* label = plannerLabel(title, widgetStyleOf(parent).textFont(16, 800), color.value_or(palette.title));
    label->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(label, 0);
    if (count) {
        QLabel* number =
            plannerLabel(QString::number(*count), widgetStyleOf(parent).textFont(14, 500), palette.secondaryText);
        number->setObjectName(QStringLiteral("sectionCount"));
        layout->addWidget(number);
    }
    // The stretch pushes the trailing widget to the right edge, while title and count stay
    // together on the left.
    layout->addStretch(1);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

QWidget* cardGroup(const QList<QWidget*>& rows, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("plannerCardGroup"));
    const AppPalette& palette = appPaletteOf(parent);
    // The selector names the card, so the border and background do not spread to the rows inside.
    card->setStyleSheet(
        QStringLiteral("#plannerCardGroup { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(palette.cardSurface.name(QColor::HexArgb), palette.line.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        // Dividers go between rows only, so three rows get two. The line starts 56 pixels in,
        // while the wrapper around it spans the full width.
        if (i > 0) {
            auto* divider = new QWidget;
            auto* line = new QHBoxLayout(divider);
            line->setContentsMargins(56, 0, 0, 0);
            auto* stroke = new QFrame;
            stroke->setFixedHeight(1);
            stroke->setStyleSheet(QStringLiteral("background: %1;").arg(palette.line.name(QColor::HexArgb)));
            line->addWidget(stroke);
            column->addWidget(divider);
        }
        column->addWidget(rows[i]);
    }
    return card;
}

QWidget* noticeCard(char32_t icon, const QString& text, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("plannerNoticeCard"));
    const AppPalette& palette = appPaletteOf(parent);
    card->setStyleSheet(
        QStringLiteral("#plannerNoticeCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(palette.cardSurface.name(QColor::HexArgb), palette.line.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(plannerLabel(glyphText(icon), components::iconFont(22), palette.secondaryText));
    QLabel* label = plannerLabel(text, bodyTextStyle(palette).font(), palette.secondaryText);
    label->setObjectName(QStringLiteral("noticeText"));
    label->setWordWrap(true);
    // The stretch gives the text the rest of the row, which is the width it wraps to.
    row->addWidget(label, 1);
    return card;
}

// Shows a word for today and tomorrow, and a number with its unit from 2 days on. A past date,
// with days below 0, also reads as today.
QWidget* countdownBadge(int days, QColor color, bool large, QWidget* parent)
{
    const AppLocalizations& texts = appTextsOf(parent);
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("plannerCountdownBadge"));
    QColor fill = color;
    fill.setAlphaF(0.14);
    box->setStyleSheet(QStringLiteral("#plannerCountdownBadge { background: %1; border-radius: 14px; }")
                           .arg(fill.name(QColor::HexArgb)));
    box->setFixedWidth(large ? 88 : 64);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(0);
    const QString main =
        days <= 0 ? texts.plannerToday() : (days == 1 ? texts.plannerTomorrow() : QString::number(days));
    QLabel* label = plannerLabel(main, fontWithPixelSize(fonts::figtree, large ? 26 : 20, 800), color);
    label->setObjectName(QStringLiteral("countdownMain"));
    label->setAlignment(Qt::AlignCenter);
    // Scaled down to fit the badge.
    QFont font = label->font();
    // The room is the badge's width less the side margins of 4 each, so 56 in the small one. A
    // word that needs 80 pixels at size 20 is set to int(20 * 56 / 80) = 14; the size never drops
    // below 8.
    const double room = (large ? 88 : 64) - 8;
    const double needed = QFontMetricsF(font).horizontalAdvance(main);
    if (needed > room)
        font.setPixelSize(std::max(8, int(font.pixelSize() * room / needed)));
    label->setFont(font);
    column->addWidget(label);
    if (days >= 2) {
        QLabel* unit = plannerLabel(texts.plannerDaysUnit(days), widgetStyleOf(parent).textFont(11, 500), color);
        unit->setObjectName(QStringLiteral("countdownUnit"));
        unit->setAlignment(Qt::AlignCenter);
        column->addWidget(unit);
    }
    return box;
}

// Gives the owner a layout, so it must not have one yet. There is no horizontal scroll bar, so the
// content has to fit or wrap within the width.
void fillWithScroll(QWidget* owner, QScrollArea* scroll)
{
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

// --- Editor controls -----------------------------------------------------------------------

ReminderField::ReminderField(std::optional<int> value, bool noTime, QWidget* parent)
    : QWidget(parent)
    , combo_(new QComboBox(this))
{
    // The name, the bell and the hint are settled here from the value and do not follow a later
    // pick in the combo; showing them for a new value takes a new field.
    setObjectName(keyFor(value, noTime));
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(plannerLabel(glyphText(value ? glyphs::bell : glyphs::bellOff), components::iconFont(20),
                                palette.secondaryText));
    auto* inner = new QVBoxLayout;
    inner->setSpacing(2);
    inner->addWidget(plannerLabel(texts.plannerReminder(), smallTextStyle(palette).font(), palette.secondaryText));
    combo_->setObjectName(QStringLiteral("reminderCombo"));
    // An invalid QVariant stands for no reminder, which keeps it apart from 0, a reminder at the
    // start.
    combo_->addItem(texts.plannerNoReminder(), QVariant());
    for (const int minutes : reminderChoices(noTime, value))
        combo_->addItem(reminderLabel(texts, minutes, noTime), minutes);
    // reminderChoices was given the value, so findData finds it even when it is not a standard
    // offset.
    combo_->setCurrentIndex(value ? combo_->findData(*value) : 0);
    inner->addWidget(combo_);
    row->addLayout(inner, 1);
    column->addLayout(row);
    if (noTime && value) {
        QLabel* hint = plannerLabel(texts.focusReminderDefaultTime(), smallTextStyle(palette).font(), palette.caption);
        hint->setObjectName(QStringLiteral("reminderHint"));
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
    // The activated signal comes from the user's picks only, so setting the index in code does not
    // call onChanged.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = combo_->itemData(index);
        if (onChanged)
            onChanged(data.isValid() ? std::optional<int>(data.toInt()) : std::nullopt);
    });
}

// Encodes both inputs, so fields with different values have different names: 1440 without a time
// gives reminder-true-1440, no reminder on a timed item reminder-false-null.
QString ReminderField::keyFor(std::optional<int> value, bool noTime)
{
    return QStringLiteral("reminder-%1-%2")
        .arg(noTime ? QStringLiteral("true") : QStringLiteral("false"),
             value ? QString::number(*value) : QStringLiteral("null"));
}

EventKindSelector::EventKindSelector(CalendarEventKind kind, QWidget* parent)
    : QWidget(parent)
    , segments_(new SegmentedButtons(SegmentedButtons::Mode::single, this))
{
    setObjectName(QStringLiteral("eventKindSelector"));
    const AppLocalizations& texts = appTextsOf(parent);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(segments_);
    QList<SegmentedButtons::Segment> segments;
    // Must list the kinds in the enum's order, because the segment index is cast to the kind and
    // back.
    for (const CalendarEventKind member :
         {CalendarEventKind::exam, CalendarEventKind::lecture, CalendarEventKind::deadline, CalendarEventKind::other})
        segments.append({calendarEventKindLabel(member, texts), {}});
    segments_->setSegments(segments);
    segments_->setCurrentIndex(int(kind));
    connect(segments_, &SegmentedButtons::currentChanged, this, [this](int index) {
        if (onChanged)
            onChanged(CalendarEventKind(index));
    });
}

// The factor that fits the widest label into a quarter of the width, less 16 for padding and 2
// more. At width 400 that leaves 82, so a label of 100 gives 0.82. Below 0.7 it shrinks no
// further, and it never grows past 1.
double EventKindSelector::labelScaleFor(int width) const
{
    const QFont base = widgetStyleOf(this).textFont(14, 600);
    const QFontMetricsF metrics(base);
    const AppLocalizations& texts = appTextsOf(this);
    // Starts at 1 so that empty labels cannot cause a division by zero.
    double widest = 1;
    for (const CalendarEventKind member :
         {CalendarEventKind::exam, CalendarEventKind::lecture, CalendarEventKind::deadline, CalendarEventKind::other})
        widest = std::max(widest, metrics.horizontalAdvance(calendarEventKindLabel(member, texts)));
    return std::clamp((width / 4.0 - 16 - 2) / widest, 0.7, 1.0);
}

void EventKindSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Scales from the base size of 14 each time, not from the current size, so repeated resizes do
    // not add up: 0.82 gives 11.48, and a wide field returns to 14.
    segments_->setLabelPixels(14 * labelScaleFor(width()));
}

PickerField::PickerField(const QString& label, const QString& value, std::function<void()> onTap, char32_t icon,
                         std::function<void()> onClear, QWidget* parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
{
    const AppPalette& palette = appPaletteOf(parent);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 6, 6);
    row->setSpacing(12);
    // An icon of 0 means none; restyle therefore checks icon_ before colouring it.
    if (icon) {
        icon_ = plannerLabel(glyphText(icon), components::iconFont(20), palette.secondaryText);
        row->addWidget(icon_);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    label_ = plannerLabel(label, smallTextStyle(palette).font(), palette.secondaryText);
    column->addWidget(label_);
    value_ = plannerLabel(value, bodyTextStyle(palette).font(), palette.title);
    value_->setObjectName(QStringLiteral("pickerValue"));
    column->addWidget(value_);
    row->addLayout(column, 1);
    if (onClear) {
        // The button handles its own clicks, so clearing does not also count as a tap on the
        // field.
        clear_ = plannerIconButton(glyphs::close, appTextsOf(parent).plannerChipRemove(), std::move(onClear), this, 32);
        clear_->setObjectName(QStringLiteral("pickerClear"));
        row->addWidget(clear_);
    }
}

QString PickerField::value() const
{
    return value_->text();
}

void PickerField::tap()
{
    if (onTap_)
        onTap_();
}

void PickerField::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the field cancels the tap, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void PickerField::showEvent(QShowEvent* event)
{
    // The constructor took its colours from the parent passed in; by now the field sits in its
    // final place, whose theme may differ.
    restyle();
    QWidget::showEvent(event);
}

void PickerField::restyle()
{
    const AppPalette& palette = appPaletteOf(this);
    if (icon_)
        setPlannerLabelColor(icon_, palette.secondaryText);
    setPlannerLabelColor(label_, palette.secondaryText);
    setPlannerLabelColor(value_, palette.title);
}

void PickerField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    painter.setPen(QPen(palette.fieldLine, 1));
    painter.setBrush(palette.field);
    // The inset of half a pixel centres the line of width 1 on whole pixels, so it stays crisp and
    // is not cut at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// Lays out a bar with close, title and save over a scrolling body. It is not a dialog itself and
// leaves the waiting to whoever shows it.
EditorSheetFrame::EditorSheetFrame(const QString& title, std::function<void()> onSave, std::function<void()> onDelete,
                                   QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editorSheetFrame"));
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 8);
    close_ = plannerIconButton(
        glyphs::close, texts.close(),
        [this] {
            // The dialog is looked up at the click, because the frame is put into one only after
            // it is built. Rejecting it ends the wait in showEditorSheet; outside a dialog the
            // button does nothing.
            if (auto* dialog = qobject_cast<QDialog*>(window()))
                dialog->reject();
        },
        this, 40);
    close_->setObjectName(QStringLiteral("editorClose"));
    bar->addWidget(close_);
    title_ = plannerLabel(title, serifTitleStyle(palette, 22).font(), palette.title);
    title_->setObjectName(QStringLiteral("editorTitle"));
    bar->addWidget(title_, 1);
    save_ = new ThemedButton(texts.save(), ThemedButton::Kind::filled);
    save_->setObjectName(QStringLiteral("editorSave"));
    // Save only calls the handler, so closing the dialog is left to that handler, which can keep
    // the form open on invalid input.
    connect(save_, &QAbstractButton::clicked, this, [onSave = std::move(onSave)] {
        if (onSave)
            onSave();
    });
    bar->addWidget(save_);
    column->addLayout(bar);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("editorBody"));
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(24, 8, 24, 24);
    bodyColumn->setSpacing(16);
    // The rows have a layout of their own, so setRows can empty it without touching the delete
    // button and the stretch below.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(16);
    bodyColumn->addLayout(rows_);
    // The delete button exists only when a handler is given, which is why its click calls onDelete
    // unchecked.
    if (onDelete) {
        auto* remove = new ThemedButton(toolkitLabelsFor(QLocale()).remove, ThemedButton::Kind::text);
        remove->setObjectName(QStringLiteral("editorDelete"));
        remove->setIconGlyph(glyphText(glyphs::trash));
        remove->setLabelColor(errorColorOf(parent));
        connect(remove, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
        bodyColumn->addWidget(remove, 0, Qt::AlignLeft);
        delete_ = remove;
    }
    // Takes up the spare height, so a short form stays at the top.
    bodyColumn->addStretch(1);
    setSeeThroughScrollContent(scroll, body_);
    column->addWidget(scroll, 1);
}

void EditorSheetFrame::setTitle(const QString& title)
{
    title_->setText(title);
}

// Replaces the whole form. The old rows are deleted, so the list must hold new widgets and not
// ones that are already shown.
void EditorSheetFrame::setRows(const QList<QWidget*>& rows)
{
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once but deleted later, since the call may come from a signal of one of
            // these rows, which must survive until its handler returns.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, which is separate from the widget it held and has to
        // be deleted too.
        delete item;
    }
    for (QWidget* row : rows) {
        rows_->addWidget(row);
        // Now rather than on the next turn, so the form never shows a gap.
        if (body_->isVisible())
            row->show();
    }
}

} // namespace brivane
