/*
 * Builds the heading and the tappable row of the settings list, and two ready-made rows that open
 * other pages. A tile is a button that paints only its hover, press and focus effects, while child
 * labels in a layout show the icons and texts. The setters keep labels and button in step and hide
 * a label whose text is empty, so it takes no room. The ready-made rows keep a pointer to the
 * container and read the navigator from it on each click, so the container has to outlive them.
 */
#include "app/settings_page/settings_rows.h"

#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/widget_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace brivane {

namespace {

void styleIcon(QLabel* label, const QColor& color)
{
    // In this font a whole word such as "shield" is drawn as one glyph, so the label's text is the
    // icon's name.
    QFont font(fonts::materialIcons);
    font.setPixelSize(24);
    label->setFont(font);
    // In the label's own style sheet: inside a button the palette's text colour is not the one
    // it draws with.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

QLabel* iconLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Lets the mouse through to the tile, so a press on the icon counts as a press on the row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One width for every glyph keeps the titles of rows with icons aligned.
    label->setFixedWidth(24);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

SettingsSectionHeader::SettingsSectionHeader(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setObjectName(QStringLiteral("settingsSectionHeader"));
    const AppTheme& theme = appThemeOrLight(parent);
    // Styled from the parent's theme at construction; a later theme change needs a new header.
    styleLabel(this, theme.text.titleSmall, theme.scheme.primary);
    setContentsMargins(16, 20, 16, 4);
    setAccessibleName(text);
}

SettingsTile::SettingsTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent)
    , icon_(iconLabel(this))
    , title_(new QLabel(title, this))
    , subtitle_(new QLabel(this))
    , trailing_(iconLabel(this))
    , row_(new QHBoxLayout(this))
{
    // The button's own text is never painted, as paintEvent draws none. It is the value title()
    // returns, while title_ shows it.
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A lower bound only: wrapped titles or subtitles make the row taller.
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    const AppTheme& theme = appThemeOrLight(parent);
    row_->setContentsMargins(16, 8, 16, 8);
    row_->setSpacing(16);
    styleIcon(icon_, theme.scheme.onSurfaceVariant);
    styleIcon(trailing_, theme.scheme.onSurfaceVariant);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    styleLabel(title_, theme.text.bodyLarge);
    title_->setWordWrap(true);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    styleLabel(subtitle_, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
    subtitle_->setWordWrap(true);
    subtitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    row_->addWidget(icon_, 0, Qt::AlignVCenter);
    row_->addLayout(column, 1);
    row_->addWidget(trailing_, 0, Qt::AlignVCenter);
    // These go through the setters so that empty values hide their labels from the start.
    setIcon(icon);
    setSubtitle(subtitle);
    setTrailingIcon(QString());
}

void SettingsTile::setTitle(const QString& title)
{
    // The title is held in three places: the button's text, the accessible name and the visible
    // label. They have to change together.
    setText(title);
    setAccessibleName(title);
    title_->setText(title);
}

void SettingsTile::setIcon(const QString& icon)
{
    icon_->setText(icon);
    icon_->setVisible(!icon.isEmpty());
}

void SettingsTile::setSubtitle(const QString& subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

QString SettingsTile::subtitle() const
{
    return subtitle_->text();
}

void SettingsTile::setTrailingIcon(const QString& icon)
{
    trailing_->setText(icon);
    trailing_->setVisible(!icon.isEmpty());
}

void SettingsTile::setTrailingWidget(QWidget* widget)
{
    // The icon label is only hidden, not removed, so a later setTrailingIcon with a name would
    // show it again beside the widget. The layout makes the widget a child of the tile.
    trailing_->hide();
    row_->addWidget(widget, 0, Qt::AlignVCenter);
}

void SettingsTile::paintEvent(QPaintEvent*)
{
    // At rest nothing is painted and the page's background shows through.
    if (!underMouse() && !isDown() && !showsFocusRing(this))
        return;
    const AppColorScheme& scheme = appThemeOrLight(this).scheme;
    QPainter painter(this);
    QColor wash = scheme.onSurface;
    // Pressed gives 12 percent of the text colour; hover or keyboard focus alone gives 6.
    wash.setAlphaF(isDown() ? 0.12 : 0.06);
    painter.fillRect(rect(), wash);
    if (showsFocusRing(this)) {
        painter.setPen(QPen(scheme.primary, 2));
        // A 2-pixel pen reaches one pixel to each side of its line, so the rectangle moves in by
        // one to keep the ring inside the tile.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

QWidget* buildYourDataTile(QWidget* parent, ProviderContainer& container)
{
    const AppLocalizations& texts = appTextsOf(parent);
    auto* tile =
        new SettingsTile(QStringLiteral("shield"), texts.settingsYourData(), texts.settingsPrivacySubtitle(), parent);
    tile->setObjectName(QStringLiteral("settings-your-data"));
    tile->setTrailingIcon(QStringLiteral("chevron_right"));
    ProviderContainer* scope = &container;
    // The tile is the connection's context, so the handler goes away with it. The container is
    // captured as a pointer because the reference parameter ends with this call.
    QObject::connect(tile, &QAbstractButton::clicked, tile,
                     [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/settings/data")); });
    return tile;
}

QWidget* buildIntroGuideTile(QWidget* parent, ProviderContainer& container)
{
    const AppLocalizations& texts = appTextsOf(parent);
    auto* tile = new SettingsTile(QStringLiteral("school"), texts.settingsReplayIntroGuide(), QString(), parent);
    tile->setObjectName(QStringLiteral("settings-intro-guide"));
    tile->setTrailingIcon(QStringLiteral("chevron_right"));
    ProviderContainer* scope = &container;
    QObject::connect(tile, &QAbstractButton::clicked, tile,
                     [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/welcome?again=1")); });
    return tile;
}

} // namespace brivane
