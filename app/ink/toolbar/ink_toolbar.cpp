/*
 * Draws the editor's toolbar card: a tool row that scrolls sideways, with undo, redo and fit page
 * fixed at its right. Clicks change the shared tool settings, whose listener calls refresh() to
 * bring the buttons into line with them; a second listener, on the viewport, updates the zoom
 * label. The width of the window decides on the compact form, which also moves the palette button
 * out of the row. Toasts belong to the window and not to the toolbar, so the toolbar positions
 * them itself when it or the window changes size, when it moves and when it is shown.
 */
#include "app/ink/toolbar/ink_toolbar.h"

#include "app/ink/canvas/viewport_navigation.h"
#include "app/l10n/app_texts_scope.h"
#include "app/notebook/text_box_layout.h"
#include "platform/widgets/see_through_scroll.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

constexpr double kCardRadius = 18;
// Room around the card for its shadows (offset 6 down, blurred).
constexpr QMargins kShadowRoom(6, 2, 6, 10);
constexpr int kCardPadding = 4;
constexpr int kToastOffset = 60 + 4; // below the toolbar box's bottom-left corner
constexpr int kToolToastMs = 1800;
constexpr int kRulerToastMs = 3500;
// The comparison is strict: a window 599 wide is compact, one 600 wide is not.
constexpr double kCompactWidth = 600;

// A widget is used instead of layout spacing because it can be hidden, as fontGap_ is together
// with the font button.
QWidget* gap(int width, QWidget* parent)
{
    auto* spacer = new QWidget(parent);
    spacer->setFixedSize(width, 1);
    return spacer;
}

} // namespace

// The presets come first and the custom colour, if there is one, last. The order matters because a
// swatch's label is its position plus one. Tools other than the highlighter get the pen colours.
std::vector<qint64> toolbarSwatchColors(const InkToolSettings& settings)
{
    const bool highlighter = settings.tool == InkTool::highlighter;
    std::vector<qint64> colors;
    if (highlighter)
        colors.assign(highlighterPresetColors.begin(), highlighterPresetColors.end());
    else
        colors.assign(penPresetColors.begin(), penPresetColors.end());
    if (const std::optional<qint64>& custom = highlighter ? settings.customHighlighterColor : settings.customPenColor)
        colors.push_back(*custom);
    return colors;
}

// Here the whole value counts, alpha included, unlike in paletteColorSelected(). The eraser uses
// no colour, so none of the swatches is marked for it.
bool toolbarSwatchSelected(const InkToolSettings& settings, qint64 color)
{
    switch (settings.tool) {
    case InkTool::eraser:
        return false;
    case InkTool::highlighter:
        return color == settings.highlighterColor;
    default:
        return color == settings.penColor;
    }
}

// At zoom 1 there is nothing to reset, so 1.0 disables the button and 1.01 enables it. NaN needs
// its own test because every comparison with it is false.
bool fitPageEnabled(double zoom)
{
    return std::isnan(zoom) || zoom > 1;
}

QString zoomPercentText(double zoom)
{
    // Rounding infinity or NaN to an integer has no defined result, so such a zoom gives an empty
    // text. A zoom of 0.666 gives "67%".
    if (!std::isfinite(zoom))
        return {};
    return QString::number(std::llround(zoom * 100)) + QLatin1Char('%');
}

// ---- InkToolbar

InkToolbar::InkToolbar(InkToolSettings* settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , layout_(new QHBoxLayout(this))
    , scroll_(new QScrollArea(this))
    , row_(new QWidget)
    , rowLayout_(new QHBoxLayout(row_))
    , toastTimer_(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The left margin is 6 + 4 = 10 and the bottom one 10 + 4 = 14. The card padding on the right
    // is 0 here because the spacing added after the fit button supplies it.
    layout_->setContentsMargins(kShadowRoom + QMargins(kCardPadding, kCardPadding, 0, kCardPadding));
    layout_->setSpacing(0);

    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(2);
    // There are two text buttons, one at each end of the tools; refresh() shows the first without
    // pen input and the second with it.
    textFirst_ = addToolButton(InkTool::text);
    pen_ = addToolButton(InkTool::pen);
    highlighter_ = addToolButton(InkTool::highlighter);
    eraser_ = addToolButton(InkTool::eraser);
    lasso_ = addToolButton(InkTool::lasso);
    hand_ = addToolButton(InkTool::hand);
    textLast_ = addToolButton(InkTool::text);
    ruler_ = new ToolButton(row_);
    ruler_->setIcon(glyphIconPainter(material_icons::straighten), 28);
    connect(ruler_, &QAbstractButton::clicked, this, [this] { toggleRuler(); });
    rowLayout_->addWidget(ruler_);

    fontGap_ = gap(4, row_);
    rowLayout_->addWidget(fontGap_);
    font_ = new ToolbarIconButton(material_icons::fontDownload, row_);
    font_->setGlyph(material_icons::fontDownload, 18);
    connect(font_, &QAbstractButton::clicked, this, [this] { showToolOptionsSheet(this, settings_); });
    rowLayout_->addWidget(font_);
    rowLayout_->addWidget(gap(4, row_));
    options_ = new ToolbarIconButton(material_icons::tune, row_);
    connect(options_, &QAbstractButton::clicked, this, [this] { showToolOptionsSheet(this, settings_); });
    rowLayout_->addWidget(options_);
    finger_ = new ToolbarIconButton(material_icons::doNotTouch, row_);
    finger_->setSelectedGlyph(material_icons::touchApp);
    connect(finger_, &QAbstractButton::clicked, this, [this] { settings_->toggleFingerDrawing(); });
    rowLayout_->addWidget(finger_);
    rowLayout_->addWidget(gap(8, row_));
    swatchBox_ = new QWidget(row_);
    swatchLayout_ = new QHBoxLayout(swatchBox_);
    swatchLayout_->setContentsMargins(0, 0, 0, 0);
    swatchLayout_->setSpacing(0);
    rowLayout_->addWidget(swatchBox_);
    moreColors_ = new ToolbarIconButton(material_icons::palette, row_);
    connect(moreColors_, &QAbstractButton::clicked, this, [this] { showColorPaletteSheet(this, settings_); });
    rowLayout_->addWidget(moreColors_);
    // The stretch absorbs spare width, so the controls stay together on the left when the row is
    // wider than they need.
    rowLayout_->addStretch(1);

    setSeeThroughScrollContent(scroll_, row_);
    // The row grows with the viewport when there is room and scrolls only when its controls need
    // more.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter lets eventFilter() turn wheel movement into sideways scrolling.
    scroll_->viewport()->installEventFilter(this);
    // The scroll area takes all width the fixed buttons leave, so only the tool row gives way in a
    // narrow window.
    layout_->addWidget(scroll_, 1);

    undoRedo_ = new UndoRedoButtons(this);
    layout_->addWidget(undoRedo_, 0, Qt::AlignVCenter);
    fit_ = new ToolbarIconButton(material_icons::fitScreen, this);
    connect(fit_, &QAbstractButton::clicked, this, [this] {
        // No viewport is set until setViewport() is called, and it may be set back to null.
        if (viewport_)
            resetZoom(*viewport_);
    });
    layout_->addWidget(fit_, 0, Qt::AlignVCenter);
    layout_->addSpacing(4);

    toastTimer_->setSingleShot(true);
    connect(toastTimer_, &QTimer::timeout, this, [this] { hideToast(); });

    // The guarded pointer makes a late notification harmless once the toolbar is gone.
    settingsListener_ = settings_->addListener([self = QPointer<InkToolbar>(this)] {
        if (self)
            self->refresh();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // updateCompact() returns early if the form does not change, so the refresh() after it is
    // needed to fill the buttons for the first time.
    updateCompact();
    refresh();
}

InkToolbar::~InkToolbar()
{
    // The settings are used here without a check, so they must outlive the toolbar.
    settings_->removeListener(settingsListener_);
    if (viewport_)
        viewport_->removeListener(viewportListener_);
    if (overlay_)
        overlay_->removeEventFilter(this);
    // The toast is a child of the window, so Qt does not delete it together with the toolbar.
    delete toast_;
}

// Buttons stand in the row in the order of the calls. The tool is captured by value for the later
// click.
ToolButton* InkToolbar::addToolButton(InkTool tool)
{
    auto* button = new ToolButton(row_);
    connect(button, &QAbstractButton::clicked, this, [this, tool] { selectToolFromToolbar(tool); });
    rowLayout_->addWidget(button);
    return button;
}

void InkToolbar::setController(InkCanvasController* controller)
{
    undoRedo_->setController(controller);
}

void InkToolbar::setViewport(InkViewport* viewport)
{
    if (viewport == viewport_)
        return;
    // The listener must leave the old viewport while viewport_ still points to it, otherwise that
    // viewport would go on updating this toolbar's zoom.
    if (viewport_)
        viewport_->removeListener(viewportListener_);
    viewport_ = viewport;
    viewportListener_ = 0;
    if (viewport_) {
        viewportListener_ = viewport_->addListener([self = QPointer<InkToolbar>(this)] {
            if (self)
                self->refreshZoom();
        });
    }
    refreshZoom();
}

void InkToolbar::selectToolFromToolbar(InkTool tool)
{
    // A click on the tool that is already current opens its options instead of selecting it again.
    if (settings_->tool == tool) {
        showToolOptionsSheet(this, settings_);
        return;
    }
    settings_->setCurrentTool(tool);
    // The pen refuses to become current without pen input: then there is nothing to announce.
    if (settings_->tool != tool)
        return;
    if (const AppLocalizations* t = findAppTexts(this))
        showToast(toolToastTitle(*t, *settings_, tool), true, kToolToastMs);
}

void InkToolbar::toggleRuler()
{
    settings_->setRulerVisible(!settings_->rulerVisible);
    // The hint is shown only when the ruler is switched on.
    if (!settings_->rulerVisible)
        return;
    if (const AppLocalizations* t = findAppTexts(this))
        showToast(t->inkRulerTouchHint(), false, kRulerToastMs);
}

// Gives the button that refresh() shows for a tool. Without pen input the pen has none, so callers
// must expect null, and text is the first of its two buttons.
ToolButton* InkToolbar::toolButton(InkTool tool) const
{
    const bool penInput = settings_->penInput;
    switch (tool) {
    case InkTool::pen:
        return penInput ? pen_ : nullptr;
    case InkTool::highlighter:
        return highlighter_;
    case InkTool::eraser:
        return eraser_;
    case InkTool::lasso:
        return lasso_;
    case InkTool::hand:
        return hand_;
    case InkTool::text:
        return penInput ? textLast_ : textFirst_;
    }
    return nullptr;
}

// Lists the controls of the row from left to right. Gaps are left out because they are no buttons,
// and the swatches, which sit in a box of their own, are inserted at the place of that box. In
// compact form the palette button is outside the row and so not in the list.
QList<QWidget*> InkToolbar::toolRowControls() const
{
    QList<QWidget*> controls;
    for (int i = 0; i < rowLayout_->count(); ++i) {
        QWidget* widget = rowLayout_->itemAt(i)->widget();
        // isHidden() tells only whether the widget itself was hidden, so the list is also right
        // while the toolbar is not on screen.
        if (widget && !widget->isHidden() && qobject_cast<QAbstractButton*>(widget))
            controls << widget;
        else if (widget == swatchBox_ && !widget->isHidden())
            for (ToolbarSwatch* swatch : swatches_)
                controls << swatch;
    }
    return controls;
}

// The card is the widget without the room for shadows: a toolbar 400 wide has a card 388 wide that
// starts at x = 6.
QRectF InkToolbar::cardRect() const
{
    return QRectF(rect()).marginsRemoved(QMarginsF(kShadowRoom));
}

// Sets the buttons from the settings and may be called at any time. Without texts it changes
// nothing; the call made when the toolbar is shown or gets a new parent then does the work.
void InkToolbar::refresh()
{
    const AppLocalizations* t = findAppTexts(this);
    if (!t)
        return;
    const InkToolSettings& s = *settings_;
    const auto setTool = [&](ToolButton* button, InkTool tool, bool shown) {
        button->setVisible(shown);
        button->setSelected(s.tool == tool);
        button->setToolTip(labelWithShortcut(inkToolName(*t, tool), toolShortcutText(tool)));
        // The pen's caption names its current type, while the tooltip still names the tool and its
        // shortcut.
        button->setCaption(tool == InkTool::pen ? penTypeName(*t, s.penType) : inkToolName(*t, tool));
        button->setCompact(compact_);
    };
    // The icon painter runs later, so it takes a copy of the colour; a changed colour reaches the
    // icon through the next refresh().
    const qint64 penColor = s.penColor;
    const IconPainter textIcon = glyphIconPainter(material_icons::textFields, [penColor](const QWidget*) {
        return QColor::fromRgba(static_cast<QRgb>(penColor));
    });
    for (ToolButton* text : {textFirst_, textLast_})
        text->setIcon(textIcon, 28);
    pen_->setIcon(toolIconPainter(InkTool::pen, s.penType, s.penColor), 28);
    highlighter_->setIcon(toolIconPainter(InkTool::highlighter, InkPenType::fountain, s.highlighterColor), 28);
    eraser_->setIcon(toolIconPainter(InkTool::eraser, InkPenType::fountain, std::nullopt), 28);
    lasso_->setIcon(toolIconPainter(InkTool::lasso, InkPenType::fountain, std::nullopt), 28);
    hand_->setIcon(glyphIconPainter(material_icons::panTool), 26);

    setTool(textFirst_, InkTool::text, !s.penInput);
    setTool(pen_, InkTool::pen, s.penInput);
    setTool(highlighter_, InkTool::highlighter, true);
    setTool(eraser_, InkTool::eraser, true);
    setTool(lasso_, InkTool::lasso, true);
    setTool(hand_, InkTool::hand, true);
    setTool(textLast_, InkTool::text, s.penInput);
    ruler_->setVisible(s.penInput);
    ruler_->setSelected(s.rulerVisible);
    ruler_->setToolTip(t->inkRuler());
    ruler_->setCaption(t->inkRuler());
    ruler_->setCompact(compact_);

    const bool textTool = s.tool == InkTool::text;
    fontGap_->setVisible(textTool);
    font_->setVisible(textTool);
    if (textTool) {
        QColor ink = appThemeOrLight(this).scheme.onSurface;
        // The label is drawn in the chosen font and weight, so the button doubles as a sample.
        font_->setLabel(textFontName(*t, s.textFont), textStyleFor(s.textFont, ink.rgba(), 15, s.textBold).font());
    }
    font_->setToolTip(t->inkTextFont());
    options_->setToolTip(t->inkToolOptions());
    options_->setAccessibleName(t->inkToolOptions());
    finger_->setVisible(s.touchSetup);
    finger_->setSelected(s.fingerDrawing);
    // The tooltip names what a click would do, not the current state: while finger drawing is on,
    // it offers pen-only writing.
    finger_->setToolTip(s.fingerDrawing ? t->inkWritePenOnly() : t->inkWriteWithFingers());
    finger_->setAccessibleName(finger_->toolTip());
    moreColors_->setToolTip(t->inkMoreColors());
    moreColors_->setAccessibleName(t->inkMoreColors());
    refreshSwatches();
    undoRedo_->retranslate();
    refreshZoom();
    // This comes after the captions, the compact form and the swatches are set, because they can
    // change the height the row asks for.
    scroll_->setFixedHeight(row_->sizeHint().height());
}

// Keeps the existing swatches if count, colours and labels still match, and builds new ones
// otherwise. Comparing the labels makes a change of language rebuild them too.
void InkToolbar::refreshSwatches()
{
    const AppLocalizations* t = findAppTexts(this);
    if (!t)
        return;
    const std::vector<qint64> colors = toolbarSwatchColors(*settings_);
    bool same = qsizetype(colors.size()) == swatches_.size();
    for (qsizetype i = 0; same && i < swatches_.size(); ++i)
        same = swatches_[i]->color() == colors[size_t(i)] && swatches_[i]->text() == t->inkColorNumber(int(i) + 1);
    if (!same) {
        // A swatch may be the one whose tap got us here: it goes once its signal returned.
        for (ToolbarSwatch* old : std::as_const(swatches_)) {
            swatchLayout_->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        swatches_.clear();
        for (size_t i = 0; i < colors.size(); ++i) {
            const qint64 color = colors[i];
            auto* swatch = new ToolbarSwatch(t->inkColorNumber(int(i) + 1), color, swatchBox_);
            connect(swatch, &QAbstractButton::clicked, this, [this, color] { settings_->chooseSwatchColor(color); });
            swatchLayout_->addWidget(swatch);
            swatches_ << swatch;
        }
    }
    // The selection can change while the colours stay the same, so it is set for kept and new
    // swatches alike.
    for (ToolbarSwatch* swatch : std::as_const(swatches_))
        swatch->setSelected(toolbarSwatchSelected(*settings_, swatch->color()));
}

void InkToolbar::refreshZoom()
{
    // Without a viewport the zoom counts as 1, which shows 100% and disables the button.
    const double zoom = viewport_ ? viewport_->zoom : 1.0;
    fit_->setEnabled(fitPageEnabled(zoom));
    fit_->setLabel(compact_ ? QString() : zoomPercentText(zoom));
    if (const AppLocalizations* t = findAppTexts(this)) {
        fit_->setToolTip(t->inkFitPage());
        fit_->setAccessibleName(t->inkFitPage());
    }
}

void InkToolbar::updateCompact()
{
    // A toolbar without a parent is its own window, and its width then says nothing about a
    // screen, so it stays in the full form.
    const bool compact = window() != this && window()->width() < kCompactWidth;
    if (compact == compact_)
        return;
    // The new form must be stored first because placeMoreColors() and refresh() both read it.
    compact_ = compact;
    placeMoreColors();
    refresh();
    placeToast();
}

void InkToolbar::placeMoreColors()
{
    // A narrow window leaves room for the tools only: the swatches and the palette button would
    // sit past the right edge of the tool row, which scrolls without showing that it does. The
    // palette button then stays in sight beside undo and redo, so the colour can still change.
    const bool pinned = moreColors_->parentWidget() == this;
    // The button's parent tells where it stands now, so there is no separate flag to keep in step.
    if (pinned == compact_)
        return;
    if (compact_) {
        rowLayout_->removeWidget(moreColors_);
        moreColors_->setParent(this);
        // Inserting at the index of undo and redo puts the button directly to their left.
        layout_->insertWidget(layout_->indexOf(undoRedo_), moreColors_, 0, Qt::AlignVCenter);
    } else {
        layout_->removeWidget(moreColors_);
        moreColors_->setParent(row_);
        // One place after the swatch box is where the constructor had put it.
        rowLayout_->insertWidget(rowLayout_->indexOf(swatchBox_) + 1, moreColors_);
    }
    // setParent() hides a widget, so it has to be shown again after either move.
    moreColors_->show();
}

void InkToolbar::showToast(const QString& title, bool hint, int milliseconds)
{
    QWidget* overlay = window();
    // The toolbar may have moved to another window since the last toast; the old window then loses
    // the event filter and the old toast goes. The same test sets things up for the first toast.
    if (overlay != overlay_) {
        if (overlay_)
            overlay_->removeEventFilter(this);
        delete toast_;
        overlay_ = overlay;
        overlay_->installEventFilter(this);
    }
    if (!toast_)
        toast_ = new ToolToast(overlay_);
    toast_->setContent(title, hint);
    // The timer must run before placeToast() is called, which does nothing while it is stopped.
    // Starting it again gives a new message its full time.
    toastTimer_->start(milliseconds);
    placeToast();
}

void InkToolbar::hideToast()
{
    // With the timer stopped, later moves and resizes do not bring the toast back.
    toastTimer_->stop();
    if (toast_)
        toast_->hide();
}

void InkToolbar::placeToast()
{
    // A running timer is the sign that a toast is due, so this can be called after any change of
    // geometry.
    if (!toast_ || !toastTimer_->isActive())
        return;
    // Only once the toolbar is laid out in the window: otherwise the toast takes no space.
    if (!overlay_ || overlay_ == this || !isVisible() || !testAttribute(Qt::WA_WState_Visible)) {
        toast_->hide();
        return;
    }
    const QRectF card = cardRect();
    // mapTo() needs overlay_ to be an ancestor of the toolbar. The toast starts 64 below the
    // card's bottom-left corner and is as wide as the card.
    const QPoint corner = mapTo(overlay_, card.bottomLeft().toPoint());
    const int height = toast_->sizeHint().height();
    toast_->setGeometry(corner.x(), corner.y() + kToastOffset, int(card.width()), height);
    toast_->show();
    // Other children of the window may lie above the toast, so it is brought to the front.
    toast_->raise();
}

void InkToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    paintCardShadows(painter, card, kCardRadius, this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appThemeOrLight(this).scheme.surfaceContainerLowest);
    painter.drawRoundedRect(card, kCardRadius, kCardRadius);
}

void InkToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateCompact();
    placeToast();
}

void InkToolbar::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeToast();
}

void InkToolbar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The final window, and with it the texts and the theme, may be known only now, so form and
    // content are brought up to date before a toast is placed.
    updateCompact();
    refresh();
    placeToast();
}

void InkToolbar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The timer goes on running, so a toast with time left returns if the toolbar is shown again
    // soon.
    if (toast_)
        toast_->hide();
}

void InkToolbar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        refresh();
        break;
    case QEvent::ParentChange:
        // The toast belongs to the overlay of the window the toolbar sits in.
        hideToast();
        // The new window may have another width.
        updateCompact();
        refresh();
        break;
    default:
        break;
    }
}

bool InkToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        // The tool row only scrolls sideways: a plain wheel turn scrolls it too.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        // Pixel deltas win over wheel angles, and sideways movement wins over vertical. One usual
        // wheel step of 120 becomes 48 pixels.
        const double delta = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y())
                                              : (angle.x() != 0 ? angle.x() : angle.y()) / 120.0 * 48;
        QScrollBar* bar = scroll_->horizontalScrollBar();
        // Turning the wheel down gives -48, and subtracting that moves the row 48 further to the
        // right. setValue() keeps the result within the bar's range.
        bar->setValue(bar->value() - int(std::lround(delta)));
        // The event ends here, so the scroll area does not handle the same turn again.
        return true;
    }
    // The window can change its width without the toolbar changing size, so its resizes are
    // watched as well. The event is still passed on to the window.
    if (watched == overlay_ && event->type() == QEvent::Resize) {
        updateCompact();
        placeToast();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brivane
