/*
 * Draws the tool option sheets' controls and wires their input. The value slider runs on an
 * integer track of kSteps steps, and two free functions convert between track position and value.
 * A thumb move goes through onSliderMoved to the callback, while setValue goes the other way with
 * the slider's signals blocked. An accessibility interface reports the value instead of the step.
 * The two preview boxes share one frame painter and read the tool settings through a borrowed
 * pointer when they paint, so the settings must outlive them.
 */
#include "app/ink/toolbar/option_controls.h"
#include "app/ink/ink_page_painting.h"

#include "app/ink/ink_tool_settings.h"
#include "app/ink/toolbar/toolbar_widgets.h"
#include "app/notebook/stroke_painter.h"
#include "app/notebook/text_box_layout.h"
#include "app/ui/components/label_style.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

constexpr double kPreviewHeight = 96;
constexpr double kPreviewRadius = 12;
constexpr double kPreviewPaddingX = 16;
constexpr double kFadeWidth = 24;

// The white sample box shared by the stroke and text samples: its outline and its clip.
QPainterPath paintPreviewFrame(QPainter& painter, const QWidget* widget)
{
    // The half-pixel inset puts the centre of the 1 px outline on pixel centres, so the line stays
    // sharp and is not cut off at the widget's edge.
    const QRectF box = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kPreviewRadius, kPreviewRadius);
    painter.fillPath(shape, Qt::white);
    painter.setPen(QPen(appThemeOrLight(widget).scheme.outlineVariant, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    return shape;
}

// A slider whose accessible value is the text of the value it stands for.
class OptionSlider : public QSlider {
public:
    OptionSlider(const OptionValueSlider* owner, QWidget* parent)
        : QSlider(Qt::Horizontal, parent)
        , owner(owner)
    {
    }
    const OptionValueSlider* owner;
};

// Presents the slider in units of the owner's value. With a range of 1 to 50, a screen reader
// would otherwise read the raw step 495 where the value is 13.
class OptionSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit OptionSliderAccessible(OptionSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return slider()->owner->valueText();
        if (kind == QAccessible::Name)
            return slider()->accessibleName();
        return QAccessibleWidget::text(kind);
    }
    QVariant currentValue() const override { return slider()->owner->value(); }
    void setCurrentValue(const QVariant& value) override
    {
        // A value set by assistive technology moves the real slider with its signals on, so it is
        // rounded, captioned and reported just as a drag is.
        const OptionValueSlider* owner = slider()->owner;
        const double position = sliderPositionForValue(value.toDouble(), owner->minimum(), owner->maximum());
        slider()->setValue(int(std::lround(position * OptionValueSlider::kSteps)));
    }
    QVariant maximumValue() const override { return slider()->owner->maximum(); }
    QVariant minimumValue() const override { return slider()->owner->minimum(); }
    QVariant minimumStepSize() const override { return 0.5; }

private:
    OptionSlider* slider() const { return static_cast<OptionSlider*>(widget()); }
};

QAccessibleInterface* optionSliderAccessible(const QString&, QObject* object)
{
    // OptionSlider has no Q_OBJECT, so its class name reads as QSlider and the key passed in
    // cannot tell the two apart; the cast can. Null leaves plain sliders to Qt's other factories.
    if (auto* slider = dynamic_cast<OptionSlider*>(object))
        return new OptionSliderAccessible(slider);
    return nullptr;
}

void installSliderAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(optionSliderAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace

// Inverse of valueForSliderPosition apart from the rounding: with a range of 1 to 50, the value 13
// has the share 12/49 = 0.245 and so the position 0.495.
double sliderPositionForValue(double value, double min, double max)
{
    // Written as a negation so that a NaN limit ends here too, along with an empty range that
    // would divide by zero.
    if (!(max > min))
        return 0;
    double share = (value - min) / (max - min);
    if (!(share > 0)) // NaN too
        share = 0;
    return std::sqrt(std::min(share, 1.0));
}

// Squaring the position gives small values more of the track: with a range of 1 to 50, position
// 0.5 gives 1 + 49 * 0.25 = 13.25, rounded to 13, and 0.1 gives 1.49, rounded to 1.5. min must not
// exceed max, as std::clamp requires.
double valueForSliderPosition(double position, double min, double max)
{
    const double t = std::clamp(std::isnan(position) ? 0.0 : position, 0.0, 1.0);
    const double v = min + (max - min) * t * t;
    const double rounded = v < 10 ? std::round(v * 2) / 2 : std::round(v);
    // Rounding can leave a range whose ends are off the grid: with a max of 7.3 the end of the
    // track rounds to 7.5 and is brought back to 7.3.
    return std::clamp(rounded, min, max);
}

QString formatOptionValue(double value, const QLocale& locale)
{
    return locale.toString(value, 'f', value < 10 ? 1 : 0);
}

OptionHeader::OptionHeader(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    styleLabel(this, appThemeOrLight(parent).text.titleLarge);
    setContentsMargins(0, 0, 0, 8);
    setWordWrap(true);
}

OptionHint::OptionHint(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    const AppTheme& theme = appThemeOrLight(parent);
    styleLabel(this, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
    setContentsMargins(0, 8, 0, 0);
    setWordWrap(true);
}

OptionSectionLabel::OptionSectionLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    styleLabel(this, appThemeOrLight(parent).text.labelLarge);
    setContentsMargins(0, 16, 0, 4);
}

// ---- OptionValueSlider

OptionValueSlider::OptionValueSlider(QString label, double value, double min, double max,
                                     std::function<void(double)> onChange, QWidget* parent)
    : QWidget(parent)
    , label_(std::move(label))
    , value_(value)
    , min_(min)
    , max_(max)
    , onChange_(std::move(onChange))
    , caption_(new OptionSectionLabel(QString(), this))
{
    installSliderAccessibility();
    slider_ = new OptionSlider(this, this);
    slider_->setRange(0, kSteps);
    slider_->setSingleStep(kSteps / 100);
    slider_->setPageStep(kSteps / 10);
    slider_->setAccessibleName(label_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    layout->addWidget(slider_);
    connect(slider_, &QSlider::valueChanged, this, [this](int step) { onSliderMoved(step); });
    // setValue blocks the slider's signals, so building the control does not call onChange,
    // although the connection is already made.
    setValue(value);
}

QString OptionValueSlider::caption() const
{
    return label_ + QStringLiteral(": ") + valueText();
}

void OptionValueSlider::setValue(double value)
{
    value_ = value;
    caption_->setText(caption());
    // A thumb that already stands for this value stays where the hand or the arrow keys put it:
    // snapping it back to the rounded value's place would undo small steps for ever.
    if (valueForSliderPosition(double(slider_->value()) / kSteps, min_, max_) == value)
        return;
    // With a range of 1 to 50, one arrow press from step 0 leads to step 10, which still means
    // 1.0; the return above leaves the thumb there, and the eighth press reaches 1.5. When the
    // thumb does have to move, the blocker keeps that from being reported as a user change.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(int(std::lround(sliderPositionForValue(value, min_, max_) * kSteps)));
}

void OptionValueSlider::moveTo(double position)
{
    // The slider emits valueChanged when the step differs, so the move is reported through
    // onSliderMoved; moving to the current step reports nothing.
    slider_->setValue(int(std::lround(std::clamp(position, 0.0, 1.0) * kSteps)));
}

void OptionValueSlider::onSliderMoved(int step)
{
    const double value = valueForSliderPosition(double(step) / kSteps, min_, max_);
    // Stored before the callback runs, so a handler that reads value() or calls setValue() with
    // the same number finds the control up to date.
    value_ = value;
    caption_->setText(caption());
    if (onChange_)
        onChange_(value);
}

// ---- StrokePreviewBox

StrokePreviewBox::StrokePreviewBox(const InkToolSettings* settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
{
    setFixedHeight(int(kPreviewHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StrokePreviewBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = paintPreviewFrame(painter, this);
    // Set after the frame is drawn, because the clip would cut its outline in half; from here on a
    // thick stroke cannot spill over the rounded corners.
    painter.setClipPath(shape);
    paintToolPreview(painter, QSizeF(size()), *settings_);
}

// ---- TextPreviewBox

double textPreviewSize(double textSize)
{
    return std::clamp(textSize, 8.0, 40.0);
}

TextPreviewBox::TextPreviewBox(const InkToolSettings* settings, const QString& sample, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , sample_(sample)
{
    setFixedHeight(int(kPreviewHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double TextPreviewBox::shownSize() const
{
    return textPreviewSize(settings_->textSize);
}

void TextPreviewBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = paintPreviewFrame(painter, this);
    painter.setClipPath(shape);

    const TextBoxTextStyle style =
        textStyleFor(settings_->textFont, settings_->penColor, shownSize(), settings_->textBold);
    const QFont font = style.font();
    const QRectF content = QRectF(rect()).adjusted(kPreviewPaddingX, 0, -kPreviewPaddingX, 0);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(sample_);
    if (textWidth <= content.width()) {
        painter.setFont(font);
        painter.setPen(style.color);
        painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, sample_);
        return;
    }
    // Too wide: the line starts at the left and fades out towards the right edge.
    const qreal ratio = devicePixelRatioF();
    // The fade needs an image of its own, since applied to the widget it would erase the white box
    // too. The image is sized in device pixels and drawn in logical ones, which keeps the text
    // sharp on dense screens.
    QImage line((content.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    line.setDevicePixelRatio(ratio);
    line.fill(Qt::transparent);
    {
        QPainter text(&line);
        text.setRenderHint(QPainter::Antialiasing);
        text.setFont(font);
        text.setPen(style.color);
        text.drawText(QRectF(QPointF(0, 0), content.size()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      sample_);
        QLinearGradient fade(content.width() - kFadeWidth, 0, content.width(), 0);
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        // DestinationIn multiplies what the image already holds by the alpha of the fill, so the
        // gradient's opacity counts and its black does not. The fill covers just the last 24 px
        // and leaves the text before them untouched.
        text.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        text.fillRect(QRectF(content.width() - kFadeWidth, 0, kFadeWidth, content.height()), fade);
    }
    painter.drawImage(content.topLeft(), line);
}

// ---- PaletteSwatch

PaletteSwatch::PaletteSwatch(const QString& label, qint64 color, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , color_(color)
{
    setCheckable(true);
    // Has to follow setCheckable, because a button that is not checkable ignores setChecked.
    // Clicks do not toggle the state later, as nextCheckState does nothing.
    setChecked(selected);
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedSize(40, 40);
}

void PaletteSwatch::paintEvent(QPaintEvent*)
{
    const AppColorScheme& scheme = appThemeOrLight(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = 17;
    const double border = isChecked() ? 3 : 1;
    if (isDown() || underMouse() || showsFocusRing(this)) {
        QColor veil = scheme.onSurface;
        veil.setAlphaF(isDown() ? 0.16f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(veil);
        painter.drawEllipse(centre, 20, 20);
    }
    painter.setPen(Qt::NoPen);
    // The ring is a full disc that the colour disc then covers from the centre: 17 px minus a
    // border of 3 leaves 14 px of colour when chosen, 16 px otherwise.
    painter.setBrush(isChecked() ? scheme.primary : scheme.outline);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(QColor::fromRgba(static_cast<QRgb>(color_)));
    painter.drawEllipse(centre, radius - border, radius - border);
}

} // namespace brivane
