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
#include <QTimer>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr int kWideCard = 560;
constexpr int kLongPressMs = 500;
constexpr char32_t kCheckGlyph = icons::check;
constexpr char32_t kClockGlyph = icons::clock;
constexpr char32_t kChevronGlyph = icons::chevronRight;

// Only decks have cards to review; a card never reviewed counts as due.
int dueCardsOf(const StudyDoc& doc, QDate today)
{
    return doc.kind == AiOutputKind::flashcards ? countDueCards(doc.content.cards, QDateTime(today, QTime(0, 0))) : 0;
}

} // namespace

QStringList studyMaterialMetaCandidates(const AppLocalizations& texts, const StudyDoc& doc, QDate today)
{
    const int due = dueCardsOf(doc, today);
    if (due >= 1)
        return {texts.studyReviewDueToday(due)};
    const DateTexts dates(texts);
    const QString sources = texts.studySourceCount(static_cast<int>(doc.sources.size()));
    const QString separator = QStringLiteral(" · ");
    const QDateTime made = doc.createdAt.toLocalTime();
    const QString full = dates.formatMediumDate(made);
    if (made.date().year() == today.year()) {
        const QString monthDay = dates.formatMonthDay(made);
        return {full + separator + sources, monthDay + separator + sources, monthDay};
    }
    return {full + separator + sources, full};
}

LongPressFilter::LongPressFilter(QWidget* target, std::function<void()> onLongPress)
    : QObject(target)
    , target_(target)
    , onLongPress_(std::move(onLongPress))
    , timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(kLongPressMs);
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
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            fired_ = false;
            timer_->start();
        }
        break;
    case QEvent::MouseButtonRelease:
        timer_->stop();
        if (fired_) {
            // The hold was the gesture; the release must not also tap. The button still has to
            // leave its pressed state.
            fired_ = false;
            if (auto* button = qobject_cast<QAbstractButton*>(target_))
                button->setDown(false);
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (!target_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            timer_->stop();
        break;
    case QEvent::ContextMenu:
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

StudyMaterialCard::StudyMaterialCard(StudyDoc doc, QDate today, std::optional<bool> selected, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , doc_(std::move(doc))
    , today_(today)
    , selected_(selected)
    , due_(dueCardsOf(doc_, today))
{
    setObjectName(QStringLiteral("studyMaterialCard"));
    setTappable(true);
    setRadius(16);
    setPadding(QMargins(14, 12, 14, 12));
    setAccessibleName(doc_.title);
    if (!doc_.sources.isEmpty())
        sourceTitle_ = doc_.sources.first().title;

    row_ = new QWidget;
    auto* line = new QHBoxLayout(row_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    const StudyKindStyle style = studyKindStyle(doc_.kind);
    if (selected_.value_or(false)) {
        check_ = glyphLabel(kCheckGlyph, 20, row_, {.passesMouse = true});
        check_->setObjectName(QStringLiteral("selectedCheck"));
        check_->setFixedSize(40, 40);
        check_->setAlignment(Qt::AlignCenter);
        line->addWidget(check_);
    } else {
        tile_ = new TintIconTile(style.glyph, style.tint, 40, row_);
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
    title_ = new FitLineText(doc_.title, TextStyle{}, 1.0, row_);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(title_, 1);
    chip_ = new TintChip(QString(), style.tint, row_);
    chip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(chip_);
    column->addLayout(titleRow);
    metaSlot_ = new QWidget(row_);
    metaSlot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* metaLayout = new QVBoxLayout(metaSlot_);
    metaLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(metaSlot_);
    line->addLayout(column, 1);

    time_ = new QWidget(row_);
    time_->setObjectName(QStringLiteral("creationTime"));
    time_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* timeLayout = new QHBoxLayout(time_);
    timeLayout->setContentsMargins(12, 0, 0, 0);
    timeLayout->setSpacing(8);
    clock_ = glyphLabel(kClockGlyph, 17, time_, {.passesMouse = true});
    timeText_ = new QLabel(time_);
    timeLayout->addWidget(clock_);
    timeLayout->addWidget(timeText_);
    line->addWidget(time_);

    // Made once and only emptied in selection mode: leaving the selection of a long list would
    // otherwise make and style a chevron for every card at once.
    chevronGap_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    line->addSpacerItem(chevronGap_);
    chevron_ = glyphLabel(kChevronGlyph, 20, row_, {.passesMouse = true});
    chevron_->setObjectName(QStringLiteral("chevron"));
    line->addWidget(chevron_);
    showChevron();
    setContent(row_);

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap)
            onTap();
    });
    longPress_ = new LongPressFilter(this, [this] {
        if (onLongPress)
            onLongPress();
    });
    restyle();
    if (findAppTexts(this))
        retranslate();
}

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
    // Only the marks follow the selection: the texts keep their styles, which a long list would
    // otherwise parse and lay out again on every card when a selection ends.
    restyleMarks();
}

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

void StudyMaterialCard::applyWidth(int width)
{
    const bool wide = width >= kWideCard;
    chip_->setVisible(wide);
    time_->setVisible(wide);
    if (wide != wide_) {
        wide_ = wide;
        rebuildMeta();
    }
}

void StudyMaterialCard::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    translated_ = true;
    candidates_ = studyMaterialMetaCandidates(*texts, doc_, today_);
    chip_->setLabel(aiOutputKindLabel(*texts, doc_.kind));
    timeText_->setText(DateTexts(*texts).formatTimeOfDay(doc_.createdAt.toLocalTime()));
    rebuildMeta();
}

void StudyMaterialCard::rebuildMeta()
{
    if (!translated_)
        return;
    const AppPalette& palette = appPaletteOf(this);
    delete meta_;
    TextStyle style = captionTextStyle(this);
    if (due_ >= 1)
        style = style.withWeight(600).withColor(palette.accent);
    meta_ = new PrefixedVariantLine(sourceTitle_, candidates_, style,
                                    sourceTitle_.isEmpty() ? QString()
                                        : wide_            ? QStringLiteral("   |   ")
                                                           : QStringLiteral("  |  "),
                                    palette.faint, metaSlot_);
    meta_->setAttribute(Qt::WA_TransparentForMouseEvents);
    metaSlot_->layout()->addWidget(meta_);
}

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

void StudyMaterialCard::showChevron()
{
    // The chevron and the gap before it close the row, outside selection mode only. While
    // selecting, the chevron stays in the row without its glyph and the gap shrinks to nothing,
    // rather than being hidden: showing a hidden child lays out every layout above it at once,
    // so leaving the selection of a long list took time in the square of its length.
    const int gap = selected_ ? 0 : 14;
    if (chevronGap_->sizeHint().width() != gap) {
        chevronGap_->changeSize(gap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        row_->layout()->invalidate();
    }
    chevron_->setText(selected_ ? QString() : glyphText(kChevronGlyph));
}

void StudyMaterialCard::restyle()
{
    restyleMarks();
    const AppPalette& palette = appPaletteOf(this);
    title_->setTextStyle(labelTextStyle(this));
    styleLabel(timeText_, captionTextStyle(this), palette.secondaryText);
    clock_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.secondaryText.name()));
    chevron_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.faint.name()));
    rebuildMeta();
}

} // namespace brivane
