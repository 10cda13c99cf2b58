#pragma once

// The small pieces every planner screen and editor shares: the editor's dialog frame, the date,
// time and yes-or-no dialogs, the actions menu of an item, a subject's colour, the display
// components (view selector, event chip, add button, colour dot, section header, card group,
// notice card, countdown badge) and the editors' form controls (reminder field, kind selector,
// picker field, editor frame). None of them reads or writes planner data.

#include "app/planner/planner_model.h"
#include "app/ui/components/icon_glyphs.h"
#include "platform/widgets/date_time_pickers.h"

#include <QColor>
#include <QContextMenuEvent>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;
class SegmentedButtons;
class ThemedButton;
enum class PlannerView;

// Hands a failure of a detached planner flow to the app's error reporter.
void reportPlannerError(ProviderContainer* scope, std::exception_ptr error);
// Starts a planner flow nobody awaits; a failure goes to reportPlannerError.
void runReporting(ProviderContainer* scope, QCoro::Task<> task);

// --- Dialogs -------------------------------------------------------------------------------

// The whole-window form of an editor on a window narrower than 600; from 600 on the editor is
// a card dialog of at most 560 x 760 (showEditorSheet). The content closes it with done().
class EditorSheetDialog : public QDialog {
    Q_OBJECT
public:
    EditorSheetDialog(QWidget* content, QWidget* window);
    static constexpr int kMaxWidth = 560;
    static constexpr int kMaxHeight = 760;
    static constexpr int kCardFrom = 600;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    QPointer<QWidget> window_;
};
// Shows the content and waits until it closes; the code it closed with.
QCoro::Task<int> showEditorSheet(QWidget* context, QWidget* content);

// The day chosen in the toolkit's date picker (years around the initial one), or none.
QCoro::Task<std::optional<QDateTime>> pickDate(QWidget* context, QDateTime initial, DateTest selectable = {});
// "Cancel" answers false, the filled confirm button (default "Delete") true; dismissing false.
QCoro::Task<bool> confirmAction(QWidget* context, QString title, std::optional<QString> message = std::nullopt,
                                std::optional<QString> confirmLabel = std::nullopt);

enum class PlannerItemAction { edit, skip, delete_ };
// One entry of an item's actions menu; a destructive one shows in the error colour.
QAction* actionMenuEntry(QMenu* menu, PlannerItemAction value, char32_t icon, const QString& label,
                         bool destructive = false);
// Where an item's menu opens: the pressed item's bounds in global coordinates.
QRect menuAnchorRect(const QWidget* item);
// Opens the menu at the item and answers the chosen entry; none when dismissed or when the item
// went away meanwhile.
QCoro::Task<std::optional<PlannerItemAction>> runActionMenu(QWidget* item, QMenu* menu);

// The subject's colour, or the theme's outline colour without a known subject.
QColor subjectColor(const QWidget* context, const QHash<QString, Subject>& subjects,
                    const std::optional<QString>& subjectId);

// --- Display components --------------------------------------------------------------------

// A widget of the planner's lists that takes a left click as a tap and a right click (the
// desktop's long press) as a request for its actions menu.
template <class Base>
class TapAndMenu : public Base {
public:
    using Base::Base;
    std::function<void()> onTap;
    std::function<void()> onMenu;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && this->rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        event->accept();
        if (onMenu)
            onMenu();
    }
};

class ColorDot : public QWidget {
public:
    ColorDot(QColor color, int size, QWidget* parent = nullptr);
    void setColor(QColor color);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

class PlannerViewSelector : public QWidget {
    Q_OBJECT
public:
    PlannerViewSelector(bool dense, QWidget* parent = nullptr);
    void setView(PlannerView view);
    // The compact header's form: smaller labels.
    void setDense(bool dense);
    void retranslate();
    SegmentedButtons* segments() const { return segments_; }
    std::function<void(PlannerView)> onSelect;

private:
    SegmentedButtons* segments_;
};

// A one-line chip of an occurrence: solid with white text for an exam, tinted otherwise.
class EventChip : public QWidget {
public:
    EventChip(const EventOccurrence& occurrence, QColor color, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override { return {80, 17}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    bool solid_;
};

QWidget* addIconButton(const QString& tooltip, std::function<void()> onPressed, QWidget* parent = nullptr);
QWidget* sectionHeader(const QString& title, std::optional<int> count, QWidget* trailing, std::optional<QColor> color,
                       QWidget* parent = nullptr);
// A card that stacks its rows with dividers from 56 in.
QWidget* cardGroup(const QList<QWidget*>& rows, QWidget* parent = nullptr);
QWidget* noticeCard(char32_t icon, const QString& text, QWidget* parent = nullptr);
// "Today", "Tomorrow", or the number of days over the plural word.
QWidget* countdownBadge(int days, QColor color, bool large, QWidget* parent = nullptr);
// Makes `scroll` the whole of `owner`, edge to edge: no frame, its content as wide as the view
// and scrolled only up and down.
void fillWithScroll(QWidget* owner, QScrollArea* scroll);

// --- Editor controls -----------------------------------------------------------------------

class ReminderField : public QWidget {
    Q_OBJECT
public:
    ReminderField(std::optional<int> value, bool noTime, QWidget* parent = nullptr);
    // "reminder-<noTime>-<value or null>": the form builds a new field whenever this changes.
    static QString keyFor(std::optional<int> value, bool noTime);
    QComboBox* combo() const { return combo_; }
    std::function<void(std::optional<int>)> onChanged;

private:
    QComboBox* combo_;
};

class EventKindSelector : public QWidget {
    Q_OBJECT
public:
    explicit EventKindSelector(CalendarEventKind kind, QWidget* parent = nullptr);
    SegmentedButtons* segments() const { return segments_; }
    // The label scale for a width: a quarter less the margins over the widest label, 0.7 to 1.
    double labelScaleFor(int width) const;
    std::function<void(CalendarEventKind)> onChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SegmentedButtons* segments_;
};

class PickerField : public QWidget {
    Q_OBJECT
public:
    PickerField(const QString& label, const QString& value, std::function<void()> onTap, char32_t icon = 0,
                std::function<void()> onClear = {}, QWidget* parent = nullptr);
    QString value() const;
    QWidget* clearButton() const { return clear_; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The texts take the palette of the window the field is shown in; it may be made before it
    // has one.
    void restyle();

    QLabel* icon_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* value_ = nullptr;
    QWidget* clear_ = nullptr;
    std::function<void()> onTap_;
};

// Close, title and Save on top; the rows 16 apart in a scrolling body; Delete at the end when
// given.
class EditorSheetFrame : public QWidget {
    Q_OBJECT
public:
    EditorSheetFrame(const QString& title, std::function<void()> onSave, std::function<void()> onDelete = {},
                     QWidget* parent = nullptr);
    void setTitle(const QString& title);
    // Replaces the rows (the old ones are deleted).
    void setRows(const QList<QWidget*>& rows);
    ThemedButton* saveButton() const { return save_; }
    QWidget* closeButton() const { return close_; }
    QWidget* deleteButton() const { return delete_; }

private:
    QLabel* title_;
    ThemedButton* save_;
    QWidget* close_;
    QWidget* delete_ = nullptr;
    QWidget* body_;
    QVBoxLayout* rows_;
};

// A plain label in a style, the editors' and rows' text.
QLabel* plannerLabel(const QString& text, const QFont& font, QColor color, QWidget* parent = nullptr);
void setPlannerLabelColor(QLabel* label, QColor color);
// A borderless icon button (Lucide glyph) with a tooltip.
QWidget* plannerIconButton(char32_t glyph, const QString& tooltip, std::function<void()> onPressed,
                           QWidget* parent = nullptr, int size = 32);

namespace glyphs {
inline constexpr char32_t plus = icons::plus;
inline constexpr char32_t close = icons::x;
inline constexpr char32_t calendar = icons::calendar;
inline constexpr char32_t clock = icons::clock;
inline constexpr char32_t repeat = icons::repeat;
inline constexpr char32_t bell = icons::bell;
inline constexpr char32_t bellOff = icons::bellOff;
inline constexpr char32_t pencil = icons::pencil;
inline constexpr char32_t trash = icons::trash2;
inline constexpr char32_t calendarX = icons::calendarX;
inline constexpr char32_t chevronLeft = icons::chevronLeft;
inline constexpr char32_t chevronRight = icons::chevronRight;
inline constexpr char32_t chevronDown = icons::chevronDown;
inline constexpr char32_t more = icons::ellipsisVertical;
inline constexpr char32_t checkCheck = icons::checkCheck;
inline constexpr char32_t timer = icons::timer;
inline constexpr char32_t school = icons::graduationCap;
inline constexpr char32_t flag = icons::flag;
inline constexpr char32_t presentation = icons::presentation;
inline constexpr char32_t palette = icons::palette;
inline constexpr char32_t mapPin = icons::mapPin;
inline constexpr char32_t notes = icons::stickyNote;
inline constexpr char32_t text = icons::textAlignStart;
inline constexpr char32_t alert = icons::circleAlert;
inline constexpr char32_t settings = icons::settings;
inline constexpr char32_t book = icons::bookOpen;
inline constexpr char32_t list = icons::listTodo;
inline constexpr char32_t help = icons::circleQuestionMark;
inline constexpr char32_t calendarDays = icons::calendarDays;
} // namespace glyphs

} // namespace brivane
