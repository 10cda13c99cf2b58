#pragma once

// Choosing the second notebook of the editor's split view: one of the library's notebooks, or a
// new one made from a document, from photos or blank (when the library's form is installed).
// New notebooks go into the folder of the notebook already open.
//
//   std::optional<QString> id = co_await chooseSplitNotebook(screen, scope, openId, shownIds);
//   if (id) splitLayout.append(*id); // focus the new pane, divider to the middle

#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

namespace brivane {

class ProviderContainer;
struct NotebookSummary;

enum class SplitChoiceKind { existing, newBlank, fromDocument, fromPhotos };

struct SplitChoice {
    SplitChoiceKind kind = SplitChoiceKind::existing;
    QString notebookId; // existing only
};

// The chooser: the notebooks not shown yet, each as its cover (from `scope`'s cover factory,
// when there is one) with its title under it, and the ways to make a new one.
class SplitNotebookChooser : public CardDialog {
    Q_OBJECT
public:
    SplitNotebookChooser(QWidget* parent, ProviderContainer& scope, const QList<NotebookSummary>& notebooks,
                         bool offerBlank);

    std::optional<SplitChoice> choice() const { return choice_; }
    // One per notebook offered, in the list's order; its text is the title, its property
    // "notebookId" the id.
    const QList<QAbstractButton*>& notebookItems() const { return items_; }

private:
    void choose(SplitChoice choice);

    QList<QAbstractButton*> items_;
    std::optional<SplitChoice> choice_;
};

// Shows the chooser; none when dismissed.
QCoro::Task<std::optional<SplitChoice>> showSplitViewChooser(QWidget* screen, ProviderContainer* scope,
                                                             QStringList shownNotebookIds);

// The notebook to add beside the open ones, or none: dismissed, the screen gone, the new
// notebook not made, or a notebook already shown.
QCoro::Task<std::optional<QString>> chooseSplitNotebook(QWidget* screen, ProviderContainer* scope,
                                                        QString openNotebookId, QStringList shownNotebookIds);

} // namespace brivane
