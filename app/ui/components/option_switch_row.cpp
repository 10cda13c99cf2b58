#include "app/ui/components/option_switch_row.h"

#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/widget_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr double kTrackWidth = 52;
constexpr double kTrackHeight = 32;

// A label that keeps what it painted, once while enabled and once while disabled. A switch that
// flips repaints its whole row, and the rows it rests; laying out and shaping wrapped texts
// again each time cost more than storing the value the switch stands for.
class CachedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        // The colour group QLabel paints with.
        QPalette colours = palette();
        const QPalette::ColorGroup group =
            !isEnabled() ? QPalette::Disabled : (isActiveWindow() ? QPalette::Active : QPalette::Inactive);
        colours.setCurrentColorGroup(group);
        const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6|%7")
                                .arg(font().key())
                                .arg(width())
                                .arg(height())
                                .arg(colours.color(group, foregroundRole()).rgba())
                                .arg(ratio)
                                .arg(int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0))
                                .arg(text());
        Painted& slot = painted_[group == QPalette::Disabled ? 1 : 0];
        if (slot.key != key) {
            QPixmap pixmap(size() * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            // The plain text as QLabel draws it: the style's item text in the contents.
            QPainter painter(&pixmap);
            painter.setFont(font());
            int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()));
            if (wordWrap())
                flags |= Qt::TextWordWrap;
            style()->drawItemText(&painter, contentsRect(), flags, colours, isEnabled(), text(), foregroundRole());
            painter.end();
            slot = {key, pixmap};
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, slot.pixmap);
    }

private:
    struct Painted {
        QString key;
        QPixmap pixmap;
    };
    Painted painted_[2];
};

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
    auto* titleLabel = new CachedLabel(title, this);
    styleLabel(titleLabel, theme.text.bodyLarge);
    titleLabel->setWordWrap(true);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        subtitle_ = new CachedLabel(subtitle, this);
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
        icon_ = new CachedLabel(this);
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
    const bool on = isChecked();
    const bool focused = showsFocusRing(this);
    // The switch is drawn once per look and kept: antialiased round shapes cost more than the
    // flip they show.
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("brivane-switch|%1%2%3|%4|%5|%6|%7|%8|%9")
                            .arg(on)
                            .arg(isEnabled())
                            .arg(focused)
                            .arg(scheme.primary.rgba())
                            .arg(scheme.outline.rgba())
                            .arg(scheme.surfaceContainerHighest.rgba())
                            .arg(scheme.onPrimary.rgba())
                            .arg(ratio)
                            .arg(kTrackWidth);
    constexpr int kMargin = 4;
    const QSize side(int(kTrackWidth) + 2 * kMargin, int(kTrackHeight) + 2 * kMargin);
    QPixmap switchPixmap;
    if (!QPixmapCache::find(key, &switchPixmap)) {
        switchPixmap = QPixmap(side * ratio);
        switchPixmap.setDevicePixelRatio(ratio);
        switchPixmap.fill(Qt::transparent);
        QPainter painter(&switchPixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.38);
        const QRectF track(kMargin, kMargin, kTrackWidth, kTrackHeight);
        const double radius = kTrackHeight / 2;
        if (focused) {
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
        painter.end();
        QPixmapCache::insert(key, switchPixmap);
    }
    QPainter painter(this);
    const QPointF topLeft(width() - kTrackWidth - 2 - kMargin, (height() - kTrackHeight) / 2 - kMargin);
    painter.drawPixmap(topLeft, switchPixmap);
}

} // namespace brivane
