/*
 * Draws a concept map on a canvas that can be panned and zoomed, and turns mouse input into edits
 * of it. Painting and hit testing work in canvas coordinates, tied to the widget by scale_ and
 * offset_: canvas point p appears at offset_ + p * scale_. A left press becomes a click that opens
 * the action sheet, a pan once the pointer has moved far enough, or a node drag if the long-press
 * timer fires first. Edits replace current_ as a whole and reach the owner through onChanged_,
 * from commitConceptMapEdit for sheet actions and from mouseReleaseEvent for drags.
 */
#include "app/study/concept_map_editor.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_concept_map.h"
#include "app/study/study_output_views.h"
#include "app/ui/art/animation_clock.h"
#include "app/ui/art/easing.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/widget_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDevice>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace brivane {

namespace {

constexpr char32_t kFitGlyph = icons::material::fitScreen;
constexpr char32_t kEditGlyph = icons::material::edit;
constexpr char32_t kAddGlyph = icons::material::add;
constexpr char32_t kDeleteGlyph = icons::material::trashCan;
// Holds no alpha part; paintEvent turns it into an opaque colour first and then sets the opacity.
constexpr QRgb kCrossAccent = 0xF2705E;
constexpr int kLongPressMs = 500;
constexpr double kBoxMinWidth = 72;
constexpr double kBoxMaxWidth = 176;
constexpr double kBoxRadius = 18;
constexpr double kSelectedScale = 1.08;
constexpr int kRaiseMs = 120;

// Desktop Linux has no haptic engine to ask; the call stays so a platform with one can click.
void requestSelectionClick() { }

// Node coordinates may be negative, and this shift moves them onto the canvas: (-120, 40) becomes
// (1880, 2040). paintEvent hands the same shift to paintConceptEdges, so the two must change
// together or the lines miss their boxes.
QPointF nodeCentre(const ConceptNode& node)
{
    return QPointF(node.x, node.y) + QPointF(2000, 2000);
}

// boxLook fills this by position, so the order of the fields matters: adding or moving one means
// changing all three of its return lines.
struct BoxLook {
    QColor fill, text, border;
    double borderWidth = 1;
    double padX = 16, padY = 8;
    TextStyle style;
};

// Level 0 and anything below it gets the strongest colours and taller padding, level 1 the
// secondary ones, and all deeper levels share the plain look.
BoxLook boxLook(const AppTheme& theme, int level)
{
    const AppColorScheme& s = theme.scheme;
    if (level <= 0)
        return {s.primary, s.onPrimary, s.primary, 1, 16, 16, theme.text.titleMedium};
    if (level == 1)
        return {s.secondaryContainer, s.onSecondaryContainer, s.secondary, 1.5, 16, 8, theme.text.bodyMedium};
    return {s.surface, s.onSurface, s.outline, 1, 16, 8, theme.text.bodyMedium};
}

// A row of the sheet: a flat button, its icon drawn from the icon font so the label keeps the
// text face (the icon font would turn words into ligature icons).
QPushButton* sheetRow(char32_t glyph, const QString& text, const QColor& colour, QWidget* parent)
{
    auto* row = new QPushButton(text, parent);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 8px; border: none; "
                                      "background: transparent; color: %1; }")
                           .arg(colour.name()));
    if (glyph) {
        // Drawn at twice the size for sharp edges: 48 pixels at a ratio of 2 show as 24, and the
        // 40 pixel glyph as 20. The ratio is set only after painting, since a painter on a pixmap
        // that already has it would scale the glyph again.
        QPixmap icon(48, 48);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        QFont font(fonts::materialIcons);
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(icon.rect(), Qt::AlignCenter, glyphText(glyph));
        // Painting must end before the pixmap is changed and copied into the icon.
        painter.end();
        icon.setDevicePixelRatio(2);
        row->setIcon(QIcon(icon));
        row->setIconSize(QSize(24, 24));
    }
    return row;
}

} // namespace

void paintConceptEdges(QPainter& painter, const ConceptMap& map, QPointF origin, const QColor& edgeColour,
                       const QColor& crossColour)
{
    QHash<QString, QPointF> centres;
    for (const ConceptNode& node : map.nodes)
        centres.insert(node.id, QPointF(node.x, node.y) + origin); // a later node of one id wins
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const ConceptEdge& edge : map.edges) {
        const auto from = centres.constFind(edge.from);
        const auto to = centres.constFind(edge.to);
        // An edge that names a node not in the map is skipped, so a map with loose edges still
        // draws.
        if (from == centres.constEnd() || to == centres.constEnd())
            continue;
        const QPointF a = *from;
        const QPointF b = *to;
        if (edge.cross) {
            // Flat caps end each dash exactly at its end point; other caps would lengthen the
            // dashes and eat into the gaps.
            painter.setPen(QPen(crossColour, 1.5, Qt::SolidLine, Qt::FlatCap));
            for (const QLineF& dash : crossLinkDashes(a, b))
                painter.drawLine(dash);
            continue;
        }
        // The control point lies beside the middle by 8% of the edge's length, at a right angle to
        // it. From (0, 0) to (100, 0) it is (50, 8), and the curve itself passes through (50, 4).
        // Swapping the ends bends the edge to the other side.
        const QPointF control = (a + b) / 2 + 0.08 * QPointF(-(b.y() - a.y()), b.x() - a.x());
        QPainterPath path(a);
        path.quadTo(control, b);
        painter.setPen(QPen(edgeColour, 2));
        painter.drawPath(path);
    }
    painter.restore();
}

// Paints one box around its centre, sized by its label. raised runs from 0, flat on the canvas, to
// 1, fully lifted, and controls both the growth and the shadow.
void paintConceptNodeBox(QPainter& painter, const QWidget* context, const ConceptNode& node, QPointF centre,
                         double raised)
{
    const AppTheme& theme = appThemeOrLight(context);
    const BoxLook look = boxLook(theme, node.level);
    const QFont font = look.style.font();
    const QFontMetricsF metrics(font);
    // With 16 of padding on each side, a label 60 wide gives 93, one of 20 gives 53 and is widened
    // to 72, and one of 300 is held at 176 and wraps within 144. The extra 1 leaves room for
    // rounding, so a label that just fits is not broken.
    const double width =
        std::clamp(metrics.horizontalAdvance(node.label) + 2 * look.padX + 1, kBoxMinWidth, kBoxMaxWidth);
    const QStringList lines = wrappedTextLines(node.label, font, width - 2 * look.padX, 2);
    // Counting at least one line gives an empty label a box of normal height.
    const double height = std::max<qsizetype>(1, lines.size()) * metrics.lineSpacing() + 2 * look.padY;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    // The origin has been moved to the box's centre, so it grows evenly to all sides: raised 0.5
    // gives 1.04 and raised 1 gives 1.08.
    const double scale = 1 + (kSelectedScale - 1) * raised;
    painter.scale(scale, scale);
    const QRectF box(-width / 2, -height / 2, width, height);
    if (raised > 0)
        for (BoxShadow shadow : cardShadows(&theme)) {
            // The loop works on a copy of each shadow, so fading it in with raised does not touch
            // the theme. The cap keeps the alpha at or below the theme's own value.
            shadow.color.setAlphaF(float(shadow.color.alphaF() * std::min(1.0, raised)));
            paintSoftShadow(painter, box, kBoxRadius, shadow.color, shadow.offset, shadow.blur);
        }
    painter.setPen(QPen(look.border, look.borderWidth));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(box, kBoxRadius, kBoxRadius);
    painter.setFont(font);
    painter.setPen(look.text);
    double y = box.top() + look.padY;
    for (const QString& line : lines) {
        painter.drawText(QRectF(box.left() + look.padX, y, width - 2 * look.padX, metrics.lineSpacing()),
                         Qt::AlignCenter, line);
        y += metrics.lineSpacing();
    }
    painter.restore();
}

namespace {

// A quote the concept was drawn from. It is shown whole, wrapped at word boundaries, since a
// quote cut at the sheet's edge reads as a different sentence; a click opens its source.
class QuoteButton : public QAbstractButton {
public:
    QuoteButton(const QString& quote, const QColor& colour, QWidget* parent)
        : QAbstractButton(parent)
        , colour_(colour)
    {
        setText(quote);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Tells layouts that the height depends on the width, which is what lets a long quote
        // claim more lines as its row gets narrower.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The room is tall enough not to limit the text, so the result is the full wrapped height.
        // A width of 200 leaves 184 for the words; widths of 16 or less still measure with 1 and
        // never with a negative number.
        const QRect room(0, 0, std::max(1, width - 2 * kPadX), 1 << 20);
        return fontMetrics().boundingRect(room, Qt::TextWordWrap, text()).height() + 2 * kPadY;
    }
    // Asks for a sheet's width at most, so a long quote wraps instead of widening the sheet.
    QSize sizeHint() const override
    {
        // A quote 100 wide asks for 117, while a long one stops at 320 and takes the height it
        // needs at that width.
        const int width = std::min(fontMetrics().horizontalAdvance(text()) + 2 * kPadX + 1, kPreferredWidth);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        // Much smaller than the preferred size, so the row can shrink with the sheet instead of
        // forcing it wide.
        return {fontMetrics().averageCharWidth() * 8, fontMetrics().height() + 2 * kPadY};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A press shows a stronger tint than keyboard focus, and without either the background
        // stays clear.
        if (isDown() || hasFocus()) {
            QColor fill = colour_;
            fill.setAlphaF(isDown() ? 0.12 : 0.08);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
        painter.setPen(colour_);
        // The padding must match heightForWidth, or the wrapped lines would no longer fit the
        // height that was asked for.
        painter.drawText(rect().adjusted(kPadX, kPadY, -kPadX, -kPadY),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int kPadX = 8;
    static constexpr int kPadY = 10;
    static constexpr int kPreferredWidth = 320;
    QColor colour_;
};

} // namespace

// Builds the sheet's content and only reports what was clicked: choose gets the action, openRef
// the reference. It does not close anything itself; that is left to the callbacks.
ConceptNodeSheet::ConceptNodeSheet(const ConceptNode& node, bool deletable,
                                   std::function<void(ConceptNodeAction)> choose,
                                   std::function<void(const SourceRef&)> openRef, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("conceptNodeSheet"));
    const AppLocalizations& texts = appTextsOf(parent);
    const AppTheme& theme = appThemeOrLight(parent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 8, 16, 16);

    auto* title = new QLabel(node.label, column);
    title->setObjectName(QStringLiteral("conceptSheetTitle"));
    title->setWordWrap(true);
    title->setFont(theme.text.titleLarge.font());
    layout->addWidget(title);
    auto* caption = new QLabel(texts.studyConceptWhereDiscussed(), column);
    caption->setFont(theme.text.titleSmall.font());
    layout->addWidget(caption);
    // A concept without references gets this line in place of quotes, so the heading above never
    // stands over nothing.
    if (node.refs.isEmpty()) {
        auto* none = new QLabel(texts.studyConceptAdded(), column);
        none->setObjectName(QStringLiteral("conceptSheetNoRefs"));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        layout->addWidget(none);
    }
    for (const SourceRef& ref : node.refs) {
        auto* row = new QWidget(column);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new SourceRefChip(ref, row), 0, Qt::AlignTop);
        auto* open = new QuoteButton(ref.t, theme.scheme.onSurface, row);
        open->setObjectName(QStringLiteral("conceptSheetRef"));
        line->addWidget(open, 1);
        connect(open, &QAbstractButton::clicked, this, [openRef, ref] { openRef(ref); });
        layout->addWidget(row);
    }
    auto* divider = new QFrame(column);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    // The lambda refers to locals and is used only while the constructor runs. Each click handler
    // takes its own copy of choose and of the action, as it is called much later.
    const auto action = [&](char32_t glyph, const QString& text, ConceptNodeAction value, const char* name) {
        QPushButton* row = sheetRow(glyph, text, theme.scheme.onSurface, column);
        row->setObjectName(QString::fromLatin1(name));
        connect(row, &QPushButton::clicked, this, [choose, value] { choose(value); });
        layout->addWidget(row);
    };
    action(kEditGlyph, texts.rename(), ConceptNodeAction::rename, "conceptSheetRename");
    action(kAddGlyph, texts.studyAddLinkedConcept(), ConceptNodeAction::addChild, "conceptSheetAdd");
    if (deletable)
        action(kDeleteGlyph, texts.studyDeleteConcept(), ConceptNodeAction::remove, "conceptSheetDelete");
    layout->addStretch();
    scroll->setWidget(column);
    // Limits the sheet to 80% of the window. In a window 900 high that is 720: content of 500 then
    // asks for 504, while content of 1000 is held at 720 and scrolls.
    if (const QWidget* window = parent ? parent->window() : nullptr)
        setMaximumHeight(int(window->height() * 0.8));
    column->adjustSize();
    setMinimumHeight(std::min(maximumHeight(), column->sizeHint().height() + 4));
}

ConceptMapEditor::ConceptMapEditor(ConceptMap map, std::function<void(ConceptMap)> onChanged,
                                   std::function<void(const SourceRef&)> onOpenSource, QWidget* parent)
    : QWidget(parent)
    , current_(std::move(map))
    , onChanged_(std::move(onChanged))
    , onOpenSource_(std::move(onOpenSource))
{
    setObjectName(QStringLiteral("conceptMapEditor"));
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    // The timer is started by a press on a node and stopped by a pan or a release, so when it
    // fires the button has been held on that node.
    connect(&longPress_, &QTimer::timeout, this, [this] { beginDrag(); });
    raise_.setDuration(kRaiseMs);
    raise_.setEasingCurve(kEaseOutCubic.easingCurve());
    connect(&raise_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        raised_ = value.toDouble();
        update();
    });
    // When a node is let go it must stay known while it sinks back, and is forgotten only once
    // that animation has ended. If a node is held, the one that ended was the lift, and it is
    // kept.
    connect(&raise_, &QVariantAnimation::finished, this, [this] {
        if (!selected_)
            raisedNode_.reset();
    });
    fit_ = appBarButton(glyphText(kFitGlyph), QString(), this);
    fit_->setObjectName(QStringLiteral("conceptMapFit"));
    fit_->setAutoRaise(false);
    connect(fit_, &QToolButton::clicked, this, [this] { fitConceptMap(); });
}

// A map that arrives while a node is held is dropped, not stored for later, since it would pull
// the node from under the pointer. The release then reports the dragged map through onChanged_.
void ConceptMapEditor::setMap(ConceptMap map)
{
    if (selected_)
        return;
    current_ = std::move(map);
    update();
}

void ConceptMapEditor::fitConceptMap()
{
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // free function that computes the fit.
    const std::optional<ConceptMapFit> fit = brivane::fitConceptMap(current_, QSizeF(size()));
    if (!fit)
        return;
    scale_ = fit->scale;
    // Solves offset + centre * scale = middle of the widget. At 800 by 600, with scale 0.5 and the
    // centre at (2000, 2000), the offset becomes (-600, -700).
    offset_ = QPointF(width() / 2.0, height() / 2.0) - fit->centre * scale_;
    update();
}

// Shared end of rename, add and delete. current_ is replaced before the callback runs, so an owner
// that reads or sets the map from there meets the new one.
void ConceptMapEditor::commitConceptMapEdit(ConceptMap map)
{
    current_ = std::move(map);
    update();
    if (onChanged_)
        onChanged_(current_);
}

QCoro::Task<std::optional<QString>> ConceptMapEditor::promptConceptLabel(QString initial)
{
    const AppLocalizations& texts = appTextsOf(this);
    // The initial text also decides the title: empty means a new concept, anything else a rename.
    const QString title = initial.isEmpty() ? texts.studyNewConcept() : texts.rename();
    auto asking = promptForName(this, initial, title, texts.studyConceptName());
    co_return co_await std::move(asking);
}

// Shows the action sheet for a node and carries out the choice. The node is passed by value, as
// current_ may be replaced during the waits; later steps find the live node again by its id.
QCoro::Task<> ConceptMapEditor::openConceptNodeActions(ConceptNode node)
{
    if (!window())
        co_return;
    QPointer<ConceptMapEditor> self(this);
    // The first node of the map cannot be deleted, so its sheet comes without that action.
    const bool deletable = current_.nodes.isEmpty() || current_.nodes.first().id != node.id;
    auto* sheet = new ModalBottomSheet(window());
    sheet->setDeleteWhenClosed(true);
    QPointer<ModalBottomSheet> guard(sheet);
    // The sheet deletes itself on closing, so the results live in shared storage that both its
    // callbacks and this coroutine hold.
    auto chosen = std::make_shared<std::optional<ConceptNodeAction>>();
    auto ref = std::make_shared<std::optional<SourceRef>>();
    sheet->setContent(new ConceptNodeSheet(
        node, deletable,
        [chosen, guard](ConceptNodeAction action) {
            // Once the sheet is closing, a further click is ignored and cannot overwrite the first
            // choice.
            if (!guard || !guard->isOpen())
                return;
            *chosen = action;
            guard->done(1);
        },
        [ref, guard](const SourceRef& chosenRef) {
            if (!guard || !guard->isOpen())
                return;
            *ref = chosenRef;
            guard->done(1);
        },
        window()));
    sheet_ = sheet;
    auto closing = awaitSheet(sheet);
    co_await std::move(closing);
    // If the editor was destroyed or hidden while the sheet was open, the choice is dropped.
    if (!self || !self->isVisible())
        co_return;
    // Both callbacks close with the same code, so what was chosen shows only in which value is
    // set. If neither is, the sheet was dismissed.
    if (*ref) {
        if (onOpenSource_)
            onOpenSource_(**ref);
        co_return;
    }
    if (!*chosen)
        co_return;
    switch (**chosen) {
    case ConceptNodeAction::rename: {
        auto asking = promptConceptLabel(node.label);
        const std::optional<QString> label = co_await std::move(asking);
        if (!self || !label)
            co_return;
        // Copied after the prompt has closed, so changes made to the map in the meantime are kept.
        // A cancelled prompt has already returned above.
        ConceptMap renamed = current_;
        for (ConceptNode& each : renamed.nodes)
            if (each.id == node.id)
                each.label = *label;
        commitConceptMapEdit(std::move(renamed));
        break;
    }
    case ConceptNodeAction::addChild: {
        auto asking = promptConceptLabel(QString());
        const std::optional<QString> label = co_await std::move(asking);
        if (!self || !label)
            co_return;
        // The new node's id is "u" and the current time in microseconds, so concepts added one
        // after another get different ids.
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        // The parent is looked up again to use its present position and data; the copy from before
        // the sheet serves only if it has left the map.
        auto parent = std::find_if(current_.nodes.cbegin(), current_.nodes.cend(),
                                   [&](const ConceptNode& each) { return each.id == node.id; });
        commitConceptMapEdit(addConceptChild(current_, parent != current_.nodes.cend() ? *parent : node, *label,
                                             QStringLiteral("u") + QString::number(micros)));
        break;
    }
    case ConceptNodeAction::remove:
        commitConceptMapEdit(deleteConceptNode(current_, node.id));
        break;
    }
}

void ConceptMapEditor::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appThemeOrLight(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.scheme.surfaceContainerLow);
    // Translation comes before scaling, so offset_ counts in widget pixels. Everything painted
    // after this uses canvas coordinates.
    painter.translate(offset_);
    painter.scale(scale_, scale_);
    QColor cross = QColor::fromRgb(kCrossAccent);
    cross.setAlphaF(0.7);
    // Edges go first, so the boxes cover the line ends that run to their centres.
    paintConceptEdges(painter, current_, QPointF(2000, 2000), theme.scheme.outline, cross);
    for (const ConceptNode& node : current_.nodes)
        paintConceptNodeBox(painter, this, node, nodeCentre(node), raisedAmount(node.id));
}

void ConceptMapEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize button = fit_->sizeHint();
    fit_->setGeometry(width() - 16 - button.width(), height() - 16 - button.height(), button.width(), button.height());
    if (const AppLocalizations* texts = findAppTexts(this))
        fit_->setToolTip(texts->studyShowWholeMap());
    // The first resize gives the widget its real size, which the fit needs. Later ones keep the
    // user's zoom and position and only pull the canvas back within its limits.
    if (!fitted_) {
        fitted_ = true;
        fitConceptMap();
    } else {
        clampOffset();
    }
}

int ConceptMapEditor::nodeAt(QPointF viewPos) const
{
    const QPointF canvas = toCanvas(viewPos);
    // The last slot is drawn on top, so it takes the press.
    for (int i = current_.nodes.size() - 1; i >= 0; --i) {
        const QPointF centre = nodeCentre(current_.nodes[i]);
        // The target is a slot of fixed size around the centre, not the painted box, so a short
        // label is as easy to hit as a long one.
        const QRectF slot(centre.x() - kConceptSlotWidth / 2, centre.y() - kConceptSlotHeight / 2, kConceptSlotWidth,
                          kConceptSlotHeight);
        if (slot.contains(canvas))
            return i;
    }
    return -1;
}

// Keeps the canvas and its margin over the view. With low -50 and high 1050, a view 400 wide
// allows offsets from -650 to 50. A view 1200 wide gives a least of 150 above a most of 50, which
// std::clamp must not be given, so the offset becomes 100 and centres the canvas.
void ConceptMapEditor::clampOffset()
{
    const double low = -kPanMargin * scale_;
    const double high = (kConceptCanvas + kPanMargin) * scale_;
    const auto clampAxis = [&](double offset, double extent) {
        const double least = extent - high;
        const double most = -low;
        if (least > most) // the whole canvas and its margin fit: keep it in the middle
            return (extent - (high + low)) / 2;
        return std::clamp(offset, least, most);
    };
    offset_ = QPointF(clampAxis(offset_.x(), width()), clampAxis(offset_.y(), height()));
}

void ConceptMapEditor::zoomAround(QPointF viewPos, double factor)
{
    // The canvas point under the pointer is taken before the scale changes and put back under it
    // afterwards. From offset (0, 0) and scale 1, a factor of 1.2 at (300, 200) gives the offset
    // (-60, -40). Using the clamped scale keeps the view still at the zoom limits.
    const QPointF anchor = toCanvas(viewPos);
    scale_ = std::clamp(scale_ * factor, kMinZoom, kMaxZoom);
    offset_ = viewPos - anchor * scale_;
    clampOffset();
    update();
}

void ConceptMapEditor::wheelEvent(QWheelEvent* event)
{
    const QInputDevice* device = event->device();
    if (device && device->type() == QInputDevice::DeviceType::TouchPad) {
        // A touchpad pans. Exact pixels are used when the device sends them; otherwise the angle
        // is converted, 120 units becoming 30 pixels.
        const QPointF delta =
            !event->pixelDelta().isNull() ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 8.0 * 2.0;
        offset_ += delta;
        clampOffset();
        update();
    } else {
        // A mouse wheel zooms: one notch of 120 multiplies by 1.2, two notches back by about 0.69.
        // A purely sideways turn gives 0 and changes nothing.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0)
            zoomAround(event->position(), std::pow(1.2, steps));
    }
    event->accept();
}

void ConceptMapEditor::beginDrag()
{
    if (!pressing_ || !pressNode_ || panning_)
        return;
    // Only the id was kept from the press, and the map may have been replaced since, so the node
    // is searched for again and the drag is given up if it is gone.
    const auto node = std::find_if(current_.nodes.cbegin(), current_.nodes.cend(),
                                   [&](const ConceptNode& each) { return each.id == *pressNode_; });
    if (node == current_.nodes.cend())
        return;
    requestSelectionClick();
    select(node->id);
    dragOrigin_ = QPointF(node->x, node->y);
}

// Lifts the given node, or lets the held one sink when given nothing. raisedNode_ stays set on
// release, since painting still needs to know which box is shrinking.
void ConceptMapEditor::select(std::optional<QString> nodeId)
{
    raise_.stop();
    selected_ = nodeId;
    // Another node starts from flat. The same node caught while sinking goes on from its current
    // height, so it does not jump.
    if (nodeId && raisedNode_ != nodeId) {
        raisedNode_ = nodeId;
        raised_ = 0;
    }
    const double target = nodeId ? 1 : 0;
    if (animationsDisabled() || !raisedNode_) {
        raised_ = target;
        update();
        return;
    }
    raise_.setStartValue(raised_);
    raise_.setEndValue(target);
    raise_.start();
}

void ConceptMapEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressing_ = true;
    panning_ = false;
    pressPos_ = event->position();
    lastPos_ = pressPos_;
    const int index = nodeAt(pressPos_);
    // The id is kept and not the index, as an index could point to another node once the map
    // changes.
    pressNode_ = index >= 0 ? std::optional<QString>(current_.nodes[index].id) : std::nullopt;
    if (pressNode_)
        longPress_.start();
}

void ConceptMapEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressing_)
        return;
    const QPointF pos = event->position();
    if (selected_) {
        // The position comes from the whole distance since the press, not from single steps, so no
        // error builds up. Dividing by the scale keeps the node under the pointer: 30 pixels at
        // scale 0.5 are 60 canvas units.
        current_ = moveConceptNode(current_, *selected_, dragOrigin_ + (pos - pressPos_) / scale_);
        update();
        return;
    }
    // Smaller movements count as a shaky click. Crossing the limit makes this a pan for the rest
    // of the press and stops the timer, so no node can be picked up any more.
    if (!panning_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        panning_ = true;
        longPress_.stop();
    }
    if (panning_) {
        offset_ += pos - lastPos_;
        clampOffset();
        update();
    }
    lastPos_ = pos;
}

void ConceptMapEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressing_)
        return QWidget::mouseReleaseEvent(event);
    pressing_ = false;
    longPress_.stop();
    // A drag is reported once, here at its end, and not on each move. The return keeps it from
    // also counting as a click.
    if (selected_) {
        select(std::nullopt);
        if (onChanged_)
            onChanged_(current_);
        return;
    }
    // A short press that neither panned nor lifted a node is a click. The node is found again by
    // id and copied into the coroutine, which goes on after this handler returns.
    if (!panning_ && pressNode_) {
        const auto node = std::find_if(current_.nodes.cbegin(), current_.nodes.cend(),
                                       [&](const ConceptNode& each) { return each.id == *pressNode_; });
        if (node != current_.nodes.cend())
            runDetached(openConceptNodeActions(*node));
    }
    panning_ = false;
}

} // namespace brivane
