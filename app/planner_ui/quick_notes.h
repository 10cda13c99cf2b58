#pragma once

// The quick notes of the day dashboard: the controller that holds them (loaded once from the
// preferences, each change shown at once and then stored) and the card that lists the newest
// five with their delete buttons above an input and its add button.
//
// Every write of the list runs on one chain, in the order of the changes, so the stored list
// is always the latest one even when a delete follows an add before the add's write finished.

#include "app/planner/quick_notes.h"
#include "app/ui/components/surfaces.h"
#include "platform/async/task_chain.h"
#include "platform/providers/async_value.h"
#include "platform/providers/notifier_provider.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

class QPlainTextEdit;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;

using QuickNotesState = AsyncValue<std::vector<QuickNote>>;

class QuickNotesController : public Notifier<QuickNotesState>,
                             public std::enable_shared_from_this<QuickNotesController> {
public:
    // Loading; the stored notes follow on a later turn.
    QuickNotesState build(Ref& ref) override;

    QCoro::Task<std::vector<QuickNote>> readQuickNotes();
    // The trimmed text as the newest note; nothing for a blank text.
    QCoro::Task<> addQuickNote(QString text);
    QCoro::Task<> deleteQuickNote(QString id);
    // The list as the state at once; completes when it is stored.
    QCoro::Task<> saveQuickNotes(std::vector<QuickNote> notes);

private:
    // Completes once the first load has ended.
    QCoro::Task<std::vector<QuickNote>> currentNotes();

    TaskChain loadGate_;
    TaskChain writes_;
};

inline const NotifierProvider<QuickNotesController> quickNotesProvider{KeepAlive::yes, "quickNotes"};

class QuickNotesCard : public SectionCard {
    Q_OBJECT
public:
    // With fill the input takes the card's remaining height.
    QuickNotesCard(ProviderContainer& scope, const QString& title, bool fill, QWidget* parent = nullptr);
    QPlainTextEdit* input() const { return input_; }
    QWidget* addButton() const { return add_; }
    // The texts of the rows shown, top to bottom.
    QStringList shownNotes() const;
    static constexpr int kShown = 5;

private:
    void showNotes();
    void addFromInput();

    ProviderContainer& scope_;
    QWidget* rows_;
    QPlainTextEdit* input_;
    QWidget* add_;
};

} // namespace brivane
