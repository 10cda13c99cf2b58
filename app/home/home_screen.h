#pragma once

// The home dashboard ("/home"): the date and a greeting by the hour of the app clock, search,
// reminders and the profile, the saying of the day on a dusk landscape, and the cards that
// lead to the planner, the tasks, study material and the notebooks. The layout follows the
// width: narrow below 640, medium below 900, wide from 900; the header stacks below 900 when
// the screen is at least 560 high.

#include "app/ui/fitted_text.h"
#include "app/ui/translated_screen.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace brivane {

class CompactTaskRow;
class ProviderContainer;
class VariantText;

enum class HomeLayout { narrow, medium, wide };
HomeLayout homeLayoutFor(int width);
bool homeHeaderStacked(QSize size);

class HomeScreen : public TranslatedScreen {
    Q_OBJECT
public:
    explicit HomeScreen(ProviderContainer& container, QWidget* parent = nullptr);

    HomeLayout layoutForm() const { return form_; }
    bool headerStacked() const { return stacked_; }
    QString greetingText() const;
    QString dateText() const;
    QString quoteText() const;
    // What the next-class card's badge and row show, and the to-do card's rows (their first
    // lines) or its text.
    QString nextClassBadgeText() const;
    QStringList nextClassLines() const;
    QString todayTasksText() const;
    std::vector<CompactTaskRow*> todayTaskRows() const;
    void openUpcomingReminders();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate() override;
    void arrange();
    // The layout form and header arrangement for the current size.
    void noteForm();
    // The planner cards' texts and rows; refreshPlannerCards also lays the screen out again.
    // Answers whether what the cards show changed.
    bool fillPlannerCards();
    void refreshPlannerCards();

    ProviderContainer& container_;
    HomeLayout form_ = HomeLayout::wide;
    bool stacked_ = false;
    bool arrangePending_ = false;
    QStringList dateCandidates_;

    QWidget* content_ = nullptr;
    VariantText* date_ = nullptr;
    QLabel* greeting_ = nullptr;
    QWidget* sparkle_ = nullptr;
    QWidget* search_ = nullptr;
    QWidget* reminders_ = nullptr;
    QWidget* profile_ = nullptr;
    QWidget* quoteCard_ = nullptr;
    QLabel* quote_ = nullptr;
    QWidget* plannerCard_ = nullptr;
    QWidget* tasksCard_ = nullptr;
    QWidget* notebooks_ = nullptr;
    QWidget* studyCard_ = nullptr;
    QWidget* studySlot_ = nullptr; // the card, or what the shell wraps it in
};

} // namespace brivane
