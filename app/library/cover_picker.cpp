/*
 * Builds the scrolling row of cover tiles and shows which one is chosen. Each tile is a checkable
 * button that paints its border and label around a child preview widget. A click goes out through
 * onPreset or onPhoto, and the owner answers by calling setSelection, which sets the checked state
 * of every tile and swaps the photo preview. The tiles form no exclusive group, so it is
 * setSelection that keeps a single one marked. Border colours follow the checked state through
 * each tile's toggled signal.
 */
#include "app/library/cover_picker.h"

#include "app/l10n/app_localizations.h"
#include "app/library/cover_art.h"
#include "app/library/cover_presets.h"
#include "app/notebook/image_decoding.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/icon_glyphs.h"
#include "platform/widgets/see_through_scroll.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

constexpr int kBoxWidth = 64;
// A long name ("Sonnenuntergang") widens its tile up to this, the box centred above it, before
// it is cut.
constexpr int kMaxTileWidth = 120;
constexpr int kBoxHeight = 86;
constexpr int kBoxPadding = 3;
constexpr double kBoxRadius = 14;
constexpr double kBorderWidth = 2.5;
constexpr int kBorderMs = 150;
constexpr int kLabelGap = 4;
constexpr int kTileGap = 4;
// Box and gap take 90 of this, which leaves 22 for the label line. The vertical scroll bar is off,
// so a taller label would be cut.
constexpr int kRowHeight = 112;
constexpr int kPhotoDecodeWidth = 150;
constexpr double kPreviewRadius = 6;

constexpr char32_t kDocumentGlyph = icons::fileText;
constexpr char32_t kAddPhotoGlyph = icons::imagePlus;

// These keys share one set of names with the presets, so no preset may be called "none" or
// "photo": tile() and setSelection would take it for one of the two special tiles.
const QString kNoneKey = QStringLiteral("none");
const QString kPhotoKey = QStringLiteral("photo");

// Used both for measuring and for painting the label, so the tile's width fits the text that is
// drawn.
TextStyle labelStyle(const QWidget* context)
{
    return appThemeOrLight(context).text.labelSmall;
}

// A rounded box with a centred glyph: the previews of the no-cover tile and of the photo tile
// before a photo is chosen.
class GlyphPreview : public QWidget {
public:
    enum class Kind { noCover, addPhoto };

    explicit GlyphPreview(Kind kind)
        : kind_(kind)
    {
    }

protected:
    // Colours are read from the theme on each paint, so nothing has to be updated when it changes.
    // The page of the no-cover tile stays white in any theme.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme& scheme = appThemeOrLight(this).scheme;
        // Half a pixel inwards puts the 1 px outline on whole pixels and inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (kind_ == Kind::noCover) {
            painter.setPen(QPen(scheme.outlineVariant, 1));
            painter.setBrush(Qt::white);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(scheme.surfaceContainer);
        }
        painter.drawRoundedRect(box, kPreviewRadius, kPreviewRadius);
        painter.setPen(kind_ == Kind::noCover ? scheme.outline : scheme.primary);
        paintIconGlyph(painter, rect(), components::iconFont(22),
                       glyphText(kind_ == Kind::noCover ? kDocumentGlyph : kAddPhotoGlyph));
    }

private:
    Kind kind_;
};

// The photo whole inside a box of the preview's proportions, the rest left clear: the cover art
// fills its box with its layer, so the fitting happens here.
// Inside the border and the box's inner spacing.
QRect previewRect()
{
    // The border's 2.5 is rounded up to 3 and the padding adds 3, so inner is 6 and the preview
    // gets 52 x 74 at (6, 6).
    const int inner = int(std::ceil(kBorderWidth)) + kBoxPadding;
    return QRect(inner, inner, kBoxWidth - 2 * inner, kBoxHeight - 2 * inner);
}

// Gives a null image for a null photo or an empty box. Otherwise the photo is centred on a canvas
// four times the box: for 52 x 74 the canvas is 208 x 296, and a photo of 150 x 100 becomes 208 x
// 138, placed 79 from the top.
QImage fittedPhoto(const QImage& photo, QSize box)
{
    if (photo.isNull() || box.isEmpty())
        return {};
    const QSize scale(box.width() * 4, box.height() * 4); // enough pixels for any screen's ratio
    QImage canvas(scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the margins beside the photo must be cleared first.
    canvas.fill(Qt::transparent);
    const QSize shown = photo.size().scaled(scale, Qt::KeepAspectRatio);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint((scale.width() - shown.width()) / 2, (scale.height() - shown.height()) / 2), shown),
                      photo);
    return canvas;
}

} // namespace

// Takes over `preview`, which must not be null, as a child. The text is set before the size,
// because sizeHint measures it, and the size before the preview is placed, because boxLeft reads
// the width.
CoverPickerTile::CoverPickerTile(QString key, const QString& label, QWidget* preview, QWidget* parent)
    : QAbstractButton(parent)
    , key_(std::move(key))
    , preview_(preview)
    , border_(new components::ColorTransition(this, kBorderMs))
{
    setObjectName(QStringLiteral("coverTile"));
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setText(label);
    setAccessibleName(label);
    setToolTip(label);
    preview_->setParent(this);
    // Lets clicks on the preview reach the tile, which is the button.
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The box is centred in the tile's final width; a hidden widget gets no resize event yet.
    setFixedSize(sizeHint());
    placePreview();
    connect(this, &QAbstractButton::toggled, this, [this] { followSelection(); });
    // The signal only fires on a change, so the unchecked border colour is set once by hand.
    followSelection();
}

// The two extra pixels keep rounding from cutting a label that fits. A label of 90 gives a width
// of 92, one of 30 gives 64, and one of 150 gives 120 and is shortened when painted. The
// constructor fixes the size from this, so a later change of font or text doesn't resize the tile.
QSize CoverPickerTile::sizeHint() const
{
    const QFontMetrics metrics(labelStyle(this).font());
    const int label = metrics.horizontalAdvance(text()) + 2;
    return {std::clamp(label, kBoxWidth, kMaxTileWidth), kBoxHeight + kLabelGap + metrics.lineSpacing()};
}

int CoverPickerTile::boxLeft() const
{
    return (width() - kBoxWidth) / 2;
}

void CoverPickerTile::followSelection()
{
    const QColor primary = appThemeOrLight(this).scheme.primary;
    // The unselected border is the same colour with zero alpha, so the change only affects opacity
    // and passes through no other hue.
    border_->setTarget(isChecked() ? primary : withAlpha(primary, 0));
}

// `preview` must be a new widget: the old one is hidden and deleted here, so passing the current
// one would destroy it. setParent leaves a widget hidden, hence the explicit show().
void CoverPickerTile::setPreview(QWidget* preview)
{
    QWidget* old = preview_;
    preview_ = preview;
    preview_->setParent(this);
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placePreview();
    preview_->show();
    old->hide();
    old->deleteLater();
}

void CoverPickerTile::placePreview()
{
    // With a tile 92 wide the box starts at 14 and the preview at 20.
    preview_->setGeometry(previewRect().translated(boxLeft(), 0));
}

void CoverPickerTile::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placePreview();
}

// The border keeps a colour as its target, so a new theme has to be handed to it again; the rest
// is read from the theme while painting.
void CoverPickerTile::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        followSelection();
}

void CoverPickerTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = appThemeOrLight(this);
    // A pen is centred on its path, so moving in by half its width puts the stroke's outer edge
    // exactly on the 64 x 86 box.
    const double half = kBorderWidth / 2;
    const QRectF box(boxLeft() + half, half, kBoxWidth - kBorderWidth, kBoxHeight - kBorderWidth);
    painter.setPen(QPen(border_->value(), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, kBoxRadius, kBoxRadius);

    // The ink and focus shapes cover the whole tile, label included, not just the box.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kBoxRadius, kBoxRadius);
    components::paintInkOverlay(painter, shape, this, theme.scheme.primary);
    components::paintFocusRing(painter, shape, this, theme.scheme.primary);

    const TextStyle style = labelStyle(this);
    const QFont font = style.font();
    painter.setFont(font);
    painter.setPen(theme.scheme.onSurface);
    const QFontMetrics metrics(font);
    const QRect label(0, kBoxHeight + kLabelGap, width(), metrics.lineSpacing());
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(text(), Qt::ElideRight, width()));
}

// Creates the tiles in display order: no cover, photo, then the presets as coverPresets() lists
// them. The row owns the tiles, and the scroll area takes over the row.
CoverPicker::CoverPicker(const AppLocalizations& texts, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("coverPicker"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFixedHeight(kRowHeight);
    auto* row = new QWidget;
    // The dialog's surface shows through, light or dark.
    setSeeThroughScrollContent(this, row);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTileGap);
    const auto add = [&](CoverPickerTile* tile) {
        layout->addWidget(tile, 0, Qt::AlignTop);
        tiles_.push_back(tile);
    };

    auto* none =
        new CoverPickerTile(kNoneKey, texts.libraryCoverNone(), new GlyphPreview(GlyphPreview::Kind::noCover), row);
    // The callbacks are tested at the moment of the click, so the owner can assign them after
    // construction or leave them empty.
    connect(none, &QAbstractButton::clicked, this, [this] {
        if (onPreset)
            onPreset(std::nullopt);
    });
    add(none);
    photoTile_ =
        new CoverPickerTile(kPhotoKey, texts.libraryCoverPhoto(), new GlyphPreview(GlyphPreview::Kind::addPhoto), row);
    connect(photoTile_, &QAbstractButton::clicked, this, [this] {
        if (onPhoto)
            onPhoto();
    });
    add(photoTile_);
    for (const CoverPreset& preset : coverPresets()) {
        const QString name = preset.storedName();
        auto* tile = new CoverPickerTile(name, coverPresetLabel(preset, texts), new CoverArt(preset), row);
        // `name` is captured by value because the loop's variable is gone when a click comes.
        connect(tile, &QAbstractButton::clicked, this, [this, name] {
            if (onPreset)
                onPreset(name);
        });
        add(tile);
    }
    // Takes up the spare width, so the tiles stay together on the left in a wide dialog.
    layout->addStretch(1);
    setWidget(row);
    // Needs photoTile_ and the full list of tiles, so it comes last; it marks the no-cover tile.
    setSelection(std::nullopt, std::nullopt);
}

// Compares the key exactly and gives nullptr when no tile has it.
CoverPickerTile* CoverPicker::tile(const QString& key) const
{
    for (CoverPickerTile* tile : tiles_)
        if (tile->key() == key)
            return tile;
    return nullptr;
}

std::vector<CoverPickerTile*> CoverPicker::selectedTiles() const
{
    std::vector<CoverPickerTile*> selected;
    for (CoverPickerTile* tile : tiles_)
        if (tile->isChecked())
            selected.push_back(tile);
    return selected;
}

// Checking tiles from here emits toggled but not clicked, so neither callback runs and the owner
// can call this from inside them.
void CoverPicker::setSelection(std::optional<QString> selectedPreset, std::optional<QString> photoPath)
{
    showPhoto(photoPath);
    for (CoverPickerTile* tile : tiles_) {
        bool selected = false;
        // The photo tile is marked whenever a path is given, even if the image can't be decoded. A
        // preset name that matches no tile marks nothing, not even the no-cover tile.
        if (tile->key() == kPhotoKey)
            selected = photoPath.has_value();
        else if (tile->key() == kNoneKey)
            selected = !photoPath && !selectedPreset;
        else
            selected = !photoPath && selectedPreset == tile->key();
        tile->setChecked(selected);
    }
}

void CoverPicker::showPhoto(const std::optional<QString>& photoPath)
{
    // The same path is not decoded again, so each call of setSelection stays cheap. A file that
    // changes under an unchanged path keeps its old preview.
    if (photoPath == shownPhoto_)
        return;
    // Stored before decoding, so a file that fails is not tried again until the path changes.
    shownPhoto_ = photoPath;
    QWidget* preview = nullptr;
    std::optional<QImage> photo;
    if (photoPath)
        photo = decodeImageFile(*photoPath, targetWidthRule(kPhotoDecodeWidth));
    // A failed decode falls back to the add-photo glyph, as does a missing path.
    if (photo) {
        auto* art = new CoverArt(defaultCoverPreset());
        art->setBackground(CoverLayer::photo(fittedPhoto(*photo, previewRect().size())));
        preview = art;
    } else {
        preview = new GlyphPreview(GlyphPreview::Kind::addPhoto);
    }
    photoTile_->setPreview(preview);
}

} // namespace brivane
