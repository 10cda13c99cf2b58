/*
 * Shows the sources a student can pick as four groups of check boxes, and switches a slot between
 * a given card, an invitation to start a material and the due reviews. Provider lists flow through
 * a filter into the group cards; clicks flow out through callbacks. The group cards hold no
 * selection of their own but ask for it in refresh, so the owner has to call refresh after a
 * change. Texts and colours are applied apart from construction, by retranslate or setTexts, so
 * they can be applied again.
 */
#include "app/study/study_views.h"

#include "app/base/clock_duration.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_due_reviews.h"
#include "app/study/study_kinds.h"
#include "app/study/study_navigation.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/async_value.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace brivane {

QString studySourceFacts(const AppLocalizations& texts, const StudySourceOption& option)
{
    QStringList facts;
    if (option.date.isValid())
        facts.append(DateTexts(texts).formatMediumDate(option.date));
    if (option.duration)
        facts.append(formatClockDuration(*option.duration));
    if (option.pageCount)
        facts.append(texts.libraryPageCount(*option.pageCount));
    // Missing facts leave no stray separator: a duration and a page count alone give two parts and
    // one dot, no facts an empty string.
    return facts.join(QStringLiteral(" · "));
}

SourceGroupCard::SourceGroupCard(IsSelected isSelected, Toggle toggle, ToggleGroup toggleGroup, QWidget* parent)
    : QFrame(parent)
    , isSelected_(std::move(isSelected))
    , toggle_(std::move(toggle))
    , toggleGroup_(std::move(toggleGroup))
{
    setObjectName(QStringLiteral("sourceGroupCard"));
    // Drawn by the theme's card rule: its surface, line and rounded corners.
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    auto* header = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("sourceGroupTitle"));
    groupButton_ = new ThemedButton(QString(), ThemedButton::Kind::text, this);
    groupButton_->setObjectName(QStringLiteral("sourceGroupToggle"));
    connect(groupButton_, &QPushButton::clicked, this, [this] {
        // Gathered at the click, so the button acts on the options the card has now, not those at
        // construction.
        QList<StudySource> group;
        for (const StudySourceOption& option : options_)
            group.append(option.source);
        if (toggleGroup_)
            toggleGroup_(group);
    });
    header->addWidget(title_, 1);
    header->addWidget(groupButton_);
    layout->addLayout(header);
    subtitle_ = new QLabel(this);
    subtitle_->setWordWrap(true);
    subtitle_->hide();
    layout->addWidget(subtitle_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(2);
    layout->addLayout(rowsLayout_);
}

void SourceGroupCard::setTexts(const QString& title, const std::optional<QString>& subtitle)
{
    title_->setText(title);
    subtitle_->setText(subtitle.value_or(QString()));
    subtitle_->setVisible(subtitle.has_value());
    const AppPalette& palette = appPaletteOf(this);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.secondaryText.name()));
    subtitle_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(palette.caption.name()));
    // The fact lines hold translated text and the caption colour, so new texts or a new palette
    // need new rows.
    rebuild();
}

void SourceGroupCard::setOptions(const QList<StudySourceOption>& options)
{
    // An equal list keeps the existing check boxes. Their marks are not read again here; that is
    // left to refresh.
    if (options == options_)
        return;
    options_ = options;
    rebuild();
}

void SourceGroupCard::rebuild()
{
    // A row can be the sender of a click that led here, so it must live until control is back in
    // the event loop. The lists are cleared at once, which keeps refresh off the old rows.
    for (QCheckBox* row : rows_)
        row->deleteLater();
    for (QLabel* fact : facts_)
        fact->deleteLater();
    rows_.clear();
    facts_.clear();
    const AppLocalizations* texts = findAppTexts(this);
    const AppPalette& palette = appPaletteOf(this);
    for (const StudySourceOption& option : options_) {
        auto* row = new QCheckBox(this);
        row->setObjectName(QStringLiteral("source-") + option.source.id);
        row->setText(option.source.title);
        row->setToolTip(option.source.title);
        const StudySource source = option.source;
        // clicked does not fire on setChecked, so the marks set in refresh do not call toggle_
        // back.
        connect(row, &QCheckBox::clicked, this, [this, source] {
            if (toggle_)
                toggle_(source);
        });
        rowsLayout_->addWidget(row);
        rows_.append(row);
        // With no texts reachable, the line is blank until a later rebuild finds them.
        auto* fact = new QLabel(texts ? studySourceFacts(*texts, option) : QString(), this);
        fact->setContentsMargins(28, 0, 0, 6);
        fact->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(palette.caption.name()));
        rowsLayout_->addWidget(fact);
        facts_.append(fact);
    }
    refresh();
}

void SourceGroupCard::refresh()
{
    bool all = true;
    // rows_ and options_ run in parallel, as rebuild makes one row per option in order. A click
    // flips its box before any callback runs; setting it from isSelected_ brings it back in line
    // with the real selection. With 2 of 3 on, the button offers to select all; with 3 of 3, to
    // deselect them.
    for (int i = 0; i < rows_.size(); ++i) {
        const bool on = isSelected_ && isSelected_(options_[i].source);
        rows_[i]->setChecked(on);
        all = all && on;
    }
    if (const AppLocalizations* texts = findAppTexts(this))
        groupButton_->setText(all ? texts->deselectAll() : texts->selectAll());
}

NewStudyMaterialCard::NewStudyMaterialCard(ProviderContainer& scope, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("newStudyMaterialCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    text_ = new QLabel(this);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    button_ = new ThemedButton(QString(), ThemedButton::Kind::filled, this);
    button_->setObjectName(QStringLiteral("newStudyMaterialButton"));
    button_->setIconGlyph(glyphText(icons::arrowRight));
    button_->setMinimumHeight(44);
    // The handler keeps the container's address, so the container has to outlive the card.
    ProviderContainer* container = &scope;
    connect(button_, &QPushButton::clicked, this, [container] { openNewStudy(*container); });
    layout->addWidget(title_);
    layout->addWidget(text_);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
}

void NewStudyMaterialCard::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    title_->setText(texts->studyAiSheetsFeature());
    text_->setText(texts->studyAiSheetsFeatureHint());
    button_->setText(texts->studyNewSheet());
    const AppPalette& palette = appPaletteOf(this);
    // The app's heading face; a style sheet size would fall back to the default family.
    title_->setFont(appThemeOrLight(this).text.headlineSmall.withSize(21).font());
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.title.name()));
    // Longer translations widen the button instead of being cut.
    button_->setMinimumWidth(button_->sizeHint().width());
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.secondaryText.name()));
}

StudySourceList::StudySourceList(ProviderContainer& scope, SourceGroupCard::IsSelected isSelected,
                                 SourceGroupCard::Toggle toggle, SourceGroupCard::ToggleGroup toggleGroup,
                                 std::function<void()> changed, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("sourceCount"));
    column->addWidget(count_);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("noSources"));
    empty_->setWordWrap(true);
    column->addWidget(empty_);
    // The notebooks come in one list; those of typed text alone have a group of their own, as
    // the device reads them and the online AI need not.
    using Filter = std::function<bool(const StudySourceOption&)>;
    const auto all = [](const StudySourceOption&) { return true; };
    // The position in this table is the card's index in groups_, and retranslate gives titles by
    // that index: 2 is handwritten, 3 is typed. Moving an entry means moving its title too.
    const struct {
        const StreamProvider<QList<StudySourceOption>>* list;
        Filter keep;
    } groups[] = {
        {&transcriptSourceOptionsProvider, all},
        {&pdfSourceOptionsProvider, all},
        {&noteSourceOptionsProvider, [](const StudySourceOption& option) { return !option.source.typed; }},
        {&noteSourceOptionsProvider, [](const StudySourceOption& option) { return option.source.typed; }},
    };
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        auto* card = new SourceGroupCard(isSelected, toggle, toggleGroup, this);
        card->hide();
        column->addWidget(card);
        groups_[i] = card;
        // The callback copies keep and changed, as the table and the parameters end with the
        // constructor. It also uses card, a child of this widget, so it must not run after this
        // widget is gone.
        keepWhileAlive(
            this,
            scope.listen(
                *groups[i].list,
                [card, changed, keep = groups[i].keep](const auto&, const AsyncValue<QList<StudySourceOption>>& next) {
                    // Without a value, as while loading, the card gets an empty list. The note
                    // list reaches two cards with opposite filters, so each notebook lands in
                    // exactly one of them.
                    QList<StudySourceOption> kept;
                    if (next.hasValue())
                        for (const StudySourceOption& option : next.value())
                            if (keep(option))
                                kept.append(option);
                    card->setOptions(kept);
                    // Called even when the card's options did not change. setOptions neither shows
                    // nor hides the card; refresh does, so the owner needs this signal to call it.
                    if (changed)
                        changed();
                },
                true));
    }
}

// Sets no count text: that line needs the number of chosen sources, which only refresh is given,
// so a language change needs a refresh as well. The check marks are read again on the way, as
// setTexts rebuilds the rows.
void StudySourceList::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    styleLabel(count_, appThemeOrLight(this).text.bodyMedium, palette.secondaryText);
    empty_->setText(texts->studySourcesEmpty());
    // The padding belongs in the style sheet: under one, the label's own margins are not kept
    // out of the wrapping width.
    empty_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 14px; padding: 12px;")
                              .arg(palette.cardSurface.name(), palette.secondaryText.name()));
    groups_[0]->setTexts(texts->studySourcesLectures(), std::nullopt);
    groups_[1]->setTexts(texts->studySourcesPdfs(), std::nullopt);
    groups_[2]->setTexts(texts->studySourceHandwritten(), texts->studySourceHandwrittenHint());
    groups_[3]->setTexts(texts->studySourcesTyped(), std::nullopt);
}

// The number comes from the caller, not from the ticked rows, so it can include chosen sources
// that no card lists at the moment.
void StudySourceList::refresh(int chosen)
{
    bool anyOption = false;
    for (SourceGroupCard* card : groups_) {
        // A card without options is hidden; the empty notice appears when all four are, which is
        // also the case before the first list arrives.
        card->setVisible(!card->options().isEmpty());
        anyOption = anyOption || !card->options().isEmpty();
        card->refresh();
    }
    empty_->setVisible(!anyOption);
    if (const AppLocalizations* texts = findAppTexts(this))
        count_->setText(texts->studySourcesChosenCount(chosen));
}

void NewStudyMaterialCard::showEvent(QShowEvent* event)
{
    // Needed on each show, because changeEvent skips a hidden card.
    retranslate();
    QFrame::showEvent(event);
}

void NewStudyMaterialCard::changeEvent(QEvent* event)
{
    // Hidden, it catches up when shown: at start the theme and the texts arrive before then.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && isVisible())
        retranslate();
    QFrame::changeEvent(event);
}

void NewStudyMaterialCard::paintEvent(QPaintEvent*)
{
    // Paints the whole surface itself and reads the theme each time, so a repaint is enough to
    // follow a switch to dark. The corners outside the rounded path are left unpainted.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = appThemeOrLight(this).dark;
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, dark ? QColor(0x2B, 0x27, 0x3A) : QColor(0xF1, 0xED, 0xF9));
    gradient.setColorAt(1, dark ? QColor(0x22, 0x1E, 0x30) : QColor(0xE3, 0xDC, 0xF2));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 18, 18);
    painter.fillPath(path, gradient);
}

StudyInvitationSlot::StudyInvitationSlot(ProviderContainer& scope, QWidget* card, QWidget* parent)
    : QWidget(parent)
    , card_(card)
{
    setObjectName(QStringLiteral("studyInvitationSlot"));
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    invitation_ = new NewStudyMaterialCard(scope, this);
    dueReviews_ = new DueReviewsCard(scope, this);
    // Adding the card reparents it to this slot, which then owns it. The first widget added
    // becomes the current one, so the card shows until choose picks another.
    stack->addWidget(card_);
    stack->addWidget(invitation_);
    stack->addWidget(dueReviews_);
    // Until the list is read the card stays: a student with materials never sees the invitation
    // flash. While something is due, the due reviews take the place.
    const auto choose = [stack, this, &scope] {
        // Both lists are read anew instead of taken from the callback, so either listener reaches
        // the same result. With no materials and one review due, the invitation is picked first
        // and then replaced by the due reviews.
        const AsyncValue<QList<StudyDoc>> docs = scope.read(backgroundStudyDocsProvider);
        const bool none = docs.hasValue() && docs.value().isEmpty();
        QWidget* shown = none ? static_cast<QWidget*>(invitation_) : card_;
        if (!scope.read(dueReviewsProvider).isEmpty())
            shown = dueReviews_;
        stack->setCurrentWidget(shown);
    };
    keepWhileAlive(this,
                   scope.listen(
                       backgroundStudyDocsProvider, [choose](const auto&, const auto&) { choose(); }, true));
    keepWhileAlive(this,
                   scope.listen(
                       dueReviewsProvider, [choose](const auto&, const auto&) { choose(); }, true));
}

} // namespace brivane
