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
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/icon_glyphs.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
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

// The folder's name: up to two lines, shrunk so that its widest word fits (to 60% at most),
// then cut with an ellipsis.
class FolderNameText : public QWidget {
public:
    explicit FolderNameText(QString text, QWidget* parent)
        : QWidget(parent)
        , text_(std::move(text))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    TextStyle baseStyle() const
    {
        TextStyle style = labelTextStyle(appPaletteOf(this)).withLineHeight(1.15).withWeight(600);
        if (style.size <= 0)
            style.size = 14;
        return style;
    }

    double scaleFor(double width) const
    {
        // The widest word at the base size, measured once per style: a library of folders asks
        // for the tiles' sizes many times while it is laid out.
        const TextStyle base = baseStyle();
        const QString key = base.font().key() + QLatin1Char('|') + QString::number(base.size);
        if (key != widestKey_) {
            static const QRegularExpression spaces(QStringLiteral("\\s+"));
            widest_ = 0;
            for (const QString& word : text_.split(spaces, Qt::SkipEmptyParts))
                widest_ = std::max(widest_, measureTextWidth(this, word, base));
            widestKey_ = key;
        }
        if (widest_ <= width || widest_ <= 0)
            return 1.0;
        return std::clamp(width / widest_, 0.6, 1.0);
    }

    TextStyle shownStyle() const
    {
        const TextStyle base = baseStyle();
        return base.withSize(base.size * scaleFor(width()));
    }

    QSize sizeHint() const override { return {120, int(std::ceil(shownStyle().lineSpacing() * 2))}; }

    // The lines shown at `width`, the last one ellipsised when text is left over.
    QStringList linesFor(double width) const
    {
        const TextStyle style = effectiveTextStyle(this, shownStyle());
        const QFont font = style.font();
        QTextLayout layout(text_, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (lines.size() == 1) {
                const QString rest = text_.mid(line.textStart()).simplified();
                lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
                break;
            }
            lines.append(text_.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return lines;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const TextStyle style = effectiveTextStyle(this, shownStyle());
        painter.setFont(style.font());
        painter.setPen(style.color.isValid() ? style.color : appPaletteOf(this).title);
        const QStringList lines = linesFor(width());
        const double step = style.lineSpacing();
        double y = (height() - step * lines.size()) / 2;
        for (const QString& line : lines) {
            painter.drawText(QRectF(0, y, width(), step), Qt::AlignLeading | Qt::AlignVCenter, line);
            y += step;
        }
    }

private:
    QString text_;
    mutable QString widestKey_;
    mutable double widest_ = 0;
};

// The folder's icon in the folder's colour, painted: a label would need a style sheet of its
// own to beat the theme's, and parsing one per tile was much of what a large library's first
// layout cost.
class FolderGlyph : public QWidget {
public:
    explicit FolderGlyph(QWidget* parent)
        : QWidget(parent)
        , font_(components::iconFont(38))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(40, 40);
    }

    void setColor(const QColor& color)
    {
        if (color == color_)
            return;
        color_ = color;
        update();
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(color_);
        paintIconGlyph(painter, QRectF(rect()), font_, glyphText(kFolderGlyph));
    }

private:
    QFont font_;
    QColor color_;
};

} // namespace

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

NotebookCard::NotebookCard(ProviderContainer& scope, const NotebookSummary& notebook, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , scope_(scope)
    , notebook_(notebook)
    , hold_(new QTimer(this))
{
    setObjectName(QStringLiteral("notebookTile"));
    hold_->setObjectName(QStringLiteral("dragHold"));
    hold_->setSingleShot(true);
    hold_->setInterval(kNotebookDragHoldMs);
    connect(hold_, &QTimer::timeout, this, [this] {
        held_ = true;
        setDown(false);
        emit dragRequested();
    });
    setProperty("notebookId", notebook.id);
    setRadius(14);
    setPadding(QMargins(10, 10, 4, 10));
    setTappable(true);
    setToolTip(notebook.title);

    // Made inside the tile: handed over from outside, the whole column would take its style again.
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    cover_ = new NotebookCover(scope, content);
    cover_->setObjectName(QStringLiteral("notebookCover"));
    cover_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The cover takes what the title and the meta line leave.
    cover_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    cover_->setNotebook(notebook, false);
    column->addWidget(cover_, 1);
    column->addSpacing(6 + 10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(4);
    shared_ = glyphLabel(kShareGlyph, 16, content, {.passesMouse = true});
    shared_->setObjectName(QStringLiteral("notebookShared"));
    shared_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    shared_->hide();
    titleRow->addWidget(shared_, 0, Qt::AlignVCenter);
    title_ = new FitLineText(notebook.title, TextStyle(), 0.85, content);
    title_->setObjectName(QStringLiteral("notebookTitle"));
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(title_, 1);
    menu_ = new HeaderIconButton(QString(), content);
    menu_->setObjectName(QStringLiteral("notebookMenuButton"));
    menu_->setGlyph(kMoreGlyph);
    titleRow->addWidget(menu_, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    meta_ = new MetaLine({}, TextStyle(), 0.85, content);
    meta_->setObjectName(QStringLiteral("notebookMeta"));
    meta_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(meta_);
    setContent(content);

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (held_)
            return;
        if (const NotebookOpener open = scope_.read(notebookOpenerProvider))
            open(this, notebook_.id);
    });
    keepWhileAlive(this,
                   scope.listen(notebookPageCountsProvider, [this](const auto&, const auto&) { refreshFacts(); }));
    keepWhileAlive(this, scope.listen(sharedNotebookIdsProvider, [this](const auto&, const auto&) { refreshFacts(); }));
    restyle();
}

bool NotebookCard::isCompact() const
{
    return isCompactNotebookCard(width());
}

void NotebookCard::refreshFacts()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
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
    if (facts != facts_) {
        facts_ = facts;
        meta_->setFacts(facts_);
    }
    fitMetaLine();
    shared_->setVisible(scope_.read(sharedNotebookIdsProvider).contains(notebook_.id));
    shared_->setToolTip(texts->sharingSharedBadge());
    menu_->setToolTip(texts->more());
}

void NotebookCard::restyle()
{
    const AppPalette& palette = appPaletteOf(this);
    const bool compact = isCompact();
    title_->setTextStyle(serifTitleStyle(palette, compact ? 13.5 : 15.5));
    title_->setMinScale(compact ? 0.78 : 0.85);
    meta_->setTextStyle(captionTextStyle(palette).withSize(compact ? 11.5 : 12.5));
    shared_->setFont(components::iconFont(compact ? 14 : 16));
    shared_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.accent.name()));
    menu_->setFixedSize(compact ? QSize(30, 30) : QSize(36, 36));
    styledCompact_ = compact ? 1 : 0;
    refreshFacts();
}

void NotebookCard::fitMetaLine()
{
    // The column would otherwise give the cover the line's room as well. The line is as wide as
    // the card without its inner spacing (10 left, 4 right).
    meta_->setMinimumHeight(meta_->heightForWidth(std::max(1, width() - 14)));
}

void NotebookCard::resizeEvent(QResizeEvent* event)
{
    SurfaceCard::resizeEvent(event);
    fitMetaLine();
    if (styledCompact_ != (isCompact() ? 1 : 0))
        restyle();
}

void NotebookCard::changeEvent(QEvent* event)
{
    SurfaceCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        restyle();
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
    , grow_(new QVariantAnimation(this))
{
    setAcceptDrops(true);
    grow_->setDuration(kHoverMs);
    connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        place();
    });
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

FolderTile::FolderTile(const FolderItem& folder, int items, QWidget* parent)
    : NotebookDropTarget(1.04, parent)
    , folder_(folder)
    , items_(items)
{
    setObjectName(QStringLiteral("folderTile"));
    setProperty("folderId", folder.id);
    setRadius(14);
    setPadding(QMargins(12, 6, 4, 6));
    setTappable(true);
    setToolTip(folder.name);

    // Made inside the tile: handed over from outside, the whole row would take its style again.
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    icon_ = new FolderGlyph(content);
    icon_->setObjectName(QStringLiteral("folderIcon"));
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addStretch(1);
    name_ = new FolderNameText(folder.name, content);
    name_->setObjectName(QStringLiteral("folderName"));
    column->addWidget(name_);
    count_ = new QLabel(content);
    count_->setTextFormat(Qt::PlainText);
    count_->setAttribute(Qt::WA_TransparentForMouseEvents);
    count_->setObjectName(QStringLiteral("folderCount"));
    count_->setWordWrap(true);
    column->addWidget(count_);
    column->addStretch(1);
    row->addLayout(column, 1);
    menu_ = new HeaderIconButton(QString(), content);
    menu_->setObjectName(QStringLiteral("folderMenuButton"));
    menu_->setGlyph(kMoreGlyph);
    row->addWidget(menu_, 0, Qt::AlignVCenter);
    setContent(content);

    const QString id = folder.id;
    setAccepts([id](const DraggedNotebook& notebook) { return notebook.folderId != id; });
    restyle();
}

double FolderTile::nameScale() const
{
    return static_cast<const FolderNameText*>(name_)->scaleFor(name_->width());
}

QColor FolderTile::folderColor() const
{
    return QColor::fromRgba(folder_.colorArgb.value_or(kDefaultFolderColor));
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
    setBorderColor(isHovered() ? std::optional<QColor>(colour) : std::nullopt);
    static_cast<FolderGlyph*>(icon_)->setColor(QColor(colour.rgb()));
    styleCardLabel(count_, captionTextStyle(palette));
    if (const AppLocalizations* texts = findAppTexts(this)) {
        count_->setText(texts->itemCount(items_));
        menu_->setToolTip(texts->libraryFolderActions());
    }
    name_->updateGeometry();
    name_->update();
}

void FolderTile::changeEvent(QEvent* event)
{
    NotebookDropTarget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        restyle();
}

// --- DeleteDropTarget ---

DeleteDropTarget::DeleteDropTarget(QWidget* parent)
    : NotebookDropTarget(1.15, parent)
{
    setObjectName(QStringLiteral("notebookDeleteTarget"));
    setRadius(18);
    setShadow(true);
    setPadding(QMargins(24, 16, 24, 16));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    icon_ = glyphLabel(icons::trash2, 20, content, {.passesMouse = true});
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    label_ = new QLabel(content);
    label_->setTextFormat(Qt::PlainText);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    setContent(content);
    restyle();
}

void DeleteDropTarget::setLabel(const QString& label)
{
    label_->setText(label);
    updateGeometry();
}

void DeleteDropTarget::restyle()
{
    const AppTheme* theme = appThemeOf(this);
    const QColor error = theme ? theme->scheme.error : QColor(0xFFB3261E);
    const QColor onError = theme ? theme->scheme.onError : QColor(Qt::white);
    setBackground(isHovered() ? lerpColor(error, Qt::black, 0.15) : error);
    setBorderColor(Qt::transparent);
    TextStyle style = labelTextStyle(appPaletteOf(this));
    style.color = onError;
    styleCardLabel(label_, style);
    icon_->setStyleSheet(QStringLiteral("color: %1;").arg(onError.name()));
}

void DeleteDropTarget::hoverChanged()
{
    restyle();
}

void DeleteDropTarget::changeEvent(QEvent* event)
{
    NotebookDropTarget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

// --- MoveUpDropTarget ---

MoveUpDropTarget::MoveUpDropTarget(QWidget* parent)
    : NotebookDropTarget(1.0, parent)
{
    setObjectName(QStringLiteral("notebookMoveUpTarget"));
    setRadius(18);
    setShadow(true);
    setPadding(QMargins(16, 16, 16, 16));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    icon_ = glyphLabel(icons::arrowUp, 20, content, {.passesMouse = true});
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    label_ = new QLabel(content);
    label_->setTextFormat(Qt::PlainText);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setContent(content);
    restyle();
}

void MoveUpDropTarget::setLabel(const QString& label)
{
    label_->setText(label);
}

QString MoveUpDropTarget::label() const
{
    return label_->text();
}

void MoveUpDropTarget::restyle()
{
    const AppPalette& palette = appPaletteOf(this);
    setBackground(isHovered() ? palette.primarySoft : palette.cardSurface);
    setBorderColor(isHovered() ? palette.accent : palette.line);
    const QColor ink = isHovered() ? palette.accent : palette.title;
    TextStyle style = labelTextStyle(palette);
    style.color = ink;
    styleCardLabel(label_, style);
    icon_->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
}

void MoveUpDropTarget::hoverChanged()
{
    restyle();
}

void MoveUpDropTarget::changeEvent(QEvent* event)
{
    NotebookDropTarget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

// --- SectionHeader ---

SectionHeader::SectionHeader(const QString& title, std::optional<int> count, QWidget* parent)
    : QWidget(parent)
    , title_(new QLabel(title, this))
{
    setObjectName(QStringLiteral("sectionHeader"));
    title_->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    if (count) {
        badge_ = new QLabel(QString::number(*count), this);
        badge_->setObjectName(QStringLiteral("sectionCount"));
        badge_->setTextFormat(Qt::PlainText);
        badge_->setContentsMargins(9, 2, 9, 2);
        row->addWidget(badge_, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    restyle();
}

QString SectionHeader::title() const
{
    return title_->text();
}

void SectionHeader::restyle()
{
    const AppPalette& palette = appPaletteOf(this);
    styleLabel(title_, notebookTitleStyle(palette));
    if (!badge_)
        return;
    TextStyle style;
    style.family = fonts::figtree;
    style.size = 12.5;
    style.weight = 600;
    style.color = palette.secondaryText;
    styleLabel(badge_, style);
    badge_->setStyleSheet(QStringLiteral("QLabel#sectionCount { background: %1; color: %2; border-radius: 10px; }")
                              .arg(palette.primarySoft.name(QColor::HexArgb), palette.secondaryText.name()));
}

void SectionHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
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
