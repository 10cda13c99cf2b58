/*
 * Edits one text box in place on the canvas, with the controller holding the only authoritative
 * copy of it. Typing and dragging write to the controller's edited box, and relayout() reads that
 * box back to style, size and place the widget. Most paths first check that the edited box still
 * has this editor's id, since the controller may have moved on to another one. Changes restart a
 * single-shot timer that saves a draft, and finish() stops it and commits. An application-wide
 * event filter watches for the presses that end typing.
 */
#include "app/ink/canvas/text_box_editor.h"

#include "app/ink/canvas/canvas_text_boxes.h"
#include "app/ink/toolbar/ink_toolbar.h"
#include "app/l10n/app_localizations.h"
#include "app/notebook/text_box_layout.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_fonts.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/icon_glyphs.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

constexpr int kButtonSize = 36;
constexpr int kIconSize = 20;
constexpr char16_t kMoveGlyph = icons::move;
constexpr char16_t kDeleteGlyph = icons::trash2;
constexpr char16_t kDoneGlyph = icons::check;

// Colours are stored as 0xAARRGGBB in a 64-bit integer, so an opaque colour stays positive; the
// casts take the low 32 bits. fromRgba() keeps the alpha byte, which the QColor constructor taking
// a QRgb would ignore.
QColor fromArgb(qint64 argb)
{
    return QColor::fromRgba(QRgb(quint32(argb)));
}

// The window's theme styles every text field: 13 pixels of padding (12 with focus), which leave
// a field one line high no room for its text, and the theme's text colour, which would win over
// the box's own colour in the palette. The field sets both for itself.
QString fieldStyleSheet(const QColor& text)
{
    return QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0; "
                          "color: rgba(%1, %2, %3, %4); }")
        .arg(text.red())
        .arg(text.green())
        .arg(text.blue())
        .arg(text.alpha());
}

// The toolbar's rounded surface.
class ToolbarSurface : public QWidget {
public:
    using QWidget::QWidget;
    // Plain data: assigning it does not repaint, so setLook() calls update() on the toolbar
    // afterwards.
    QColor surface{Qt::white};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(surface);
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

} // namespace

// A drag area: each step of the drag moves the box by the pointer's movement.
class TextBoxEditor::MoveHandle : public QWidget {
public:
    MoveHandle(TextBoxEditor* editor, QWidget* parent)
        : QWidget(parent)
        , editor_(editor)
    {
        setFixedSize(40, 40);
        setCursor(Qt::SizeAllCursor);
    }
    QColor color{Qt::black};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(color);
        paintIconGlyph(painter, rect(), components::iconFont(kIconSize), QString(QChar(kMoveGlyph)));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Global coordinates are needed because the handle travels with the editor: measured in
        // its own coordinates, the pointer would seem to stand still or jump back after each step.
        last_ = event->globalPosition();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const QPointF now = event->globalPosition();
        const QPointF delta = now - last_;
        // Advances even when moveBy() holds the box at the page's edge, so a drag past the edge is
        // not stored up and the box follows at once when the pointer turns back.
        last_ = now;
        editor_->moveBy(delta);
        event->accept();
    }

private:
    // Not owned. The handle sits in the editor's own widget tree, so the editor outlives it.
    TextBoxEditor* editor_;
    QPointF last_;
};

// Builds the toolbar and field, connects them and ends with a first relayout(). The controller and
// viewport are kept as references and must outlive the editor.
TextBoxEditor::TextBoxEditor(InkCanvasController& controller, InkViewport& viewport, QString boxId, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , viewport_(viewport)
    , boxId_(std::move(boxId))
{
    setObjectName(QStringLiteral("inkTextBoxEditor"));
    auto* toolbar = new ToolbarSurface(this);
    toolbar_ = toolbar;
    toolbar_->setFixedHeight(int(kTextToolbarHeight));
    auto* row = new QHBoxLayout(toolbar_);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    moveHandle_ = new MoveHandle(this, toolbar_);
    row->addWidget(moveHandle_);
    auto makeButton = [this, row](char16_t glyph) {
        auto* button = new QToolButton(toolbar_);
        button->setAutoRaise(true);
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setFont(components::iconFont(kIconSize));
        button->setText(QString(QChar(glyph)));
        button->setFocusPolicy(Qt::NoFocus); // the field keeps the keyboard
        row->addWidget(button);
        return button;
    };
    delete_ = makeButton(kDeleteGlyph);
    done_ = makeButton(kDoneGlyph);
    // relayout() reads the toolbar's width to size the whole editor, so the width has to be
    // settled once the buttons are in the row.
    toolbar_->adjustSize();

    field_ = new QTextEdit(this);
    field_->setObjectName(QStringLiteral("inkTextBoxField"));
    field_->setAcceptRichText(false);
    field_->setFrameShape(QFrame::NoFrame);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setLineWrapMode(QTextEdit::WidgetWidth);
    // QTextDocument has a margin of its own by default, which would push the text away from the
    // box's corner and add to the measured height.
    field_->document()->setDocumentMargin(0);
    field_->viewport()->setAutoFillBackground(false);
    field_->setAttribute(Qt::WA_TranslucentBackground);
    field_->setStyleSheet(fieldStyleSheet(Qt::black));
    // The text is filled in before textChanged is connected; otherwise opening a box would count
    // as an edit and start the draft timer.
    if (const auto& box = controller_.editedTextBox())
        field_->setPlainText(box->body);
    field_->moveCursor(QTextCursor::End);
    QObject::connect(field_, &QTextEdit::textChanged, this, [this] { onTextChanged(); });

    // Deleting goes through the ordinary commit, with the body emptied first.
    QObject::connect(delete_, &QToolButton::clicked, this, [this] {
        if (!controller_.editedTextBox())
            return;
        controller_.setEditedTextBody(QString());
        controller_.commitPendingTextEdit();
    });
    QObject::connect(done_, &QToolButton::clicked, this, [this] { finish(); });

    // The parent makes the timer findable by its object name. Being a member, it is destroyed
    // before the QObject base deletes its children and takes itself off that list, so it is not
    // deleted twice.
    draftTimer_.setParent(this);
    draftTimer_.setObjectName(QStringLiteral("inkTextDraftTimer"));
    draftTimer_.setSingleShot(true);
    draftTimer_.setTimerType(Qt::PreciseTimer); // never before the pause is over
    draftTimer_.setInterval(kDraftDelayMs);
    // The pause may end after the controller has turned to another box, which this editor must not
    // save.
    QObject::connect(&draftTimer_, &QTimer::timeout, this, [this] {
        if (const auto& box = controller_.editedTextBox(); box && box->id == boxId_)
            controller_.saveTextDraft();
    });
    field_->installEventFilter(this);
    // Presses anywhere in the application, seen before their target: one outside ends typing.
    qApp->installEventFilter(this);
    relayout();
}

// No filter has to be removed by hand: Qt drops a destroyed object from the event filters it was
// installed on, and child widgets go with their parent.
TextBoxEditor::~TextBoxEditor() = default;

// The colours and texts can change at any time after construction. The two casts hold because the
// constructor alone assigns these pointers, with exactly these types.
void TextBoxEditor::setLook(const AppLocalizations* texts, QColor accent, QColor surface, QColor onSurface)
{
    accent_ = accent;
    static_cast<ToolbarSurface*>(toolbar_)->surface = surface;
    static_cast<MoveHandle*>(moveHandle_)->color = onSurface;
    for (QToolButton* button : {delete_, done_}) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, onSurface);
        button->setPalette(palette);
    }
    field_->setPlaceholderText(texts ? texts->inkTextBoxHint() : QString());
    moveHandle_->setToolTip(texts ? texts->inkTextBoxDragToMove() : QString());
    delete_->setToolTip(texts ? texts->inkTextBoxDelete() : QString());
    done_->setToolTip(texts ? texts->inkTextBoxDone() : QString());
    toolbar_->update();
    update();
}

void TextBoxEditor::applyTextStyle(const PageTextBox& box, double scale)
{
    // relayout() comes here on every keystroke and pan, so the work is skipped unless something
    // that affects the look has changed. A new input to the styling must be added to this key, or
    // changes to it will not show.
    const auto key = std::make_tuple(scale, box.colorArgb, box.font, box.fontSize, box.bold);
    if (styledFor_ == key)
        return;
    styledFor_ = key;
    const TextBoxTextStyle style = textBoxTextStyle(box);
    // Qt wants points while the size is scaled in pixels: size 16 at scale 2 on a 96 dpi screen
    // gives 16 × 2 × 72 / 96 = 24 points, which is 32 pixels. The floor of 0.5 keeps the size
    // positive, as Qt requires.
    QFont font = style.font();
    // The field shows the text at the page's zoom: the box's size in page points times the scale.
    font.setPointSizeF(std::max(0.5, style.size * scale * 72.0 / std::max(1, logicalDpiY())));
    field_->setFont(font);
    field_->document()->setDefaultFont(font);
    QPalette palette = field_->palette();
    const QColor color = fromArgb(box.colorArgb);
    QColor hint = color;
    hint.setAlphaF(color.alphaF() * 0.4);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::PlaceholderText, hint);
    palette.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(palette);
    // A new style sheet re-polishes the field: only a new colour needs one, not a zoom step.
    const QString sheet = fieldStyleSheet(color);
    if (field_->styleSheet() != sheet)
        field_->setStyleSheet(sheet);
    // Lines 1.25 x the size apart, as the page lays the box out.
    settingText_ = true;
    // Changing the block format makes the document report a change. With settingText_ set,
    // onTextChanged() ignores it; otherwise a mere zoom step would start the draft timer and
    // re-enter relayout(). Paragraphs added later with Enter inherit the format.
    QTextCursor cursor(field_->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(style.lineHeight * scale, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
    settingText_ = false;
}

// The order matters: the font and line height decide how text wraps, the width decides how many
// lines there are, and only then can the height be measured. Hides the editor when its box is no
// longer the one being edited.
void TextBoxEditor::relayout()
{
    const std::optional<PageTextBox>& box = controller_.editedTextBox();
    if (!box || box->id != boxId_) {
        hide();
        return;
    }
    const double scale = viewport_.viewScale();
    applyTextStyle(*box, scale);
    const TextEditorPlacement placement = placeTextEditor(*box, viewport_);
    const int fieldWidth = std::max(1, int(std::ceil(placement.fieldWidth)));
    field_->setFixedWidth(fieldWidth);
    // Sets the wrap width on the document directly, so that the height read below is for this
    // width even if the field has not yet handled its resize.
    field_->document()->setTextWidth(fieldWidth);
    const double lineHeight = textBoxTextStyle(*box).lineHeight * scale;
    // At least one line high, so an empty box still shows its cursor and hint. Rounding up keeps
    // the last row of pixels from being cut off.
    const int fieldHeight = std::max(
        1, int(std::ceil(std::max(lineHeight, field_->document()->documentLayout()->documentSize().height()))));
    field_->setFixedHeight(fieldHeight);
    const int toolbarHeight = int(kTextToolbarHeight);
    // The two extra pixels leave one on each side of the field for the frame that paintEvent()
    // draws.
    const int width = std::max(fieldWidth, toolbar_->width()) + 2;
    const QPoint corner = placement.fieldTopLeft.toPoint();
    // Either way the field lands exactly on the box's corner. For a corner at (100, 200) with the
    // toolbar below, the editor goes to (99, 199) and the field to (1, 1) inside it. With the
    // toolbar above, the editor starts higher by the toolbar's height plus one, and the field's
    // offset makes up the same amount.
    if (placement.toolbarBelow) {
        field_->move(1, 1);
        toolbar_->move(1, fieldHeight + 2);
        setGeometry(corner.x() - 1, corner.y() - 1, width, fieldHeight + 2 + toolbarHeight);
    } else {
        toolbar_->move(1, 0);
        field_->move(1, toolbarHeight + 1);
        setGeometry(corner.x() - 1, corner.y() - toolbarHeight - 1, width, fieldHeight + 2 + toolbarHeight);
    }
    show();
    update();
}

void TextBoxEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor frame = accent_;
    frame.setAlphaF(0.6);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(Qt::NoBrush);
    // Growing by half a pixel puts the one-pixel pen on the centre of the pixels just outside the
    // field, so the line is sharp and lies in the margin left by relayout().
    painter.drawRect(QRectF(field_->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5));
}

// Only Escape is consumed. Presses are passed on even when they end typing, so the widget that was
// pressed still reacts.
bool TextBoxEditor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == field_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            finish();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
    case QEvent::TouchBegin: {
        // A press nobody takes travels up to the parents, as a new event each time with the
        // same time and place: the widget that received it first decides.
        const auto* input = static_cast<const QPointerEvent*>(event);
        const PressKey key{event->type(), input->timestamp(),
                           input->points().isEmpty() ? QPointF() : input->points().first().globalPosition()};
        if (lastPress_ == key)
            break;
        lastPress_ = key;
        if (endsTyping(watched))
            finish();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Says whether a press on this object should end typing. The walk up the parents returns false for
// the canvas and anything inside it, which includes this editor, and for the ink toolbar. A press
// inside a bottom sheet does not end typing either.
bool TextBoxEditor::endsTyping(const QObject* pressed) const
{
    const auto* widget = qobject_cast<const QWidget*>(pressed);
    const QWidget* canvas = parentWidget();
    if (!widget || !canvas || !isVisible() || widget->window() != window())
        return false; // menus, dialogs and other windows leave the box alone
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == canvas || qobject_cast<const InkToolbar*>(w))
            return false;
    }
    return !ModalBottomSheet::enclosing(const_cast<QWidget*>(widget));
}

// Can be called repeatedly: once the box is committed or replaced, it just stops the timer.
// Stopping first means no draft timeout is left pending after the commit.
void TextBoxEditor::finish()
{
    draftTimer_.stop();
    if (const auto& box = controller_.editedTextBox(); box && box->id == boxId_)
        controller_.commitPendingTextEdit();
}

void TextBoxEditor::onTextChanged()
{
    if (settingText_)
        return;
    // The body goes to the controller before relayout(), which works from the controller's box.
    // Each change restarts the pause: keys at 0, 400 and 800 ms lead to one draft at 1800 ms.
    controller_.setEditedTextBody(field_->toPlainText());
    draftTimer_.start();
    relayout(); // the field grows and shrinks with its lines
}

void TextBoxEditor::moveBy(QPointF viewDelta)
{
    const std::optional<PageTextBox>& box = controller_.editedTextBox();
    if (!box || box->id != boxId_)
        return;
    // The pointer moves in view pixels and the box in page units: 30 pixels at scale 2 move it by
    // 15. A step that the clamp cancels entirely returns early, with no notification and no timer
    // restart.
    const double scale = viewport_.viewScale();
    const QPointF corner = clampTextBoxCorner(QPointF(box->x, box->y) + viewDelta / scale, viewport_.pageSize);
    if (corner == QPointF(box->x, box->y))
        return;
    // A copy is changed and handed over whole, because box refers to the controller's own state.
    PageTextBox moved = *box;
    moved.x = corner.x();
    moved.y = corner.y();
    draftTimer_.start();
    controller_.updateEditedTextBox(std::move(moved)); // notifies: the canvas moves the editor
}

} // namespace brivane
