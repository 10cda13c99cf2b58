#include "platform/widgets/card_dialog.h"

#include "platform/widgets/internal/scrim_overlay.h"
#include "platform/widgets/internal/window_compositing.h"
#include "platform/widgets/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

constexpr double kRadius = 24;
constexpr int kPadding = 24;
// The least room kept between the card and each side of the window it opens over.
constexpr int kWindowGap = 12;
// Below this the content is not narrowed further, whatever the window.
constexpr int kLeastContentWidth = 120;
constexpr char kWantedWidth[] = "cardWantedWidth";

// Every card fits the window it opens over: in a narrow window the content, the title and the
// actions are narrowed to fit, and the actions then stand one above the other.
void fitCardWithin(int windowWidth, QWidget* content, QLabel* title, QBoxLayout* actions)
{
    const int limit = std::max(kLeastContentWidth, windowWidth - 2 * (kWindowGap + kPadding));
    if (content) {
        const int wanted = content->property(kWantedWidth).toInt();
        if (wanted > 0)
            content->setFixedWidth(std::min(wanted, limit));
        else
            content->setMaximumWidth(limit);
    }
    title->setMaximumWidth(limit);
    // The actions side by side when they fit, else one above the other at the card's width.
    int row = 0;
    int buttons = 0;
    for (int i = 0; i < actions->count(); ++i) {
        if (QWidget* button = actions->itemAt(i)->widget()) {
            row += button->sizeHint().width();
            ++buttons;
        }
    }
    row += std::max(0, buttons - 1) * actions->spacing();
    actions->setDirection(row > limit ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    for (int i = 0; i < actions->count(); ++i)
        if (QWidget* button = actions->itemAt(i)->widget())
            button->setMaximumWidth(limit);
}

} // namespace

CardDialog::CardDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , title_(new QLabel(this))
    , body_(new QVBoxLayout)
    , actions_(new QHBoxLayout)
    , blended_(internal::translucentWindowsBlend())
{
    if (blended_)
        setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    title_->setWordWrap(true);
    title_->setTextFormat(Qt::PlainText);
    title_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kShadowMargin + kPadding, kShadowMargin + kPadding, kShadowMargin + kPadding,
                               kShadowMargin + 20);
    layout->setSpacing(16);
    layout->addWidget(title_);
    body_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(body_);
    actions_->setContentsMargins(0, 4, 0, 0);
    actions_->setSpacing(8);
    actions_->addStretch(1);
    layout->addLayout(actions_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CardDialog::~CardDialog()
{
    delete scrim_;
}

void CardDialog::setTitle(const QString& title)
{
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
}

QString CardDialog::title() const
{
    return title_->text();
}

void CardDialog::setContent(QWidget* content, int width)
{
    if (content_)
        content_->deleteLater();
    content_ = content;
    if (!content)
        return;
    // Kept on the content: the width it asked for, before a narrow window narrows it.
    content->setProperty(kWantedWidth, width);
    if (width > 0)
        content->setFixedWidth(width);
    body_->addWidget(content);
}

ThemedButton* CardDialog::appendAction(const QString& text, ThemedButton::Kind kind)
{
    auto* button = new ThemedButton(text, kind, this);
    if (kind == ThemedButton::Kind::filled && !hasDefault_) {
        button->setDefault(true);
        hasDefault_ = true;
    }
    actions_->addWidget(button);
    return button;
}

ThemedButton* CardDialog::addAction(const QString& text, ThemedButton::Kind kind, int result)
{
    ThemedButton* button = appendAction(text, kind);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

ThemedButton* CardDialog::addAction(const QString& text, ThemedButton::Kind kind, std::function<void()> handler)
{
    ThemedButton* button = appendAction(text, kind);
    connect(button, &QPushButton::clicked, this, [handler = std::move(handler)] {
        if (handler)
            handler();
    });
    return button;
}

void CardDialog::applyStyle()
{
    // A dialog is a window of its own, and under a style sheet Qt hands no font or palette on to
    // it or its content: the texts that choose none take those of the window the dialog opens
    // over, so they look like the texts inside that window.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        for (QWidget* widget : findChildren<QWidget*>()) {
            if (!widget->testAttribute(Qt::WA_SetFont))
                widget->setFont(owner->font());
            if (!widget->testAttribute(Qt::WA_SetPalette))
                widget->setPalette(owner->palette());
        }
    }
    const WidgetStyle& style = widgetStyleOf(this);
    title_->setFont(style.titleFont(24));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, style.title);
    palette.setColor(QPalette::Text, style.title);
    title_->setPalette(palette);
}

void CardDialog::showEvent(QShowEvent* event)
{
    applyStyle();
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        if (!scrim_)
            scrim_ = new internal::ScrimOverlay(owner);
        scrim_->show();
        scrim_->raise();
        fitCardWithin(owner->width(), content_, title_, actions_);
        adjustSize();
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void CardDialog::hideEvent(QHideEvent* event)
{
    if (scrim_)
        scrim_->hide();
    QDialog::hideEvent(event);
}

QRectF CardDialog::cardRect() const
{
    return QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

void CardDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (blended_)
        return;
    // Unblended, whatever lies outside the card would show black: the window is cut to the card.
    QPainterPath shape;
    shape.addRoundedRect(cardRect(), kRadius, kRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void CardDialog::paintEvent(QPaintEvent*)
{
    const WidgetStyle& style = widgetStyleOf(this);
    QPainter painter(this);
    const QRectF card = cardRect();
    if (!blended_) {
        painter.fillRect(rect(), style.surface);
        return;
    }
    QColor shadow = style.shadow;
    shadow.setAlphaF(style.dark ? 0.45f : 0.16f);
    paintFloatingSurface(painter, card, kRadius, style.surface, shadow, QPointF(0, 6), 20);
}

void CardDialog::reject()
{
    if (dismissible_)
        QDialog::reject();
}

} // namespace brivane
