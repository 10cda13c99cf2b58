/*
 * Draws a row of overlapping circles for the members present in a notebook. The provider's names
 * land in names_, and refill() builds the circles from them and the window's width. Since a
 * resized window need not resize this widget, the row watches its window through an event filter
 * and builds the circles again when the width crosses 600.
 */
#include "app/sync_ui/presence_avatars.h"

#include "app/l10n/app_texts_scope.h"
#include "app/sync_ui/sharing_state.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace brivane {

namespace {

constexpr int kPresenceDiameter = 28;
constexpr int kWideScreen = 600;

} // namespace

MemberAvatar::MemberAvatar(QString text, int diameter, bool ring, bool online, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , diameter_(diameter)
    , ring_(ring)
    , online_(online)
{
    setFixedSize(sizeHint());
}

// " anna" gives "A"; a blank name gives "?".
QString MemberAvatar::initialOf(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // A whole character, also outside the basic plane.
    return trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

QSize MemberAvatar::sizeHint() const
{
    return {diameter_, diameter_};
}

void MemberAvatar::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appThemeOrLight(this);
    const QColor fill = theme.scheme.primaryContainer.isValid() ? theme.scheme.primaryContainer : theme.scheme.primary;
    const QColor ink =
        theme.scheme.primaryContainer.isValid() ? theme.scheme.onPrimaryContainer : theme.scheme.onPrimary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2-wide ring is centred on the outline, so half of it falls outside: with the circle
    // inset by 1, a 28-wide avatar paints from 0 to 28 and nothing is cut off.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setBrush(fill);
    painter.setPen(ring_ ? QPen(QColor::fromRgba(kPresenceGreen), 2) : Qt::NoPen);
    painter.drawEllipse(circle);
    QFont font = this->font();
    font.setWeight(QFont::Bold);
    // A diameter of 28 gives 112 / 9 = 12; below 23 the minimum of 10 applies.
    font.setPixelSize(std::max(10, diameter_ * 4 / 9));
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(circle, Qt::AlignCenter, text_);
    if (online_) {
        // A 13-point dot with a ring of the surface colour at the lower right.
        const QRectF dot(width() - 13, height() - 13, 13, 13);
        painter.setBrush(QColor::fromRgba(kPresenceGreen));
        painter.setPen(QPen(theme.scheme.surface, 2));
        painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
    }
}

PresenceAvatars::PresenceAvatars(ProviderContainer& container, QString notebookId, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , notebookId_(std::move(notebookId))
{
    setObjectName(QStringLiteral("presenceAvatars"));
    keepWhileAlive(this,
                   container_.listen(
                       presentMembersProvider(notebookId_),
                       [this](const auto&, const AsyncValue<QStringList>& now) {
                           names_ = now.valueOrNull().value_or(QStringList());
                           refill();
                       },
                       true));
    refill();
}

// Five names give two initials and "+3" from 600 on, one initial and "+4" below. No names give an
// empty list.
QStringList PresenceAvatars::circleTexts(const QStringList& names, int screenWidth)
{
    QStringList texts;
    const qsizetype shown = std::min<qsizetype>(names.size(), screenWidth >= kWideScreen ? 2 : 1);
    for (qsizetype i = 0; i < shown; ++i)
        texts.append(MemberAvatar::initialOf(names[i]));
    if (names.size() > shown)
        texts.append(QStringLiteral("+") + QString::number(names.size() - shown));
    return texts;
}

void PresenceAvatars::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Done here and not in the constructor, as the row may reach its final window only later; the
    // property keeps the filter from being installed again on every resize.
    if (QWidget* top = window(); top && top != this && !property("watching").toBool()) {
        top->installEventFilter(this);
        setProperty("watching", true);
    }
}

bool PresenceAvatars::eventFilter(QObject* watched, QEvent* event)
{
    // Within one width class the circles stay the same, so a resize from 700 to 900 rebuilds
    // nothing. The event is passed on in either case.
    if (watched == window() && event->type() == QEvent::Resize) {
        const int widthClass = window()->width() >= kWideScreen ? 1 : 0;
        if (widthClass != builtWidthClass_)
            refill();
    }
    return QWidget::eventFilter(watched, event);
}

void PresenceAvatars::refill()
{
    // Deleted at once, so the old circles are gone before the new ones are laid out.
    for (MemberAvatar* old : findChildren<MemberAvatar*>(Qt::FindDirectChildrenOnly))
        delete old;
    setVisible(!names_.isEmpty());
    if (names_.isEmpty())
        return;
    const int screenWidth = window() ? window()->width() : kWideScreen;
    builtWidthClass_ = screenWidth >= kWideScreen ? 1 : 0;
    // Each circle after the first covers a quarter of the one before.
    const int step = kPresenceDiameter - kPresenceDiameter / 4;
    int x = 0;
    const QStringList circles = circleTexts(names_, screenWidth);
    for (const QString& text : circles) {
        auto* avatar = new MemberAvatar(text, kPresenceDiameter, true, false, this);
        avatar->move(x, 0);
        avatar->show();
        x += step;
    }
    // Three circles take 21 * 2 + 28 = 70, the step being 28 - 7 = 21. There is at least one
    // circle here, since an empty names_ has returned above.
    setFixedSize(step * int(circles.size() - 1) + kPresenceDiameter, kPresenceDiameter);
    const AppLocalizations* texts = findAppTexts(this);
    const QString label = names_.join(QStringLiteral(", "));
    const QString described = texts ? texts->sharingPresenceInNotebook(label) : label;
    setToolTip(described);
    setAccessibleName(described);
}

} // namespace brivane
