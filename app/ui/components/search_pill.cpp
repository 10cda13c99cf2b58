/*
 * Draws a rounded pill with a search glyph and runs it either as one tappable button or as a frame
 * around a child line edit. The two children exist only in the field form, so a null field_ marks
 * the button form. No layout places them: place() sets their geometry on show and resize, and
 * restyle() hands them fonts and colours on show and palette change. Typing and clearing leave
 * through searchTextChanged, Return through searchSubmitted, and a tap through the inherited
 * clicked signal.
 */
#include "app/ui/components/search_pill.h"

#include "app/ui/components/card_styles.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/icon_glyphs.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

namespace brivane {

using namespace components;

namespace {

constexpr int kHeight = 42;
constexpr int kGlyphLeft = 16;
constexpr int kGlyph = 19;
constexpr int kGap = 12;

// The hint reads the same in the idle pill and in the emptied field, in a grey that keeps 4.5:1
// on the field's fill (thin grey text reads lighter than its colour once antialiased).
QFont hintFont(const AppPalette& palette)
{
    // Only the font is taken from this style, so the title colour passed in has no effect; the
    // hint's colour comes from hintColor().
    return interfaceStyle(14.5, 400, palette.title).font();
}

QColor hintColor(const AppPalette& palette)
{
    return palette.caption;
}

} // namespace

SearchPill::SearchPill(Form form, const QString& hint, QWidget* parent)
    : QAbstractButton(parent)
    , form_(form)
    , hint_(hint)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    if (form == Form::button) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(hint);
    } else {
        setFocusPolicy(Qt::NoFocus);
        field_ = new QLineEdit(this);
        field_->setObjectName(QStringLiteral("searchPillField"));
        field_->setFrame(false);
        field_->setPlaceholderText(hint);
        field_->setAttribute(Qt::WA_MacShowFocusRect, false);
        field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
        field_->installEventFilter(this);
        clear_ = new QToolButton(this);
        clear_->setObjectName(QStringLiteral("searchPillClear"));
        clear_->setAutoRaise(true);
        clear_->setCursor(Qt::PointingHandCursor);
        clear_->setText(glyphText(icons::x));
        clear_->hide();
        // textChanged fires for typed and programmatic changes alike, so the clear button also
        // follows a setText() from outside. textEdited fires only for the user's own edits, which
        // keeps such a setText() from being reported as a search.
        connect(field_, &QLineEdit::textChanged, this,
                [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
        connect(field_, &QLineEdit::textEdited, this, &SearchPill::searchTextChanged);
        connect(field_, &QLineEdit::returnPressed, this, [this] { emit searchSubmitted(field_->text()); });
        connect(clear_, &QToolButton::clicked, this, [this] {
            // clear() does not fire textEdited, so the empty text is reported by hand below;
            // textChanged still hides the button.
            field_->clear();
            emit searchTextChanged(QString());
        });
    }
    restyle();
}

void SearchPill::setHint(const QString& hint)
{
    hint_ = hint;
    if (field_)
        field_->setPlaceholderText(hint);
    else
        setAccessibleName(hint);
    update();
}

void SearchPill::setPillWidth(int width)
{
    // The same width again changes nothing; a new one lays the surrounding layout out anew, and
    // headers give their width on every arrangement (each scroll step of a screen, say).
    if (width == width_)
        return;
    width_ = width;
    if (width > 0)
        setFixedWidth(width);
    else {
        // setFixedWidth() pins the minimum and the maximum together, so releasing the width has to
        // reset both.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    updateGeometry();
}

QSize SearchPill::sizeHint() const
{
    return QSize(width_ > 0 ? width_ : 270, kHeight);
}

QSize SearchPill::minimumSizeHint() const
{
    // With no width set the pill may shrink to 16 + 19 + 12 + 40 = 87, the last 40 being room for
    // text.
    return QSize(width_ > 0 ? width_ : kGlyphLeft + kGlyph + kGap + 40, kHeight);
}

void SearchPill::restyle()
{
    if (!field_)
        return;
    const AppPalette& palette = appPaletteOf(this);
    field_->setFont(hintFont(palette));
    QPalette colors = field_->palette();
    colors.setColor(QPalette::Text, palette.title);
    colors.setColor(QPalette::PlaceholderText, hintColor(palette));
    colors.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(colors);
    clear_->setFont(iconFont(18));
    QPalette clearColors = clear_->palette();
    clearColors.setColor(QPalette::ButtonText, palette.caption);
    clear_->setPalette(clearColors);
}

void SearchPill::place()
{
    if (!field_)
        return;
    const int left = kGlyphLeft + kGlyph + kGap;
    const int clearSide = 32;
    // At width 270 the button sits at x 232, y 5, and the field runs from x 47 for 270 - 47 - 32 -
    // 8 = 183, ending 2 before the button. That room is kept while the button is hidden, so the
    // field's width does not jump when typing starts.
    clear_->setGeometry(width() - clearSide - 6, (height() - clearSide) / 2, clearSide, clearSide);
    field_->setGeometry(left, 0, std::max(0, width() - left - clearSide - 8), height());
}

void SearchPill::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    place();
}

void SearchPill::showEvent(QShowEvent* event)
{
    restyle();
    place();
    QAbstractButton::showEvent(event);
    // The focus waits for the next turn of the event loop, after this show event is done. With
    // field_ as the context object the call is dropped if the field is destroyed first.
    if (field_ && autofocus_)
        QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

void SearchPill::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QAbstractButton::changeEvent(event);
}

bool SearchPill::eventFilter(QObject* watched, QEvent* event)
{
    // The focus changes reach the child and not the pill, which therefore has to be told to
    // repaint.
    if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update(); // the border shows the focus
    return QAbstractButton::eventFilter(watched, event);
}

bool SearchPill::hitButton(const QPoint& pos) const
{
    // In the field form no point counts as a hit, so a press on the frame beside the line edit
    // never emits clicked().
    return form_ == Form::button && QAbstractButton::hitButton(pos);
}

void SearchPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    // The half-pixel inset centres a 1 px border on whole pixels; at height 42 the box is 41 high
    // and the ends are half circles of radius 20.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(shape, palette.field);
    const bool focused = field_ && field_->hasFocus();
    painter.strokePath(shape, QPen(focused ? palette.control : palette.line, focused ? 1.6 : 1));
    if (form_ == Form::button) {
        paintInkOverlay(painter, shape, this, palette.title);
        paintFocusRing(painter, shape, this, palette.control);
    }
    painter.setPen(palette.caption);
    paintIconGlyph(painter, QRectF(kGlyphLeft, 0, kGlyph, height()), iconFont(kGlyph), glyphText(icons::search));
    if (form_ == Form::button) {
        const QFont hint = hintFont(palette);
        const double left = kGlyphLeft + kGlyph + kGap;
        const QRectF text(left, 0, std::max(0.0, width() - left - 16), height());
        painter.setFont(hint);
        painter.setPen(hintColor(palette));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(hint).elidedText(hint_, Qt::ElideRight, text.width()));
    }
}

} // namespace brivane
