#include "app/library/library_tiles.h"

#include "app/base/app_clock.h"
#include "app/base/error_reporting.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/library_layout.h"
#include "app/library/library_ports.h"
#include "app/library/library_providers.h"
#include "app/library/notebook_cover.h"
#include "app/pages/import/import_flows.h"
#include "app/pages/import/import_ports.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/fitted_text.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/icon_glyphs.h"
#include "platform/widgets/widget_style.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDragEnterEvent>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>

namespace brivane {

namespace {

// Lucide glyphs.
constexpr char32_t kShareGlyph = icons::share2;
constexpr char32_t kPlusGlyph = icons::plus;
constexpr char32_t kFolderGlyph = icons::folder;
constexpr char32_t kMoreGlyph = icons::ellipsisVertical;

constexpr QRgb kDefaultFolderColor = 0xFF5B5FEF;
constexpr int kHoverMs = 150;

} // namespace

namespace {

// What assistive technology sees of a tile that paints its parts: a button with a name, a
// description, a tap and, where it has one, its menu. Made only when asked for, so that tiles
// are not paying for it while a library is laid out.
class PaintedTileAccessible : public QAccessibleWidget {
public:
    struct Facts {
        std::function<QString()> name;
        std::function<QString()> description;
        std::function<void()> showMenu; // none: no menu
    };
    PaintedTileAccessible(QWidget* tile, Facts facts)
        : QAccessibleWidget(tile, QAccessible::Button)
        , facts_(std::move(facts))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && facts_.name)
            return facts_.name();
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty() && facts_.description)
            return facts_.description();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (facts_.showMenu)
            names.append(showMenuAction());
        return names;
    }
    void doAction(const QString& action) override
    {
        if (!widget()->isEnabled())
            return;
        if (action == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
        else if (action == showMenuAction() && facts_.showMenu)
            facts_.showMenu();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    Facts facts_;
};

QAccessibleInterface* paintedTileAccessible(const QString&, QObject* object);

void installPaintedTileAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(paintedTileAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// The menu button of a tile, painted by the tile into `area`: hover and press looks, its
// tooltip, a click on it, and a keyboard stop of its own after the tile's (Tab onto it, Space
// or Enter to open). It watches the tile's events and takes those that are its own.
class TileMenu : public QObject {
public:
    TileMenu(QAbstractButton* tile, std::function<void()> request)
        : QObject(tile)
        , tile_(tile)
        , request_(std::move(request))
    {
        tile->installEventFilter(this);
    }

    QRect area;
    std::function<QString()> toolTip; // read when asked for
    double glyphSize = 22;

    bool isFocused() const { return focused_; }
    bool isDown() const { return down_; }

    void paint(QPainter& painter) const
    {
        if (area.isEmpty())
            return;
        const AppPalette& palette = appPaletteOf(tile_);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(area));
        if (tile_->isEnabled() && (down_ || hovered_)) {
            QColor overlay = palette.title;
            overlay.setAlphaF(down_ ? 0.12f : 0.06f);
            painter.fillPath(circle, overlay);
        }
        if (focused_ && showsFocusRing(tile_)) {
            QColor ring = palette.control;
            ring.setAlphaF(0.7f);
            painter.setPen(QPen(ring, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(circle);
        }
        painter.setPen(palette.title);
        paintIconGlyph(painter, QRectF(area), components::iconFont(glyphSize), glyphText(kMoreGlyph));
        painter.restore();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != tile_)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !area.contains(mouse->position().toPoint()))
                return false;
            setDown(true);
            return true;
        }
        case QEvent::MouseMove: {
            if (!pressed_)
                return false;
            setDown(area.contains(static_cast<QMouseEvent*>(event)->position().toPoint()));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!pressed_)
                return false;
            const bool inside = area.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
            pressed_ = false;
            down_ = false;
            tile_->update(area);
            if (inside)
                request_();
            return true;
        }
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            setHovered(area.contains(static_cast<QHoverEvent*>(event)->position().toPoint()));
            return false;
        case QEvent::HoverLeave:
            setHovered(false);
            return false;
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = toolTip && area.contains(help->pos()) ? toolTip() : QString();
            if (tip.isEmpty())
                return false;
            QToolTip::showText(help->globalPos(), tip, tile_, area);
            return true;
        }
        case QEvent::FocusIn:
            setFocused(static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason);
            return false;
        case QEvent::FocusOut:
            setFocused(false);
            return false;
        case QEvent::KeyPress:
            return keyPressed(static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease: {
            // The tile would take a released Space as its own tap.
            const int key = static_cast<QKeyEvent*>(event)->key();
            return focused_ && key == Qt::Key_Space;
        }
        default:
            return false;
        }
    }

private:
    bool keyPressed(QKeyEvent* key)
    {
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const bool back =
            key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if (key->key() == Qt::Key_Tab && !back && !focused_ && !area.isEmpty()) {
            setFocused(true);
            return true;
        }
        if (back && focused_) {
            setFocused(false);
            return true;
        }
        if (key->key() == Qt::Key_Tab && !back && focused_) {
            setFocused(false);
            return false; // on to the next stop
        }
        if (focused_ && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (!key->isAutoRepeat())
                request_();
            return true;
        }
        return false;
    }

    void setDown(bool down)
    {
        pressed_ = true;
        if (down == down_)
            return;
        down_ = down;
        tile_->update(area);
    }
    void setHovered(bool hovered)
    {
        if (hovered == hovered_)
            return;
        hovered_ = hovered;
        tile_->update(area);
    }
    void setFocused(bool focused)
    {
        if (focused == focused_)
            return;
        focused_ = focused;
        // The tile's own ring goes and comes with it.
        tile_->update();
    }

    QAbstractButton* tile_;
    std::function<void()> request_;
    bool pressed_ = false;
    bool down_ = false;
    bool hovered_ = false;
    bool focused_ = false;
};

TextStyle notebookTitleStyle(const AppPalette& palette)
{
    TextStyle style = serifTitleStyle(palette, 17.5);
    style.color = palette.title;
    return style;
}

QMimeData* notebookDragData(const NotebookSummary& notebook)
{
    QJsonObject fields{{QStringLiteral("id"), notebook.id}, {QStringLiteral("title"), notebook.title}};
    if (notebook.folderId)
        fields.insert(QStringLiteral("folderId"), *notebook.folderId);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kNotebookDragFormat), QJsonDocument(fields).toJson(QJsonDocument::Compact));
    return data;
}

std::optional<DraggedNotebook> draggedNotebookIn(const QMimeData* data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kNotebookDragFormat)))
        return std::nullopt;
    const QJsonObject fields = QJsonDocument::fromJson(data->data(QString::fromLatin1(kNotebookDragFormat))).object();
    const QString id = fields.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return std::nullopt;
    DraggedNotebook notebook{id, fields.value(QStringLiteral("title")).toString(), std::nullopt};
    if (fields.value(QStringLiteral("folderId")).isString())
        notebook.folderId = fields.value(QStringLiteral("folderId")).toString();
    return notebook;
}

QPixmap notebookDragPixmap(ProviderContainer& scope, const NotebookSummary& notebook, int side, double pixelRatio)
{
    constexpr double kTurn = -0.04; // radians
    NotebookCover cover(scope);
    cover.setNotebook(notebook, true);
    cover.resize(side, side);
    // Shown off screen so that it lays out its art at this size before it is drawn.
    cover.setAttribute(Qt::WA_DontShowOnScreen);
    cover.show();
    QPixmap picture(QSize(side, side) * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    cover.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // Room for the corners once turned.
    const int frame = int(std::ceil(side * 1.1));
    QPixmap turned(QSize(frame, frame) * pixelRatio);
    turned.setDevicePixelRatio(pixelRatio);
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(frame / 2.0, frame / 2.0);
    painter.rotate(qRadiansToDegrees(kTurn));
    painter.drawPixmap(QPointF(-side / 2.0, -side / 2.0), picture);
    return turned;
}

// --- NotebookCard ---

// Where the card's parts go: inside 10 of space (4 on the right) the cover fills what the rest
// leaves, 16 under it a row of the shared badge, the title and the menu button (4 apart, all
// centred on the row), then the meta line across the whole width.
struct NotebookCard::Layout {
    QSize size;
    bool compact = false;
    QRect cover;
    QRect badge;
    QRect title;
    QRect menu;
    QRect meta;
    TextStyle titleStyle;
    double titleMinScale = 0.85;
    TextStyle metaStyle;
    QStringList metaLines;
    double metaLineHeight = 0;
};

namespace {
constexpr QMargins kCardPadding(10, 10, 4, 10);
constexpr int kCardCoverGap = 6 + 10;
constexpr int kCardRowSpacing = 4;
constexpr double kMetaMinScale = 0.85;

} // namespace

NotebookCard::NotebookCard(ProviderContainer& scope, const NotebookSummary& notebook, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , scope_(scope)
    , notebook_(notebook)
    , cover_(new NotebookCover(scope, this))
    , menu_(new TileMenu(this, [this] { openMenu(); }))
    , hold_(new QTimer(this))
{
    installPaintedTileAccessible();
    setObjectName(QStringLiteral("notebookTile"));
    hold_->setObjectName(QStringLiteral("dragHold"));
    hold_->setSingleShot(true);
    hold_->setInterval(kNotebookDragHoldMs);
    connect(hold_, &QTimer::timeout, this, [this] {
        held_ = true;
        setDown(false);
        emit dragRequested();
    });
    setRadius(14);
    setTappable(true);
    setToolTip(notebook.title);
    menu_->toolTip = [this] { return menuToolTip(); };

    cover_->setObjectName(QStringLiteral("notebookCover"));
    cover_->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover_->setNotebook(notebook, false);

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (held_)
            return;
        if (const NotebookOpener open = scope_.read(notebookOpenerProvider))
            open(this, notebook_.id);
    });
    keepWhileAlive(this,
                   scope.listen(notebookPageCountsProvider, [this](const auto&, const auto&) { refreshFacts(); }));
    keepWhileAlive(this, scope.listen(sharedNotebookIdsProvider, [this](const auto&, const auto&) { refreshFacts(); }));
    refreshFacts();
}

NotebookCard::~NotebookCard() = default;

bool NotebookCard::isCompact() const
{
    return isCompactNotebookCard(width());
}

void NotebookCard::refreshFacts()
{
    shared_ = scope_.read(sharedNotebookIdsProvider).contains(notebook_.id);
    const AppLocalizations* texts = findAppTexts(this);
    if (texts) {
        QStringList facts;
        const AsyncValue<QHash<QString, int>> counts = scope_.read(notebookPageCountsProvider);
        if (counts.hasValue()) {
            const auto found = counts.value().constFind(notebook_.id);
            if (found != counts.value().constEnd())
                facts.append(texts->libraryPageCount(*found));
        }
        const QDateTime now = scope_.read(appClockProvider)();
        switch (editedWhen(notebook_.updatedAt.toLocalTime().date(), now.date())) {
        case EditedWhen::today:
            facts.append(texts->libraryUpdatedToday());
            break;
        case EditedWhen::yesterday:
            facts.append(texts->libraryUpdatedYesterday());
            break;
        case EditedWhen::earlier:
            facts.append(texts->libraryUpdatedOn(DateTexts(*texts).formatMonthDay(notebook_.updatedAt.toLocalTime())));
            break;
        }
        facts_ = facts;
    }
    restyle();
}

void NotebookCard::restyle()
{
    layout_.reset();
    const Layout& shown = layout();
    cover_->setGeometry(shown.cover);
    menu_->area = shown.menu;
    menu_->glyphSize = 22;
    update();
}

const NotebookCard::Layout& NotebookCard::layout() const
{
    if (layout_ && layout_->size == size())
        return *layout_;
    if (!layout_)
        layout_ = std::make_unique<Layout>();
    Layout& shown = *layout_;
    shown.size = size();
    shown.compact = isCompact();
    const AppPalette& palette = appPaletteOf(this);
    shown.titleStyle = effectiveTextStyle(this, serifTitleStyle(palette, shown.compact ? 13.5 : 15.5));
    shown.titleMinScale = shown.compact ? 0.78 : 0.85;
    shown.metaStyle = effectiveTextStyle(this, captionTextStyle(palette).withSize(shown.compact ? 11.5 : 12.5));

    const QRect inner = rect().marginsRemoved(kCardPadding);
    // The meta line: the facts joined on one line, or one line each when they cannot fit.
    shown.metaLineHeight = std::ceil(shown.metaStyle.lineSpacing());
    const QString joined = metaLineJoined(facts_);
    const bool stacked =
        metaLineStacks(int(facts_.size()), QFontMetricsF(shown.metaStyle.font()).horizontalAdvance(joined),
                       inner.width(), kMetaMinScale);
    shown.metaLines = stacked ? facts_ : QStringList{joined};
    const int metaHeight = int(shown.metaLineHeight) * int(shown.metaLines.size());

    const int menuSide = shown.compact ? 30 : 36;
    const int badgeSide = shared_ ? (shown.compact ? 14 : 16) : 0;
    const int titleHeight = int(std::ceil(shown.titleStyle.lineSpacing()));
    const int rowHeight = std::max({titleHeight, menuSide, badgeSide});
    const int rowTop = inner.bottom() + 1 - metaHeight - rowHeight;
    const int middle = rowTop + rowHeight / 2;
    shown.meta = QRect(inner.left(), rowTop + rowHeight, inner.width(), metaHeight);
    shown.menu = QRect(inner.right() + 1 - menuSide, middle - menuSide / 2, menuSide, menuSide);
    int left = inner.left();
    shown.badge = QRect();
    if (shared_) {
        shown.badge = QRect(left, middle - badgeSide / 2, badgeSide, badgeSide);
        left += badgeSide + kCardRowSpacing;
    }
    shown.title =
        QRect(left, middle - titleHeight / 2, std::max(0, shown.menu.left() - kCardRowSpacing - left), titleHeight);
    shown.cover = QRect(inner.left(), inner.top(), inner.width(), std::max(0, rowTop - kCardCoverGap - inner.top()));
    return shown;
}

QRect NotebookCard::titleArea() const
{
    return layout().title;
}

double NotebookCard::titleScale() const
{
    const Layout& shown = layout();
    return fitLineScale(QFontMetricsF(shown.titleStyle.font()).horizontalAdvance(notebook_.title), shown.title.width(),
                        shown.titleMinScale);
}

bool NotebookCard::isTitleElided() const
{
    const Layout& shown = layout();
    const QFont font = shown.titleStyle.withSize(shown.titleStyle.size * titleScale()).font();
    return QFontMetricsF(font).horizontalAdvance(notebook_.title) > shown.title.width();
}

QRect NotebookCard::metaArea() const
{
    return layout().meta;
}

bool NotebookCard::isMetaStacked() const
{
    return layout().metaLines.size() > 1;
}

QRect NotebookCard::menuArea() const
{
    return layout().menu;
}

bool NotebookCard::isMenuFocused() const
{
    return menu_->isFocused();
}

QString NotebookCard::menuToolTip() const
{
    const AppLocalizations* texts = findAppTexts(this);
    return texts ? texts->more() : QString();
}

QRect NotebookCard::sharedBadgeArea() const
{
    return layout().badge;
}

QString NotebookCard::sharedBadgeToolTip() const
{
    const AppLocalizations* texts = findAppTexts(this);
    return texts ? texts->sharingSharedBadge() : QString();
}

void NotebookCard::openMenu()
{
    emit menuRequested();
}

bool NotebookCard::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QRect badge = sharedBadgeArea();
        if (badge.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), sharedBadgeToolTip(), this, badge);
            return true;
        }
    }
    return SurfaceCard::event(event);
}

void NotebookCard::resizeEvent(QResizeEvent* event)
{
    SurfaceCard::resizeEvent(event);
    restyle();
}

void NotebookCard::changeEvent(QEvent* event)
{
    SurfaceCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refreshFacts();
    else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
}

bool NotebookCard::ringsWholeCard() const
{
    return !menu_->isFocused();
}

void NotebookCard::paintEvent(QPaintEvent* event)
{
    SurfaceCard::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Layout& shown = layout();
    if (!shown.badge.isEmpty()) {
        painter.setPen(appPaletteOf(this).accent);
        paintIconGlyph(painter, QRectF(shown.badge), components::iconFont(shown.badge.height()),
                       glyphText(kShareGlyph));
    }
    paintFittedLine(painter, QRectF(shown.title), notebook_.title, shown.titleStyle, shown.titleMinScale);
    int y = shown.meta.top();
    for (const QString& line : shown.metaLines) {
        paintFittedLine(painter, QRectF(QRect(shown.meta.left(), y, shown.meta.width(), int(shown.metaLineHeight))),
                        line, shown.metaStyle, kMetaMinScale);
        y += int(shown.metaLineHeight);
    }
    menu_->paint(painter);
}

void NotebookCard::setDraggable(bool draggable)
{
    draggable_ = draggable;
    if (!draggable)
        hold_->stop();
}

void NotebookCard::mousePressEvent(QMouseEvent* event)
{
    held_ = false;
    if (draggable_ && event->button() == Qt::LeftButton) {
        pressedAt_ = event->position().toPoint();
        hold_->start();
    }
    SurfaceCard::mousePressEvent(event);
}

void NotebookCard::mouseMoveEvent(QMouseEvent* event)
{
    // Moving away before the half second is a scroll or a slip, not a hold.
    if (hold_->isActive() &&
        (event->position().toPoint() - pressedAt_).manhattanLength() > QApplication::startDragDistance())
        hold_->stop();
    SurfaceCard::mouseMoveEvent(event);
}

void NotebookCard::mouseReleaseEvent(QMouseEvent* event)
{
    hold_->stop();
    SurfaceCard::mouseReleaseEvent(event);
}

// --- NewNotebookTile ---

NewNotebookTile::NewNotebookTile(bool card, QWidget* parent)
    : QAbstractButton(parent)
    , card_(card)
{
    setObjectName(QStringLiteral("newNotebookTile"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

namespace {
QFont labelFont(const QWidget* tile)
{
    TextStyle style = labelTextStyle(appPaletteOf(tile));
    style.family = fonts::figtree;
    style.size = 14;
    return effectiveTextStyle(tile, style).font();
}
} // namespace

QRect NewNotebookTile::labelArea() const
{
    // The plus (28) and a gap of 8 over one line of the label, centred in the tile's 8 of inset.
    const QRectF inner = QRectF(rect()).adjusted(8, 8, -8, -8);
    const double textHeight = QFontMetricsF(labelFont(this)).height();
    const double top = inner.top() + (inner.height() - (36 + textHeight)) / 2;
    return QRectF(inner.left(), top + 36, inner.width(), textHeight).toAlignedRect();
}

void NewNotebookTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    const QRectF box = QRectF(rect()).adjusted(0.65, 0.65, -0.65, -0.65);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    if (card_) {
        painter.fillPath(shape, palette.cardSurface);
        painter.setPen(QPen(palette.line, 1));
        painter.drawPath(shape);
    } else {
        QPen dashed(palette.line, 1.3);
        // Dash and gap are in units of the pen's width.
        dashed.setDashPattern({6 / 1.3, 5 / 1.3});
        painter.setPen(dashed);
        painter.drawPath(shape);
    }
    components::paintInkOverlay(painter, shape, this, palette.title);
    components::paintFocusRing(painter, shape, this, palette.control);

    const AppLocalizations* texts = findAppTexts(this);
    const QString label = texts ? texts->libraryNewNotebook() : QString();
    const QRect area = labelArea();
    painter.setPen(palette.accent);
    paintIconGlyph(painter, QRectF(area.left(), area.top() - 36, area.width(), 28), components::iconFont(28),
                   glyphText(kPlusGlyph));
    const QFont font = labelFont(this);
    painter.setFont(font);
    painter.setPen(palette.title);
    painter.drawText(area, Qt::AlignCenter, QFontMetricsF(font).elidedText(label, Qt::ElideRight, area.width()));
    setAccessibleName(label);
}

void NewNotebookTile::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        update();
}

// --- FolderTile ---

// --- NotebookDropTarget ---

NotebookDropTarget::NotebookDropTarget(double hoverScale, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , hoverScale_(hoverScale)
{
    setAcceptDrops(true);
}

void NotebookDropTarget::setBaseGeometry(const QRect& rect)
{
    base_ = rect;
    place();
}

void NotebookDropTarget::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    hoverChanged();
    if (!grow_) {
        // Made with the first hover: most targets of a library never see a notebook.
        grow_ = new QVariantAnimation(this);
        grow_->setDuration(kHoverMs);
        connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            scale_ = value.toDouble();
            place();
        });
    }
    grow_->stop();
    grow_->setStartValue(scale_);
    grow_->setEndValue(hovered ? hoverScale_ : 1.0);
    grow_->start();
}

void NotebookDropTarget::place()
{
    if (base_.isNull())
        return;
    const QSizeF size = QSizeF(base_.size()) * scale_;
    const QPointF centre = QRectF(base_).center();
    setGeometry(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height())
                    .toAlignedRect());
}

void NotebookDropTarget::dragEnterEvent(QDragEnterEvent* event)
{
    const std::optional<DraggedNotebook> notebook = draggedNotebookIn(event->mimeData());
    if (!notebook || !accepts(*notebook)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setHovered(true);
}

void NotebookDropTarget::dragMoveEvent(QDragMoveEvent* event)
{
    const std::optional<DraggedNotebook> notebook = draggedNotebookIn(event->mimeData());
    if (notebook && accepts(*notebook))
        event->acceptProposedAction();
    else
        event->ignore();
}

void NotebookDropTarget::dragLeaveEvent(QDragLeaveEvent* event)
{
    setHovered(false);
    SurfaceCard::dragLeaveEvent(event);
}

void NotebookDropTarget::dropEvent(QDropEvent* event)
{
    setHovered(false);
    const std::optional<DraggedNotebook> notebook = draggedNotebookIn(event->mimeData());
    if (!notebook || !accepts(*notebook)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (drop_)
        drop_(*notebook);
}

// --- FolderTile ---

// Where the tile's parts go: a row inside 12 of space on the left and 4 on the right (6 above
// and below) with the 40 of the icon, 12, the name over the count, 12 and the 40 of the menu
// button; the name and the count stand together in the middle of the row's height.
struct FolderTile::Layout {
    QSize size;
    QRect icon;
    QRect name;
    QRect count;
    QRect menu;
    TextStyle nameStyle;
    QFont nameFont;
    QStringList nameLines;
    TextStyle countStyle;
    QFont countFont;
    QStringList countLines;
};

namespace {
constexpr QMargins kFolderPadding(12, 6, 4, 6);
constexpr int kFolderSpacing = 12;
constexpr int kFolderIconBox = 40;
constexpr int kFolderMenuBox = 40;

QRect folderMenuArea(const QRect& tile)
{
    const QRect inner = tile.marginsRemoved(kFolderPadding);
    const int middle = inner.top() + inner.height() / 2;
    return QRect(inner.right() + 1 - kFolderMenuBox, middle - kFolderMenuBox / 2, kFolderMenuBox, kFolderMenuBox);
}
} // namespace

FolderTile::FolderTile(const FolderItem& folder, int items, QWidget* parent)
    : NotebookDropTarget(1.04, parent)
    , folder_(folder)
    , items_(items)
    , menu_(new TileMenu(this, [this] { openMenu(); }))
{
    installPaintedTileAccessible();
    setObjectName(QStringLiteral("folderTile"));
    setRadius(14);
    setTappable(true);
    setToolTip(folder.name);
    menu_->toolTip = [this] { return menuToolTip(); };

    const QString id = folder.id;
    setAccepts([id](const DraggedNotebook& notebook) { return notebook.folderId != id; });
    restyle();
}

FolderTile::~FolderTile() = default;

QColor FolderTile::folderColor() const
{
    return QColor::fromRgba(folder_.colorArgb.value_or(kDefaultFolderColor));
}

const FolderTile::Layout& FolderTile::layout() const
{
    if (layout_ && layout_->size == size())
        return *layout_;
    if (!layout_)
        layout_ = std::make_unique<Layout>();
    Layout& shown = *layout_;
    shown.size = size();
    const QRect inner = rect().marginsRemoved(kFolderPadding);
    const int middle = inner.top() + inner.height() / 2;
    shown.icon = QRect(inner.left(), middle - kFolderIconBox / 2, kFolderIconBox, kFolderIconBox);
    shown.menu = folderMenuArea(rect());
    const int columnLeft = shown.icon.right() + 1 + kFolderSpacing;
    const int columnWidth = std::max(0, shown.menu.left() - kFolderSpacing - columnLeft);

    // The name: shrunk so that its widest word fits (to 60% at most), up to two lines, then cut.
    const AppPalette& palette = appPaletteOf(this);
    TextStyle base = labelTextStyle(palette).withLineHeight(1.15).withWeight(600);
    if (base.size <= 0)
        base.size = 14;
    const QString key = base.font().key() + QLatin1Char('|') + QString::number(base.size);
    if (key != widestKey_) {
        // Measured once per style: a library of folders asks for the tiles' sizes many times
        // while it is laid out.
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        widest_ = 0;
        for (const QString& word : folder_.name.split(spaces, Qt::SkipEmptyParts))
            widest_ = std::max(widest_, measureTextWidth(this, word, base));
        widestKey_ = key;
    }
    const double scale =
        widest_ <= columnWidth || widest_ <= 0 ? 1.0 : std::clamp(double(columnWidth) / widest_, 0.6, 1.0);
    shown.nameStyle = effectiveTextStyle(this, base.withSize(base.size * scale));
    shown.nameFont = shown.nameStyle.font();
    shown.nameLines =
        wrappedTextLines(folder_.name, shown.nameFont, columnWidth, 2, QTextOption::WrapAtWordBoundaryOrAnywhere);
    const int nameHeight = int(std::ceil(shown.nameStyle.lineSpacing() * 2));

    // The count: the caption style, at most two lines.
    shown.countStyle = captionTextStyle(palette);
    shown.countFont = shown.countStyle.font();
    shown.countLines =
        wrappedTextLines(countText(), shown.countFont, columnWidth, 2, QTextOption::WrapAtWordBoundaryOrAnywhere);
    const int countHeight = int(std::ceil(QFontMetricsF(shown.countFont).lineSpacing() *
                                          double(std::max<qsizetype>(1, shown.countLines.size()))));

    const int top = middle - (nameHeight + countHeight) / 2;
    shown.name = QRect(columnLeft, top, columnWidth, nameHeight);
    shown.count = QRect(columnLeft, top + nameHeight, columnWidth, countHeight);
    return shown;
}

double FolderTile::nameScale() const
{
    const Layout& shown = layout();
    TextStyle base = labelTextStyle(appPaletteOf(this));
    if (base.size <= 0)
        base.size = 14;
    return shown.nameStyle.size / base.size;
}

QRect FolderTile::iconArea() const
{
    return layout().icon;
}

QRect FolderTile::nameArea() const
{
    return layout().name;
}

QStringList FolderTile::nameLines() const
{
    return layout().nameLines;
}

QRect FolderTile::countArea() const
{
    return layout().count;
}

QStringList FolderTile::countLines() const
{
    return layout().countLines;
}

QFont FolderTile::countFont() const
{
    return layout().countFont;
}

QRect FolderTile::menuArea() const
{
    return folderMenuArea(rect());
}

bool FolderTile::isMenuFocused() const
{
    return menu_->isFocused();
}

QString FolderTile::menuToolTip() const
{
    const AppLocalizations* texts = findAppTexts(this);
    return texts ? texts->libraryFolderActions() : QString();
}

QString FolderTile::countText() const
{
    const AppLocalizations* texts = findAppTexts(this);
    return texts ? texts->itemCount(items_) : QString();
}

void FolderTile::openMenu()
{
    emit menuRequested();
}

void FolderTile::hoverChanged()
{
    restyle();
}

void FolderTile::restyle()
{
    const AppPalette& palette = appPaletteOf(this);
    const QColor colour = folderColor();
    setBackground(
        lerpColor(palette.cardSurface, QColor(colour.red(), colour.green(), colour.blue()), isHovered() ? 0.22 : 0.07));
    // Each colour set restyles the card, which looks the palette up through all its parents.
    const std::optional<QColor> border = isHovered() ? std::optional<QColor>(colour) : std::nullopt;
    if (border != shownBorder_) {
        shownBorder_ = border;
        setBorderColor(border);
    }
    // The texts are read when painted or asked for: looking them up for each of a hundred tiles
    // as they are made was a tenth of a large library's first layout.
    layout_.reset();
    update();
}

void FolderTile::resizeEvent(QResizeEvent* event)
{
    NotebookDropTarget::resizeEvent(event);
    menu_->area = folderMenuArea(rect());
}

bool FolderTile::ringsWholeCard() const
{
    return !menu_->isFocused();
}

void FolderTile::paintEvent(QPaintEvent* event)
{
    NotebookDropTarget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Layout& shown = layout();

    painter.setPen(QColor(folderColor().rgb()));
    paintIconGlyph(painter, QRectF(shown.icon), components::iconFont(38), glyphText(kFolderGlyph));

    painter.setFont(shown.nameFont);
    painter.setPen(shown.nameStyle.color.isValid() ? shown.nameStyle.color : appPaletteOf(this).title);
    const double step = shown.nameStyle.lineSpacing();
    double y = shown.name.top() + (shown.name.height() - step * double(shown.nameLines.size())) / 2;
    for (const QString& line : shown.nameLines) {
        painter.drawText(QRectF(shown.name.left(), y, shown.name.width(), step), Qt::AlignLeading | Qt::AlignVCenter,
                         line);
        y += step;
    }

    painter.setFont(shown.countFont);
    painter.setPen(shown.countStyle.color);
    const double countStep = QFontMetricsF(shown.countFont).lineSpacing();
    y = shown.count.top();
    for (const QString& line : shown.countLines) {
        painter.drawText(QRectF(shown.count.left(), y, shown.count.width(), countStep),
                         Qt::AlignLeading | Qt::AlignVCenter, line);
        y += countStep;
    }

    menu_->paint(painter);
}

void FolderTile::changeEvent(QEvent* event)
{
    NotebookDropTarget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange ||
        event->type() == QEvent::FontChange)
        restyle();
}

namespace {
QAccessibleInterface* paintedTileAccessible(const QString&, QObject* object)
{
    if (auto* folder = qobject_cast<FolderTile*>(object)) {
        QPointer<FolderTile> tile(folder);
        return new PaintedTileAccessible(folder,
                                         {.name = [tile] { return tile ? tile->folder().name : QString(); },
                                          .description = [tile] { return tile ? tile->countText() : QString(); },
                                          .showMenu =
                                              [tile] {
                                                  if (tile)
                                                      tile->openMenu();
                                              }});
    }
    if (auto* notebook = qobject_cast<NotebookCard*>(object)) {
        QPointer<NotebookCard> card(notebook);
        return new PaintedTileAccessible(
            notebook,
            {.name = [card] { return card ? card->notebook().title : QString(); },
             .description = [card] { return card ? metaLineJoined(card->metaFacts()) : QString(); },
             .showMenu =
                 [card] {
                     if (card)
                         card->openMenu();
                 }});
    }
    return nullptr;
}
} // namespace

// --- LabelledDropTarget ---

namespace {
constexpr int kTargetIcon = 20;
constexpr int kTargetGap = 8;

QFont targetLabelFont(const QWidget* target)
{
    return labelTextStyle(appPaletteOf(target)).font();
}

// Rounded up: the ellipsis is measured in fractions and would cut a text given its
// rounded-down width.
int fullTextWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

// The icon and the label side by side, as wide as they need.
QSize targetContentSize(const QWidget* target, const QString& label)
{
    const QFont font = targetLabelFont(target);
    return {kTargetIcon + kTargetGap + fullTextWidth(font, label), std::max(kTargetIcon, QFontMetrics(font).height())};
}

// The icon and the label centred in `box` (the label cut when the box is too narrow).
void paintTargetContent(QPainter& painter, const QWidget* target, const QRect& box, char32_t glyph,
                        const QString& label, const QColor& ink)
{
    const QFont font = targetLabelFont(target);
    const QFontMetrics metrics(font);
    const int room = std::max(0, box.width() - kTargetIcon - kTargetGap);
    const QString shown = room >= fullTextWidth(font, label) ? label : metrics.elidedText(label, Qt::ElideRight, room);
    const int width = kTargetIcon + kTargetGap + fullTextWidth(font, shown);
    const int left = box.left() + std::max(0, (box.width() - width) / 2);
    painter.setPen(ink);
    paintIconGlyph(painter, QRectF(left, box.top() + (box.height() - kTargetIcon) / 2.0, kTargetIcon, kTargetIcon),
                   components::iconFont(kTargetIcon), glyphText(glyph));
    painter.setFont(font);
    painter.drawText(QRect(left + kTargetIcon + kTargetGap, box.top(), room, box.height()),
                     Qt::AlignLeading | Qt::AlignVCenter, shown);
}

constexpr QMargins kDeletePadding(24, 16, 24, 16);
constexpr QMargins kMoveUpPadding(16, 16, 16, 16);
} // namespace

LabelledDropTarget::LabelledDropTarget(double hoverScale, const QString& name, char32_t glyph, QMargins padding,
                                       QWidget* parent)
    : NotebookDropTarget(hoverScale, parent)
    , glyph_(glyph)
    , padding_(padding)
{
    setObjectName(name);
    setRadius(18);
    setShadow(true);
}

void LabelledDropTarget::setLabel(const QString& label)
{
    label_ = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSize LabelledDropTarget::sizeHint() const
{
    return targetContentSize(this, label_).grownBy(padding_);
}

void LabelledDropTarget::hoverChanged()
{
    restyle();
}

void LabelledDropTarget::changeEvent(QEvent* event)
{
    NotebookDropTarget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void LabelledDropTarget::paintEvent(QPaintEvent* event)
{
    NotebookDropTarget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintTargetContent(painter, this, rect().marginsRemoved(padding_), glyph_, label_, inkColor());
}

// --- DeleteDropTarget ---

DeleteDropTarget::DeleteDropTarget(QWidget* parent)
    : LabelledDropTarget(1.15, QStringLiteral("notebookDeleteTarget"), icons::trash2, kDeletePadding, parent)
{
    restyle();
}

QColor DeleteDropTarget::inkColor() const
{
    const AppTheme* theme = appThemeOf(this);
    return theme ? theme->scheme.onError : QColor(Qt::white);
}

void DeleteDropTarget::restyle()
{
    const AppTheme* theme = appThemeOf(this);
    const QColor error = theme ? theme->scheme.error : QColor(0xFFB3261E);
    setBackground(isHovered() ? lerpColor(error, Qt::black, 0.15) : error);
    setBorderColor(Qt::transparent);
    update();
}

// --- MoveUpDropTarget ---

MoveUpDropTarget::MoveUpDropTarget(QWidget* parent)
    : LabelledDropTarget(1.0, QStringLiteral("notebookMoveUpTarget"), icons::arrowUp, kMoveUpPadding, parent)
{
    restyle();
}

QColor MoveUpDropTarget::inkColor() const
{
    const AppPalette& palette = appPaletteOf(this);
    return isHovered() ? palette.accent : palette.title;
}

void MoveUpDropTarget::restyle()
{
    const AppPalette& palette = appPaletteOf(this);
    setBackground(isHovered() ? palette.primarySoft : palette.cardSurface);
    setBorderColor(isHovered() ? palette.accent : palette.line);
    update();
}

// --- SectionHeader ---

namespace {
constexpr int kBadgeGap = 8;
constexpr QMargins kBadgePadding(9, 2, 9, 2);
} // namespace

SectionHeader::SectionHeader(const QString& title, std::optional<int> count, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , count_(count)
{
    setObjectName(QStringLiteral("sectionHeader"));
    setAccessibleName(count ? QStringLiteral("%1 (%2)").arg(title).arg(*count) : title);
}

QFont SectionHeader::titleFont() const
{
    return notebookTitleStyle(appPaletteOf(this)).font();
}

QFont SectionHeader::badgeFont() const
{
    TextStyle style;
    style.family = fonts::figtree;
    style.size = 12.5;
    style.weight = 600;
    return style.font();
}

QSize SectionHeader::badgeSize() const
{
    if (!count_)
        return {};
    const QFontMetrics metrics(badgeFont());
    return QSize(metrics.horizontalAdvance(QString::number(*count_)), metrics.height()).grownBy(kBadgePadding);
}

int SectionHeader::titleWidth() const
{
    return fullTextWidth(titleFont(), title_);
}

QSize SectionHeader::sizeHint() const
{
    const QSize badge = badgeSize();
    const int width = titleWidth() + (count_ ? kBadgeGap + badge.width() : 0);
    return {width, std::max(QFontMetrics(titleFont()).height(), badge.height())};
}

QRect SectionHeader::badgeArea() const
{
    if (!count_)
        return {};
    const QSize badge = badgeSize();
    const int left = std::min(titleWidth() + kBadgeGap, std::max(0, width() - badge.width()));
    return QRect(QPoint(left, (height() - badge.height()) / 2), badge);
}

void SectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    const QFont font = titleFont();
    const QRect badge = badgeArea();
    const int titleRoom = count_ ? std::max(0, badge.left() - kBadgeGap) : width();
    painter.setFont(font);
    painter.setPen(notebookTitleStyle(palette).color);
    const QString shown =
        titleRoom >= titleWidth() ? title_ : QFontMetrics(font).elidedText(title_, Qt::ElideRight, titleRoom);
    painter.drawText(QRect(0, 0, titleRoom, height()), Qt::AlignLeading | Qt::AlignVCenter, shown);
    if (!count_)
        return;
    QPainterPath pill;
    pill.addRoundedRect(QRectF(badge), 10, 10);
    painter.fillPath(pill, palette.primarySoft);
    painter.setFont(badgeFont());
    painter.setPen(palette.secondaryText);
    painter.drawText(badge.marginsRemoved(kBadgePadding), Qt::AlignCenter, QString::number(*count_));
}

// --- RecentNotebooksStrip ---

namespace {
constexpr int kRecentGap = 14;
}

RecentNotebooksStrip::RecentNotebooksStrip(ProviderContainer& scope, double tileWidth, std::function<void()> create,
                                           QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , tileWidth_(tileWidth)
    , newTile_(new NewNotebookTile(true, this))
{
    setObjectName(QStringLiteral("recentNotebooks"));
    connect(newTile_, &QAbstractButton::clicked, this, [create = std::move(create)] {
        if (create)
            create();
    });
    keepWhileAlive(this, scope.listen(notebookListProvider, [this](const auto&, const auto&) { refresh(); }));
    refresh();
}

void RecentNotebooksStrip::refresh()
{
    const AsyncValue<std::vector<NotebookListEntry>> list = scope_.read(notebookListProvider);
    const int available = list.hasValue() ? int(list.value().size()) : 0;
    const RecentStrip strip = recentStripFor(std::max(width(), 1), tileWidth_, available);
    std::vector<NotebookSummary> wanted;
    for (int i = 0; i < strip.notebooks; ++i)
        wanted.push_back(list.value()[size_t(i)]);
    if (wanted != shown_) {
        for (NotebookCard* card : std::as_const(cards_))
            card->deleteLater();
        cards_.clear();
        shown_ = wanted;
        for (const NotebookSummary& notebook : shown_) {
            auto* card = new NotebookCard(scope_, notebook, this);
            card->setObjectName(QStringLiteral("recentNotebook"));
            cards_.append(card);
            card->show();
        }
    }
    arrange();
}

void RecentNotebooksStrip::arrange()
{
    const RecentStrip strip = recentStripFor(std::max(width(), 1), tileWidth_, int(cards_.size()));
    double x = 0;
    for (NotebookCard* card : std::as_const(cards_)) {
        card->setGeometry(qRound(x), 0, qRound(x + strip.tileWidth) - qRound(x), height());
        x += strip.tileWidth + kRecentGap;
    }
    newTile_->setGeometry(qRound(x), 0, qRound(x + strip.tileWidth) - qRound(x), height());
}

void RecentNotebooksStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void createNotebookAndOpen(QWidget* screen, ProviderContainer* scope)
{
    if (!scope->read(newNotebookFormProvider))
        return;
    const std::shared_ptr<const ErrorReporter> reporter = scope->read(errorReporterProvider);
    QPointer<QWidget> shown(screen);
    NotebookFlow flow = [shown, scope] { return newBlankNotebookFlow(shown, scope, std::nullopt); };
    runDetached(openNotebookFromChoice(screen, scope, std::move(flow)),
                [reporter](std::exception_ptr error) { reporter->reportError(error, QString()); });
}

} // namespace brivane
