/*
 * Shows the stored versions of one notebook as a column of cards and runs the restore or delete a
 * card asks for. The screen listens to the versions provider and builds its whole list anew after
 * a change, when it is shown and when language or palette change. Each card listens for its
 * version's first page and fills its miniature once that arrives; it reports what the user wants
 * through signals and changes no data itself. A restore passes through a question and a detached
 * coroutine that may outlive the screen, so that coroutine tests its pointer to the screen after
 * each wait.
 */
#include "app/library/notebook_versions_screen.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/library_actions.h"
#include "app/library/open_notebook_views.h"
#include "app/library/page_preview.h"
#include "app/library/page_sheet.h"
#include "app/ui/components/card_styles.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/see_through_scroll.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr char32_t kMoreVert = icons::material::moreVert;
// A miniature of a page: big enough to tell two versions apart, small beside the card's texts.
constexpr QSize kPreviewSize(48, 64);
constexpr int kColumnWidth = 720;

} // namespace

// The result is both a label and a key: rebuild() counts equal results to find cards that would
// read alike, then asks again with seconds for those. The letter j in the skeleton stands for the
// hour in the locale's own 12- or 24-hour form.
QString notebookVersionDateText(const QWidget* context, const QDateTime& createdAt, bool withSeconds)
{
    const DateTexts dates(appTextsOf(context));
    const QString time =
        withSeconds ? dates.formatSkeleton(createdAt, QStringLiteral("jms")) : dates.formatTimeOfDay(createdAt);
    return dates.formatMediumDate(createdAt) + QStringLiteral(", ") + time;
}

// Texts and colours are read from the parent once, here. The card has no way to restyle itself,
// which is why the screen makes new cards when the language or the palette changes.
NotebookVersionCard::NotebookVersionCard(NotebookVersionSummary version, ProviderContainer* scope, QWidget* parent)
    : QWidget(parent)
    , version_(std::move(version))
    , scope_(scope)
    , sheet_(new PageSheet(this))
    , title_(new QLabel(this))
    , summary_(new QLabel(this))
    , menuButton_(new QToolButton(this))
    , menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("versionCard"));
    setCursor(Qt::PointingHandCursor);
    // A QWidget subclass does not paint the background and border of its style sheet without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    // The selector is the object name set above, so the border stays on the card; a rule without
    // it would reach the labels and the button too.
    setStyleSheet(QStringLiteral("#versionCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(palette.cardSurface.name(QColor::HexArgb), palette.line.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(14);
    QFont iconFont(fonts::materialIcons);
    iconFont.setPixelSize(24);
    sheet_->setObjectName(QStringLiteral("versionPage"));
    sheet_->setFixedSize(kPreviewSize);
    row->addWidget(sheet_);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    title_->setText(notebookVersionDateText(parent, version_.createdAt));
    styleLabel(title_, labelTextStyle(palette));
    summary_->setText(texts.libraryVersionSummary(int(version_.pageCount), int(version_.strokeCount)));
    styleLabel(summary_, smallTextStyle(palette));
    column->addWidget(title_);
    column->addWidget(summary_);
    row->addLayout(column, 1);
    menuButton_->setObjectName(QStringLiteral("versionMenuButton"));
    menuButton_->setAutoRaise(true);
    menuButton_->setText(glyphText(kMoreVert));
    menuButton_->setFont(iconFont);
    menuButton_->setToolTip(texts.moreActions());
    // Popped up by hand: a button that owns its menu draws an arrow beside the glyph.
    connect(menuButton_, &QToolButton::clicked, this,
            [this] { menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });
    // Restore can be asked for here or by a tap on the card itself; both emit the same signal, so
    // the screen puts its question either way.
    menu_->addAction(texts.libraryVersionRestore(), this, &NotebookVersionCard::restoreRequested);
    menu_->addAction(texts.libraryVersionDelete(), this, &NotebookVersionCard::deleteRequested);
    row->addWidget(menuButton_);
    // The listener is the one caller of showFirstPage(), which dereferences scope_; without a
    // scope neither is reached.
    if (scope_)
        firstPage_ = scope_->listen(
            notebookVersionFirstPageProvider(version_.id),
            [this](const auto&, const AsyncValue<std::optional<NotebookVersionFirstPage>>& next) {
                // A damaged version keeps its empty sheet; its restore says what is wrong.
                if (next.hasValue() && !next.hasError())
                    showFirstPage(next.value());
            },
            true);
}

PagePreview* NotebookVersionCard::preview() const
{
    return preview_;
}

// None means the version is gone or holds no page, and the sheet then stays empty. The page is
// copied because its id is replaced below, while the strokes, text boxes and images are passed on
// as they are.
void NotebookVersionCard::showFirstPage(const std::optional<NotebookVersionFirstPage>& first)
{
    if (!first)
        return;
    NotebookPage page = first->page;
    // Guards the division: a page without a positive size leaves the sheet the shape it had.
    if (page.width > 0 && page.height > 0)
        sheet_->setAspectRatio(page.width / page.height);
    // Every version holds the same page ids: the version's own id keys its picture.
    page.id = version_.id;
    auto* preview = new PagePreview(*scope_);
    preview->setCornerRadius(kPageSheetRadius);
    preview->source()->setContent(std::move(page), first->strokes, first->textBoxes, first->images);
    sheet_->setChild(preview);
    preview_ = preview;
}

void NotebookVersionCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press, even when the pointer has moved
    // away, so the position is tested: sliding off the card before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit restoreRequested();
    QWidget::mouseReleaseEvent(event);
}

NotebookVersionsScreen::NotebookVersionsScreen(ProviderContainer& container, QString notebookId,
                                               std::function<void()> back, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , notebookId_(std::move(notebookId))
{
    setObjectName(QStringLiteral("/notebook-versions/:notebookId"));
    const PushedPageFrame frame = buildPushedPage(this, std::move(back));
    bar_ = frame.bar;
    QScrollArea* scroll = frame.scroll;
    auto* page = new QWidget(this);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 8, 16, 24);
    auto* holder = new QWidget(page);
    holder->setMaximumWidth(kColumnWidth);
    column_ = new QVBoxLayout(holder);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    // The holder takes the full width up to 720 and is centred beyond that. Top alignment keeps a
    // short list from being spread over the height of the page.
    centre->addWidget(holder, 1, Qt::AlignTop);
    setSeeThroughScrollContent(scroll, page);

    // The values passed to the listener are ignored: rebuild() reads the provider itself, so that
    // a data change, a show event and a language change all take the same path.
    keepWhileAlive(
        this,
        container_.listen(watchNotebookVersionsProvider(notebookId_), [this](const auto&, const auto&) { rebuild(); }));
}

// An earlier rebuild() may have returned early because the screen was not yet in a window with
// texts; this one makes up for it.
void NotebookVersionsScreen::showEvent(QShowEvent* event)
{
    rebuild();
    QWidget::showEvent(event);
}

void NotebookVersionsScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

void NotebookVersionsScreen::rebuild()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return; // not placed in the window yet
    const AppPalette& palette = appPaletteOf(this);
    bar_->restyle(texts->inkPreviousVersions(), texts->localeName());

    // The old list leaves the layout at once but is deleted later, as this may run while one of
    // its cards is still handling a signal.
    if (list_) {
        column_->removeWidget(list_);
        list_->deleteLater();
    }
    // These pointed into the old list, so they are dropped before any return below.
    cards_.clear();
    empty_ = nullptr;
    const AsyncValue<std::vector<NotebookVersionSummary>> versions =
        container_.read(watchNotebookVersionsProvider(notebookId_));
    if (!versions.hasValue())
        return; // loading or failed: nothing
    auto* list = new QWidget(column_->parentWidget());
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto* explanation = new QLabel(texts->libraryVersionsExplanation(), list);
    explanation->setObjectName(QStringLiteral("versionsExplanation"));
    explanation->setWordWrap(true);
    styleLabel(explanation, smallTextStyle(palette));
    rows->addWidget(explanation);
    rows->addSpacing(6);
    if (versions.value().empty()) {
        empty_ = new QLabel(texts->libraryVersionsEmpty(), list);
        empty_->setObjectName(QStringLiteral("versionsEmpty"));
        empty_->setAlignment(Qt::AlignCenter);
        styleLabel(empty_, bodyTextStyle(palette), palette.caption);
        rows->addSpacing(32);
        rows->addWidget(empty_);
    }
    // Versions kept within the same minute would read alike: their cards show the seconds too.
    QHash<QString, int> sameMinute;
    // Counted in a pass of its own, because the first card must know about later ones. Versions
    // made at 14:05:10 and 14:05:40 share one key with count 2, so both show seconds; one made at
    // 14:06 has count 1 and keeps the short form.
    for (const NotebookVersionSummary& version : versions.value())
        ++sameMinute[notebookVersionDateText(this, version.createdAt)];
    for (const NotebookVersionSummary& version : versions.value()) {
        auto* card = new NotebookVersionCard(version, &container_, list);
        if (sameMinute.value(notebookVersionDateText(this, version.createdAt)) > 1)
            card->titleLabel()->setText(notebookVersionDateText(this, version.createdAt, true));
        // The version is captured by value: a rebuild may delete the card while the question is
        // still open.
        connect(card, &NotebookVersionCard::restoreRequested, this, [this, version] { askToRestore(version); });
        // The card is not removed here. The deletion changes the stored versions, the watched list
        // reports that, and rebuild() leaves the card out.
        connect(card, &NotebookVersionCard::deleteRequested, this, [this, id = version.id] {
            runDetached(container_.read(notebookVersionServiceProvider)->deleteNotebookVersion(id));
        });
        rows->addWidget(card);
        cards_.append(card);
    }
    rows->addStretch(1);
    list_ = list;
    column_->addWidget(list);
}

void NotebookVersionsScreen::askToRestore(const NotebookVersionSummary& version)
{
    const AppLocalizations& texts = appTextsOf(this);
    const QString date = notebookVersionDateText(this, version.createdAt);
    // The lambda captures nothing and takes all it needs as parameters, by value: the closure is
    // gone when this statement ends, whereas parameters are kept in the coroutine's frame.
    runDetached([](QPointer<NotebookVersionsScreen> screen, ProviderContainer* scope, QString title, QString message,
                   QString confirm, QString notebookId, QString versionId) -> QCoro::Task<> {
        auto asking = confirmAction(screen, title, message, confirm);
        const bool yes = co_await asking;
        if (!yes || !screen)
            co_return;
        // From here the work uses the scope and the ids alone, so closing the screen does not stop
        // a restore that was agreed to; it just goes without the closing message.
        bool restored = true;
        try {
            // The open editors of the notebook write what they hold first and show the
            // restored pages after.
            auto restoring = restoreNotebookVersionInViews(*scope, notebookId, versionId);
            co_await restoring;
        } catch (...) {
            restored = false;
            scope->read(errorReporterProvider)
                ->reportError(std::current_exception(), QString(), QStringLiteral("notebook_restore"));
        }
        if (!screen)
            co_return;
        // Looked up again instead of kept across the waits, during which the language may have
        // changed.
        const AppLocalizations& shown = appTextsOf(screen);
        showAppMessage(scope, screen, restored ? shown.libraryVersionRestored() : shown.libraryVersionRestoreFailed(),
                       4000);
    }(this, &container_, texts.libraryVersionRestoreQuestion(), texts.libraryVersionRestoreText(date),
                                                                           texts.libraryVersionRestore(), notebookId_,
                                                                           version.id));
}

} // namespace brivane
