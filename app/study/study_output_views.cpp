/*
 * Draws the parts from which a saved material is read: its header with source chips, headings,
 * point rows, summary paragraphs, reference marks, a busy ring and the hub's picture, plus three
 * helpers for keyboard focus. StudyTextView puts a scrolling page together from them, choosing
 * headings with point rows for an outline and paragraphs for other kinds. A tap on a point travels
 * outwards through the callback given to the constructor, as the SourceRef itself. Whether a place
 * can be shown is decided by refLabel, which needs the window's texts; the widgets look those and
 * the palette up through their parent, so they should be built with a parent already in place.
 */
#include "app/study/study_output_views.h"

#include "app/base/clock_duration.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/l10n/device_kind.h"
#include "app/study/study_kinds.h"
#include "app/ui/art/desk_scene_painter.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/widget_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brivane {

// Waits for the next turn of the event loop, by which time a view just added or shown can take the
// focus. A view deleted or hidden in the meantime is left alone, and so is a visible text field in
// which the student may be typing.
void takeKeyboard(QWidget* view)
{
    QTimer::singleShot(0, view, [view = QPointer<QWidget>(view)] {
        if (!view || !view->isVisible())
            return;
        const QWidget* focused = QApplication::focusWidget();
        // inherits() goes by class name and matches subclasses too, so editors derived from these
        // three count as typing.
        const bool typing = focused && focused->isVisible() &&
            (focused->inherits("QLineEdit") || focused->inherits("QPlainTextEdit") || focused->inherits("QTextEdit"));
        if (!typing)
            view->setFocus(Qt::OtherFocusReason);
    });
}

// True for the view itself as well as for a child at whatever depth.
bool keyboardWithin(const QWidget* view)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == view || view->isAncestorOf(focused));
}

// The caller must find out `hadIt` before changing the view's contents: once the focused child is
// deleted, the focus is gone and keyboardWithin can no longer tell.
void keepKeyboard(QWidget* view, bool hadIt)
{
    if (hadIt && view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
}

namespace {

// Material icon code points of the source kinds and of the two reference marks.
constexpr char32_t kGraphicEq = icons::material::graphicEq;
constexpr char32_t kPictureAsPdf = icons::material::pictureAsPdf;
constexpr char32_t kImage = icons::material::image;
constexpr char32_t kEditNote = icons::material::editNote;
constexpr char32_t kPlayArrow = icons::material::playArrow;
constexpr char32_t kDescription = icons::material::description;
// The same two marks in the buttons' icon font.
constexpr char32_t kLucidePlay = icons::play;
constexpr char32_t kLucideFileText = icons::fileText;

char32_t sourceKindIcon(AiSourceKind kind)
{
    switch (kind) {
    case AiSourceKind::transcript:
        return kGraphicEq;
    case AiSourceKind::pdf:
        return kPictureAsPdf;
    case AiSourceKind::image:
        return kImage;
    case AiSourceKind::note:
        return kEditNote;
    }
    // Reached only by a value outside the four enumerators; the note icon stands in for it.
    return kEditNote;
}

// A source chip: its title cut with "…" to the width it is given (at most 220 px of text), so
// that a narrow window shows where the title goes on instead of a cut word.
class SourceTitleChip : public QToolButton {
public:
    SourceTitleChip(QString title, QWidget* parent)
        : QToolButton(parent)
        , title_(std::move(title))
    {
    }

    // Once styled: the room around the text is what the hint holds besides the full title.
    void fitTitle()
    {
        // Applies the style sheet now, so that its font and padding are part of what is measured
        // next. Calling fitTitle() before setStyleSheet() would measure the wrong frame.
        ensurePolished();
        setText(shownTitle(kMaxTitleWidth));
        full_ = QToolButton::sizeHint();
        // With a hint of 264 for a text of 220, `chrome_` is 44; resizeEvent takes that off the
        // width to learn how much is left for the title.
        chrome_ = full_.width() - fontMetrics().horizontalAdvance(text());
    }

    // The hint is frozen at the full title. Taken from the current text, it would shrink with each
    // shortening, and the layout could never give the chip its width back.
    QSize sizeHint() const override { return full_.isValid() ? full_ : QToolButton::sizeHint(); }
    // Leaves at least 24 pixels of text, but does not ask for more than the hint: with a frame of
    // 44, a chip whose hint is 60 has a minimum of 60, not 68.
    QSize minimumSizeHint() const override { return {std::min(sizeHint().width(), chrome_ + 24), sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Starts from the full title each time, so a chip that grows again shows more of it. At a
        // width of 150 with a frame of 44 the title gets 106 pixels.
        if (full_.isValid())
            setText(shownTitle(std::min(kMaxTitleWidth, width() - chrome_)));
        QToolButton::resizeEvent(event);
    }

private:
    static constexpr int kMaxTitleWidth = 220;

    // Measured as the hint measures it: elidedText's own fractional width cut a title ("Short")
    // that its rounded advance says fits.
    QString shownTitle(int width) const
    {
        const QFontMetrics metrics = fontMetrics();
        if (metrics.horizontalAdvance(title_) <= width)
            return title_;
        // The width left can be negative when the chip is narrower than its frame, so it is raised
        // to 0.
        return metrics.elidedText(title_, Qt::ElideRight, std::max(width, 0));
    }

    QString title_;
    QSize full_;
    int chrome_ = 0;
};

// An outlined Material glyph in `color`, kept in the label's own sheet so the chips' sheets
// above it never colour it.
GlyphLook outlinedLook(const QColor& color)
{
    return {.face = components::IconFace::materialOutlined, .color = color, .colorInStyleSheet = true};
}

// Gives nothing when the window's texts cannot be found, or when formatSegmentTime has no label
// for the place. Rows, chips and buttons take that as "no place to open".
std::optional<QString> refLabel(const QWidget* context, std::optional<std::chrono::milliseconds> at,
                                std::optional<int> page)
{
    const AppLocalizations* texts = findAppTexts(context);
    if (!texts)
        return std::nullopt;
    return formatSegmentTime(*texts, at, page);
}

QString tabularSmall(const QColor& color)
{
    return QStringLiteral("color: %1; font-size: 12px;").arg(color.name());
}

// For translucent colours in style sheets: QColor::name() writes just red, green and blue and
// would lose the alpha.
QString rgba(QColor color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// Either a time or a page is enough. Unlike refLabel this does not depend on the texts, so a
// paragraph's links work the same with or without a label.
bool hasReference(const SourceRef& point)
{
    return point.at.has_value() || point.p.has_value();
}

} // namespace

StudyHubIllustration::StudyHubIllustration(QString text, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
{
    setObjectName(QStringLiteral("studyHubIllustration"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask the widget for a height that follows from its
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StudyHubIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box keeps 17 : 6 inside whatever the layout gave, anchored at the top left.
    double width = this->width();
    // A widget of 340 by 200 gets a picture of 340 by 120. At 340 by 100 the height is the limit,
    // and the width comes down to about 283.
    double height = width * 6.0 / 17.0;
    if (height > this->height()) {
        height = this->height();
        width = height * 17.0 / 6.0;
    }
    const DeskScenePainter scene(appThemeOrLight(this).dark);
    scene.paint(painter, QSizeF(width, height));
    // One factor scales the title's place, width and font size from the scene's design size, so
    // the writing keeps its spot in the picture.
    const double k = width / DeskScenePainter::kDesignWidth;
    const TextStyle style = handwritingStyle(15.5 * k, QColor(0x8E, 0x8A, 0xA8)).withLineHeight(1.45);
    painter.save();
    // Moving first and turning second makes the title's top left corner the centre of the turn.
    // The angle constant is in radians, while rotate() takes degrees.
    painter.translate(DeskScenePainter::kTitleX * k, DeskScenePainter::kTitleY * k);
    painter.rotate(DeskScenePainter::kTitleAngle * 180.0 / M_PI);
    // The box holds two lines; the clip cuts off whatever a longer title wraps beyond them, so it
    // does not run over the drawing.
    const QRectF box(0, 0, DeskScenePainter::kTitleWidth * k, 2 * style.lineSpacing());
    painter.setClipRect(box);
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
    painter.restore();
}

// Without texts the line of facts stays empty, while the source chips are still built and
// clickable, just without a tool tip.
StudyMaterialHeader::StudyMaterialHeader(const StudyDoc& doc, OpenSource openSource, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("studyMaterialHeader"));
    const AppLocalizations* texts = findAppTexts(parent ? parent : this);
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QStringList facts;
    if (texts) {
        facts.append(aiOutputKindLabel(*texts, doc.kind));
        facts.append(DateTexts(*texts).formatMediumDate(doc.createdAt));
        facts.append(doc.engine == GenerationEngine::onDevice ? texts->studyOnYourDevice(deviceKindName(parent))
                                                              : texts->studyOnlineAi());
    }
    facts_ = new QLabel(facts.join(QStringLiteral(" · ")), this);
    facts_->setObjectName(QStringLiteral("studyMaterialFacts"));
    facts_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(palette.caption.name()));
    layout->addWidget(facts_);
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips);
    flow->setContentsMargins(0, 0, 0, 0);
    // The chips follow the order of doc.sources, and the index handed to `openSource` is the place
    // in that list.
    for (int i = 0; i < doc.sources.size(); ++i) {
        const StudySource& source = doc.sources[i];
        auto* chip = new SourceTitleChip(source.title, chips);
        chip->setObjectName(QStringLiteral("studySourceChip"));
        chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMaximumWidth(280);
        if (texts)
            chip->setToolTip(texts->studyOpenInSource());
        // The glyph is a child laid over the button's left padding: a margin of 8 and a glyph of
        // 18 end at 26, which leaves 6 of the 32 pixels before the title. Change these numbers
        // together.
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 0, 0, 0);
        row->addWidget(glyphLabel(sourceKindIcon(source.kind), 18, chip, outlinedLook(palette.secondaryText)));
        row->addStretch();
        chip->setStyleSheet(QStringLiteral("QToolButton { padding: 6px 10px 6px 32px; border-radius: 14px; border: 1px "
                                           "solid %1; color: %2; }")
                                .arg(palette.line.name(), palette.title.name()));
        // Has to follow setStyleSheet(), whose padding and border it measures.
        chip->fitTitle();
        connect(chip, &QToolButton::clicked, this, [openSource, i] {
            if (openSource)
                openSource(i);
        });
        flow->addWidget(chip);
        chips_.append(chip);
    }
    layout->addWidget(chips);
}

// Number and label are optional, and their widgets stay null when absent. The title takes the
// stretch, which pushes the label to the row's end.
StudySectionHeading::StudySectionHeading(const QString& title, std::optional<int> number, std::optional<QString> label,
                                         QColor accent, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("studySectionHeading"));
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 4);
    row->setSpacing(10);
    if (number) {
        badge_ = new QLabel(QString::number(*number), this);
        badge_->setObjectName(QStringLiteral("studySectionNumber"));
        badge_->setAlignment(Qt::AlignCenter);
        // Half of 26 is the 13-pixel radius below, which makes the badge a circle.
        badge_->setFixedSize(26, 26);
        badge_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 13px; font-weight: 600;")
                                  .arg(rgba(accent, 0.2), palette.title.name()));
        row->addWidget(badge_);
    }
    title_ = new QLabel(title, this);
    title_->setWordWrap(true);
    title_->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: 600;").arg(palette.title.name()));
    row->addWidget(title_, 1);
    if (label) {
        label_ = new QLabel(*label, this);
        label_->setStyleSheet(tabularSmall(palette.caption));
        row->addWidget(label_);
    }
}

// A point whose place has a label gets the label, the hand cursor, keyboard focus and a hover
// colour. Without one it is plain text that the Tab key skips, even if `tap` is set.
StudyPointRow::StudyPointRow(const SourceRef& point, std::function<void()> tap, QWidget* parent)
    : QFrame(parent)
    , tap_(std::move(tap))
{
    setObjectName(QStringLiteral("studyPointRow"));
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    auto* dot = new QLabel(QStringLiteral("•"), this);
    dot->setStyleSheet(QStringLiteral("color: %1;").arg(palette.secondaryText.name()));
    row->addWidget(dot, 0, Qt::AlignTop);
    text_ = new QLabel(point.t, this);
    text_->setWordWrap(true);
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.title.name()));
    row->addWidget(text_, 1);
    if (const std::optional<QString> label = refLabel(parent ? parent : this, point.at, point.p)) {
        label_ = new QLabel(*label, this);
        label_->setStyleSheet(tabularSmall(palette.primary));
        row->addWidget(label_, 0, Qt::AlignTop);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The rules name this row by its object name. A rule for QFrame would also reach the
        // labels inside, since QLabel is a QFrame.
        setStyleSheet(QStringLiteral("#studyPointRow { border-radius: 14px; } #studyPointRow:hover { background: %1; }")
                          .arg(rgba(palette.primary, 0.08)));
    }
}

// The tap counts on release and inside the row, so a press can be taken back by dragging off
// before letting go.
void StudyPointRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (isTappable() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tap_)
        tap_();
    QFrame::mouseReleaseEvent(event);
}

// Return and Space act like a tap. Other keys go to the base class, which leaves them to the
// parent, so that scrolling keys still reach the page.
void StudyPointRow::keyPressEvent(QKeyEvent* event)
{
    if (isTappable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && tap_) {
        tap_();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Shows a whole section as one rich-text label in which each point with a place is a link. The
// links are made by rebuild() and answered by activate().
StudySummaryParagraph::StudySummaryParagraph(const StudySection& section, OpenRef openRef, QWidget* parent)
    : QLabel(parent)
    , section_(section)
    , openRef_(std::move(openRef))
{
    setObjectName(QStringLiteral("studySummaryParagraph"));
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The anchors are private marks, not addresses. With external links off, QLabel emits
    // linkActivated() instead of passing them to the desktop.
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, &StudySummaryParagraph::activate);
    rebuild();
}

// An equal section is ignored, which spares parsing the text again and keeps a selected link.
void StudySummaryParagraph::setSection(const StudySection& section)
{
    if (section == section_)
        return;
    section_ = section;
    rebuild();
}

// Lists the anchors in the order rebuild() writes them and must be kept in step with it. If points
// 1 and 2 of three have a place, the result is "point:1", "point:2", "label:1".
QStringList StudySummaryParagraph::anchors() const
{
    QStringList result;
    int first = -1;
    for (int i = 0; i < section_.points.size(); ++i) {
        if (!hasReference(section_.points[i]))
            continue;
        result.append(QStringLiteral("point:%1").arg(i));
        if (first < 0)
            first = i;
    }
    if (first >= 0)
        result.append(QStringLiteral("label:%1").arg(first));
    return result;
}

// Only the number after the colon matters: "point:2" and "label:2" open the same point. A missing
// colon, a non-number, an index outside the current points or a point without a place is ignored.
void StudySummaryParagraph::activate(const QString& anchor)
{
    const qsizetype colon = anchor.indexOf(u':');
    if (colon < 0)
        return;
    bool ok = false;
    const int index = anchor.mid(colon + 1).toInt(&ok);
    if (!ok || index < 0 || index >= section_.points.size() || !hasReference(section_.points[index]))
        return;
    if (openRef_)
        openRef_(section_.points[index]);
}

void StudySummaryParagraph::rebuild()
{
    const AppPalette& palette = appPaletteOf(parentWidget() ? parentWidget() : this);
    const QString ink = palette.title.name();
    const QString primary = palette.primary.name();
    QString html = QStringLiteral("<p style=\"line-height: 155%; color: %1;\">").arg(ink);
    int first = -1;
    for (int i = 0; i < section_.points.size(); ++i) {
        const SourceRef& point = section_.points[i];
        if (i > 0)
            html += u' ';
        // Escaped, since the label reads rich text: a "<" or "&" in a point would otherwise be
        // taken for markup.
        const QString text = point.t.toHtmlEscaped();
        if (hasReference(point)) {
            // Text and colour go in through one two-argument arg(), which fills both places in a
            // single pass. A "%2" inside a point's text therefore stays as written instead of
            // being replaced.
            html += QStringLiteral("<a href=\"point:%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                        .arg(i)
                        .arg(ink, text);
            if (first < 0)
                first = i;
        } else {
            html += text;
        }
    }
    // The paragraph ends with a single label, for its first point that has a place; the other
    // points are reached through their own text.
    if (first >= 0) {
        const SourceRef& point = section_.points[first];
        const QString label = refLabel(this, point.at, point.p).value_or(QString()).toHtmlEscaped();
        html += QStringLiteral("&nbsp; <a href=\"label:%1\" style=\"color: %2; text-decoration: none; font-size: "
                               "small;\">%3</a>")
                    .arg(first)
                    .arg(primary, label);
    }
    html += QStringLiteral("</p>");
    setText(html);
}

// Without a label the chip shrinks to 0 by 0 and `label_` stays null, so the caller can add it to
// a layout without asking first.
SourceRefChip::SourceRefChip(const SourceRef& ref, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sourceRefChip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const std::optional<QString> label = refLabel(parent ? parent : this, ref.at, ref.p);
    if (!label) {
        setFixedSize(0, 0);
        return;
    }
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    auto* chip = new QFrame(this);
    chip->setObjectName(QStringLiteral("sourceRefChipBody"));
    chip->setStyleSheet(
        QStringLiteral("#sourceRefChipBody { background: %1; border-radius: 10px; }").arg(palette.primarySoft.name()));
    auto* inner = new QHBoxLayout(chip);
    inner->setContentsMargins(6, 2, 8, 2);
    inner->setSpacing(4);
    // A reference with both a time and a page gets the play mark: the time decides.
    inner->addWidget(glyphLabel(ref.at ? kPlayArrow : kDescription, 16, chip, outlinedLook(palette.secondaryText)));
    label_ = new QLabel(*label, chip);
    label_->setStyleSheet(tabularSmall(palette.secondaryText));
    inner->addWidget(label_);
    row->addWidget(chip);
}

// Like SourceRefChip it collapses to nothing when there is no place to show, and `button_` then
// stays null.
OpenSourceButton::OpenSourceButton(const SourceRef& ref, std::function<void(const SourceRef&)> open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("openSourceButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const std::optional<QString> label = refLabel(parent ? parent : this, ref.at, ref.p);
    const AppLocalizations* texts = findAppTexts(parent ? parent : this);
    if (!label || !texts) {
        setFixedSize(0, 0);
        return;
    }
    button_ =
        new ThemedButton(texts->studyOpenInSource() + QStringLiteral(" · ") + *label, ThemedButton::Kind::text, this);
    // The button's own glyph sits on the label's line; a child label placed by hand stood above
    // it once the button grew taller than the glyph.
    button_->setIconGlyph(glyphText(ref.at ? kLucidePlay : kLucideFileText));
    row->addWidget(button_, 0, Qt::AlignLeft);
    // Both `open` and `ref` are copied into the handler, so the caller's reference need not
    // outlive the constructor.
    connect(button_, &QPushButton::clicked, this, [open, ref] {
        if (open)
            open(ref);
    });
}

// One turn takes a second, and the loop count of -1 repeats it without end. The animation is only
// set up here; showEvent starts it.
StudyBusyRing::StudyBusyRing(int edge, QWidget* parent)
    : QWidget(parent)
    , edge_(edge)
{
    setObjectName(QStringLiteral("studyBusyRing"));
    setFixedSize(edge, edge);
    turn_ = new QVariantAnimation(this);
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(1000);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
}

StudyBusyRing::~StudyBusyRing() = default;

bool StudyBusyRing::isTurning() const
{
    return turn_->state() == QAbstractAnimation::Running;
}

void StudyBusyRing::showEvent(QShowEvent* event)
{
    turn_->start();
    QWidget::showEvent(event);
}

// A hidden ring stops its animation, so it causes no timer ticks or repaints while nobody sees it.
void StudyBusyRing::hideEvent(QHideEvent* event)
{
    turn_->stop();
    QWidget::hideEvent(event);
}

void StudyBusyRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    // A ninth of the edge, but at least 2 pixels: an edge of 36 gives 4, while 18 and smaller give
    // 2.
    const double stroke = std::max(2.0, edge_ / 9.0);
    // The pen is centred on the outline, so the box moves in by half a stroke; otherwise the outer
    // half would be cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter.setPen(QPen(palette.line, stroke));
    painter.drawEllipse(box);
    // The arc starts at the top for an angle of 0 and at three o'clock for 90, so it turns
    // clockwise. Its negative span draws 100 degrees clockwise from there.
    painter.setPen(QPen(palette.primary, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(box, static_cast<int>((90 - angle_) * 16), -100 * 16);
}

// `header` and `footer` may be null. Those given are added to the column's layout, which makes the
// column their parent, so they are deleted with this view.
StudyTextView::StudyTextView(const StudyDoc& doc, QWidget* header, std::function<void(const SourceRef&)> openRef,
                             QWidget* footer, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("studyTextView"));
    const AppLocalizations* texts = findAppTexts(parent ? parent : this);
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    const StudyKindStyle kindStyle = studyKindStyle(doc.kind);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll_);
    auto* holder = new QWidget;
    // In place before the rows are made, so they find the window's texts and theme.
    scroll_->setWidget(holder);
    auto* centre = new QHBoxLayout(holder);
    auto* column = new QWidget(holder);
    column->setObjectName(QStringLiteral("studyTextColumn"));
    // A page wider than this keeps the column centred, because a layout centres a widget that
    // cannot fill its cell: at 1000 pixels, 90 stay free on either side.
    column->setMaximumWidth(820);
    centre->addWidget(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 16, 20, 24);
    layout->setSpacing(6);
    if (header)
        layout->addWidget(header);
    // Without texts the keywords are left out together with their heading.
    if (!doc.content.keywords.isEmpty() && texts) {
        auto* heading = new QLabel(texts->studyKeywords(), column);
        heading->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(palette.title.name()));
        layout->addWidget(heading);
        auto* chips = new QWidget(column);
        chips->setObjectName(QStringLiteral("studyKeywordChips"));
        auto* flow = new FlowLayout(chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& keyword : doc.content.keywords) {
            auto* chip = new QLabel(keyword, chips);
            chip->setObjectName(QStringLiteral("studyKeyword"));
            chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border: none; border-radius: 12px; "
                                               "padding: 4px 10px;")
                                    .arg(rgba(kindStyle.accent, 0.12), palette.title.name()));
            flow->addWidget(chip);
        }
        layout->addWidget(chips);
    }
    for (int i = 0; i < doc.content.sections.size(); ++i) {
        const StudySection& section = doc.content.sections[i];
        if (doc.kind == AiOutputKind::outline) {
            const int number = i + 1;
            // A section without a title is called by its number counted from 1, so the first
            // becomes part 1; without texts the heading stays empty.
            const QString title = section.title.value_or(texts ? texts->studyPartNumber(number) : QString());
            layout->addWidget(new StudySectionHeading(title, number, refLabel(column, section.at, section.p),
                                                      studyKindStyle(AiOutputKind::outline).accent, column));
            // Each row's handler holds its own copy of the callback and the point, since `doc` is
            // merely borrowed for the constructor.
            for (const SourceRef& point : section.points)
                layout->addWidget(new StudyPointRow(
                    point,
                    [openRef, point] {
                        if (openRef)
                            openRef(point);
                    },
                    column));
        } else {
            // The paragraph is made of the section's points; its title, if there is one, is not
            // shown here.
            layout->addWidget(new StudySummaryParagraph(section, openRef, column));
        }
    }
    if (footer)
        layout->addWidget(footer);
    // Takes the spare height of a short material, which would otherwise be spread among the rows.
    layout->addStretch();
}

} // namespace brivane
