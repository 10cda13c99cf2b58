#pragma once

// The study timer's page at "/focus": the timer panel (phase, cycle dots, the dial with the time
// left, the subject and task, the buttons) inside a FocusTimerTicker, the study totals beside it
// from 840 px of width (below it under that), and the durations sheet behind the app bar's
// button. Opening it with a subject or task chooses them while the timer is idle; opening it
// never starts the timer, and closing it never stops it.

#include "app/focus/focus_stats.h"
#include "app/focus/focus_timer_state.h"
#include "app/ui/translated_screen.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QScrollArea;
class QSlider;
class QToolButton;

namespace brivane {

class AlarmSoundSection;
class FocusTimerTicker;
class ProviderContainer;

// From this width the panel and the totals stand side by side.
inline constexpr int kFocusTwoColumnWidth = 840;
// The dial's side: 240 px on screens at least 900 px tall, else 180 px.
int focusDialSide(int screenHeight);

// A ring: the track all round, then the progress clockwise from twelve o'clock.
class FocusDial : public QWidget {
public:
    explicit FocusDial(QWidget* parent = nullptr);
    void setValues(double progress, QColor color, QColor track);
    double progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_ = 0;
    QColor color_;
    QColor track_;
};

// A row of `cycles` dots: the completed ones full, the rest faint; all full in a long break.
class FocusCycleDots : public QWidget {
public:
    explicit FocusCycleDots(QWidget* parent = nullptr);
    void setValues(int cycles, int completed, bool onBreak, QColor color);
    int fullDots() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int cycles_ = 0;
    int completed_ = 0;
    bool onBreak_ = false;
    QColor color_;
};

// The subject and the optional task; dimmed and inert while the timer is not idle.
class FocusSubjectTaskPicker : public QWidget {
public:
    FocusSubjectTaskPicker(ProviderContainer& container, QWidget* parent = nullptr);
    void setState(const FocusTimerState& state);
    QComboBox* subjectBox() const { return subjects_; }
    QComboBox* taskBox() const { return tasks_; }

private:
    void rebuild();
    void chooseSubject(int index);
    void chooseTask(int index);

    ProviderContainer& container_;
    FocusTimerState state_;
    QComboBox* subjects_ = nullptr;
    QComboBox* tasks_ = nullptr;
    bool filling_ = false;
};

// "Block other apps" and, while engaged, whether the device reports them blocked. Shown only
// where the lock service is supported.
class FocusLockRow : public QWidget {
public:
    explicit FocusLockRow(ProviderContainer& container, QWidget* parent = nullptr);
    QLabel* statusLabel() const { return status_; }

private:
    void refresh();

    ProviderContainer& container_;
    QWidget* switch_ = nullptr;
    QWidget* statusLine_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* block_ = nullptr;
};

class FocusTimerPanel : public QWidget {
public:
    FocusTimerPanel(ProviderContainer& container, std::function<void()> onStop, QWidget* parent = nullptr);
    void show(const FocusTimerState& state, const QDateTime& now);

    QLabel* phaseLabel() const { return phase_; }
    QLabel* countdown() const { return countdown_; }
    FocusDial* dial() const { return dial_; }
    FocusCycleDots* dots() const { return dots_; }
    FocusSubjectTaskPicker* picker() const { return picker_; }
    FocusLockRow* lockRow() const { return lockRow_; }

private:
    void rebuildButtons(const FocusTimerState& state);
    QColor phaseColor(const FocusTimerState& state) const;

    ProviderContainer& container_;
    std::function<void()> onStop_;
    QLabel* phase_ = nullptr;
    FocusCycleDots* dots_ = nullptr;
    QWidget* dialBox_ = nullptr;
    FocusDial* dial_ = nullptr;
    QLabel* countdown_ = nullptr;
    FocusSubjectTaskPicker* picker_ = nullptr;
    FocusLockRow* lockRow_ = nullptr;
    QWidget* buttons_ = nullptr;
    std::optional<std::pair<FocusStatus, FocusPhase>> buttonsFor_;
};

// "Study time": today's and this week's totals and this week's time per subject.
class FocusStatsPanel : public QWidget {
public:
    explicit FocusStatsPanel(ProviderContainer& container, QWidget* parent = nullptr);
    void refresh();

    QLabel* todayTotal() const { return today_; }
    QLabel* weekTotal() const { return week_; }
    // One row per subject of the week: its name and its bar's filled share.
    QList<std::pair<QString, double>> shownRows() const { return rows_; }

private:
    ProviderContainer& container_;
    QLabel* title_ = nullptr;
    QLabel* todayLabel_ = nullptr;
    QLabel* today_ = nullptr;
    QLabel* weekLabel_ = nullptr;
    QLabel* week_ = nullptr;
    QBoxLayout* subjects_ = nullptr;
    QList<std::pair<QString, double>> rows_;
};

// The four lengths as sliders, every step saved, and last the end sound.
class FocusDurationsSheet : public QWidget {
public:
    explicit FocusDurationsSheet(ProviderContainer& container, QWidget* parent = nullptr);
    QSlider* slider(int index) const { return sliders_[index]; }
    AlarmSoundSection* soundSection() const { return soundSection_; }

private:
    void refresh();

    ProviderContainer& container_;
    QSlider* sliders_[4] = {};
    QLabel* labels_[4] = {};
    AlarmSoundSection* soundSection_ = nullptr;
};

class FocusScreen : public TranslatedScreen {
public:
    FocusScreen(ProviderContainer& container, std::optional<QString> subject, std::optional<QString> task,
                std::function<void()> back, QWidget* parent = nullptr);

    bool twoColumns() const { return twoColumns_; }
    FocusTimerPanel* timerPanel() const;
    FocusStatsPanel* statsPanel() const { return stats_; }
    // The stop button's action: stops, and tells of a saved session of at least a minute.
    QCoro::Task<> stopFromScreen();
    void openDurations();

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    bool opened_ = false;
    void onTimerChange(const std::optional<FocusTimerState>& previous, const FocusTimerState& next);

    ProviderContainer& container_;
    std::function<void()> back_;
    QToolButton* backButton_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* durationsButton_ = nullptr;
    QBoxLayout* columns_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    FocusTimerTicker* ticker_ = nullptr;
    FocusStatsPanel* stats_ = nullptr;
    bool twoColumns_ = false;
};

} // namespace brivane
