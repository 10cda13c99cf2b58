/*
 * Paints toggle chips and keeps the selection of a wrapping group of them. A chip turns mouse
 * input into either a click or a long press, and blends its colours by the progress of its
 * selection animation. Inside a group the chip does not flip itself: its click goes to the group,
 * which sets the checked states and then signals the change. Those states live only in the chips,
 * so the group reads its selection back from them whenever it is needed.
 */
#include "platform/widgets/chips.h"

#include "platform/widgets/flow_layout.h"
#include "platform/widgets/icon_glyphs.h"
#include "platform/widgets/internal/toggle_animation.h"
#include "platform/widgets/widget_style.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace brivane {

namespace {

constexpr double kLabelPixels = 14;
constexpr double kIconPixels = 18;
constexpr int kPaddingX = 10;
constexpr int kPaddingY = 6;
constexpr int kIconGap = 6;
constexpr double kDotPixels = 10;
constexpr int kLongPressMs = 500;

QFont chipFont(const WidgetStyle& style, bool selected)
{
    return style.textFont(kLabelPixels, selected ? 600 : 500);
}

} // namespace

ChipButton::ChipButton(const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , selection_(std::make_unique<internal::ToggleAnimation>(this, 200))
    , longPress_(new QTimer(this))
{
    setText(label);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Repaints the chip when the pointer enters or leaves, which keeps the hover tint in
    // paintEvent current.
    setAttribute(Qt::WA_Hover);
    longPress_->setObjectName(QStringLiteral("chipLongPressTimer"));
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    // A press dragged off the chip is no longer down, so it does not count as held. The flag is
    // needed besides setDown(false): moving the pointer within the chip sets it down again, and
    // the release would then click.
    connect(longPress_, &QTimer::timeout, this, [this] {
        if (!isDown())
            return;
        longPressFired_ = true;
        setDown(false);
        emit longPressed();
    });
}

ChipButton::~ChipButton() = default;

void ChipButton::setIconGlyph(const QString& glyph)
{
    glyph_ = glyph;
    // A glyph adds 24 px (18 + 6) to the size hint, so the layout must ask for it again.
    updateGeometry();
    update();
}

void ChipButton::setDotColor(std::optional<QColor> color)
{
    dot_ = color;
    updateGeometry();
    update();
}

QSize ChipButton::sizeHint() const
{
    // Measured at the selected weight, so that selecting a chip never reflows its row.
    const QFontMetricsF metrics(chipFont(widgetStyleOf(this), true));
    double width = metrics.horizontalAdvance(text()) + 2 * kPaddingX + 2;
    if (!glyph_.isEmpty())
        width += kIconPixels + kIconGap;
    else if (dot_)
        width += kDotPixels + kIconGap;
    // 14 * 1.45 = 20.3 rounds up to 21; with 12 of padding and 2 of border the chip is 35 px high.
    const int height = static_cast<int>(std::ceil(kLabelPixels * 1.45)) + 2 * kPaddingY + 2;
    return QSize(static_cast<int>(std::ceil(width)), height);
}

void ChipButton::checkStateSet()
{
    selection_->setOn(isChecked(), isVisible());
    update();
}

// With auto toggle off a click still emits clicked(), but the checked state is unchanged when the
// handler runs.
void ChipButton::nextCheckState()
{
    if (autoToggle_)
        QAbstractButton::nextCheckState();
}

void ChipButton::mousePressEvent(QMouseEvent* event)
{
    longPressFired_ = false;
    QAbstractButton::mousePressEvent(event);
    // Only the base class decides whether this press counts, so its handler runs first; a right
    // click leaves the chip up and starts no timer.
    if (isDown())
        longPress_->start();
}

void ChipButton::mouseReleaseEvent(QMouseEvent* event)
{
    longPress_->stop();
    if (longPressFired_) {
        longPressFired_ = false;
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void ChipButton::paintEvent(QPaintEvent*)
{
    const WidgetStyle& style = widgetStyleOf(this);
    const double t = selection_->value();
    // Blends each channel linearly: t = 0 gives the unselected colour, t = 1 the selected one.
    const auto mix = [t](const QColor& off, const QColor& on) {
        return QColor::fromRgbF(
            off.redF() + (on.redF() - off.redF()) * t, off.greenF() + (on.greenF() - off.greenF()) * t,
            off.blueF() + (on.blueF() - off.blueF()) * t, off.alphaF() + (on.alphaF() - off.alphaF()) * t);
    };
    QColor fill = mix(style.surface, style.primary);
    QColor border = mix(style.fieldLine, style.primary);
    QColor label = mix(style.title, style.onPrimary);
    QColor icon = mix(style.secondaryText, style.onPrimary);
    if (!isEnabled()) {
        label.setAlphaF(0.38f);
        icon.setAlphaF(0.38f);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the 1 px border on whole pixels, so it stays sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    if (isEnabled() && (isDown() || underMouse())) {
        QColor overlay = label;
        overlay.setAlphaF(isDown() ? 0.12f : 0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawRoundedRect(box, radius, radius);
    }
    if (showsFocusRing(this)) {
        QColor ring = style.primary;
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
    }

    double x = kPaddingX + 1;
    // The glyph wins over the dot, and the advances match those in sizeHint(); change both
    // together.
    if (!glyph_.isEmpty()) {
        painter.setPen(icon);
        paintIconGlyph(painter, QRectF(x, 0, kIconPixels, height()), style.iconFont(kIconPixels), glyph_);
        x += kIconPixels + kIconGap;
    } else if (dot_) {
        // Ringed in the chip's fill, so the dot stays apart from a selected chip of its colour.
        painter.setPen(QPen(fill, 1.5));
        painter.setBrush(*dot_);
        painter.drawEllipse(QRectF(x, (height() - kDotPixels) / 2, kDotPixels, kDotPixels));
        x += kDotPixels + kIconGap;
    }
    const bool selected = isChecked();
    const QFont font = chipFont(style, selected);
    painter.setFont(font);
    painter.setPen(label);
    // At the hinted width a 40 px label gets 62 - 11 - 10 = 41 px, so it is elided only when the
    // layout makes the chip narrower.
    const QRectF textBox(x, 0, width() - x - kPaddingX, height());
    painter.drawText(textBox, Qt::AlignCenter, QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textBox.width()));
}

ChipGroup::ChipGroup(Mode mode, QWidget* parent)
    : QWidget(parent)
    , mode_(mode)
{
    new FlowLayout(this, 8, 8);
}

int ChipGroup::addChip(const QString& label, const QString& iconGlyph)
{
    auto* chip = new ChipButton(label, this);
    // Otherwise the chip would flip before onChipClicked() runs, and a newly clicked chip would
    // look already selected there.
    chip->setAutoToggle(false);
    chip->setIconGlyph(iconGlyph);
    // The handlers below capture this index; it stays right because chips are only ever appended.
    const int index = static_cast<int>(chips_.size());
    chips_.append(chip);
    layout()->addWidget(chip);
    connect(chip, &QAbstractButton::clicked, this, [this, index] { onChipClicked(index); });
    connect(chip, &ChipButton::longPressed, this, [this, index] { emit chipLongPressed(index); });
    return index;
}

int ChipGroup::currentIndex() const
{
    const QList<int> selected = selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first();
}

QList<int> ChipGroup::selectedIndexes() const
{
    QList<int> selected;
    for (int i = 0; i < chips_.size(); ++i) {
        if (chips_[i]->isChecked())
            selected.append(i);
    }
    return selected;
}

void ChipGroup::setSelectedIndexes(const QList<int>& indexes)
{
    for (int i = 0; i < chips_.size(); ++i) {
        // In choice mode {2, 0} selects chip 2 alone, and an index without a chip clears the
        // choice.
        const bool on = mode_ == Mode::choice ? (!indexes.isEmpty() && indexes.first() == i) : indexes.contains(i);
        chips_[i]->setChecked(on);
    }
}

void ChipGroup::onChipClicked(int index)
{
    const QList<int> before = selectedIndexes();
    if (mode_ == Mode::choice) {
        const bool wasSelected = chips_[index]->isChecked();
        if (wasSelected && !allowEmpty_)
            return;
        // With chip 1 selected, a click on chip 2 clears 1 and emits selectionChanged({2}), then
        // currentChanged(2). Clicking 2 again, where an empty choice is allowed, emits an empty
        // list and -1.
        setCurrentIndex(wasSelected ? -1 : index);
    } else {
        chips_[index]->setChecked(!chips_[index]->isChecked());
    }
    const QList<int> after = selectedIndexes();
    if (after == before)
        return;
    emit selectionChanged(after);
    if (mode_ == Mode::choice)
        emit currentChanged(currentIndex());
}

} // namespace brivane
