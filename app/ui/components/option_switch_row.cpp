#include "app/ui/components/option_switch_row.h"

#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/widget_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr double kTrackWidth = 52;
constexpr double kTrackHeight = 32;

} // namespace

OptionSwitchRow::OptionSwitchRow(const QString& title, const QString& subtitle, bool on,
                                 std::function<void(bool)> onToggle, QWidget* parent)
    : QAbstractButton(parent)
    , onToggle_(std::move(onToggle))
{
    setCheckable(true);
    setChecked(on);
    setText(title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    // A button keeps its preferred width and height, and the preferred width of wrapping labels
    // is a guess at a pleasant line length, wider than a phone-sized sheet: the row would push
    // the whole sheet past the window. It takes the width it is given, and the height its
    // texts need when they wrap into more lines there.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    const AppTheme& theme = appThemeOrLight(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, int(kTrackWidth) + 16, 8);
    row->setSpacing(16);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLabel = new QLabel(title, this);
    styleLabel(titleLabel, theme.text.bodyLarge);
    titleLabel->setWordWrap(true);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        subtitle_ = new QLabel(subtitle, this);
        styleLabel(subtitle_, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
        subtitle_->setWordWrap(true);
        subtitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(subtitle_);
    }
    row->addLayout(column, 1);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onToggle_)
            onToggle_(!isChecked());
    });
}

QString OptionSwitchRow::subtitle() const
{
    return subtitle_ ? subtitle_->text() : QString();
}

void OptionSwitchRow::setLeadingIcon(const QString& materialName)
{
    if (materialName.isEmpty()) {
        delete icon_;
        icon_ = nullptr;
        return;
    }
    if (!icon_) {
        icon_ = new QLabel(this);
        icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon_->setFixedWidth(24);
        icon_->setAlignment(Qt::AlignCenter);
        static_cast<QHBoxLayout*>(layout())->insertWidget(0, icon_, 0, Qt::AlignVCenter);
    }
    QFont font(fonts::materialIcons);
    font.setPixelSize(24);
    icon_->setFont(font);
    icon_->setText(materialName);
    // In the label's own style sheet: inside a button the palette's text colour is not the one
    // it draws with.
    icon_->setStyleSheet(
        QStringLiteral("color: %1;").arg(appThemeOrLight(this).scheme.onSurfaceVariant.name(QColor::HexArgb)));
}

void OptionSwitchRow::changeEvent(QEvent* event)
{
    // A disabled row reads as disabled as a whole, its texts included.
    if (event->type() == QEvent::EnabledChange) {
        for (QLabel* label : findChildren<QLabel*>())
            label->setEnabled(isEnabled());
        update();
    }
    QAbstractButton::changeEvent(event);
}

void OptionSwitchRow::paintEvent(QPaintEvent*)
{
    const AppColorScheme& scheme = appThemeOrLight(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.38);
    const QRectF track(width() - kTrackWidth - 2, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight);
    const double radius = kTrackHeight / 2;
    const bool on = isChecked();
    if (showsFocusRing(this)) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-3, -3, 3, 3), radius + 3, radius + 3);
    }
    painter.setPen(on ? QPen(Qt::NoPen) : QPen(scheme.outline, 2));
    painter.setBrush(on ? scheme.primary : scheme.surfaceContainerHighest);
    painter.drawRoundedRect(on ? track : track.adjusted(1, 1, -1, -1), radius, radius);
    const double thumb = on ? 12 : 8;
    const QPointF centre(on ? track.right() - radius : track.left() + radius, track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? scheme.onPrimary : scheme.outline);
    painter.drawEllipse(centre, thumb, thumb);
}

} // namespace brivane
