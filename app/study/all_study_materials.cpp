/*
 * Shows the saved study materials as a column of cards and lets several be selected and deleted
 * together. The provider's list arrives through one listener, which either takes single cards out
 * or builds the column again. The optional selection set is the state that taps, both bars and the
 * delete share: no set means normal browsing, while an empty set still means selecting. Deleting
 * runs as a coroutine that may outlive the screen, so it holds a guarded pointer and tests it
 * after each wait.
 */
#include "app/study/all_study_materials.h"

#include "app/ai/study_run.h"
#include "app/base/app_clock.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_kinds.h"
#include "app/study/study_material_card.h"
#include "app/study/study_navigation.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/components/selection_bar.h"
#include "app/ui/small_dialogs.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/toolkit_labels.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace brivane {

namespace {

constexpr char32_t kEmptyGlyph = icons::sparkles;
constexpr char32_t kErrorGlyph = icons::circleAlert;

} // namespace

StudyDocDeleter storeStudyDocDeleter(std::shared_ptr<StudyDocStore> store)
{
    // The captured store lives in this function object, not in the coroutine it starts, so whoever
    // calls it must keep the object alive until the task has finished.
    return [store](QStringList ids) -> QCoro::Task<> {
        auto removing = store->deleteStudyDocs(std::move(ids));
        co_await std::move(removing);
    };
}

// With {a, b}, a tap on a gives {b}, and another on b gives an empty set. The result is never "no
// selection", so taking out the last id does not end the selection mode.
QSet<QString> toggleStudySelection(const std::optional<QSet<QString>>& selection, const QString& id)
{
    QSet<QString> next = selection.value_or(QSet<QString>());
    if (!next.remove(id))
        next.insert(id);
    return next;
}

AllStudyMaterialsScreen::AllStudyMaterialsScreen(ProviderContainer& scope, std::optional<QString> select,
                                                 std::function<void()> leave, StudyDocDeleter remove, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , leave_(std::move(leave))
    , remove_(std::move(remove))
{
    setObjectName(QStringLiteral("/ai/all"));
    if (!remove_)
        remove_ = storeStudyDocDeleter(scope_.read(studyDocStoreProvider));
    // A preselected id opens the screen in selection mode at once. It is not checked against the
    // list, which has not been read yet.
    if (select)
        selection_ = QSet<QString>{*select};

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    pageBar_ = new PushedPageBar([this] { requestBack(); }, this);
    outer->addWidget(pageBar_);
    selectionBar_ = new SelectionBar(this);
    selectionBar_->setObjectName(QStringLiteral("studySelectionBar"));
    connect(selectionBar_, &SelectionBar::closeRequested, this, [this] { leaveSelection(); });
    connect(selectionBar_, &SelectionBar::toggleAllRequested, this, [this] { toggleAll(); });
    // The guarded pointer lets the detached task notice that the screen was destroyed while the
    // question or the delete was pending.
    connect(selectionBar_, &SelectionBar::deleteRequested, this,
            [this] { runDetached(deleteSelectedStudyDocs(QPointer<AllStudyMaterialsScreen>(this))); });
    outer->addWidget(selectionBar_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_, 1);
    listHolder_ = new QWidget;
    list_ = new QVBoxLayout(listHolder_);
    list_->setSpacing(10);
    setSeeThroughScrollContent(scroll_, listHolder_);

    if (const std::shared_ptr<Router> router = scope_.read(navigatorProvider))
        router->setBackRequestHandler(this, [this] { requestBack(); });

    // Comes after the widgets are made, because the callback works on the list layout and both
    // bars.
    keepWhileAlive(this,
                   scope_.listen(
                       studyDocsProvider,
                       [this](const auto&, const AsyncValue<QList<StudyDoc>>& next) {
                           // The flag is cleared whichever way the update is shown, so it counts
                           // for one list only.
                           const bool afterRun = std::exchange(marksStale_, false);
                           // Must run before docs_ is replaced: it compares the cards with the old
                           // list as well as the new one.
                           const bool onlyRemoved = removeGoneCards(next);
                           docs_ = next;
                           if (onlyRemoved && afterRun)
                               refreshMarks();
                           if (onlyRemoved)
                               refreshBar();
                           else
                               rebuild();
                       },
                       true));
    refreshBar();
}

QList<StudyDoc> AllStudyMaterialsScreen::shownDocs() const
{
    // Empty while loading and after an error too, so callers cannot tell those states from a list
    // without materials.
    return docs_.hasValue() ? docs_.value() : QList<StudyDoc>();
}

QList<StudyMaterialCard*> AllStudyMaterialsScreen::cards() const
{
    return cards_;
}

void AllStudyMaterialsScreen::setSelection(std::optional<QSet<QString>> selection)
{
    selection_ = std::move(selection);
    showSelection();
}

void AllStudyMaterialsScreen::toggle(const QString& id)
{
    selection_ = toggleStudySelection(selection_, id);
    showSelection();
}

void AllStudyMaterialsScreen::showSelection()
{
    // A tap changes marks only: the cards of a long list stay, each showing its check or tile.
    if (!cards_.isEmpty() && cards_.size() == shownDocs().size()) {
        refreshMarks();
        refreshBar();
    } else {
        // Without a card for each row, as while loading, on an error or with an empty list, there
        // are no marks to update; rebuild() refreshes the bar as well.
        rebuild();
    }
}

void AllStudyMaterialsScreen::toggleAll()
{
    const QList<StudyDoc> docs = shownDocs();
    QSet<QString> next;
    // Compares counts: with 2 of 5 selected all 5 become selected, with 5 of 5 the set becomes
    // empty and the selection mode stays on.
    if (selection_.value_or(QSet<QString>()).size() < docs.size())
        for (const StudyDoc& doc : docs)
            next.insert(doc.id);
    selection_ = next;
    showSelection();
}

void AllStudyMaterialsScreen::leaveSelection()
{
    selection_.reset();
    showSelection();
}

void AllStudyMaterialsScreen::requestBack()
{
    if (selecting())
        leaveSelection();
    else if (leave_)
        leave_();
}

void AllStudyMaterialsScreen::refreshBar()
{
    const int listed = static_cast<int>(shownDocs().size());
    const int count = selection_ ? static_cast<int>(selection_->size()) : 0;
    // The first test keeps an empty list from counting as fully selected, since 0 >= 0. The count
    // may exceed the rows because the selection can hold ids that are not listed.
    selectionBar_->setSelection(count, listed > 0 && count >= listed);
    selectionBar_->setVisible(selecting());
    pageBar_->setVisible(!selecting());
}

void AllStudyMaterialsScreen::retranslate()
{
    if (const AppLocalizations* texts = findAppTexts(this))
        pageBar_->restyle(texts->studyHubAllRequests(), texts->localeName());
    rebuild();
}

void AllStudyMaterialsScreen::resizeEvent(QResizeEvent* event)
{
    TranslatedScreen::resizeEvent(event);
    applyMargins();
}

void AllStudyMaterialsScreen::applyMargins()
{
    const bool compact = isCompactWidth(static_cast<double>(width()));
    list_->setContentsMargins(compact ? 16 : 40, 8, compact ? 16 : 28, 32);
}

// Walks the old cards with k pointing at the next row to find. Cards a, b, c, d against rows a, c,
// d put b in gone and end with k at 3, a match. Against c, a only c is found, k ends at 1 instead
// of 2, and the changed order calls for a rebuild. An empty new list is refused as well, so that
// rebuild() can show the empty state.
bool AllStudyMaterialsScreen::removeGoneCards(const AsyncValue<QList<StudyDoc>>& next)
{
    // A delete only takes rows away: the cards of the others stay as they are, which keeps a
    // long list from being built again after every row of a bulk delete.
    if (!docs_.hasValue() || !next.hasValue() || next.value().isEmpty())
        return false;
    const QList<StudyMaterialCard*> shown = cards_;
    const QList<StudyDoc>& kept = next.value();
    // The cards must mirror the old list, and the new one must be shorter; a list of equal length
    // is rebuilt even if nothing in it changed.
    if (shown.size() != docs_.value().size() || kept.size() >= shown.size())
        return false;
    QList<StudyMaterialCard*> gone;
    QList<StudyMaterialCard*> staying;
    int k = 0;
    for (StudyMaterialCard* card : shown) {
        const StudyDoc& doc = card->doc();
        if (k < kept.size() && kept[k].id == doc.id) {
            const StudyDoc& now = kept[k];
            // The same id with other contents means an edit, which a kept card would not show.
            if (now.title != doc.title || now.kind != doc.kind || now.sources != doc.sources ||
                now.createdAt != doc.createdAt || !(now.content == doc.content))
                return false;
            ++k;
            staying.append(card);
        } else {
            gone.append(card);
        }
    }
    if (k != kept.size())
        return false;
    // Nothing is touched before this point, so every false return leaves cards and layout whole
    // for rebuild().
    cards_ = staying;
    for (StudyMaterialCard* card : gone) {
        list_->removeWidget(card);
        delete card;
    }
    return true;
}

void AllStudyMaterialsScreen::refreshMarks()
{
    // Three states: no value outside selection mode, false for a card that could be selected, true
    // for a selected one.
    for (StudyMaterialCard* card : cards_)
        card->setSelected(selection_ ? std::optional<bool>(selection_->contains(card->doc().id)) : std::nullopt);
}

void AllStudyMaterialsScreen::rebuild()
{
    // Done first because the loading, error and empty cases return early and still need the right
    // bar.
    refreshBar();
    // Forgotten before the widgets are deleted below, as is empty_ after them, so neither keeps a
    // pointer to a destroyed widget.
    cards_.clear();
    while (QLayoutItem* item = list_->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted. The stretch at the end has
        // no widget, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    empty_ = nullptr;
    applyMargins();
    const AppLocalizations* texts = findAppTexts(this);
    // The column stays empty until there are texts; retranslate() builds it again.
    if (!texts)
        return;
    // Tested before the value, so an error wins over any rows that are still held.
    if (docs_.hasError()) {
        empty_ = new EmptyStateView(kErrorGlyph, texts->studyNoSheetsYet(), texts->studyLoadFailed(), listHolder_);
        list_->addWidget(empty_);
        return;
    }
    if (!docs_.hasValue()) {
        auto* busy = new QProgressBar(listHolder_);
        // A range from 0 to 0 makes Qt show a busy indicator instead of a percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setMaximumWidth(120);
        list_->addWidget(busy, 0, Qt::AlignCenter);
        return;
    }
    const QList<StudyDoc>& docs = docs_.value();
    if (docs.isEmpty()) {
        empty_ = new EmptyStateView(kEmptyGlyph, texts->studyNoSheetsYet(), texts->studyNoSheetsYetHint(), listHolder_);
        list_->addWidget(empty_);
        return;
    }
    // Read once, so all cards of one build are dated against the same day.
    const QDate today = scope_.read(appClockProvider)().date();
    ProviderContainer* scope = &scope_;
    for (const StudyDoc& doc : docs) {
        std::optional<bool> selected;
        if (selection_)
            selected = selection_->contains(doc.id);
        auto* card = new StudyMaterialCard(doc, today, selected, listHolder_);
        const QString id = doc.id;
        // A toggle builds the list again, so it waits until the card's own handler is done.
        card->onTap = [this, scope, id] {
            if (selecting())
                QMetaObject::invokeMethod(
                    this, [this, id] { toggle(id); }, Qt::QueuedConnection);
            else
                showStudyDoc(*scope, id);
        };
        // Outside selection mode this starts one holding just this id; inside it, it works like a
        // tap. With the screen as context, Qt drops the queued call if the screen is destroyed
        // first.
        card->onLongPress = [this, id] {
            QMetaObject::invokeMethod(
                this, [this, id] { toggle(id); }, Qt::QueuedConnection);
        };
        list_->addWidget(card);
        cards_.append(card);
    }
    list_->addStretch(1);
}

QCoro::Task<> AllStudyMaterialsScreen::deleteSelectedStudyDocs(QPointer<AllStudyMaterialsScreen> screen)
{
    if (!screen || screen->deleting_)
        co_return;
    // The ids are fixed before the question, in list order, so the number asked about is the
    // number deleted. A selection of {a, x} with only a and b listed gives just a.
    const QSet<QString> selected = screen->selection_.value_or(QSet<QString>());
    QStringList ids;
    for (const StudyDoc& doc : screen->shownDocs())
        if (selected.contains(doc.id))
            ids.append(doc.id);
    if (ids.isEmpty())
        co_return;

    const AppLocalizations& texts = appTextsOf(screen);
    auto asking =
        askQuestion(screen,
                    {QStringLiteral("deleteStudyDocs"), texts.studyDeleteCardsTitle(static_cast<int>(ids.size())),
                     texts.studyDeleteCardsBody(), toolkitLabelsFor(QLocale(texts.localeName())).remove});
    // The screen may have been closed while the question was open, so it is tested again before
    // any member is used.
    if (!co_await std::move(asking) || !screen)
        co_return;

    screen->deleting_ = true;
    // Copied into the coroutine, with the reporter, because the screen and its own copy may be
    // destroyed while the delete is still running.
    const StudyDocDeleter remove = screen->remove_;
    const std::shared_ptr<const ErrorReporter> reporter = screen->scope_.read(errorReporterProvider);
    try {
        auto removing = remove(ids);
        co_await std::move(removing);
    } catch (...) {
        reporter->reportError(std::current_exception(), QString());
        if (screen) {
            screen->deleting_ = false;
            // Set from the ids that were tried, since the selection may have changed or ended
            // during the wait.
            screen->selection_ = QSet<QString>(ids.begin(), ids.end());
            screen->rebuild();
        }
        co_return;
    }
    if (!screen)
        co_return;
    // The selection is reset directly because leaveSelection() would redraw the marks now, before
    // the deleted rows have left the list.
    screen->deleting_ = false;
    screen->selection_.reset();
    // The cards of the deleted rows go and the others lose their marks when the rows are read
    // again after the delete's one announcement.
    screen->marksStale_ = true;
    screen->refreshBar();
}

} // namespace brivane
