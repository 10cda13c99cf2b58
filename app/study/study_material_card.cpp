/*
 * Builds, lays out and paints the card for one saved study material, together with the meta line's
 * candidate texts and the filter that makes a long press out of a hold. The constructor sets up
 * the row; later changes go through small updaters: a resize to applyWidth, a new language to
 * retranslate, a new palette to restyle, a changed selection to setSelected. The width, language
 * and palette paths can end in rebuildMeta, which replaces the meta line and does nothing until
 * retranslate has once found the texts. Time and chevron are no widgets: two spacers in the row
 * hold their room, and paintEvent draws into the spacers' geometry.
 */
#include "app/study/study_material_card.h"

#include "app/base/text_helpers.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_kinds.h"
#include "app/study/study_review.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace brivane {

namespace {

// The card width in pixels from which the kind chip and the time appear: 560 is wide, 559 is not.
constexpr int kWideCard = 560;
constexpr int kLongPressMs = 500;
constexpr char32_t kCheckGlyph = icons::check;
constexpr char32_t kClockGlyph = icons::clock;
constexpr char32_t kChevronGlyph = icons::chevronRight;
constexpr double kClockPixels = 17;
constexpr double kChevronPixels = 20;
constexpr int kTimeInset = 12; // before the clock
constexpr int kTimeGap = 8;    // between the clock and the time
constexpr int kChevronGap = 14;

// Only decks have cards to review; a card never reviewed counts as due.
int dueCardsOf(const StudyDoc& doc, QDate today)
{
    // Counted as of 00:00 of `today`, so the hour at which the card is built plays no part in the
    // number.
    return doc.kind == AiOutputKind::flashcards ? countDueCards(doc.content.cards, QDateTime(today, QTime(0, 0))) : 0;
}

// The width a one-line label gives `text`, whose room the card keeps for it.
int shownWidth(const QFont& font, const QString& text)
{
    // Without a wrapping flag the text stays on one line, so the 2000-pixel box does nothing but
    // leave room. The flags are those paintEvent draws the glyphs with, which keeps the measured
    // and the drawn width together.
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, 2000, 2000), int(Qt::AlignLeft | Qt::AlignVCenter), text)
        .width();
}

} // namespace

// A deck with due cards has one candidate, the due text, and nothing shorter to fall back to.
// Otherwise a material with two sources made this year gives three: full date and source count,
// month and day with the count, then month and day alone.
QStringList studyMaterialMetaCandidates(const AppLocalizations& texts, const StudyDoc& doc, QDate today)
{
    const int due = dueCardsOf(doc, today);
    if (due >= 1)
        return {texts.studyReviewDueToday(due)};
    const DateTexts dates(texts);
    const QString sources = texts.studySourceCount(static_cast<int>(doc.sources.size()));
    const QString separator = QStringLiteral(" · ");
    // Local time decides both the day shown and the year compared below: 31 December 23:30 UTC
    // already belongs to the next year for a student one hour ahead.
    const QDateTime made = doc.createdAt.toLocalTime();
    const QString full = dates.formatMediumDate(made);
    // The year is dropped for materials of the current year alone; an older one keeps it even in
    // its shortest form, where a bare day and month would be misleading.
    if (made.date().year() == today.year()) {
        const QString monthDay = dates.formatMonthDay(made);
        return {full + separator + sources, monthDay + separator + sources, monthDay};
    }
    return {full + separator + sources, full};
}

// The target is also the QObject parent, so the filter and its timer are deleted with the widget
// they watch, and `target_` stays valid while events arrive.
LongPressFilter::LongPressFilter(QWidget* target, std::function<void()> onLongPress)
    : QObject(target)
    , target_(target)
    , onLongPress_(std::move(onLongPress))
    , timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(kLongPressMs);
    // Runs while the button is still held down. The mark is set before the callback, because the
    // release that follows is recognised by it.
    connect(timer_, &QTimer::timeout, this, [this] {
        fired_ = true;
        if (onLongPress_)
            onLongPress_();
    });
    target->installEventFilter(this);
}

bool LongPressFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != target_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A new left press clears a mark whose release never came here, for instance because
        // another widget got it; otherwise this press would lose its click.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            fired_ = false;
            timer_->start();
        }
        break;
    case QEvent::MouseButtonRelease:
        // Released after 200 ms, the timer stops with `fired_` still false, and the event goes on
        // to the widget as an ordinary click.
        timer_->stop();
        if (fired_) {
            // The hold was the gesture; the release must not also tap. The button still has to
            // leave its pressed state.
            fired_ = false;
            if (auto* button = qobject_cast<QAbstractButton*>(target_))
                button->setDown(false);
            // Returning true keeps the release from the button, which therefore emits no
            // clicked().
            return true;
        }
        break;
    case QEvent::MouseMove:
        // Dragging off the target gives up the hold. Coming back does not resume it, since a press
        // is what starts the timer.
        if (!target_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            timer_->stop();
        break;
    case QEvent::ContextMenu:
        // Stops a hold still being timed, so that one gesture is not reported twice. Qt offers a
        // context-menu event to the parent widgets too unless it is both accepted and reported as
        // handled, hence accept() and the true below.
        timer_->stop();
        event->accept();
        if (onLongPress_)
            onLongPress_();
        return true;
    default:
        break;
    }
    return false;
}

// `due_` is counted from the member `doc_`, because the parameter has been moved from by then.
// This relies on `doc_` being declared before `due_` in the class.
StudyMaterialCard::StudyMaterialCard(StudyDoc doc, QDate today, std::optional<bool> selected, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , doc_(std::move(doc))
    , today_(today)
    , selected_(selected)
    , due_(dueCardsOf(doc_, today))
{
    setObjectName(QStringLiteral("studyMaterialCard"));
    // Its title and source line fit themselves to the width it gets; as a button it would ask a
    // layout for its whole preferred width and widen a narrow page.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    setTappable(true);
    setRadius(16);
    setPadding(QMargins(14, 12, 14, 12));
    setAccessibleName(doc_.title);
    // The meta line names the first source only. Without sources the title stays empty, and
    // rebuildMeta then leaves out the separator as well.
    if (!doc_.sources.isEmpty())
        sourceTitle_ = doc_.sources.first().title;

    row_ = new QWidget;
    auto* line = new QHBoxLayout(row_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    const StudyKindStyle style = studyKindStyle(doc_.kind);
    // One of `check_` and `tile_` exists at a time and the other is null; setSelected keeps it so.
    // Both "not selecting" and "selecting, but not this one" show the tile.
    if (selected_.value_or(false)) {
        check_ = glyphLabel(kCheckGlyph, 20, row_, {.passesMouse = true});
        check_->setObjectName(QStringLiteral("selectedCheck"));
        check_->setFixedSize(40, 40);
        check_->setAlignment(Qt::AlignCenter);
        line->addWidget(check_);
    } else {
        tile_ = new TintIconTile(style.glyph, style.tint, 40, row_);
        // The parts of the row let the mouse through, so that presses reach the card itself, where
        // the click and the long-press filter are.
        tile_->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(tile_);
    }
    line->addSpacing(18);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(18);
    // The empty style is a placeholder until restyle() runs at the end of the constructor.
    title_ = new FitLineText(doc_.title, TextStyle{}, 1.0, row_);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(title_, 1);
    chip_ = new TintChip(QString(), style.tint, row_);
    chip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(chip_);
    column->addLayout(titleRow);
    column_ = column;
    line->addLayout(column, 1);

    // The creation time and the chevron are drawn by the card into room kept for them in the
    // row: a list of a semester's materials is then a third fewer widgets to build, to tell of
    // every change of the window and to delete.
    timeBox_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    line->addSpacerItem(timeBox_);
    chevronBox_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    line->addSpacerItem(chevronBox_);
    showChevron();
    setContent(row_);

    // Both callbacks are looked up when the event happens, so the owner may set them after the
    // card is built.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap)
            onTap();
    });
    longPress_ = new LongPressFilter(this, [this] {
        if (onLongPress)
            onLongPress();
    });
    // Here restyle() makes no meta line yet, since `translated_` is still false; retranslate()
    // builds the first one. A card built where no texts can be found gets its texts in showEvent.
    restyle();
    if (findAppTexts(this))
        retranslate();
}

// Swaps check and tile only when the wanted one is missing: entering selection mode unselected
// (absent to false) keeps the tile and merely takes away the chevron.
void StudyMaterialCard::setSelected(std::optional<bool> selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    auto* line = static_cast<QHBoxLayout*>(row_->layout());
    if (selected_.value_or(false) && !check_) {
        check_ = glyphLabel(kCheckGlyph, 20, row_, {.passesMouse = true});
        check_->setObjectName(QStringLiteral("selectedCheck"));
        check_->setFixedSize(40, 40);
        check_->setAlignment(Qt::AlignCenter);
        // replaceWidget hands back the old layout item, which the caller has to delete, and leaves
        // the old widget alive, so both are deleted here.
        delete line->replaceWidget(tile_, check_);
        delete tile_;
        tile_ = nullptr;
    } else if (!selected_.value_or(false) && !tile_) {
        const StudyKindStyle style = studyKindStyle(doc_.kind);
        tile_ = new TintIconTile(style.glyph, style.tint, 40, row_);
        tile_->setAttribute(Qt::WA_TransparentForMouseEvents);
        delete line->replaceWidget(check_, tile_);
        delete check_;
        check_ = nullptr;
    }
    showChevron();
    update();
    // Only the marks follow the selection: the texts keep their styles, which a long list would
    // otherwise parse and lay out again on every card when a selection ends.
    restyleMarks();
}

// Gives -1 while no meta line has been built.
int StudyMaterialCard::shownMetaIndex() const
{
    return meta_ ? meta_->variantFor(meta_->width()) : -1;
}

void StudyMaterialCard::resizeEvent(QResizeEvent* event)
{
    SurfaceCard::resizeEvent(event);
    applyWidth(width());
}

void StudyMaterialCard::showEvent(QShowEvent* event)
{
    if (!translated_)
        retranslate();
    restyle();
    SurfaceCard::showEvent(event);
}

void StudyMaterialCard::changeEvent(QEvent* event)
{
    SurfaceCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        restyle();
}

// The meta line is rebuilt only when the width crosses the limit, because its separator differs
// between the two forms; dragging a window edge otherwise only refits the time.
void StudyMaterialCard::applyWidth(int width)
{
    const bool wide = width >= kWideCard;
    chip_->setVisible(wide);
    if (wide != wide_) {
        wide_ = wide;
        rebuildMeta();
    }
    fitTime();
}

// The sum must match the steps by which paintEvent places the parts: with a clock 17 and a time 32
// pixels wide it is 12 + 17 + 8 + 32 = 69.
int StudyMaterialCard::timeWidth() const
{
    if (timeText_.isEmpty())
        return 0;
    return kTimeInset + shownWidth(components::iconFont(kClockPixels), glyphText(kClockGlyph)) + kTimeGap +
        shownWidth(captionTextStyle(this).font(), timeText_);
}

void StudyMaterialCard::fitTime()
{
    // Room for the time on a wide card only.
    const int room = wide_ ? timeWidth_ : 0;
    // A layout does not notice changeSize() on its spacer, so it has to be invalidated; an
    // unchanged width spares the new layout.
    if (timeBox_->sizeHint().width() != room) {
        timeBox_->changeSize(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        row_->layout()->invalidate();
    }
    update();
}

void StudyMaterialCard::paintEvent(QPaintEvent* event)
{
    SurfaceCard::paintEvent(event);
    const AppPalette& palette = appPaletteOf(this);
    QPainter painter(this);
    // The spacers' geometry is in the row's coordinates, while the painter works in the card's.
    const QPoint row = row_->pos();
    if (showsTime()) {
        const QRect box = timeBox_->geometry().translated(row);
        const QFont clockFont = components::iconFont(kClockPixels);
        const QString clock = glyphText(kClockGlyph);
        const int clockWidth = shownWidth(clockFont, clock);
        painter.setPen(palette.secondaryText);
        painter.setFont(clockFont);
        QRect part(box.left() + kTimeInset, box.top(), clockWidth, box.height());
        painter.drawText(QStyle::visualRect(layoutDirection(), rect(), part), int(Qt::AlignLeft | Qt::AlignVCenter),
                         clock);
        painter.setFont(captionTextStyle(this).font());
        // right() is the last pixel inside, hence the + 1. In a box 69 wide from 400, a clock of
        // 17 covers 412 to 428, the text starts at 437 and keeps 468 - 428 - 8 = 32 pixels.
        part = QRect(part.right() + 1 + kTimeGap, box.top(), box.right() - part.right() - kTimeGap, box.height());
        painter.drawText(QStyle::visualRect(layoutDirection(), rect(), part), int(Qt::AlignLeading | Qt::AlignVCenter),
                         timeText_);
    }
    if (showsChevron()) {
        QRect box = chevronBox_->geometry().translated(row);
        box.setLeft(box.left() + kChevronGap);
        painter.setPen(palette.faint);
        painter.setFont(components::iconFont(kChevronPixels));
        painter.drawText(QStyle::visualRect(layoutDirection(), rect(), box), int(Qt::AlignLeft | Qt::AlignVCenter),
                         glyphText(kChevronGlyph));
    }
}

// Without texts it returns with `translated_` unset, so the next showEvent tries again. The time's
// width is measured before fitTime() reserves it, and the candidates are filled before
// rebuildMeta() reads them.
void StudyMaterialCard::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    translated_ = true;
    candidates_ = studyMaterialMetaCandidates(*texts, doc_, today_);
    chip_->setLabel(aiOutputKindLabel(*texts, doc_.kind));
    timeText_ = DateTexts(*texts).formatTimeOfDay(doc_.createdAt.toLocalTime());
    timeWidth_ = timeWidth();
    fitTime();
    rebuildMeta();
}

void StudyMaterialCard::rebuildMeta()
{
    if (!translated_)
        return;
    const AppPalette& palette = appPaletteOf(this);
    delete meta_; // leaves the column with it
    TextStyle style = captionTextStyle(this);
    // Due cards make the whole line heavier and give it the accent colour.
    if (due_ >= 1)
        style = style.withWeight(600).withColor(palette.accent);
    meta_ = new PrefixedVariantLine(sourceTitle_, candidates_, style,
                                    sourceTitle_.isEmpty() ? QString()
                                        : wide_            ? QStringLiteral("   |   ")
                                                           : QStringLiteral("  |  "),
                                    palette.faint, row_);
    meta_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Index 0 of the column is the title row, so the line goes right below it.
    column_->insertWidget(1, meta_);
}

// Needs `check_` to exist when the card is selected, which is why setSelected calls it after the
// swap.
void StudyMaterialCard::restyleMarks()
{
    const AppPalette& palette = appPaletteOf(this);
    if (selected_.value_or(false)) {
        setBackground(palette.secondarySoft);
        setBorderColor(palette.accent);
        check_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px;")
                                  .arg(palette.accent.name(), palette.onPrimary.name()));
    } else {
        setBackground(std::nullopt);
        setBorderColor(std::nullopt);
    }
}

// Asks whether `selected_` holds a value, not which: an unselected card in selection mode has no
// chevron either.
void StudyMaterialCard::showChevron()
{
    // The chevron and the gap before it close the row, outside selection mode only. While
    // selecting their room shrinks to nothing: no child is shown or hidden, which would lay out
    // every layout above it at once, so that leaving the selection of a long list took time in
    // the square of its length.
    const int room =
        selected_ ? 0 : kChevronGap + shownWidth(components::iconFont(kChevronPixels), glyphText(kChevronGlyph));
    if (chevronBox_->sizeHint().width() != room) {
        chevronBox_->changeSize(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        row_->layout()->invalidate();
    }
}

// The meta line gets its colours when it is made, so a new palette means building it again.
void StudyMaterialCard::restyle()
{
    restyleMarks();
    title_->setTextStyle(labelTextStyle(this));
    rebuildMeta();
    update();
}

} // namespace brivane
