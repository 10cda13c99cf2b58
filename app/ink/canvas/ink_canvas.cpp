// The canvas widget's plumbing: what it listens to, its layers and overlays (the box editor and
// the selection bar), its cursor, and the strip an on-screen keyboard covers. Input events are
// in ink_canvas_events.cpp, their handlers in ink_canvas_gestures.cpp.

#include "app/ink/canvas/ink_canvas.h"
#include "app/ink/ink_page_painting.h"

#include "app/ink/canvas/canvas_text_boxes.h"
#include "app/ink/canvas/ink_canvas_state.h"
#include "app/ink/canvas/text_box_editor.h"
#include "app/ink/canvas/viewport_navigation.h"
#include "app/ink/tools/selection_action_bar.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/theme/app_theme.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPaintEvent>
#include <QPainter>
#include <QTextEdit>

#include <algorithm>

namespace brivane {

namespace {

// The values are positional, so their order must follow the fields of InkCanvasColors.
InkCanvasColors colorsOf(const QWidget* widget)
{
    const AppColorScheme& scheme = appThemeOrLight(widget).scheme;
    return InkCanvasColors{
        scheme.primary, scheme.error, scheme.onSurface, scheme.surface, scheme.surfaceContainerLowest, scheme.outline};
}

} // namespace

// The inputs must already hold a controller, a viewport and settings, because attach dereferences
// all three.
InkCanvas::InkCanvas(InkCanvasInputs inputs, QWidget* parent)
    : QWidget(parent)
    , state_(std::make_unique<State>(*this))
    , inputs_(std::move(inputs))
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Mouse and tablet tracking deliver moves with no button down, which hovering depends on.
    setMouseTracking(true);
    setTabletTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    watchKeyboardState();
    State& s = *state_;
    // A named child, so a test can end the pen's rest at once instead of waiting it out; the state
    // that holds it is destroyed before the widget deletes its children.
    s.hold.timer.setParent(this);
    s.hold.timer.setObjectName(QStringLiteral("inkHoldTimer"));
    s.hold.timer.setSingleShot(true);
    QObject::connect(&s.hold.timer, &QTimer::timeout, this, [this] { state_->onHoldTimer(); });
    s.wheelTimer.setSingleShot(true);
    // The viewport is looked up when the timer fires, so after a change of inputs the current one
    // is told that the wheel has come to rest.
    QObject::connect(&s.wheelTimer, &QTimer::timeout, this,
                     [this] { setViewportInteracting(state_->viewport(), false); });
    QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
                     [this] { updateBottomInset(); });
    s.bar = new SelectionActionBar(this);
    // Comes last because attach hands its sources to the selection bar, which must exist by then.
    attach();
}

// The order matters. The gesture ends while the controller and viewport are still attached, then
// detach removes the listeners that capture this widget. The editor and the bar are child widgets,
// which QWidget would otherwise delete only after state_ is gone.
InkCanvas::~InkCanvas()
{
    State& s = *state_;
    s.endPointerGesture(true);
    detach();
    delete s.editor.data();
    delete s.bar;
    s.bar = nullptr;
    s.layers.reset();
}

bool InkCanvas::editable() const
{
    return !inputs_.playback && !inputs_.readOnly;
}

// Everything tied to the old inputs is finished before they are replaced: detach has to remove its
// listeners from the same objects attach added them to.
void InkCanvas::setInputs(InkCanvasInputs inputs)
{
    State& s = *state_;
    if (inputs.controller != inputs_.controller)
        s.endPointerGesture(true); // a gesture belongs to the page it began on
    if (inputs.viewport != inputs_.viewport && s.tracker) {
        s.tracker->reset();
        s.tracker.reset();
    }
    detach();
    inputs_ = std::move(inputs);
    attach();
}

// Takes a snapshot: colours, texts and the editable flag are read now, so a change of theme,
// language or inputs reaches the layers only through another setSources call.
InkCanvasLayerSources InkCanvas::layerSources() const
{
    InkCanvasLayerSources sources;
    sources.controller = inputs_.controller;
    sources.viewport = inputs_.viewport;
    sources.settings = inputs_.settings;
    sources.imageCache = inputs_.imageCache;
    sources.textLayout = &state_->textLayouts;
    sources.background = inputs_.page.background;
    sources.texts = findAppTexts(this);
    sources.pageImageRasters = inputs_.pageImageRasters;
    sources.pageImageNotifier = inputs_.pageImageNotifier;
    sources.playback = inputs_.playback;
    sources.colors = colorsOf(this);
    sources.editable = editable();
    return sources;
}

// Counterpart of detach; each listener added here is kept in the state so that it can be removed
// there. Runs from the constructor and again after each change of inputs.
void InkCanvas::attach()
{
    State& s = *state_;
    InkCanvasController& controller = *inputs_.controller;
    InkViewport& viewport = *inputs_.viewport;
    // A page without a positive size leaves the viewport's present page size alone.
    if (inputs_.page.size.width() > 0 && inputs_.page.size.height() > 0)
        viewport.setPageSize(inputs_.page.size);
    controller.textLayoutSource = &s.textLayouts;
    s.controllerListener = controller.addListener([this] { syncTextEditor(); });
    s.viewportListener = viewport.addListener([this] {
        if (state_->editor)
            state_->editor->relayout();
    });
    s.settingsListener = inputs_.settings->addListener([this] { updateCursor(); });
    // An empty rectangle asks for a full repaint. Others are rounded outwards and grown by a
    // pixel: a span from 10.4 to 20.6 becomes 10 to 21, then 9 to 22.
    auto repaint = [this](const QRectF& rect) {
        if (rect.isEmpty())
            update();
        else
            update(rect.toAlignedRect().adjusted(-1, -1, 1, 1));
    };
    // The layers are built once and later only get new sources; the repaint callback captures
    // nothing but the widget, so it stays valid across changes of inputs.
    if (s.layers)
        s.layers->setSources(layerSources());
    else
        s.layers = std::make_unique<InkCanvasLayers>(layerSources(), repaint);
    s.layers->setDevicePixelRatio(devicePixelRatioF());
    s.layers->setHoverPosition(s.hover);
    s.bar->setSources(&controller, &viewport, editable());
    // Before the first show the size is a placeholder; resizeEvent reports the real one.
    if (isVisible())
        resizeViewport(viewport, QSizeF(size()));
    // The controller may already have a box being typed, and no notification would announce it.
    syncTextEditor();
    updateCursor();
    update();
}

void InkCanvas::detach()
{
    State& s = *state_;
    if (!inputs_.controller)
        return;
    inputs_.controller->removeListener(s.controllerListener);
    inputs_.viewport->removeListener(s.viewportListener);
    inputs_.settings->removeListener(s.settingsListener);
    // Cleared only while it still points at this canvas's layouts, so a source set by another
    // owner survives.
    if (inputs_.controller->textLayoutSource == &s.textLayouts)
        inputs_.controller->textLayoutSource = nullptr;
    s.bar->setSources(nullptr, nullptr, false);
}

TextBoxEditor* InkCanvas::textEditor() const
{
    return state_->editor.data();
}

SelectionActionBar* InkCanvas::selectionBar() const
{
    return state_->bar;
}

std::optional<QPointF> InkCanvas::hoverPosition() const
{
    return state_->hover;
}

std::optional<InkPointerAction> InkCanvas::activeAction() const
{
    if (!state_->active)
        return std::nullopt;
    return state_->active->action;
}

// Brings the editor widget in line with the controller's edited box. Runs on each controller
// notification, so it must be cheap and harmless to repeat: it removes the editor, keeps it, or
// replaces it with one for another box.
void InkCanvas::syncTextEditor()
{
    State& s = *state_;
    const std::optional<PageTextBox>& edited = inputs_.controller->editedTextBox();
    // Done before the early returns, so the layers learn of the end of an edit as well as its
    // start.
    if (s.layers)
        s.layers->setEditedTextBoxId(edited ? std::optional<QString>(edited->id) : std::nullopt);
    if (!edited || !editable()) {
        if (s.editor) {
            // Done and Delete end the edit from the editor's own buttons: let their click finish.
            s.editor->hide();
            s.editor->deleteLater();
            s.editor.clear();
        }
        return;
    }
    // Keeping the widget for the same box preserves its focus and cursor while the text changes.
    if (s.editor && s.editor->boxId() == edited->id) {
        s.editor->relayout();
        return;
    }
    // Deletion is deferred here too, since the notification may have come from a call inside the
    // old editor.
    if (s.editor) {
        s.editor->hide();
        s.editor->deleteLater();
    }
    s.editor = new TextBoxEditor(*inputs_.controller, *inputs_.viewport, edited->id, this);
    applyEditorLook();
    s.editor->relayout();
    s.editor->raise(); // above the selection bar
    s.editor->field()->setFocus(Qt::OtherFocusReason);
}

void InkCanvas::applyEditorLook()
{
    if (!state_->editor)
        return;
    const InkCanvasColors colors = colorsOf(this);
    state_->editor->setLook(findAppTexts(this), colors.accent, colors.surface, colors.onSurface);
}

void InkCanvas::updateCursor()
{
    if (!editable()) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    switch (inputs_.settings->tool) {
    case InkTool::text:
        setCursor(Qt::IBeamCursor);
        break;
    case InkTool::hand:
        setCursor(Qt::OpenHandCursor);
        break;
    default:
        setCursor(Qt::CrossCursor);
        break;
    }
}

// Works out how much of the canvas's bottom the keyboard covers, in window coordinates, which is
// what Qt reports the keyboard in. A canvas from y 100 to 700 under a keyboard starting at 500
// gives 200; no overlap, or a canvas that is not editable, gives 0.
void InkCanvas::updateBottomInset()
{
    double inset = 0;
    const QRectF keyboard = QGuiApplication::inputMethod()->keyboardRectangle();
    if (editable() && !keyboard.isEmpty() && window()) {
        const QRectF mine(QPointF(mapTo(window(), QPoint(0, 0))), QSizeF(size()));
        const QRectF covered = mine & keyboard;
        if (!covered.isEmpty())
            inset = mine.bottom() - covered.top();
    }
    if (inset == inputs_.viewport->bottomInset)
        return;
    // After the frame, and only while the canvas is still there.
    QTimer::singleShot(0, this, [this, inset] { applyBottomInset(inset); });
}

void InkCanvas::applyBottomInset(double inset)
{
    InkViewport& v = *inputs_.viewport;
    // Leaves at least 16 pixels of view: in a view 600 high, an inset of 700 becomes 584. A view
    // under 16 high gets 0.
    const double clamped = std::clamp(inset, 0.0, std::max(0.0, v.viewSize.height() - 16));
    if (clamped != v.bottomInset) {
        v.bottomInset = clamped;
        // The inset is stored before the pan is clamped, and listeners are told once, after both
        // have changed.
        v.pan = v.clampPanOffset(v.pan);
        v.notifyListeners();
    }
    const std::optional<PageTextBox>& edited = inputs_.controller->editedTextBox();
    if (v.bottomInset == 0 || !edited)
        return;
    // The edited box is copied into a shared pointer because textBoxRect takes one.
    const QRectF box = textBoxRect(*inputs_.controller, std::make_shared<const PageTextBox>(*edited));
    const QRectF inView(v.pageToView(box.topLeft()), v.pageToView(box.bottomRight()));
    // In a view 600 high with an inset of 200 the limit is 392. A box from 380 to 420 grows to 340
    // to 460, so the pan is -68.
    if (const double dy = keyboardClearancePan(inView, v.viewSize.height(), v.bottomInset); dy != 0)
        panBy(v, QPointF(0, dy));
}

bool InkCanvas::inkRendering() const
{
    return state_->layers && state_->layers->inkRendering();
}

void InkCanvas::paintEvent(QPaintEvent* event)
{
    state_->visibleRuler();                                   // a ruler shown for the first time is placed on this page
    state_->layers->setDevicePixelRatio(devicePixelRatioF()); // the window may have moved screens
    QPainter painter(this);
    state_->layers->paint(painter, event->rect());
}

void InkCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The viewport gets its new size first, because the inset applied later is clamped against it.
    resizeViewport(*inputs_.viewport, QSizeF(size()));
    if (state_->editor)
        state_->editor->relayout();
    state_->bar->refresh();
    updateBottomInset();
}

void InkCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Theme and texts are looked up from this widget, and its surroundings may have changed since
    // attach ran.
    state_->layers->setSources(layerSources());
    state_->layers->setDevicePixelRatio(devicePixelRatioF());
    applyEditorLook();
}

void InkCanvas::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // The layers hold colours and texts taken earlier, so they need a fresh set; the open
        // editor has its own copy of the look to renew.
        state_->layers->setSources(layerSources());
        applyEditorLook();
        break;
    default:
        break;
    }
}

} // namespace brivane
