/*
 * Slides a content widget up from the bottom of a window, over a scrim, and reports a result code
 * once it has slid away. The animated fraction shown_ (0 hidden, 1 fully open) sets both the
 * scrim's opacity and the sheet's position, so opening, closing and turning back midway share one
 * path through place(). done() only starts the closing slide; finishClose() hides the sheet and
 * emits closed() when that slide ends.
 */
#include "platform/widgets/bottom_sheet.h"

#include "platform/widgets/internal/scrim_overlay.h"
#include "platform/widgets/widget_style.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace brivane {

namespace {

constexpr int kHandleArea = 32; // drag handle 32 x 4 at 14 from the top
constexpr int kBottomPadding = 16;
constexpr double kRadius = 24;
constexpr int kOpenMs = 250;
constexpr int kCloseMs = 200;

} // namespace

// The search starts at the parent, so a sheet passed in yields the sheet around it, if any, and
// not itself.
ModalBottomSheet* ModalBottomSheet::enclosing(QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* sheet = qobject_cast<ModalBottomSheet*>(w))
            return sheet;
    return nullptr;
}

bool ModalBottomSheet::anyOpenOver(const QWidget* window)
{
    if (!window)
        return false;
    const auto sheets = window->findChildren<ModalBottomSheet*>();
    return std::any_of(sheets.begin(), sheets.end(), [](const ModalBottomSheet* sheet) { return sheet->isOpen(); });
}

// The sheet deletes itself after closed(), so a caller must not use the returned pointer beyond
// that.
ModalBottomSheet* ModalBottomSheet::open(QWidget* window, QWidget* content)
{
    auto* sheet = new ModalBottomSheet(window);
    sheet->setDeleteWhenClosed(true);
    sheet->setContent(content);
    sheet->openSheet();
    return sheet;
}

ModalBottomSheet::ModalBottomSheet(QWidget* window)
    : QWidget(window)
    , scrim_(new internal::ScrimOverlay(window))
    , slide_(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    scrim_->hide();
    hide();
    connect(scrim_, &internal::ScrimOverlay::clicked, this, [this] {
        if (dismissible_)
            done(0);
    });
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toDouble();
        scrim_->setOpacity(shown_);
        place();
    });
    // Both slides end here, so open_ tells them apart. stop() does not emit finished, so a closing
    // slide that openSheet() interrupts never reaches finishClose().
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        if (!open_)
            finishClose();
    });
    // The sheet is in no layout of the window, so eventFilter() has to follow the window's
    // resizes.
    window->installEventFilter(this);
}

ModalBottomSheet::~ModalBottomSheet()
{
    // The scrim is the window's child, not the sheet's, so it would otherwise stay behind.
    delete scrim_;
}

void ModalBottomSheet::setContent(QWidget* content)
{
    // Setting the same widget again must not delete it; a different one replaces and frees the old
    // content.
    if (content_ && content_ != content)
        content_->deleteLater();
    content_ = content;
    if (content) {
        // Reparenting makes the sheet the owner and hides the widget, hence the show() after it.
        content->setParent(this);
        content->show();
    }
    place();
}

void ModalBottomSheet::openSheet()
{
    if (open_)
        return;
    open_ = true;
    scrim_->show();
    // The order matters: the scrim rises above the window's other children, then the sheet above
    // the scrim.
    scrim_->raise();
    show();
    raise();
    slide_->stop();
    slide_->setDuration(kOpenMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    // Starting from shown_ avoids a jump: a sheet reopened while closing at 0.4 rises from 0.4.
    slide_->setStartValue(shown_);
    slide_->setEndValue(1.0);
    slide_->start();
    place();
    // The keyboard goes to the first control of the content, else to the sheet (for Escape).
    QWidget* target = this;
    if (content_ && (content_->focusPolicy() & Qt::TabFocus)) {
        target = content_;
    } else if (content_) {
        for (QWidget* child : content_->findChildren<QWidget*>()) {
            if (child->isVisibleTo(content_) && (child->focusPolicy() & Qt::TabFocus)) {
                target = child;
                break;
            }
        }
    }
    target->setFocus(Qt::PopupFocusReason);
}

void ModalBottomSheet::done(int result)
{
    // A second call during the closing slide is ignored, so the first result is the one closed()
    // reports.
    if (!open_)
        return;
    open_ = false;
    result_ = result;
    slide_->stop();
    slide_->setDuration(kCloseMs);
    slide_->setEasingCurve(QEasingCurve::InCubic);
    slide_->setStartValue(shown_);
    slide_->setEndValue(0.0);
    slide_->start();
}

void ModalBottomSheet::finishClose()
{
    scrim_->hide();
    hide();
    emit closed(result_);
    // This runs inside a signal of slide_, a child of the sheet, so deletion has to wait for the
    // event loop.
    if (deleteWhenClosed_)
        deleteLater();
}

QRect ModalBottomSheet::sheetRect() const
{
    const QWidget* window = parentWidget();
    if (!window)
        return {};
    const int width = std::min(window->width(), kMaxWidth);
    // Wrapped text can need more height at the real width than its size hint says, so the larger
    // value counts.
    const int contentHeight = content_
        ? std::max(content_->sizeHint().height(), content_->hasHeightForWidth() ? content_->heightForWidth(width) : 0)
        : 0;
    // The sheet takes at most 9/16 of the window. In a window 800 high, content of 200 gives 32 +
    // 200 + 16 = 248, while content of 600 would give 648 and is cut to 450.
    const int height = std::min(kHandleArea + contentHeight + kBottomPadding, window->height() * 9 / 16);
    // Only the position is animated, not the height: at shown_ 0.5 a sheet of 248 in that window
    // has its top at 676 and its lower half below the edge.
    const int y = window->height() - static_cast<int>(height * shown_);
    return QRect((window->width() - width) / 2, y, width, height);
}

void ModalBottomSheet::place()
{
    const QRect sheet = sheetRect();
    setGeometry(sheet);
    if (content_)
        content_->setGeometry(0, kHandleArea, sheet.width(), sheet.height() - kHandleArea - kBottomPadding);
}

bool ModalBottomSheet::event(QEvent* event)
{
    // The content's layout asks its parent (this sheet, which has no layout) to lay it out again
    // when its size hint changes: rows added while the sheet is open need the sheet to grow.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

bool ModalBottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void ModalBottomSheet::keyPressEvent(QKeyEvent* event)
{
    // A sheet that is not dismissible passes Escape on like any other key.
    if (event->key() == Qt::Key_Escape && dismissible_) {
        done(0);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalBottomSheet::paintEvent(QPaintEvent*)
{
    const WidgetStyle& style = widgetStyleOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded top corners only: the bottom edge runs past the widget.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width(), height() + kRadius), kRadius, kRadius);
    painter.fillPath(shape, style.surface);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.controlMuted);
    // The handle spans 14 to 18 from the top and must stay inside kHandleArea, since the content
    // begins at 32 and is drawn over the sheet.
    painter.drawRoundedRect(QRectF((width() - 32) / 2.0, 14, 32, 4), 2, 2);
}

} // namespace brivane
