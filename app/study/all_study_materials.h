#pragma once
// Every saved study material at "/ai/all". A tap opens a material; a long press (or "select"
// in the location) starts a selection mode in which several materials are deleted together.

#include "app/ai/study_material.h"
#include "app/ui/translated_screen.h"
#include "platform/providers/async_value.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace brivane {

class StudyDocStore;
class EmptyStateView;
class ProviderContainer;
class PushedPageBar;
class SelectionBar;
class StudyMaterialCard;

// Deletes saved materials, all of them or none; one that is already gone deletes nothing.
using StudyDocDeleter = std::function<QCoro::Task<>(QStringList ids)>;
StudyDocDeleter storeStudyDocDeleter(std::shared_ptr<StudyDocStore> store);

// The selection after a tap on `id`: a copy of the current one (empty when there is none) with
// the id removed when present, else added.
QSet<QString> toggleStudySelection(const std::optional<QSet<QString>>& selection, const QString& id);

class AllStudyMaterialsScreen : public TranslatedScreen {
    Q_OBJECT
public:
    // `leave` closes the screen; `remove` defaults to deleting the row from the database.
    AllStudyMaterialsScreen(ProviderContainer& scope, std::optional<QString> select, std::function<void()> leave,
                            StudyDocDeleter remove = {}, QWidget* parent = nullptr);

    const std::optional<QSet<QString>>& selection() const { return selection_; }
    bool selecting() const { return selection_.has_value(); }
    QList<StudyDoc> shownDocs() const;
    void setSelection(std::optional<QSet<QString>> selection);
    void toggle(const QString& id);
    void toggleAll();
    void leaveSelection();
    // While selecting, back only ends the selection; otherwise it closes the screen.
    void requestBack();

    // Asks, then deletes the selected materials that are still listed, together. A failed delete
    // deletes none of them: it is reported and they all stay selected.
    static QCoro::Task<> deleteSelectedStudyDocs(QPointer<AllStudyMaterialsScreen> screen);

    SelectionBar* selectionBar() const { return selectionBar_; }
    PushedPageBar* pageBar() const { return pageBar_; }
    QList<StudyMaterialCard*> cards() const;
    EmptyStateView* emptyState() const { return empty_; }

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void showSelection();
    void refreshMarks();
    // Takes out the cards of materials that left the list, when nothing else changed.
    bool removeGoneCards(const AsyncValue<QList<StudyDoc>>& next);
    void refreshBar();
    void applyMargins();

    ProviderContainer& scope_;
    std::function<void()> leave_;
    StudyDocDeleter remove_;
    std::optional<QSet<QString>> selection_;
    AsyncValue<QList<StudyDoc>> docs_;
    bool deleting_ = false;
    bool marksStale_ = false;
    PushedPageBar* pageBar_ = nullptr;
    SelectionBar* selectionBar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* listHolder_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QList<StudyMaterialCard*> cards_; // in list order, kept rather than searched for among children
    EmptyStateView* empty_ = nullptr;
};

} // namespace brivane
