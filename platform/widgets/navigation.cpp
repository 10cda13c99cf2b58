/*
 * Draws navigation buttons in four shapes and lines them up in a vertical rail or a bottom bar.
 * The view builds one button per destination and asks its subclass, through buttonForm() and
 * destinationLayout(), which shape to use and where to put it. A click goes from the button to the
 * view's signal and changes no selection by itself; the highlight moves when the owner calls
 * setCurrentIndex(). When the rail's mode or labels change, it stores the new state first and then
 * lets applyForm() reshape the existing buttons.
 */
#include "platform/widgets/navigation.h"

#include "platform/widgets/internal/toggle_animation.h"
#include "platform/widgets/widget_style.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace brivane {

namespace {

// Drawing sizes of one form in pixels, with its two label weights and the highlight's duration in
// milliseconds. The pill size is left empty for the expanded row, whose pill follows the widget's
// size.
struct FormMetrics {
    QSizeF pill;
    double pillRadius;
    double iconPixels;
    double labelPixels;
    int selectedWeight;
    int weight;
    int animationMs;
};

FormMetrics metricsOf(NavigationDestinationButton::Form form)
{
    using Form = NavigationDestinationButton::Form;
    switch (form) {
    case Form::railTile:
    case Form::railIcon:
        return {QSizeF(56, 34), 17, 22, 12, 600, 500, 180};
    case Form::expandedRow:
        return {QSizeF(), 12, 23, 14.5, 600, 400, 200};
    case Form::barItem:
        break;
    }
    return {QSizeF(54, 30), 15, 21, 12, 600, 500, 180};
}

constexpr double kLabelLine = 16; // one 12 px label line

} // namespace

NavigationDestinationButton::NavigationDestinationButton(const NavigationDestination& destination, Form form,
                                                         QWidget* parent)
    : QAbstractButton(parent)
    , destination_(destination)
    , form_(form)
    , selection_(std::make_unique<internal::ToggleAnimation>(this, metricsOf(form).animationMs))
{
    setText(destination.label);
    setAccessibleName(destination.label);
    // Needed for setChecked() in setSelected() to take effect; the empty nextCheckState() keeps a
    // click from toggling it.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Repaints on enter and leave, which the underMouse() overlay in paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    setForm(form);
}

// Defined here because the header only declares ToggleAnimation, and unique_ptr needs the complete
// type to delete it.
NavigationDestinationButton::~NavigationDestinationButton() = default;

void NavigationDestinationButton::setForm(Form form)
{
    form_ = form;
    // Bar items share the bar's width equally, whatever their labels.
    setSizePolicy(form == Form::barItem ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Icon-only tiles draw no label, so the tooltip carries it; the other forms clear it again.
    setToolTip(form == Form::railIcon ? destination_.label : QString());
    updateGeometry();
    update();
}

// setCurrentIndex() calls this on every button, so the early return spares those whose state stays
// the same: going from 0 to 2 touches only these two.
void NavigationDestinationButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    setChecked(selected);
    selection_->setOn(selected, isVisible());
    update();
}

QSize NavigationDestinationButton::sizeHint() const
{
    switch (form_) {
    case Form::railTile:
        // Space, pill, gap, label line and space: 66 px in all. pillRect(), metricsOf() and
        // paintEvent() use the same 6, 34 and 4, so change them together.
        return QSize(NavigationRail::kCompactWidth, static_cast<int>(6 + 34 + 4 + kLabelLine + 6));
    case Form::railIcon:
        return QSize(NavigationRail::kCompactWidth, 3 + 34 + 3);
    case Form::expandedRow:
        return QSize(180, 2 + 46 + 2);
    case Form::barItem:
        break;
    }
    return QSize(72, static_cast<int>(30 + 4 + kLabelLine));
}

// Fixed-size pills are centred across the widget: 56 px in an 88 px tile starts at x = 16. The
// expanded row insets the whole widget instead, so its pill grows with the rail.
QRectF NavigationDestinationButton::pillRect() const
{
    const FormMetrics m = metricsOf(form_);
    switch (form_) {
    case Form::railTile:
    case Form::railIcon: {
        const double top = form_ == Form::railTile ? 6 : 3;
        return QRectF((width() - m.pill.width()) / 2, top, m.pill.width(), m.pill.height());
    }
    case Form::expandedRow:
        return QRectF(rect()).adjusted(12, 2, -12, -2);
    case Form::barItem:
        break;
    }
    return QRectF((width() - m.pill.width()) / 2, 0, m.pill.width(), m.pill.height());
}

void NavigationDestinationButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void NavigationDestinationButton::paintLabel(QPainter& painter, const QRectF& box, const QFont& font,
                                             Qt::Alignment align) const
{
    const QString label = destination_.label;
    const QFontMetricsF metrics(font);
    const double measured = metrics.horizontalAdvance(label);
    // Aims 2 % below the box width, since glyph widths do not scale exactly with the font size. A
    // 100 px label in an 84 px box gives about 0.82; one that fits gives 1.
    const double factor = measured > box.width() && measured > 0 ? box.width() / measured * 0.98 : 1.0;
    if (form_ != Form::expandedRow || factor >= 0.85) {
        // One line, scaled down to fit (tiles and bar items never wrap; they are cut instead).
        QFont scaled = font;
        // Tiles and bar items shrink no further than 0.7: a 168 px label in 84 px computes 0.49,
        // is drawn at 0.7 and then elided. Expanded rows get here only with 0.85 or more.
        if (factor < 1.0)
            scaled.setPointSizeF(font.pointSizeF() * std::max(factor, form_ == Form::expandedRow ? 0.85 : 0.7));
        painter.setFont(scaled);
        painter.drawText(box, align | Qt::AlignVCenter,
                         QFontMetricsF(scaled).elidedText(label, Qt::ElideRight, box.width()));
        return;
    }
    // Too long to shrink well: full size on at most two lines, the second cut with an ellipsis.
    painter.setFont(font);
    const double lineHeight = metrics.height() * 1.15 / 1.2;
    QTextLayout layout(label, font);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        // The second line takes all the remaining text, not just what fits, so that elidedText()
        // below sees the overflow and can mark it. Trimming drops the space at the break.
        lines.append(label.mid(line.textStart(), i == 1 ? -1 : line.textLength()).trimmed());
    }
    layout.endLayout();
    const double top = box.center().y() - lineHeight * lines.size() / 2;
    for (int i = 0; i < lines.size(); ++i) {
        const QString text = i == 1 ? metrics.elidedText(lines[i], Qt::ElideRight, box.width()) : lines[i];
        painter.drawText(QRectF(box.x(), top + i * lineHeight, box.width(), lineHeight), align | Qt::AlignVCenter, text);
    }
}

void NavigationDestinationButton::paintEvent(QPaintEvent*)
{
    const WidgetStyle& style = widgetStyleOf(this);
    const FormMetrics m = metricsOf(form_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF pill = pillRect();
    QColor fill = style.navIndicator;
    // Scales the style colour's own alpha, so a value of 0 leaves no pill and 1 the full colour.
    // The label's weight follows selected_ instead and switches at once.
    fill.setAlphaF(fill.alphaF() * static_cast<float>(selection_->value()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, m.pillRadius, m.pillRadius);
    if (isDown() || underMouse()) {
        QColor overlay = style.navText;
        overlay.setAlphaF(isDown() ? 0.12f : 0.06f);
        painter.setBrush(overlay);
        painter.drawRoundedRect(pill, m.pillRadius, m.pillRadius);
    }
    if (showsFocusRing(this)) {
        QColor ring = style.navText;
        ring.setAlphaF(0.7f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(pill.adjusted(-1.5, -1.5, 1.5, 1.5), m.pillRadius + 1.5, m.pillRadius + 1.5);
    }

    painter.setPen(style.navText);
    const QFont labelFont = style.textFont(m.labelPixels, selected_ ? m.selectedWeight : m.weight);
    if (form_ == Form::expandedRow) {
        const QRectF icon(pill.x() + 14, pill.y(), m.iconPixels, pill.height());
        painter.setFont(style.iconFont(m.iconPixels));
        painter.drawText(icon, Qt::AlignCenter, destination_.iconGlyph);
        // In a row 180 px wide the pill spans 12 to 168 and the icon 26 to 49; the label starts at
        // 65 and has 95 px.
        const double x = icon.right() + 16;
        painter.setPen(style.navText);
        paintLabel(painter, QRectF(x, pill.y(), pill.right() - 8 - x, pill.height()), labelFont, Qt::AlignLeft);
        return;
    }
    painter.setFont(style.iconFont(m.iconPixels));
    painter.drawText(pill, Qt::AlignCenter, destination_.iconGlyph);
    if (form_ == Form::railIcon)
        return;
    const double labelWidth = form_ == Form::railTile ? std::min(84.0, double(width())) : width() - 8.0;
    const QRectF labelBox((width() - labelWidth) / 2, pill.bottom() + 4, labelWidth, kLabelLine);
    paintLabel(painter, labelBox, labelFont, Qt::AlignHCenter);
}

NavigationView::NavigationView(QWidget* parent)
    : QWidget(parent)
{
}

// Rebuilds all the buttons without emitting a signal. The selection falls back to -1, so the owner
// has to set the current index again afterwards.
void NavigationView::setDestinations(const QList<NavigationDestination>& destinations)
{
    qDeleteAll(buttons_);
    buttons_.clear();
    current_ = -1;
    for (int i = 0; i < destinations.size(); ++i) {
        auto* button = new NavigationDestinationButton(destinations[i], buttonForm(), this);
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this, [this, i] { emit destinationSelected(i); });
        // Stretch 1 and the Ignored width policy from setForm() together make bar items equally
        // wide; rail items take no spare height.
        destinationLayout()->addWidget(button, buttonForm() == NavigationDestinationButton::Form::barItem ? 1 : 0);
        buttons_.append(button);
    }
    updateGeometry();
}

void NavigationView::setCurrentIndex(int index)
{
    current_ = index >= 0 && index < buttons_.size() ? index : -1;
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setSelected(i == current_);
}

void NavigationView::applyForm()
{
    for (NavigationDestinationButton* button : std::as_const(buttons_))
        button->setForm(buttonForm());
    updateGeometry();
    update();
}

// Sees a key press before the button does, and returning true keeps the arrow from the button's
// own focus handling. The cast only serves the pointer comparison in indexOf(); an object not in
// the list falls through to the base class.
bool NavigationView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int index = static_cast<int>(buttons_.indexOf(static_cast<NavigationDestinationButton*>(watched)));
        if (index >= 0) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool bar = buttonForm() == NavigationDestinationButton::Form::barItem;
            int step = 0;
            if (key == (bar ? Qt::Key_Right : Qt::Key_Down))
                step = 1;
            else if (key == (bar ? Qt::Key_Left : Qt::Key_Up))
                step = -1;
            if (step != 0) {
                // The focus stops at the ends instead of wrapping: from index 0, a step of -1 is
                // clamped back to 0.
                const int next = std::clamp(index + step, 0, static_cast<int>(buttons_.size()) - 1);
                buttons_[next]->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NavigationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), widgetStyleOf(this).navBackground);
}

NavigationRail::NavigationRail(QWidget* parent)
    : NavigationView(parent)
    , outer_(new QVBoxLayout(this))
    , column_(new QVBoxLayout)
{
    outer_->setContentsMargins(0, 12, 0, 12);
    outer_->setSpacing(0);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    outer_->addLayout(column_);
    // Takes the spare height, so the destinations stay at the top and a footer appended after it
    // sits at the bottom.
    outer_->addStretch(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void NavigationRail::setMode(Mode mode)
{
    mode_ = mode;
    // Expanded rows need no spacing, because each insets its pill by 2 px and neighbours are
    // already 4 px apart.
    column_->setSpacing(mode == Mode::compact ? 4 : 0);
    setSizePolicy(mode == Mode::compact ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Expanding);
    applyForm();
}

// In expanded mode the value is only stored, since buttonForm() checks the mode first; it takes
// effect once the rail is compact.
void NavigationRail::setLabelsVisible(bool visible)
{
    labels_ = visible;
    applyForm();
}

void NavigationRail::setHeader(QWidget* header)
{
    delete header_;
    header_ = header;
    if (header)
        outer_->insertWidget(0, header);
}

void NavigationRail::setFooter(QWidget* footer)
{
    delete footer_;
    footer_ = footer;
    if (footer)
        outer_->addWidget(footer);
}

QSize NavigationRail::sizeHint() const
{
    const int height = outer_->sizeHint().height();
    return QSize(mode_ == Mode::compact ? kCompactWidth : 200, height);
}

NavigationDestinationButton::Form NavigationRail::buttonForm() const
{
    if (mode_ == Mode::expanded)
        return NavigationDestinationButton::Form::expandedRow;
    return labels_ ? NavigationDestinationButton::Form::railTile : NavigationDestinationButton::Form::railIcon;
}

QBoxLayout* NavigationRail::destinationLayout() const
{
    return column_;
}

NavigationBar::NavigationBar(QWidget* parent)
    : NavigationView(parent)
    , row_(new QHBoxLayout(this))
{
    row_->setContentsMargins(0, 8, 0, 8);
    row_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A negative inset counts as 0: 34 gives a bottom margin of 42, -5 gives 8. The margin lies inside
// the bar, so the background covers it too.
void NavigationBar::setBottomInset(int inset)
{
    row_->setContentsMargins(0, 8, 0, 8 + std::max(0, inset));
}

NavigationDestinationButton::Form NavigationBar::buttonForm() const
{
    return NavigationDestinationButton::Form::barItem;
}

QBoxLayout* NavigationBar::destinationLayout() const
{
    return row_;
}

} // namespace brivane
