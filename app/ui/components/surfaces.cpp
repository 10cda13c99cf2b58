/*
 * Paints rounded cards whose fill and border colours pass through colour transitions. The colour
 * setters of SurfaceCard store a choice and call restyle(), which gives the transitions their
 * targets; paintEvent() then draws whatever value they hold. SectionCard fills the base card's
 * single content slot with a column of header row and body. Each class has its own private,
 * non-virtual restyle(), so SectionCard's event handlers call theirs first and reach the base one
 * through the base handler.
 */
#include "app/ui/components/surfaces.h"

#include "app/ui/components/card_styles.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brivane {

using namespace components;

namespace {

constexpr int kColorMs = 200;

QPainterPath roundedShape(const QRectF& box, double radius)
{
    QPainterPath path;
    // Caps the radius at half the shorter side: a box of 99 by 39 with radius 40 is drawn with
    // 19.5, which gives round ends.
    const double r = std::min(radius, std::min(box.width(), box.height()) / 2);
    path.addRoundedRect(box, r, r);
    return path;
}

} // namespace

SurfaceCard::SurfaceCard(QWidget* content, QWidget* parent)
    : QAbstractButton(parent)
    , layout_(new QVBoxLayout(this))
    , fill_(new ColorTransition(this, kColorMs))
    , line_(new ColorTransition(this, kColorMs))
{
    layout_->setContentsMargins(16, 16, 16, 16);
    layout_->setSpacing(0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    if (content)
        setContent(content);
    restyle();
}

void SurfaceCard::setContent(QWidget* content)
{
    // Without this check, passing the current content again would delete the very widget being
    // set. Null is accepted and leaves the card empty.
    if (content_ == content)
        return;
    delete content_;
    content_ = content;
    if (content)
        layout_->addWidget(content);
    updateGeometry();
}

void SurfaceCard::setPadding(const QMargins& padding)
{
    layout_->setContentsMargins(padding);
}

void SurfaceCard::setBackground(std::optional<QColor> color)
{
    background_ = color;
    restyle();
}

void SurfaceCard::setBorderColor(std::optional<QColor> color)
{
    border_ = color;
    restyle();
}

void SurfaceCard::setRadius(double radius)
{
    radius_ = radius;
    // Only the shadow takes the radius from the style; the shape reads it when painted.
    if (shadow_)
        restyle();
    update();
}

void SurfaceCard::setTappable(bool tappable)
{
    // The flag is also checked in hitButton(), keyPressEvent() and paintEvent(), so a card that is
    // not tappable ignores presses and shows no ink or focus ring.
    tappable_ = tappable;
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void SurfaceCard::setShadow(bool shadow)
{
    shadow_ = shadow;
    restyle();
}

void SurfaceCard::setGradient(std::optional<QLinearGradient> gradient)
{
    gradient_ = std::move(gradient);
    // Object mode reads the gradient's points as fractions of the painted shape: from (0, 0) to
    // (0, 1) runs top to bottom at any card size.
    if (gradient_)
        gradient_->setCoordinateMode(QGradient::ObjectMode);
    update();
}

QColor SurfaceCard::shownBackground() const
{
    // This is the value being painted now, which can differ from the colour last set while a
    // transition runs.
    return fill_->value();
}

QColor SurfaceCard::shownBorder() const
{
    return line_->value();
}

void SurfaceCard::restyle()
{
    const AppPalette& palette = appPaletteOf(this);
    fill_->setTarget(background_.value_or(palette.cardSurface));
    line_->setTarget(border_.value_or(palette.line));
    if (shadow_) {
        // One effect is created and then updated on later calls. The card owns it once it is
        // installed, so the pointer has to be reset when the effect is removed below.
        if (!shadowEffect_) {
            shadowEffect_ = new SoftShadowEffect(this);
            setGraphicsEffect(shadowEffect_);
        }
        const AppTheme* theme = appThemeOf(this);
        QColor color = palette.shadow;
        color.setAlphaF(theme && theme->dark ? 0.35f : 0.045f);
        shadowEffect_->setShadow(color, QPointF(0, 4), 16, radius_);
    } else if (shadowEffect_) {
        setGraphicsEffect(nullptr); // deletes the effect
        shadowEffect_ = nullptr;
    }
}

QSize SurfaceCard::sizeHint() const
{
    return layout_->sizeHint();
}

QSize SurfaceCard::minimumSizeHint() const
{
    return layout_->minimumSize();
}

bool SurfaceCard::hasHeightForWidth() const
{
    return layout_->hasHeightForWidth();
}

int SurfaceCard::heightForWidth(int width) const
{
    return layout_->totalHeightForWidth(width);
}

void SurfaceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_);
    // A gradient replaces the background fill; the two are not layered.
    if (gradient_)
        painter.fillPath(shape, QBrush(*gradient_));
    else
        painter.fillPath(shape, fill_->value());
    painter.strokePath(shape, QPen(line_->value(), 1));
    if (tappable_) {
        const AppPalette& palette = appPaletteOf(this);
        paintInkOverlay(painter, shape, this, palette.title);
        if (ringsWholeCard())
            paintFocusRing(painter, shape, this, palette.control);
    }
}

void SurfaceCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QAbstractButton::changeEvent(event);
}

void SurfaceCard::showEvent(QShowEvent* event)
{
    restyle();
    QAbstractButton::showEvent(event);
}

void SurfaceCard::keyPressEvent(QKeyEvent* event)
{
    // Enter is handled here because the base class covers Space; returning early keeps the key
    // from going further.
    if (tappable_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool SurfaceCard::hitButton(const QPoint& pos) const
{
    // Refusing the hit lets a press on a plain card pass on to the widget around it.
    return tappable_ && QAbstractButton::hitButton(pos);
}

SectionCard::SectionCard(const QString& title, QWidget* body, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , column_(nullptr)
    , header_(new QHBoxLayout)
    , icon_(new QLabel)
    , iconGap_(new QWidget)
    , title_(new FitLineText(title, cardTitleStyle(appPaletteOf(this)), 1.0))
    , body_(body ? body : new QWidget)
{
    setRadius(18);
    setShadow(true);
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    header_->setContentsMargins(0, 0, 0, 0);
    header_->setSpacing(0);
    // An explicit hide keeps the icon and its gap hidden when the card is shown, until setIcon()
    // reveals them. The gap is a widget of its own so that it takes no room without an icon.
    icon_->hide();
    icon_->setFont(iconFont(20));
    iconGap_->setFixedWidth(10);
    iconGap_->hide();
    header_->addWidget(icon_);
    header_->addWidget(iconGap_);
    title_->setObjectName(QStringLiteral("sectionCardTitle"));
    header_->addWidget(title_, 1);
    column_->addLayout(header_);
    column_->addWidget(body_, 0);
    setContent(content);
    restyle();
}

void SectionCard::setTitle(const QString& title)
{
    title_->setText(title);
}

QString SectionCard::title() const
{
    return title_->text();
}

void SectionCard::setIcon(char32_t glyph)
{
    icon_->setText(glyph ? glyphText(glyph) : QString());
    icon_->setVisible(glyph != 0);
    iconGap_->setVisible(glyph != 0);
}

void SectionCard::setTrailing(QWidget* trailing)
{
    delete trailing_;
    trailing_ = trailing;
    // The title has the row's only stretch, so an element added after it ends up at the right
    // edge.
    if (trailing)
        header_->addWidget(trailing);
}

void SectionCard::setHeaderGap(int gap)
{
    column_->setSpacing(gap);
}

void SectionCard::setExpand(bool expand)
{
    expand_ = expand;
    // Stretch and vertical policy change together, so that the body claims the spare height; its
    // horizontal policy is left alone.
    column_->setStretchFactor(body_, expand ? 1 : 0);
    body_->setSizePolicy(body_->sizePolicy().horizontalPolicy(),
                         expand ? QSizePolicy::Expanding : QSizePolicy::Preferred);
}

void SectionCard::restyle()
{
    const AppPalette& palette = appPaletteOf(this);
    // Inside a button the theme's style sheet would give the label the button's colour.
    icon_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.title.name(QColor::HexArgb)));
    // The title was given its style when it was built, so a new palette reaches it only through
    // this call.
    title_->setTextStyle(cardTitleStyle(palette));
}

void SectionCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    SurfaceCard::changeEvent(event);
}

void SectionCard::showEvent(QShowEvent* event)
{
    // The palette found in the constructor may differ from the one that applies where the card is
    // finally shown.
    restyle();
    SurfaceCard::showEvent(event);
}

} // namespace brivane
