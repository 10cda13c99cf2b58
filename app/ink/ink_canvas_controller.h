#pragma once

// The in-memory model of the one page an editor pane shows: its strokes, text boxes and photos,
// the text box being typed, undo and redo, the gesture in progress and the selection. Every
// change goes through one InkEdit, which is applied at once, recorded for undo and queued on the
// page's save chain: saves of one page run one at a time in edit order while the screen already
// shows the result. A save that fails is reported and kept: it is retried, still in edit order,
// before the next edit's save (or by retryFailedSaves), so the database never skips an edit.
//
// Three channels repaint: the controller's own listeners (content or selection changed), the
// overlay notifier (the live stroke, eraser circle, lasso path) and the selection notifier.

#include "app/ink/shapes/shape_recognition.h"
#include "app/notebook/ink_edit.h"
#include "app/notebook/ink_notifier.h"
#include "app/notebook/ink_page_store.h"
#include "app/notebook/open_page.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace brivane {

class InkToolSettings;
class TextLayoutCache;

struct InkSelection {
    QSet<QString> strokeIds;
    QSet<QString> textBoxIds;
    QSet<QString> imageIds;
    QRectF bounds;
    QPointF offset;
    double scale = 1;
};

// The stroke being drawn, filled by stroke capture.
struct LiveStrokeState {
    std::optional<std::vector<InkPoint>> points;
    InkTool tool = InkTool::pen;
    qint64 colorArgb = 0;
    double width = 0;
    InkPenType penType = InkPenType::fountain;
    InkLineStyle lineStyle = InkLineStyle::solid;
    std::chrono::microseconds start{0}; // time stamp of the pen-down event
    std::optional<StrokeAudioLink> audioLink;
    std::optional<InkShapeKind> snappedKind; // set once the stroke became a recognised shape
};

class InkCanvasController : public InkNotifier, public OpenPage {
public:
    using AfterSave = std::function<void()>;
    using SaveError = std::function<void(std::exception_ptr)>;
    using AudioLinkSource = std::function<std::optional<StrokeAudioLink>()>;
    using IdGenerator = std::function<QString()>;

    // Subscribes to the tool settings, which must outlive the controller. Random v4 UUIDs
    // unless an id generator is given.
    InkCanvasController(QString pageId, std::shared_ptr<InkPageStore> store, InkToolSettings& settings,
                        AfterSave afterSave, SaveError onSaveError, AudioLinkSource audioLinkSource = {},
                        IdGenerator ids = {});
    ~InkCanvasController();
    // Stops listening, queues the save of the text being typed (not on the undo stack).
    void dispose();

    // Sets the three lists once loading finished; nothing after disposal.
    void setLoadedContent(std::vector<StrokePtr> strokes, std::vector<TextBoxPtr> textBoxes,
                          std::vector<ImagePtr> images);

    const QString& pageId() const { return pageId_; }
    const InkToolSettings& toolSettings() const { return settings_; }
    bool loaded() const { return loaded_; }
    bool disposed() const { return disposed_; }
    const std::vector<StrokePtr>& strokes() const { return strokes_; }
    const std::vector<TextBoxPtr>& textBoxes() const { return textBoxes_; }
    const std::vector<ImagePtr>& images() const { return images_; }
    const std::vector<InkEdit>& undoStack() const { return undoStack_; }
    const std::vector<InkEdit>& redoStack() const { return redoStack_; }

    void recordInkEdit(InkEdit edit);
    void applyInkEdit(const InkEdit& edit);
    // An edit already applied live (the eraser): pushed for undo and saved, not applied again.
    void pushAppliedEdit(InkEdit edit);
    void undoInkEdit();
    void redoInkEdit();
    void setCanvasStrokes(std::vector<StrokePtr> strokes);
    void queuePageSave(InkEdit edit);
    // Completes once every save queued so far has run.
    QCoro::Task<> waitForSaves() override;
    // Edits whose save failed and waits for a retry, oldest first.
    qsizetype failedSaveCount() const;
    void retryFailedSaves();

    // Text editing: the box being typed and the stored box it started from (none when new).
    const std::optional<PageTextBox>& editedTextBox() const { return editedTextBox_; }
    void beginTextEdit(PageTextBox box, std::optional<PageTextBox> startingBox);
    void updateEditedTextBox(PageTextBox box);
    // Typing: the edited box's body, without notifying (the editor shows the text itself).
    void setEditedTextBody(QString body);
    void commitPendingTextEdit() override;
    // The edit that ends typing, or none when the box is as stored. A draft already written
    // that the end of typing takes back (the box emptied, or typed back to what is stored) is
    // undone in the database here, without an undo step.
    std::optional<InkEdit> takePendingTextEdit();
    // Writes the box being typed as it stands, so a crash loses at most the last pause in typing.
    // Nothing goes on the undo stack and the page's list keeps the stored box: the commit that
    // ends the edit is still its one undo step, and it overwrites the same row. Nothing is
    // written for an empty box or one unchanged since the last draft.
    void saveTextDraft();

    const std::optional<InkSelection>& selection() const { return selection_; }
    bool selectionMoving() const { return selectionMoving_; }
    // Replaces the selection value as it is, with its moving flag (drags, commits of the tools);
    // notifies only the selection notifier.
    void updateSelection(InkSelection selection, bool moving)
    {
        selection_ = std::move(selection);
        selectionMoving_ = moving;
        selectionNotifier_.notifyListeners();
    }
    void setSelection(const std::vector<StrokePtr>& strokes, const std::vector<TextBoxPtr>& textBoxes,
                      const std::vector<ImagePtr>& images);
    void clearSelection();
    QRectF selectionBounds(const std::vector<StrokePtr>& strokes, const std::vector<TextBoxPtr>& textBoxes,
                           const std::vector<ImagePtr>& images) const;
    // The stroke's bounds, measured once per stroke object (another object under the same id
    // is measured again).
    QRectF boundsOf(const StrokePtr& stroke) const;

    // Places a photo centred at 0.6 of the page width (at most half its height), selects it.
    void addImageElement(QString assetId, QSizeF pageSize, double aspectRatio) override;
    qint64 nextImageZ() const;

    // Gesture state, changed by input handling; changes repaint through the overlay notifier.
    LiveStrokeState live;
    std::vector<StrokePtr> erasedStrokes;   // removed so far by the eraser gesture
    QHash<QString, StrokePtr> eraserPieces; // pieces made so far by the partial eraser
    InkEraserMode eraserMode = InkEraserMode::partial;
    std::vector<QPointF> lassoPoints;
    bool lassoErases = false;
    std::optional<QPointF> eraserPosition;
    double eraserRadius = 8.0;
    void clearLasso();
    // The stroke being drawn, or none.
    std::optional<InkStroke> liveStrokeOf() const;

    InkNotifier& overlayNotifier() { return overlay_; }
    InkNotifier& selectionNotifier() { return selectionNotifier_; }
    TextLayoutCache* textLayoutSource = nullptr;
    std::function<void()> feedback;
    const AudioLinkSource& audioLinkSource() const { return audioLinkSource_; }
    QString newId() const { return ids_(); }

    // The page's save chain and unsaved edits; shared with the saves still running.
    struct SaveQueue;

private:
    void onToolSettingsChanged();

    QString pageId_;
    InkToolSettings& settings_;
    int settingsListener_ = 0;
    AudioLinkSource audioLinkSource_;
    IdGenerator ids_;
    std::vector<StrokePtr> strokes_;
    std::vector<TextBoxPtr> textBoxes_;
    std::vector<ImagePtr> images_;
    std::optional<PageTextBox> editedTextBox_;
    std::optional<PageTextBox> startingTextBox_;
    std::optional<PageTextBox> draftedTextBox_; // the last draft written of the box being typed
    // The settings' text style when the box being typed last took it: only a change of the style
    // restyles the box, not every change of the settings (a box scaled beyond the tool's size
    // limits would otherwise be clamped by toggling the ruler).
    struct TextStyle {
        InkTextFont font;
        double size;
        qint64 colorArgb;
        bool bold;
        bool operator==(const TextStyle&) const = default;
    };
    TextStyle textStyleOfSettings() const;
    std::optional<InkEdit> pendingTextEdit();
    TextStyle lastTextStyle_{};
    // By stroke object; the pointer keeps the object, so its address is not reused meanwhile.
    mutable std::unordered_map<const InkStroke*, std::pair<StrokePtr, QRectF>> boundsCache_;
    bool loaded_ = false;
    std::vector<InkEdit> undoStack_;
    std::vector<InkEdit> redoStack_;
    InkNotifier overlay_;
    std::optional<InkSelection> selection_;
    bool selectionMoving_ = false;
    InkNotifier selectionNotifier_;
    std::shared_ptr<SaveQueue> saves_;
    bool disposed_ = false;
};

} // namespace brivane
