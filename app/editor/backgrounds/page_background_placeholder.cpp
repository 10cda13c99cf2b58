/*
 * Draws a turning ring or a centred message over a page, according to the status it reads from a
 * background layer. Layer notifications and the show event both lead to one function that starts
 * or stops the spin timer and asks for a repaint; painting then reads the status afresh. After
 * construction, the layer is reached only through a check of its lifetime token, because the raw
 * pointer cannot tell whether the layer still exists.
 */
#include "app/editor/backgrounds/page_background_placeholder.h"

#include "app/l10n/app_texts_scope.h"
#include "app/ui/theme/app_theme.h"

#include <QPainter>
#include <QPen>

namespace brivane {

namespace {

constexpr int kSpinIntervalMs = 16;
// A full turn takes 360 / 12 = 30 steps of 16 ms, about 480 ms.
constexpr int kSpinStepDegrees = 12;
constexpr int kSpinArcDegrees = 270;

} // namespace

PageBackgroundPlaceholder::PageBackgroundPlaceholder(PageBackgroundLayer* layer, QWidget* parent)
    : QWidget(parent)
    , layer_(layer)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    spinTimer_.setInterval(kSpinIntervalMs);
    connect(&spinTimer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + kSpinStepDegrees) % 360;
        // Only the ring moves: repainting the whole see-through page would repaint the canvas
        // under it on every step.
        const QRect ring(width() / 2 - kSpinnerSize / 2 - 2, height() / 2 - kSpinnerSize / 2 - 2, kSpinnerSize + 4,
                         kSpinnerSize + 4);
        update(ring);
    });
    if (layer_) {
        // With a null layer the token stays empty, and an empty weak_ptr counts as expired, so
        // liveLayer() returns null in that case too.
        layerLifetime_ = layer_->lifetime();
        listener_ = layer_->addListener([this] { follow(); });
    }
}

PageBackgroundPlaceholder::~PageBackgroundPlaceholder()
{
    if (PageBackgroundLayer* layer = liveLayer())
        layer->removeListener(listener_);
}

PageBackgroundLayer* PageBackgroundPlaceholder::liveLayer() const
{
    return layerLifetime_.expired() ? nullptr : layer_;
}

PageBackgroundLayer::Status PageBackgroundPlaceholder::shownStatus() const
{
    const PageBackgroundLayer* layer = liveLayer();
    return layer ? layer->status() : PageBackgroundLayer::Status::none;
}

void PageBackgroundPlaceholder::follow()
{
    // The ring turns only while it is seen.
    const bool spin = isVisible() && shownStatus() == PageBackgroundLayer::Status::loading;
    // Starting a running QTimer restarts its interval, so repeated notifications would hold the
    // ring back without the isActive() test.
    if (spin && !spinTimer_.isActive())
        spinTimer_.start();
    else if (!spin)
        spinTimer_.stop();
    update();
}

void PageBackgroundPlaceholder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A status change that arrived while hidden did not start the timer, so it is looked at again
    // here.
    follow();
}

void PageBackgroundPlaceholder::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    spinTimer_.stop();
}

void PageBackgroundPlaceholder::paintEvent(QPaintEvent*)
{
    const PageBackgroundLayer::Status status = shownStatus();
    if (status != PageBackgroundLayer::Status::loading && status != PageBackgroundLayer::Status::unavailable)
        return;
    const AppTheme& theme = appThemeOrLight(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (status == PageBackgroundLayer::Status::loading) {
        QPen pen(theme.scheme.primary, kSpinnerStroke);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // The stroke stays inside the 28 x 28 square.
        const double inset = kSpinnerStroke / 2.0;
        const QRectF square(width() / 2.0 - kSpinnerSize / 2.0, height() / 2.0 - kSpinnerSize / 2.0, kSpinnerSize,
                            kSpinnerSize);
        // drawArc counts in sixteenths of a degree, counter-clockwise when positive; the minus
        // sign makes the ring turn clockwise. At angle 12 the arc starts at -192 and spans 4320.
        painter.drawArc(square.adjusted(inset, inset, -inset, -inset), -angle_ * 16, kSpinArcDegrees * 16);
        return;
    }
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const TextStyle style = theme.text.bodyMedium.withColor(theme.scheme.onSurfaceVariant);
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, texts->inkFileNotAvailable());
}

} // namespace brivane
