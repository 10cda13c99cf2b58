/*
 * Floats a row with two buttons over the current selection and keeps it in step with the page and
 * the view. setSources subscribes to the selection notifier and the viewport; both call refresh,
 * which hides the bar or sizes, places and raises it. The buttons act on whichever controller is
 * set when they are clicked. A listener id of 0 stands for no subscription, and detach has to run
 * while the sources it unsubscribes from still exist.
 */
#include "app/ink/tools/selection_action_bar.h"

#include "app/ink/layers/canvas_painters.h"
#include "app/ink/tools/ink_lasso.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/toolkit_labels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace brivane {

namespace {

constexpr char16_t kDuplicateGlyph = icons::copy;
constexpr char16_t kDeleteGlyph = icons::trash2;
constexpr int kIconSize = 18;

// An icon of the app's icon font, drawn for the screen's pixel ratio.
QIcon glyphIcon(char16_t glyph, const QColor& color, qreal ratio)
{
    // The pixmap is sized in device pixels, 36 by 36 at a ratio of 2. With its ratio set before
    // painting, the painter still works in 18 by 18 logical units.
    QPixmap pixmap(QSize(kIconSize, kIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(fonts::lucide);
    font.setPixelSize(kIconSize);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, kIconSize, kIconSize), Qt::AlignCenter, QString(QChar(glyph)));
    return QIcon(pixmap);
}

QToolButton* makeButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Clicking a button must not take the keyboard focus from the widget that has it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

SelectionActionBar::SelectionActionBar(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(2);
    duplicate_ = makeButton(this);
    delete_ = makeButton(this);
    row->addWidget(duplicate_);
    row->addWidget(delete_);
    connect(duplicate_, &QToolButton::clicked, this, [this] {
        // Without a viewport the copies are kept within a page of 595 by 842 points.
        if (controller_)
            duplicateSelection(*controller_, viewport_ ? viewport_->pageSize : QSizeF(595, 842));
    });
    connect(delete_, &QToolButton::clicked, this, [this] {
        if (controller_)
            deleteSelection(*controller_);
    });
    retranslate();
    hide();
}

SelectionActionBar::~SelectionActionBar()
{
    detach();
}

void SelectionActionBar::detach()
{
    if (controller_ && selectionListener_)
        controller_->selectionNotifier().removeListener(selectionListener_);
    if (viewport_ && viewportListener_)
        viewport_->removeListener(viewportListener_);
    // Cleared ids make a second call harmless, as when the destructor follows an earlier detach.
    selectionListener_ = 0;
    viewportListener_ = 0;
}

void SelectionActionBar::setSources(InkCanvasController* controller, InkViewport* viewport, bool editable)
{
    // Must come before the pointers change, because the ids belong to the old sources.
    detach();
    controller_ = controller;
    viewport_ = viewport;
    editable_ = editable;
    if (controller_)
        selectionListener_ = controller_->selectionNotifier().addListener([this] { refresh(); });
    if (viewport_)
        viewportListener_ = viewport_->addListener([this] { refresh(); });
    refresh();
}

bool SelectionActionBar::shouldShow() const
{
    return editable_ && controller_ && viewport_ && controller_->selection() && !controller_->selectionMoving() &&
        !viewport_->interacting;
}

QRectF SelectionActionBar::anchorInView() const
{
    if (!controller_ || !viewport_ || !controller_->selection())
        return {};
    const QRectF page = transformedSelectionBounds(*controller_->selection());
    // The margin is added after converting to view pixels, so it stays 8 at any zoom.
    return QRectF(viewport_->pageToView(page.topLeft()), viewport_->pageToView(page.bottomRight()))
        .adjusted(-8, -8, 8, 8);
}

void SelectionActionBar::refresh()
{
    if (!shouldShow()) {
        hide();
        return;
    }
    // The placement below uses size(), so the bar must first fit its current labels.
    adjustSize();
    QSizeF available = viewport_->viewSize;
    // Until the viewport has a size with both sides above zero, the parent's size stands in for
    // it.
    if (parentWidget() && !(available.width() > 0 && available.height() > 0))
        available = parentWidget()->size();
    const QPointF place = placeSelectionActions(available, QSizeF(size()), anchorInView());
    move(place.toPoint());
    show();
    raise();
}

bool SelectionActionBar::claimsPress(QPointF viewPos) const
{
    // geometry() is in the parent's coordinates, so viewPos has to be given in those as well.
    return isVisible() && QRectF(geometry()).adjusted(-4, -4, 4, 4).contains(viewPos);
}

void SelectionActionBar::retranslate()
{
    // Without texts in reach the labels stay as they are, while the icons and colours below are
    // still updated.
    if (const AppLocalizations* texts = findAppTexts(this)) {
        duplicate_->setText(texts->inkDuplicate());
        delete_->setText(toolkitLabelsFor(QLocale(texts->localeName())).remove);
    }
    const AppPalette& palette = appPaletteOf(this);
    const qreal ratio = devicePixelRatioF();
    duplicate_->setIcon(glyphIcon(kDuplicateGlyph, palette.title, ratio));
    delete_->setIcon(glyphIcon(kDeleteGlyph, palette.title, ratio));
    QPalette colours = duplicate_->palette();
    colours.setColor(QPalette::ButtonText, palette.title);
    duplicate_->setPalette(colours);
    delete_->setPalette(colours);
    // New labels can change the bar's width, so a visible bar is sized and placed again.
    if (isVisible())
        refresh();
}

void SelectionActionBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Empty labels mean the constructor's retranslate found no texts; the bar may have them in
    // reach by the time it is shown.
    if (duplicate_->text().isEmpty())
        retranslate();
}

void SelectionActionBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SelectionActionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    // The half-pixel inset puts the 1-pixel outline on whole pixels, and the extra pixel at the
    // bottom leaves room for the shadow drawn 1 lower.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    const double radius = box.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.shadow);
    painter.drawRoundedRect(box.translated(0, 1), radius, radius);
    painter.setPen(QPen(palette.line, 1));
    painter.setBrush(palette.cardSurface);
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace brivane
