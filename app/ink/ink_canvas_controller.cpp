/*
 * Keeps the page's lists, its undo and redo stacks and the save backlog in step. An edit enters
 * through recordInkEdit, which pushes it for undo and passes it to applyInkEdit; that swaps
 * elements by id, notifies and queues the save. Undo and redo take the same path with the inverse
 * or the edit itself. Typed text stays out of the lists until takePendingTextEdit turns it into an
 * edit, so undo, redo and adding a photo commit it first.
 */
#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_page_painting.h"

#include "app/core/row_defaults.h"
#include "app/ink/ink_tool_settings.h"
#include "app/notebook/stroke_painter.h"
#include "app/notebook/text_box_layout.h"
#include "platform/async/task_chain.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace brivane {

// Outlives the controller: saves queued before disposal still run.
struct InkCanvasController::SaveQueue {
    QString pageId;
    std::shared_ptr<InkPageStore> store;
    AfterSave afterSave;
    SaveError onSaveError;
    TaskChain chain;
    // Edits not yet written, oldest first. An edit leaves only once its save succeeded, so a
    // failed one is written again before anything queued after it.
    std::deque<InkEdit> backlog;
};

namespace {

template <class Ptr>
QSet<QString> idsOf(const std::vector<Ptr>& elements)
{
    QSet<QString> ids;
    for (const auto& element : elements)
        ids.insert(element->id);
    return ids;
}

// The kept elements (ids not removed) followed by the added ones.
template <class Ptr>
std::vector<Ptr> replaced(const std::vector<Ptr>& current, const std::vector<Ptr>& removed,
                          const std::vector<Ptr>& added)
{
    // Elements match by id, not by object. With a, b, c on the page, removing b and adding a new b
    // gives a, c, b: additions land at the end, so lists ordered by zIndex must be sorted again.
    const QSet<QString> gone = idsOf(removed);
    std::vector<Ptr> result;
    result.reserve(current.size() + added.size());
    for (const Ptr& element : current) {
        if (!gone.contains(element->id))
            result.push_back(element);
    }
    result.insert(result.end(), added.begin(), added.end());
    return result;
}

// Takes the queue by value, so the coroutine keeps it alive. The first failure ends the run: if b
// of a, b, c fails, a is gone, b and c stay, and the next run starts with b.
QCoro::Task<> flushBacklog(std::shared_ptr<InkCanvasController::SaveQueue> queue)
{
    while (!queue->backlog.empty()) {
        InkEdit edit = queue->backlog.front();
        std::exception_ptr error;
        try {
            auto task = queue->store->persistPageChanges(queue->pageId, edit);
            co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            if (queue->onSaveError)
                queue->onSaveError(error);
            co_return;
        }
        // Popped before the callback, so whatever afterSave does, the written edit is not saved a
        // second time.
        queue->backlog.pop_front();
        if (queue->afterSave)
            queue->afterSave();
    }
}

} // namespace

InkCanvasController::InkCanvasController(QString pageId, std::shared_ptr<InkPageStore> store, InkToolSettings& settings,
                                         AfterSave afterSave, SaveError onSaveError, AudioLinkSource audioLinkSource,
                                         IdGenerator ids)
    : pageId_(std::move(pageId))
    , settings_(settings)
    , audioLinkSource_(std::move(audioLinkSource))
    , ids_(orRandomIds(std::move(ids)))
    , saves_(std::make_shared<SaveQueue>())
{
    saves_->pageId = pageId_;
    saves_->store = std::move(store);
    saves_->afterSave = std::move(afterSave);
    saves_->onSaveError = std::move(onSaveError);
    // The listener holds a bare this, so dispose has to remove it before the controller goes.
    settingsListener_ = settings_.addListener([this] { onToolSettingsChanged(); });
}

InkCanvasController::~InkCanvasController()
{
    dispose();
}

// May run twice, since the destructor calls it too. The text being typed is only queued for
// saving: the lists stay as they are and no listener is told about that edit.
void InkCanvasController::dispose()
{
    if (disposed_)
        return;
    settings_.removeListener(settingsListener_);
    if (std::optional<InkEdit> edit = takePendingTextEdit())
        queuePageSave(std::move(*edit));
    disposed_ = true;
}

void InkCanvasController::setLoadedContent(std::vector<StrokePtr> strokes, std::vector<TextBoxPtr> textBoxes,
                                           std::vector<ImagePtr> images)
{
    if (disposed_)
        return;
    setCanvasStrokes(std::move(strokes));
    textBoxes_ = std::move(textBoxes);
    // nextImageZ relies on this order. Photos with equal zIndex keep the order they were loaded
    // in.
    std::stable_sort(images.begin(), images.end(),
                     [](const ImagePtr& a, const ImagePtr& b) { return a->zIndex < b->zIndex; });
    images_ = std::move(images);
    loaded_ = true;
    notifyListeners();
}

void InkCanvasController::recordInkEdit(InkEdit edit)
{
    undoStack_.push_back(edit);
    redoStack_.clear();
    applyInkEdit(edit);
}

void InkCanvasController::applyInkEdit(const InkEdit& edit)
{
    setCanvasStrokes(replaced(strokes_, edit.strokesRemoved, edit.strokesAdded));
    textBoxes_ = replaced(textBoxes_, edit.textBoxesRemoved, edit.textBoxesAdded);
    // Without sorting, undoing the deletion of a photo with zIndex 1 would bring it back above one
    // with zIndex 3.
    if (edit.touchesImages()) {
        std::vector<ImagePtr> images = replaced(images_, edit.imagesRemoved, edit.imagesAdded);
        std::stable_sort(images.begin(), images.end(),
                         [](const ImagePtr& a, const ImagePtr& b) { return a->zIndex < b->zIndex; });
        images_ = std::move(images);
    }
    notifyListeners();
    queuePageSave(edit);
}

void InkCanvasController::pushAppliedEdit(InkEdit edit)
{
    undoStack_.push_back(edit);
    redoStack_.clear();
    queuePageSave(std::move(edit));
    // The page already shows the edit, but undo has just become possible.
    notifyListeners();
}

// Typed text is committed first and so becomes the newest step: undo right after typing a new box
// takes that box off the page, and redo brings it back.
void InkCanvasController::undoInkEdit()
{
    clearSelection();
    commitPendingTextEdit();
    if (undoStack_.empty())
        return;
    InkEdit edit = std::move(undoStack_.back());
    undoStack_.pop_back();
    redoStack_.push_back(edit);
    // applyInkEdit and not recordInkEdit, which would push the inverse as a new step and clear the
    // redo stack. The inverse is saved like any other edit.
    applyInkEdit(edit.inverse());
}

void InkCanvasController::redoInkEdit()
{
    clearSelection();
    // Has to come before the empty check: if typed text gives an edit, recording it clears the
    // redo stack, and there is nothing left to redo.
    commitPendingTextEdit();
    if (redoStack_.empty())
        return;
    InkEdit edit = std::move(redoStack_.back());
    redoStack_.pop_back();
    undoStack_.push_back(edit);
    applyInkEdit(edit);
}

void InkCanvasController::setCanvasStrokes(std::vector<StrokePtr> strokes)
{
    std::stable_sort(strokes.begin(), strokes.end(),
                     [](const StrokePtr& a, const StrokePtr& b) { return a->zIndex < b->zIndex; });
    strokes_ = std::move(strokes);
    // Bounds are measured when first asked for (a dense page holds more than a frame's worth of
    // them, and opening it needs none); entries of strokes that left the page go once they
    // outnumber the page, so an edit costs no pass over all of it.
    if (boundsCache_.size() > 2 * strokes_.size() + 64) {
        // With 100 strokes on the page this happens above 264 entries. extract moves an entry over
        // without measuring again; a stroke not yet measured gives an empty handle and is skipped.
        decltype(boundsCache_) kept;
        kept.reserve(strokes_.size());
        for (const StrokePtr& stroke : strokes_)
            if (auto entry = boundsCache_.extract(stroke.get()))
                kept.insert(std::move(entry));
        boundsCache_ = std::move(kept);
    }
}

void InkCanvasController::queuePageSave(InkEdit edit)
{
    std::shared_ptr<SaveQueue> queue = saves_;
    queue->backlog.push_back(std::move(edit));
    // The flush works through the whole backlog, so edits left by an earlier failure go first. A
    // flush that finds the backlog already emptied ends at once.
    retryFailedSaves();
}

void InkCanvasController::retryFailedSaves()
{
    // The lambdas hold this pointer and not the controller, which may be gone when they run. Store
    // errors are reported inside flushBacklog; the handler here is for what escapes it, such as an
    // exception from afterSave.
    std::shared_ptr<SaveQueue> queue = saves_;
    runDetached(queue->chain.add([queue] { return flushBacklog(queue); }), [queue](std::exception_ptr error) {
        if (queue->onSaveError)
            queue->onSaveError(error);
    });
}

qsizetype InkCanvasController::failedSaveCount() const
{
    // While the chain is busy the backlog also holds edits merely waiting their turn, so nothing
    // counts as failed until it is idle.
    return saves_->chain.busy() ? 0 : qsizetype(saves_->backlog.size());
}

QCoro::Task<> InkCanvasController::waitForSaves()
{
    std::shared_ptr<SaveQueue> queue = saves_;
    // An empty task at the end of the chain gets its turn after the saves added before it. Its
    // completion does not mean they succeeded; failedSaveCount tells that.
    co_await queue->chain.add([]() -> QCoro::Task<> { co_return; });
}

// Replaces any box still being typed without committing it, so an open edit has to be committed
// before this call.
void InkCanvasController::beginTextEdit(PageTextBox box, std::optional<PageTextBox> startingBox)
{
    editedTextBox_ = std::move(box);
    startingTextBox_ = std::move(startingBox);
    draftedTextBox_.reset();
    lastTextStyle_ = textStyleOfSettings();
    notifyListeners();
}

InkCanvasController::TextStyle InkCanvasController::textStyleOfSettings() const
{
    return TextStyle{settings_.textFont, settings_.textSize, settings_.penColor, settings_.textBold};
}

void InkCanvasController::updateEditedTextBox(PageTextBox box)
{
    if (!editedTextBox_)
        return;
    editedTextBox_ = std::move(box);
    notifyListeners();
}

void InkCanvasController::setEditedTextBody(QString body)
{
    if (editedTextBox_)
        editedTextBox_->body = std::move(body);
}

void InkCanvasController::commitPendingTextEdit()
{
    // Typing has ended even when there is no edit, so listeners are told either way; recordInkEdit
    // does it through applyInkEdit.
    if (std::optional<InkEdit> edit = takePendingTextEdit())
        recordInkEdit(std::move(*edit));
    else
        notifyListeners();
}

std::optional<InkEdit> InkCanvasController::takePendingTextEdit()
{
    std::optional<PageTextBox> drafted = std::exchange(draftedTextBox_, std::nullopt);
    // Copied now because pendingTextEdit empties startingTextBox_, and the revert below still
    // needs it.
    std::optional<PageTextBox> starting = startingTextBox_;
    std::optional<InkEdit> edit = pendingTextEdit();
    if (!edit && drafted) {
        // The draft row stands for an edit that no longer is: put back what was stored.
        InkEdit revert;
        // A box that was stored gets its old content written over the draft; a new box has only
        // the draft row, which is removed. A stored box that was emptied does not come here, as it
        // yields a removal edit.
        if (starting)
            revert.textBoxesAdded.push_back(std::make_shared<const PageTextBox>(*starting));
        else
            revert.textBoxesRemoved.push_back(std::make_shared<const PageTextBox>(*drafted));
        queuePageSave(std::move(revert));
    }
    return edit;
}

// Moves both boxes out, so a second call finds nothing. A new box with text is added, a stored one
// that was emptied is removed, and a changed one is replaced; a new empty box or an unchanged one
// gives no edit.
std::optional<InkEdit> InkCanvasController::pendingTextEdit()
{
    std::optional<PageTextBox> edited = std::exchange(editedTextBox_, std::nullopt);
    std::optional<PageTextBox> starting = std::exchange(startingTextBox_, std::nullopt);
    if (!edited)
        return std::nullopt;
    // Trimming serves only this test: a body of spaces counts as empty, while other text keeps its
    // outer spaces.
    const bool empty = edited->body.trimmed().isEmpty();
    InkEdit edit;
    if (!starting) {
        if (empty)
            return std::nullopt;
        edit.textBoxesAdded.push_back(std::make_shared<const PageTextBox>(*edited));
        return edit;
    }
    // The stored object itself, so the removal matches what the page holds.
    TextBoxPtr stored;
    for (const TextBoxPtr& box : textBoxes_) {
        if (box->id == starting->id)
            stored = box;
    }
    // The box is no longer on the page. The starting copy has the same id, which is what replaced
    // matches on.
    if (!stored)
        stored = std::make_shared<const PageTextBox>(*starting);
    if (empty) {
        edit.textBoxesRemoved.push_back(stored);
        return edit;
    }
    if (textBoxesEqual(*edited, *starting))
        return std::nullopt;
    edit.textBoxesAdded.push_back(std::make_shared<const PageTextBox>(*edited));
    edit.textBoxesRemoved.push_back(stored);
    return edit;
}

void InkCanvasController::saveTextDraft()
{
    if (disposed_ || !editedTextBox_ || editedTextBox_->body.trimmed().isEmpty())
        return;
    // Compares with the last draft or, before the first one, with the stored box. A second pause
    // without new typing therefore writes nothing.
    const std::optional<PageTextBox>& written = draftedTextBox_ ? draftedTextBox_ : startingTextBox_;
    if (written && textBoxesEqual(*editedTextBox_, *written))
        return;
    draftedTextBox_ = editedTextBox_;
    // Written by id: the commit's edit, or a later draft, overwrites this row in place.
    InkEdit edit;
    edit.textBoxesAdded.push_back(std::make_shared<const PageTextBox>(*editedTextBox_));
    queuePageSave(std::move(edit));
}

void InkCanvasController::setSelection(const std::vector<StrokePtr>& strokes, const std::vector<TextBoxPtr>& textBoxes,
                                       const std::vector<ImagePtr>& images)
{
    // The ids still match after an edit swaps an element for a copy under the same id, but bounds
    // is measured only here and does not follow such an edit.
    selection_ = InkSelection{idsOf(strokes), idsOf(textBoxes),
                              idsOf(images),  selectionBounds(strokes, textBoxes, images),
                              QPointF(0, 0),  1.0};
    selectionMoving_ = false;
    notifyListeners();
    selectionNotifier_.notifyListeners();
}

void InkCanvasController::clearSelection()
{
    // onToolSettingsChanged calls this on each settings change under another tool than the lasso;
    // returning here spares a repaint when nothing was selected.
    if (!selection_)
        return;
    selection_.reset();
    selectionMoving_ = false;
    notifyListeners();
    selectionNotifier_.notifyListeners();
}

QRectF InkCanvasController::boundsOf(const StrokePtr& stroke) const
{
    auto it = boundsCache_.find(stroke.get());
    // Even this const method can add to boundsCache_, so calls must not overlap on several
    // threads.
    if (it == boundsCache_.end())
        it = boundsCache_.emplace(stroke.get(), std::pair(stroke, strokeBounds(*stroke))).first;
    return it->second.second;
}

QRectF InkCanvasController::selectionBounds(const std::vector<StrokePtr>& strokes,
                                            const std::vector<TextBoxPtr>& textBoxes,
                                            const std::vector<ImagePtr>& images) const
{
    // Stays unset until the first element, so the origin is not drawn into the bounds. With
    // nothing to measure the result is a zero rectangle.
    std::optional<QRectF> bounds;
    auto unite = [&bounds](const QRectF& rect) { bounds = bounds ? bounds->united(rect) : rect; };
    for (const StrokePtr& stroke : strokes)
        unite(boundsOf(stroke));
    for (const TextBoxPtr& box : textBoxes)
        unite(textBoxRect(*this, box));
    for (const ImagePtr& image : images)
        unite(image->rect());
    return bounds.value_or(QRectF(0, 0, 0, 0));
}

void InkCanvasController::addImageElement(QString assetId, QSizeF pageSize, double aspectRatio)
{
    // Makes typed text an undo step of its own, before the photo's.
    commitPendingTextEdit();
    // A ratio that is zero, negative, NaN or infinite is taken as square, which keeps the division
    // below valid.
    const double ratio = std::isfinite(aspectRatio) && aspectRatio > 0 ? aspectRatio : 1.0;
    double width = 0.6 * pageSize.width();
    double height = width / ratio;
    // On a 1000 by 1400 page, ratio 2 gives 600 by 300. Ratio 0.5 would give 600 by 1200, above
    // the limit of 700, so it becomes 350 by 700.
    if (height > pageSize.height() / 2) {
        height = 0.5 * pageSize.height();
        width = ratio * height;
    }
    auto image = std::make_shared<const PageImageElement>(
        PageImageElement{newId(), pageId_, std::move(assetId), (pageSize.width() - width) / 2,
                         (pageSize.height() - height) / 2, width, height, nextImageZ()});
    // The selection made at the end lasts only under the lasso: with another tool the next
    // settings change would clear it.
    settings_.setCurrentTool(InkTool::lasso);
    InkEdit edit;
    edit.imagesAdded.push_back(image);
    recordInkEdit(std::move(edit));
    setSelection({}, {}, {image});
}

qint64 InkCanvasController::nextImageZ() const
{
    // images_ is sorted by zIndex, so its last photo has the highest: 1, 4 and 7 give 8, which
    // puts the new photo on top.
    return images_.empty() ? 1 : images_.back()->zIndex + 1;
}

void InkCanvasController::clearLasso()
{
    if (lassoPoints.empty())
        return;
    lassoPoints.clear();
    overlay_.notifyListeners();
}

std::optional<InkStroke> InkCanvasController::liveStrokeOf() const
{
    if (!live.points)
        return std::nullopt;
    // Neither id nor zIndex is set here. A stroke recorded on the page needs both, since replaced
    // matches by id and setCanvasStrokes sorts by zIndex.
    InkStroke stroke;
    stroke.pageId = pageId_;
    stroke.tool = live.tool;
    stroke.colorArgb = live.colorArgb;
    stroke.baseWidth = live.width;
    stroke.points = InkPoints(std::span<const InkPoint>(*live.points));
    stroke.penType = live.penType;
    stroke.lineStyle = live.lineStyle;
    return stroke;
}

void InkCanvasController::onToolSettingsChanged()
{
    if (settings_.tool != InkTool::lasso) {
        clearSelection();
        clearLasso();
    }
    if (!editedTextBox_)
        return;
    // Leaving the text tool ends typing as one undo step. The style check below is then skipped,
    // so the box keeps its own style.
    if (settings_.tool != InkTool::text) {
        commitPendingTextEdit();
        return;
    }
    const TextStyle style = textStyleOfSettings();
    if (style == lastTextStyle_)
        return;
    lastTextStyle_ = style;
    // All four style values are passed on even when only one changed: turning on bold also gives
    // the box the tool's current font, size and colour.
    TextBoxChanges changes;
    changes.font = settings_.textFont;
    changes.fontSize = settings_.textSize;
    changes.colorArgb = settings_.penColor;
    changes.bold = settings_.textBold;
    PageTextBox restyled = copyTextBox(*editedTextBox_, changes);
    if (!textBoxesEqual(restyled, *editedTextBox_)) {
        editedTextBox_ = std::move(restyled);
        notifyListeners();
    }
}

} // namespace brivane
