/*
 * Builds the study hub out of a header, the pending generations, the create tiles, the latest
 * materials and a floating create button. Two provider listeners bring the data: each stores the
 * newest list and rebuilds its rows from nothing, so a change of language can rebuild them from
 * the stored list. Texts are looked up through the widget tree and may be missing, so constructors
 * leave them empty and retranslate fills them in, passed down from the screen to its parts. Width
 * comes in through resizeEvent, which sets the margins and the header's layout before it places
 * the floating button.
 */
#include "app/study/study_hub_screen.h"

#include "app/ai/ai_generation.h"
#include "app/base/app_clock.h"
#include "app/base/navigator.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_kinds.h"
#include "app/study/study_material_card.h"
#include "app/study/study_navigation.h"
#include "app/ui/art/art_painter.h"
#include "app/ui/art/desk_scene_painter.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/components/search_pill.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/toolkit_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

namespace {

// The header compares this with the window's width and the screen with its scroll viewport's
// width, so the search pill and the side margins may switch at slightly different window sizes.
constexpr int kNarrowHub = 640;
constexpr int kRowTileMinimum = 150;
constexpr int kStripTileWidth = 168;
constexpr int kStripHeight = 176;
constexpr int kRecentCount = 4;
constexpr char32_t kArrowGlyph = icons::chevronRight;
constexpr char32_t kCreateGlyph = icons::sparkles;
constexpr char32_t kRefreshGlyph = icons::refreshCw;
constexpr char32_t kCloseGlyph = icons::x;
constexpr int kCreateButtonBottom = 24;
// Used twice with opposite effect: as the margin around the create button inside its holder, and
// added back in placeCreateButton. Change it in one place only and the button leaves its margin.
constexpr int kShadowRoom = 16;

QString createTitle(const AppLocalizations& texts, const StudyCreateAction& action)
{
    // The order of these checks matches createDescription and studyCreateRoute, so a tile's title,
    // caption and route agree. The oral action has no output and must be caught before the next
    // check.
    if (action.oral)
        return texts.studyOralStart();
    if (!action.output)
        return texts.studyNewSheet();
    return aiOutputKindLabel(texts, *action.output);
}

QString createDescription(const AppLocalizations& texts, const StudyCreateAction& action)
{
    if (action.oral)
        return texts.studyOralTagline();
    if (!action.output)
        return texts.studyHubAllInOneCaption();
    switch (*action.output) {
    case AiOutputKind::conceptMap:
        return texts.studyHubConceptMapsCaption();
    case AiOutputKind::quiz:
        return texts.studyHubQuizzesCaption();
    case AiOutputKind::summary:
        return texts.studyHubSummariesCaption();
    case AiOutputKind::outline:
        return texts.studyHubOutlinesCaption();
    case AiOutputKind::flashcards:
        return aiOutputKindDescription(texts, AiOutputKind::flashcards);
    }
    // Reached only by a value outside the cases above; the tile then has an empty description.
    // Leaving out a default case lets the compiler warn when a new kind is added.
    return {};
}

} // namespace

// --- Header -----------------------------------------------------------------------------------

StudyHubHeader::StudyHubHeader(std::function<void()> onSearch, QWidget* parent)
    : QWidget(parent)
    , header_(new ScreenHeader(QString(), this))
    , search_(new SearchPill(SearchPill::Form::button, QString()))
    , searchBelow_(new SearchPill(SearchPill::Form::button, QString()))
    , desk_(new PainterView)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header_);
    // Both pills carry the same name because setLayoutFor shows one of them at a time: this one
    // among the actions, the other below the title in a narrow window.
    search_->setObjectName(QStringLiteral("studyHubSearch"));
    searchBelow_->setObjectName(QStringLiteral("studyHubSearch"));
    // The callback is copied into each connection, not moved, since both pills need it. It may be
    // empty, hence the check before the call.
    for (SearchPill* pill : {search_, searchBelow_})
        connect(pill, &QAbstractButton::clicked, this, [onSearch] {
            if (onSearch)
                onSearch();
        });
    header_->setBottom(searchBelow_);
    desk_->setObjectName(QStringLiteral("studyHubDesk"));
    desk_->setPainter(std::make_shared<DeskScenePainter>(false));
    header_->setActions({search_, desk_});
}

void StudyHubHeader::setLayoutFor(int windowWidth)
{
    const StudyHubHeaderLayout layout = studyHubHeaderLayout(windowWidth);
    search_->setPillWidth(layout.searchPillWidth);
    // 639 is narrow and 640 is not. Both pills are set on each call, so exactly one stays visible
    // whichever way the width moved.
    const bool narrow = windowWidth < kNarrowHub;
    search_->setVisible(!narrow);
    searchBelow_->setVisible(narrow);
    if (layout.deskWidth) {
        const int width = *layout.deskWidth;
        // The height follows from the width by the painter's design ratio, cut to whole pixels.
        // The hint is set first because the fixed size is read back from it.
        desk_->setFixedHint(
            QSize(width, static_cast<int>(width * DeskScenePainter::kDesignHeight / DeskScenePainter::kDesignWidth)));
        desk_->setFixedSize(desk_->sizeHint());
        desk_->show();
    } else {
        desk_->hide();
    }
    // Below 900 this is 0, which releases the 196 set while the illustration was shown.
    setMinimumHeight(layout.minimumHeight);
}

void StudyHubHeader::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    // Without texts in reach the strings and the painter stay as they are; a later call fills them
    // in.
    if (!texts)
        return;
    header_->setTitle(texts->studyHubTitle());
    header_->setSubtitle(texts->studyHubAllyText());
    search_->setHint(texts->studyHubSearchHint());
    searchBelow_->setHint(texts->studyHubSearchHint());
    const bool dark = appThemeOrLight(this).dark;
    // retranslate also runs for plain text changes, so a new painter is built only when the theme
    // really went from light to dark or back.
    if (dark != dark_) {
        dark_ = dark;
        desk_->setPainter(std::make_shared<DeskScenePainter>(dark));
    }
}

void StudyHubHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A switch of theme arrives as a palette change. The labels are set again along the way, which
    // does no harm, but the illustration needs the call to follow the theme.
    if (event->type() == QEvent::PaletteChange)
        retranslate();
}

// --- Create tiles -----------------------------------------------------------------------------

StudyCreateTile::StudyCreateTile(const StudyCreateAction& action, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , action_(action)
    , card_(new SurfaceCard)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);
    // A button keeps to its own height; in a row of tiles whose descriptions take different
    // numbers of lines each card fills the row's height instead, so all six stand alike.
    card_->setSizePolicy(card_->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    card_->setTappable(true);
    card_->setRadius(14);
    card_->setPadding(14);
    card_->setObjectName(QStringLiteral("createTile"));
    connect(card_, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* tile = new TintIconTile(action.glyph, action.tint, 40, content);
    // The card is the button. The pieces on it let the mouse through, here and below, so that a
    // press on the icon, title, arrow or description counts as a press on the card.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(tile, 0, Qt::AlignLeft);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    title_ = new FitLineText(QString(), TextStyle{}, 0.5, content);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow_ = glyphLabel(kArrowGlyph, 19, content, {.passesMouse = true});
    titleRow->addWidget(title_, 1);
    titleRow->addWidget(arrow_);
    column->addLayout(titleRow);
    description_ = new QLabel(content);
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(description_);
    // Takes up the spare height when a neighbour's description makes the row taller, so icon,
    // title and text stay at the top.
    column->addStretch(1);
    card_->setContent(content);
    restyle();
}

void StudyCreateTile::setTexts(const QString& title, const QString& description)
{
    title_->setText(title);
    description_->setText(description);
    // The title is drawn by a child label, so the button has no text of its own for a screen
    // reader to announce.
    card_->setAccessibleName(title);
    // Colours and fonts are looked up from this widget, so they are read again here: the
    // constructor may have run before the tile was part of the screen.
    restyle();
}

void StudyCreateTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void StudyCreateTile::restyle()
{
    const AppPalette& palette = appPaletteOf(this);
    const TintSwatch& swatch = palette.tint(action_.tint);
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setColorAt(0, swatch.surface);
    gradient.setColorAt(1, lerpColor(swatch.surface, swatch.icon, 0.35));
    card_->setGradient(gradient);
    card_->setBackground(QColor(Qt::transparent));
    card_->setBorderColor(withAlpha(swatch.icon, 0.7));
    title_->setTextStyle(serifTitleStyle(this, 16.5));
    arrow_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.title.name()));
    // The size and line height here come back as plain numbers in the maximum height below: 11.5 x
    // 1.5 x 3 is 51.75, rounded up to 52, plus 2 makes 54. Change them together or the third line
    // is cut.
    const TextStyle small = smallTextStyle(this).withSize(11.5).withLineHeight(1.5);
    styleLabel(description_, small, palette.secondaryText);
    // At most three lines; the rest is cut at the tile's edge.
    description_->setMaximumHeight(static_cast<int>(std::ceil(11.5 * 1.5 * 3)) + 2);
}

StudyCreateTiles::StudyCreateTiles(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scroll_(new QScrollArea(this))
    , inner_(new QWidget)
{
    setObjectName(QStringLiteral("studyCreateTiles"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* row = new QHBoxLayout(inner_);
    row->setContentsMargins(0, 0, 0, 0);
    const auto& actions = studyCreateActions();
    // The click handlers keep this pointer, so the container has to outlive the tiles.
    ProviderContainer* container = &scope;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const StudyCreateAction action = actions[i];
        tiles_[i] = new StudyCreateTile(
            action,
            [container, action] {
                if (action.oral)
                    openOralExam(*container);
                else
                    openNewStudy(*container, std::nullopt, action.output);
            },
            inner_);
        // The equal stretch gives the six tiles equal widths in the row arrangement; in the strip
        // their fixed width decides.
        row->addWidget(tiles_[i], 1);
    }
    setSeeThroughScrollContent(scroll_, inner_);
    // The widget still has its default width here, so this arrangement is provisional; resizeEvent
    // repeats it with the real one.
    arrange(width());
}

void StudyCreateTiles::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const auto& actions = studyCreateActions();
    for (std::size_t i = 0; i < actions.size(); ++i)
        tiles_[i]->setTexts(createTitle(*texts, actions[i]), createDescription(*texts, actions[i]));
}

void StudyCreateTiles::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width());
    // Needed even when arrange changed nothing: within the row arrangement a new width wraps the
    // descriptions differently and so changes the row's height.
    fitRowHeight();
}

// A row is as tall as its tallest tile at the width each tile gets there, so no card stands over
// empty room and none is shorter than the others. Before the tiles are shown the row has no
// height to tell, so this runs again once they are.
void StudyCreateTiles::fitRowHeight()
{
    // The strip has its fixed height from arrange, which must not be overwritten here.
    if (!row_)
        return;
    // The layout answers -1 when its height does not depend on the width, and that must not become
    // a fixed height. The own width serves as the row's width because neither the layout nor the
    // frame takes any room.
    if (const int height = inner_->layout()->heightForWidth(width()); height > 0)
        setFixedHeight(height);
}

void StudyCreateTiles::showEvent(QShowEvent* event)
{
    // Texts come before the height, since the height depends on how many lines they fill.
    retranslate();
    fitRowHeight();
    QWidget::showEvent(event);
}

void StudyCreateTiles::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Another language may wrap to a different number of lines, so the height is measured
        // again after the texts are set.
        fitRowHeight();
    }
}

void StudyCreateTiles::arrange(int width)
{
    // Six tiles of 150 need 900: at 900 they stand in a row, at 899 each would get about 149.8 and
    // the scrolling strip is used. The gaps are not counted, so a tile in the row can be somewhat
    // narrower than 150.
    const bool row = width / 6.0 >= kRowTileMinimum;
    // Skips the work while the arrangement stays the same. The flag lets the very first call
    // through, when row_ does not yet describe anything that was set up.
    if (arranged_ && row == row_)
        return;
    arranged_ = true;
    row_ = row;
    auto* line = static_cast<QHBoxLayout*>(inner_->layout());
    if (row) {
        // Coming from the strip, its fixed height still holds at this point; fitRowHeight replaces
        // it, so a caller that may switch to the row has to call that next.
        line->setSpacing(14);
        for (StudyCreateTile* tile : tiles_) {
            // Undoes setFixedWidth from the strip, which set both limits; resetting just one would
            // keep the tiles from sharing the width.
            tile->setMinimumWidth(0);
            tile->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area now sizes the row to its viewport, so there is nothing to scroll
        // sideways.
        scroll_->setWidgetResizable(true);
        scroll_->setMinimumHeight(0);
    } else {
        line->setSpacing(12);
        for (StudyCreateTile* tile : tiles_)
            tile->setFixedWidth(kStripTileWidth);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll_->setWidgetResizable(false);
        // With resizing off nobody else sizes the content, so its width is worked out here: 6 x
        // 168 + 5 x 12 = 1068. The 12 is the spacing set above and has to change with it.
        inner_->resize(6 * kStripTileWidth + 5 * 12, kStripHeight);
        scroll_->setMinimumHeight(0);
        // Adds the scroll bar's height, so that the bar does not take its room from the tiles.
        setFixedHeight(kStripHeight + scroll_->horizontalScrollBar()->sizeHint().height());
    }
}

// --- Create button ----------------------------------------------------------------------------

StudyHubCreateButton::StudyHubCreateButton(std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent)
    , button_(new PillButton(QString(), this))
{
    auto* layout = new QVBoxLayout(this);
    // Room for the shadow, which would be cut at the holder's edges.
    layout->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom, kShadowRoom);
    layout->addWidget(button_);
    button_->setObjectName(QStringLiteral("studyHubCreate"));
    button_->setHeight(50);
    button_->setShadow(true);
    button_->setLeadingIcon(kCreateGlyph);
    connect(button_, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
}

void StudyHubCreateButton::retranslate()
{
    if (const AppLocalizations* texts = findAppTexts(this)) {
        button_->setText(texts->studyHubNewRequest());
        // The holder grows or shrinks with the text but keeps its top left corner; the screen
        // calls placeCreateButton afterwards to bring it back to the right edge.
        adjustSize();
    }
}

// --- Pending generations ----------------------------------------------------------------------

QString pendingJobStatusText(const AppLocalizations& texts, const PendingStudyJob& job)
{
    // A job without an error has not failed, it is waiting, and so it gets the hint about the
    // connection.
    if (!job.error)
        return texts.aiWaitingForInternetHint();
    // The error is stored as a name. A known name gets its own message; one that matches no
    // failure falls through to the general text.
    if (const std::optional<CloudAiFailure> failure = cloudAiFailureFromName(*job.error))
        return cloudAiFailureMessage(texts, *failure);
    return texts.aiSheetCreateFailed();
}

PendingGenerationsPanel::PendingGenerationsPanel(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
{
    setObjectName(QStringLiteral("pendingGenerations"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    body_ = new QWidget;
    auto* rows = new QVBoxLayout(body_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    card_ = new SectionCard(QString(), body_, this);
    layout->addWidget(card_);
    // The gap belongs to the panel and not to the screen's column, so it disappears along with the
    // panel when there are no jobs.
    layout->addSpacing(20);
    // The callback uses this panel, so the subscription must not outlive it. The list is stored
    // before rebuilding because retranslate later rebuilds from it without a new event.
    keepWhileAlive(this,
                   scope_.listen(
                       pendingStudyJobsProvider,
                       [this](const auto&, const QList<PendingStudyJob>& jobs) {
                           jobs_ = jobs;
                           rebuild();
                       },
                       true));
}

void PendingGenerationsPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void PendingGenerationsPanel::retranslate()
{
    // The rows have their texts built in, so a new language means new rows.
    rebuild();
}

void PendingGenerationsPanel::rebuild()
{
    // Comes before the check for texts, so an empty list hides the panel even when no texts are
    // found.
    setVisible(!jobs_.isEmpty());
    auto* layout = static_cast<QVBoxLayout*>(body_->layout());
    // takeAt hands the item over without deleting it or its widget, so both are deleted here;
    // otherwise the old rows would stay on screen under the new ones.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The entries point into the widgets just deleted, so they have to go before the early return
    // below can leave them behind.
    rows_.clear();
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    card_->setTitle(texts->studyPendingTitle());
    const AppPalette& palette = appPaletteOf(this);
    ProviderContainer* scope = &scope_;
    for (const PendingStudyJob& job : jobs_) {
        auto* row = new QWidget(body_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(12);
        auto* icon = glyphLabel(studyKindStyle(job.request.kind).glyph, 20, row, {.passesMouse = true});
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(palette.secondaryText.name()));
        line->addWidget(icon);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* title = new FitLineText(job.title, labelTextStyle(this), 1.0, row);
        auto* subtitle = new QLabel(pendingJobStatusText(*texts, job), row);
        subtitle->setObjectName(QStringLiteral("pendingStatus"));
        subtitle->setWordWrap(true);
        styleLabel(subtitle, smallTextStyle(this), palette.secondaryText);
        column->addWidget(title);
        column->addWidget(subtitle);
        line->addLayout(column, 1);
        // Both button pointers start as null, and retry stays null for a job that has not failed;
        // code reading rows_ has to check it.
        Row entry{job.id, subtitle, nullptr, nullptr};
        // A copy for the handlers: they run long after this loop, when jobs_ may have been
        // replaced by a newer list.
        const QString id = job.id;
        if (job.error) {
            entry.retry = glyphButton(kRefreshGlyph, 18, row);
            entry.retry->setObjectName(QStringLiteral("retryPendingJob"));
            entry.retry->setToolTip(texts->retry());
            // The row is the connection's context, so the handler goes away with the row. The
            // click just starts the task; the rows change when the listener delivers a new list.
            connect(entry.retry, &QToolButton::clicked, row, [scope, id] {
                runDetached(scope->readNotifier(pendingStudyJobsProvider)->retryPendingStudyJob(id));
            });
            line->addWidget(entry.retry);
        }
        entry.remove = glyphButton(kCloseGlyph, 18, row);
        entry.remove->setObjectName(QStringLiteral("removePendingJob"));
        // Uses the locale of the app's texts, so the tooltip follows the language chosen in the
        // app even if the system has another.
        entry.remove->setToolTip(toolkitLabelsFor(QLocale(texts->localeName())).remove);
        connect(entry.remove, &QToolButton::clicked, row,
                [scope, id] { runDetached(scope->readNotifier(pendingStudyJobsProvider)->removePendingStudyJob(id)); });
        line->addWidget(entry.remove);
        layout->addWidget(row);
        rows_.append(entry);
    }
}

// --- Screen -----------------------------------------------------------------------------------

StudyHubScreen::StudyHubScreen(ProviderContainer& scope, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
{
    setObjectName(QStringLiteral("/ai"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);
    auto* content = new QWidget;
    // The body always takes the viewport's width: what is too wide shrinks or scrolls inside.
    content->setMinimumWidth(1);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // The handlers below capture this pointer instead of the screen, so the container has to
    // outlive the screen.
    ProviderContainer* container = &scope_;
    header_ = new StudyHubHeader(
        [container] { pushDetached(container->read(navigatorProvider), QStringLiteral("/search")); }, content);
    list->addWidget(header_);

    auto* columnHolder = new QWidget(content);
    column_ = new QVBoxLayout(columnHolder);
    column_->setSpacing(0);
    pending_ = new PendingGenerationsPanel(scope_, columnHolder);
    column_->addWidget(pending_);
    tiles_ = new StudyCreateTiles(scope_, nullptr);
    createSection_ = new SectionCard(QString(), tiles_, columnHolder);
    column_->addWidget(createSection_);
    column_->addSpacing(20);

    recentBody_ = new QWidget;
    auto* recentLayout = new QVBoxLayout(recentBody_);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    recentLayout->setSpacing(8);
    recentSection_ = new SectionCard(QString(), recentBody_, columnHolder);
    seeAll_ = new LinkText(QString());
    seeAll_->setObjectName(QStringLiteral("studySeeAll"));
    connect(seeAll_, &QAbstractButton::clicked, this, [container] { openAllStudyMaterials(*container); });
    recentSection_->setTrailing(seeAll_);
    column_->addWidget(recentSection_);
    column_->addSpacing(20);
    footnote_ = new QLabel(columnHolder);
    footnote_->setObjectName(QStringLiteral("studyHubFootnote"));
    column_->addWidget(footnote_, 0, Qt::AlignLeft);
    // The floating button never covers the last item.
    column_->addSpacing(88);
    column_->addStretch(1);
    list->addWidget(columnHolder);
    setSeeThroughScrollContent(scroll_, content);

    // A child of the screen and not of the scrolled content, so it stays in place while the list
    // moves; raise puts it above the scroll area.
    create_ = new StudyHubCreateButton([container] { openNewStudy(*container); }, this);
    create_->raise();

    // Subscribes after the widgets are built, because rebuildRecent uses recentBody_ and seeAll_.
    // The whole AsyncValue is kept, so that loading, failure and an empty list can be told apart.
    keepWhileAlive(this,
                   scope_.listen(
                       studyDocsProvider,
                       [this](const auto&, const AsyncValue<QList<StudyDoc>>& next) {
                           docs_ = next;
                           rebuildRecent();
                       },
                       true));
    applyWidth();
}

int StudyHubScreen::sideMargin() const
{
    // Shared by the column and the floating button, which keeps their right edges in line.
    return narrow_ ? 16 : 28;
}

QList<StudyMaterialCard*> StudyHubScreen::recentCards() const
{
    // Reads the cards from the widget tree, so there is no second list that could point to cards
    // rebuildRecent has deleted.
    return recentBody_->findChildren<StudyMaterialCard*>(Qt::FindDirectChildrenOnly);
}

void StudyHubScreen::resizeEvent(QResizeEvent* event)
{
    TranslatedScreen::resizeEvent(event);
    // Must run before the button is placed: it sets narrow_, which sideMargin reads there.
    applyWidth();
    placeCreateButton();
}

void StudyHubScreen::applyWidth()
{
    // The viewport may have no width yet while the screen is being built; the screen's own width
    // stands in for it.
    const int available = scroll_->viewport()->width() > 0 ? scroll_->viewport()->width() : width();
    narrow_ = available < kNarrowHub;
    const int margin = sideMargin();
    column_->setContentsMargins(margin, 0, margin, 0);
    header_->setLayoutFor(window() ? window()->width() : width());
}

void StudyHubScreen::placeCreateButton()
{
    create_->adjustSize();
    const QSize size = create_->sizeHint();
    // The size includes the shadow's room, which is added back so that the visible button keeps
    // the margin. With a width of 1000, a holder of 200 and a margin of 28, x is 788: the holder
    // ends at 988 and the button itself 16 earlier, at 972, which is 28 from the edge.
    create_->setGeometry(width() - size.width() - sideMargin() + kShadowRoom,
                         height() - size.height() - kCreateButtonBottom + kShadowRoom, size.width(), size.height());
}

void StudyHubScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    header_->retranslate();
    tiles_->retranslate();
    createSection_->setTitle(texts->studyHubMyAiTools());
    recentSection_->setTitle(texts->studyHubLatestRequests());
    seeAll_->setText(texts->studyHubSeeAll());
    footnote_->setText(texts->studyHubSloganSmallSteps());
    styleLabel(footnote_, handwritingStyle(18, appPaletteOf(this).accent));
    create_->retranslate();
    pending_->retranslate();
    // The cards and messages are built with their texts and colours, so they are made anew from
    // the stored docs_.
    rebuildRecent();
    // Comes last, since the button's new text may have changed its width.
    placeCreateButton();
}

void StudyHubScreen::rebuildRecent()
{
    auto* layout = static_cast<QVBoxLayout*>(recentBody_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The labels were deleted with the rows above. Clearing the pointers first leaves none
    // dangling, whichever branch runs or if the texts are missing.
    emptyTitle_ = nullptr;
    emptyHint_ = nullptr;
    loadError_ = nullptr;
    // The value is read only when there is one; while loading or after a failure the list counts
    // as empty, which also hides the link to all materials.
    const QList<StudyDoc> docs = docs_.hasValue() ? docs_.value() : QList<StudyDoc>();
    seeAll_->setVisible(!docs.isEmpty());
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    // The error is tested first, so a state holding both an error and a value shows the message
    // and no cards.
    if (docs_.hasError()) {
        loadError_ = new QLabel(texts->studyLoadFailed(), recentBody_);
        loadError_->setWordWrap(true);
        styleLabel(loadError_, smallTextStyle(this), palette.secondaryText);
        layout->addWidget(loadError_);
    } else if (!docs_.hasValue()) {
        auto* busy = new QProgressBar(recentBody_);
        // An empty range turns the bar into a busy indicator without a percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setMaximumWidth(120);
        layout->addWidget(busy, 0, Qt::AlignHCenter);
    } else if (docs.isEmpty()) {
        emptyTitle_ = new QLabel(texts->studyNoSheetsYet(), recentBody_);
        emptyTitle_->setObjectName(QStringLiteral("studyEmptyTitle"));
        styleLabel(emptyTitle_, labelTextStyle(this), palette.title);
        emptyHint_ = new QLabel(texts->studyNoSheetsYetHint(), recentBody_);
        emptyHint_->setObjectName(QStringLiteral("studyEmptyHint"));
        emptyHint_->setWordWrap(true);
        styleLabel(emptyHint_, smallTextStyle(this), palette.secondaryText);
        // The same layout is used again by each rebuild, so this branch and the one with cards
        // both set their spacing; otherwise the value of the last one would remain.
        layout->setSpacing(4);
        layout->addWidget(emptyTitle_);
        layout->addWidget(emptyHint_);
    } else {
        layout->setSpacing(8);
        // The provider yields a clock, which is then called. The date is read once per rebuild, so
        // the cards agree on today even around midnight.
        const QDate today = scope_.read(appClockProvider)().date();
        ProviderContainer* container = &scope_;
        // Takes the first entries in the order the provider gives them, without sorting: seven
        // materials show four cards, two show two.
        for (int i = 0; i < std::min<int>(kRecentCount, docs.size()); ++i) {
            auto* card = new StudyMaterialCard(docs[i], today, std::nullopt, recentBody_);
            // Copied for the handlers, because docs is local and ends with this call. A tap opens
            // the material; a long press opens the full list and passes this id along.
            const QString id = docs[i].id;
            card->onTap = [container, id] { showStudyDoc(*container, id); };
            card->onLongPress = [container, id] { openAllStudyMaterials(*container, id); };
            layout->addWidget(card);
        }
    }
}

} // namespace brivane
