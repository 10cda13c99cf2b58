/*
 * Shows short notices one at a time near the bottom of a window and queues the rest in order of
 * arrival. showNext() moves a request from the queue into current_, fills the label and button,
 * places the bar and starts the timer. Timeout, action, hideCurrent() and clear() all end in
 * close(), which reports the reason and schedules the next notice. showing_ tells whether current_
 * is valid.
 */
#include "platform/widgets/snack_bar_host.h"

#include "platform/widgets/themed_button.h"
#include "platform/widgets/widget_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace brivane {

namespace {

constexpr int kShadowMargin = 10; // room around the bar for its shadow
constexpr int kWindowMargin = 16; // distance from the window's edges
constexpr int kAnchorGap = 8;     // distance from a widget the bar stands above
constexpr int kMaxWidth = 600;
constexpr double kRadius = 14;

} // namespace

SnackBarHost::SnackBarHost(QWidget* window)
    : QWidget(window)
    , timer_(new QTimer(this))
    , text_(new QLabel(this))
    , action_(new ThemedButton(QString(), ThemedButton::Kind::text, this))
{
    timer_->setObjectName(QStringLiteral("snackBarTimer"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { close(SnackBarClosedReason::timeout); });
    connect(action_, &QPushButton::clicked, this, [this] {
        if (!showing_)
            return;
        // Runs while the notice is still current, so currentMessage() answers its text inside the
        // callback.
        if (current_.onAction)
            current_.onAction();
        close(SnackBarClosedReason::action);
    });
    // The action is reachable with Tab but never takes the focus away from the screen by itself.
    action_->setFocusPolicy(Qt::TabFocus);
    // Keeps Enter in a dialog from pressing this button as an auto-default one.
    action_->setAutoDefault(false);

    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kShadowMargin + 16, kShadowMargin + 6, kShadowMargin + 8, kShadowMargin + 6);
    layout->setSpacing(8);
    layout->addWidget(text_, 1);
    layout->addWidget(action_, 0, Qt::AlignVCenter);

    setAttribute(Qt::WA_TranslucentBackground);
    window->installEventFilter(this);
    hide();
}

void SnackBarHost::showSnackBar(SnackBarRequest request)
{
    queue_.push_back(std::move(request));
    if (!showing_)
        showNext();
}

void SnackBarHost::hideCurrent()
{
    if (showing_)
        close(SnackBarClosedReason::hidden);
}

void SnackBarHost::clear()
{
    // Emptied before close(), so the turn that close() schedules finds nothing to show. Waiting
    // notices go without a snackBarClosed signal.
    queue_.clear();
    if (showing_)
        close(SnackBarClosedReason::cleared);
}

QString SnackBarHost::currentMessage() const
{
    return showing_ ? current_.message : QString();
}

void SnackBarHost::showNext()
{
    if (queue_.empty())
        return;
    // Overwrites current_, so callers check showing_ first.
    current_ = std::move(queue_.front());
    queue_.pop_front();
    showing_ = true;

    const WidgetStyle& style = widgetStyleOf(this);
    text_->setText(current_.message);
    text_->setFont(style.textFont(14));
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, style.snackText);
    text_->setPalette(palette);
    action_->setText(current_.actionLabel);
    action_->setLabelColor(style.snackAction);
    action_->setVisible(!current_.actionLabel.isEmpty());

    // Comes after the text, font and button visibility are set, because the height for the given
    // width depends on them.
    place();
    show();
    raise();
    // A negative duration counts as 0 and closes the notice on a coming turn of the event loop.
    timer_->start(std::max(0, current_.durationMs));
    emit snackBarShown(current_.message);
}

void SnackBarHost::close(SnackBarClosedReason reason)
{
    timer_->stop();
    // Copied because current_ is cleared before the signal, whose handlers already find the host
    // idle.
    const QString message = current_.message;
    showing_ = false;
    current_ = {};
    hide();
    emit snackBarClosed(message, reason);
    // The next notice follows on the next turn of the event loop, so a handler of the signal
    // above can still queue or clear before it appears.
    QTimer::singleShot(0, this, [this] {
        // showSnackBar() called in between shows a notice at once, and this turn must not replace
        // it.
        if (!showing_)
            showNext();
    });
}

// The widget is larger than the visible bar by the shadow margin on each side. In a window 400 px
// wide the bar gets 368, the widget 388 at x = 6, and the bar itself starts at 16. In one 800 px
// high the bar ends at 784; a visible anchor at y = 700 lifts that to 692, and a lower anchor
// changes nothing.
void SnackBarHost::place()
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    const int available = window->width() - 2 * kWindowMargin;
    const int barWidth = std::max(120, std::min(kMaxWidth, available));
    const int width = barWidth + 2 * kShadowMargin;
    const int height = std::max(48 + 2 * kShadowMargin, layout()->heightForWidth(width));
    int bottom = window->height() - kWindowMargin;
    if (const QWidget* anchor = current_.above.data(); anchor && anchor->isVisible() && window->isAncestorOf(anchor))
        bottom = std::min(bottom, anchor->mapTo(window, QPoint(0, 0)).y() - kAnchorGap);
    setGeometry((window->width() - width) / 2, bottom + kShadowMargin - height, width, height);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && showing_)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::paintEvent(QPaintEvent*)
{
    const WidgetStyle& style = widgetStyleOf(this);
    QPainter painter(this);
    // Takes off the margin that place() added, so the bar lands exactly where it was computed.
    const QRectF bar = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    QColor shadow = style.shadow;
    shadow.setAlphaF(style.dark ? 0.4f : 0.18f);
    paintFloatingSurface(painter, bar, kRadius, style.snackBackground, shadow, QPointF(0, 3), 10);
}

} // namespace brivane
