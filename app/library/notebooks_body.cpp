/*
 * Builds and lays out the scrolling body of the notebook library, with its header, search, tag
 * chips, folder tiles and notebook cards, and runs its menus and its drag and drop. present()
 * takes the screen's current frame, discards the old tiles and sets up one empty slot per folder
 * and notebook. arrange() then places everything by hand and fills the slots that lie near the
 * visible part; it runs again on scrolling and resizing, so a slot may stay null for long. What
 * the user does goes to the screen, a provider or the repository rather than into the tiles.
 */
#include "app/library/notebooks_body.h"

#include "app/base/app_state.h"
#include "app/base/database_problem_texts.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/library_actions.h"
#include "app/library/library_layout.h"
#include "app/library/library_ports.h"
#include "app/library/library_tiles.h"
#include "app/library/notebook_cover.h"
#include "app/library/notebooks_screen.h"
#include "app/pages/import/import_ports.h"
#include "app/pages/import/office_converter.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/components/search_pill.h"
#include "app/ui/components/side_scroll_row.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/toolkit_labels.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace brivane {

namespace {

// Lucide glyphs.
constexpr char32_t kFolderGlyph = icons::folder;
constexpr char32_t kNotebookGlyph = icons::notebook;
constexpr char32_t kPlusGlyph = icons::plus;
constexpr char32_t kBackGlyph = icons::chevronLeft;
constexpr char32_t kAlertGlyph = icons::circleAlert;
constexpr char32_t kFolderPlusGlyph = icons::folderPlus;
constexpr char32_t kMoreGlyph = icons::ellipsisVertical;
constexpr char32_t kHelpGlyph = icons::circleQuestionMark;
constexpr char32_t kSettingsGlyph = icons::settings;
constexpr char32_t kChevronDownGlyph = icons::chevronDown;
constexpr char32_t kCheckGlyph = icons::check;
constexpr char32_t kSearchGlyph = icons::search;
constexpr char32_t kTagGlyph = icons::voicemail;
constexpr char32_t kFileGlyph = icons::file;
constexpr char32_t kImageGlyph = icons::image;
constexpr char32_t kSortGlyph = icons::arrowUp;

constexpr int kCompactBelow = kLibraryCompactBelow;
constexpr int kSearchWidth = 380;
constexpr int kFolderTileMaxWidth = 280;
constexpr int kFolderTileMinWidth = 220;
constexpr int kFolderTileHeight = 70;
constexpr int kFolderGap = 14;
constexpr int kNotebookGap = kNotebookGridGap;
constexpr int kMessageWidth = 488; // the message's 440 and the view's inner spacing
// 488 less this inset leaves the message's own 440.
constexpr int kMessageInset = 48;

// Plain text keeps a title or search word that looks like markup from being rendered as such. The
// label lets mouse events through, so a click on it reaches the card or menu entry beneath. It has
// no parent until a layout takes it in.
QLabel* cardLabel(const QString& text, const TextStyle& style, bool wrap)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    styleCardLabel(label, style);
    return label;
}

QLabel* sectionLabel(const QString& text, const AppPalette& palette, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    styleLabel(label, notebookTitleStyle(palette));
    return label;
}

// The default order leaves the switch by break, so the function also has a result after it for a
// value that matches no case.
QString sortLabel(NotebookSort sort, const AppLocalizations& texts)
{
    switch (sort) {
    case NotebookSort::name:
        return texts.librarySortName();
    case NotebookSort::created:
        return texts.librarySortDateCreated();
    case NotebookSort::recent:
        break;
    }
    return texts.librarySortLastModified();
}

// The order in which both the sort menu and the sort sheet list their entries.
constexpr NotebookSort kSorts[] = {NotebookSort::recent, NotebookSort::name, NotebookSort::created};

// A menu entry with a second, smaller line under its label.
QAction* subtitledAction(QMenu* menu, const QString& label, const QString& subtitle)
{
    auto* action = new QWidgetAction(menu);
    auto* entry = new QWidget;
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(12, 6, 16, 6);
    column->setSpacing(0);
    const AppPalette& palette = appPaletteOf(menu);
    column->addWidget(cardLabel(label, labelTextStyle(palette), false));
    column->addWidget(cardLabel(subtitle, captionTextStyle(palette), false));
    entry->setAttribute(Qt::WA_Hover);
    action->setDefaultWidget(entry);
    // The entry widget draws both lines itself; the text is set as well so that the action can
    // still be told by its label.
    action->setText(label);
    QObject::connect(action, &QAction::triggered, menu, &QMenu::close);
    return action;
}

// The card a drag leaves behind: a picture of it at 35%. A picture rather than an opacity
// effect on the card, which draws the card's nested surfaces out of place.
class FadedCopy : public QWidget {
public:
    // The picture is taken here, so the copy has to be made while the card still shows. The card's
    // geometry is relative to the page and is used unchanged in the given parent; that fits
    // because arrange() keeps the page at 0, 0 of the content widget.
    FadedCopy(QWidget* card, QWidget* parent)
        : QWidget(parent)
        , picture_(card->grab())
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(card->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(0.35);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

// An empty folderId stands for the main library. The folder's name is looked up before the move
// and stays empty when the folder list has no value or lacks the id. The move is carried out
// whether or not the body survives it; the message needs a body that still exists and is visible.
// A failure leaves through the coroutine to the error sink given to runDetached().
QCoro::Task<> moveAndTell(QPointer<NotebooksBody> body, ProviderContainer* scope, DraggedNotebook notebook,
                          std::optional<QString> folderId)
{
    QString folderName;
    if (folderId)
        if (const auto folders = scope->read(folderListProvider); folders.hasValue())
            for (const FolderItem& folder : folders.value())
                if (folder.id == *folderId)
                    folderName = folder.name;
    const std::shared_ptr<NotebookRepository> repository = scope->read(notebookRepositoryProvider);
    co_await repository->moveNotebookToFolder(notebook.id, folderId);
    if (!body || !body->isVisible())
        co_return;
    const AppLocalizations& texts = appTextsOf(body);
    showAppMessage(scope, body,
                   folderId ? texts.libraryMovedToFolder(notebook.title, folderName)
                            : texts.libraryMovedToMainLibrary(notebook.title));
}

QCoro::Task<> askAndDelete(QPointer<QWidget> context, ProviderContainer* scope, DraggedNotebook notebook)
{
    if (!context)
        co_return;
    auto asking = deleteNotebookWithConfirmation(context, scope, notebook.id, notebook.title);
    co_await asking;
}

// Shows or hides a widget only when that changes: the first show() of a widget that is already
// shown with its parent takes it through the whole of showing again, and its parents' layouts.
void setShown(QWidget* widget, bool shown)
{
    // isHidden() tells the widget's own state, where isVisible() would be false for all children
    // of a hidden parent. The two flags are opposites, so being equal means a change is needed:
    // hidden is true and shown is true, so it is shown.
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

// The sink holds the bare pointer, so the container has to outlive the tasks that report to it.
ErrorSink reportingTo(ProviderContainer* scope)
{
    return [scope](std::exception_ptr error) {
        if (const auto reporter = scope->read(errorReporterProvider))
            reporter->reportError(error, QString());
    };
}

} // namespace

NotebooksBody::NotebooksBody(NotebooksScreen* screen)
    : QWidget(screen)
    , screen_(screen)
    , scroll_(new QScrollArea(this))
    , content_(new QWidget)
    , header_(new ScreenHeader(QString(), content_))
    , back_(new HeaderIconButton())
    , searchRow_(nullptr)
    , searchPill_(new SearchPill(SearchPill::Form::button, QString()))
    , sort_(new PillButton(QString()))
    , newFolder_(new HeaderIconButton())
    , add_(new HeaderIconButton())
    , guide_(new HeaderIconButton())
    , settings_(new HeaderIconButton())
{
    setObjectName(QStringLiteral("notebooksBody"));
    // The content widget follows the viewport's width. It has no layout of its own, so its height
    // comes from the minimum height arrange() sets, and that is what gives the area something to
    // scroll.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSeeThroughScrollContent(scroll_, content_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    back_->setObjectName(QStringLiteral("notebooksBack"));
    back_->setGlyph(kBackGlyph);
    back_->hide();
    header_->setLeading(back_);
    sort_->setObjectName(QStringLiteral("notebooksSort"));
    sort_->setTrailingIcon(kChevronDownGlyph);
    sort_->setHeight(40);
    newFolder_->setObjectName(QStringLiteral("notebooksNewFolder"));
    newFolder_->setGlyph(kFolderPlusGlyph);
    add_->setObjectName(QStringLiteral("notebooksAdd"));
    guide_->setObjectName(QStringLiteral("notebooksGuide"));
    guide_->setGlyph(kHelpGlyph);
    settings_->setObjectName(QStringLiteral("notebooksSettings"));
    settings_->setGlyph(kSettingsGlyph);
    // The guide lives on the web site; a build without one could only fail to open it.
    if (screen_->container().read(websiteHostProvider).isEmpty()) {
        // Without a place in the header the button would have no owner, so the body becomes its
        // parent. It must exist even so, because present() sets its tooltip.
        guide_->setParent(this);
        guide_->hide();
        header_->setActions({sort_, newFolder_, add_, settings_});
    } else
        header_->setActions({sort_, newFolder_, add_, guide_, settings_});
    auto* search = new QWidget;
    searchRow_ = new QHBoxLayout(search);
    searchRow_->setContentsMargins(0, 12, 8, 0);
    searchPill_->setObjectName(QStringLiteral("notebooksSearchPill"));
    searchRow_->addWidget(searchPill_);
    searchRow_->addStretch(1);
    header_->setBottom(search);
    connect(searchPill_, &QAbstractButton::clicked, this, [this] { screen_->setSearchExpanded(true); });
    connect(sort_, &QAbstractButton::clicked, this, [this] { showSortMenu(); });
    connect(newFolder_, &QAbstractButton::clicked, this, [this] { screen_->createFolder(); });
    // Built anew for each click, as its entries depend on the current width and on which providers
    // have something to offer. makeAddMenu() leaves the deletion to its caller, hence the
    // attribute here.
    connect(add_, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeAddMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(add_->mapToGlobal(QPoint(0, add_->height())));
    });
    connect(guide_, &QAbstractButton::clicked, this,
            [this] { runDetached(openGuidePage(screen_, &screen_->container(), GuideTopic::notebooks)); });
    connect(settings_, &QAbstractButton::clicked, this,
            [this] { pushDetached(screen_->container().read(navigatorProvider), QStringLiteral("/settings")); });
    connect(back_, &QAbstractButton::clicked, this, [this] { goBack(); });
    // Scrolling has to run the layout, since that is where tiles that have come near the visible
    // part are made.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { arrange(); });
}

// Made when the search is first opened and kept from then on. It starts hidden on purpose:
// present() gives the focus to a field that is hidden while the search is expanded, and a field
// shown at once would miss that.
SearchPill* NotebooksBody::ensureSearchField()
{
    if (searchField_)
        return searchField_;
    searchField_ = new SearchPill(SearchPill::Form::field, QString());
    searchField_->setObjectName(QStringLiteral("notebooksSearchField"));
    searchField_->setAutofocus(true);
    searchField_->hide();
    searchField_->setPillWidth(isCompact() ? 0 : kSearchWidth);
    // Index 1 lies between the pill and the stretch that ends the row, so pill and field take
    // turns in the same place.
    searchRow_->insertWidget(1, searchField_);
    searchField_->field()->installEventFilter(this);
    connect(searchField_, &SearchPill::searchTextChanged, this,
            [this](const QString& text) { screen_->setSearchText(text); });
    return searchField_;
}

// A child of the content widget and not of the page, so it survives clearTiles(). The range from 0
// to 0 makes Qt show a busy bar without a percentage.
QProgressBar* NotebooksBody::ensureProgress()
{
    if (progress_)
        return progress_;
    progress_ = new QProgressBar(content_);
    progress_->setObjectName(QStringLiteral("notebooksProgress"));
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(160);
    progress_->hide();
    return progress_;
}

SideScrollRow* NotebooksBody::ensureChipsRow()
{
    if (chipsRow_)
        return chipsRow_;
    chipsRow_ = new SideScrollRow(content_);
    chipsRow_->setObjectName(QStringLiteral("tagChips"));
    chipsRow_->hide();
    return chipsRow_;
}

// Both targets are made together, so a test of deleteTarget_ speaks for the pair, here and in
// placeDropTargets(). They are children of the body instead of the scrolled content and so stay in
// place while the list moves.
void NotebooksBody::ensureDropTargets()
{
    if (deleteTarget_)
        return;
    deleteTarget_ = new DeleteDropTarget(this);
    deleteTarget_->hide();
    deleteTarget_->setOnDrop([this](const DraggedNotebook& notebook) { deleteDroppedNotebook(notebook); });
    moveUp_ = new MoveUpDropTarget(this);
    moveUp_->hide();
    // A notebook can move up when it lies directly in the open folder. The frame is read at the
    // time of the drag, as it may have been replaced since the target was made.
    moveUp_->setAccepts([this](const DraggedNotebook& notebook) {
        return screen_->frame().currentFolder && notebook.folderId == screen_->frame().currentFolder->id;
    });
    moveUp_->setOnDrop([this](const DraggedNotebook& notebook) {
        // A folder at the top level has no parent, and the empty id passed on then means the main
        // library.
        if (const auto& current = screen_->frame().currentFolder)
            moveDroppedNotebook(notebook, current->parentId);
    });
}

// Leaves out the slots that have no tile yet, so a position in the result is not an index into the
// listing: slots A, none, C give a list of two, with C at 1.
QList<FolderTile*> NotebooksBody::folderTiles() const
{
    QList<FolderTile*> made;
    for (FolderTile* tile : folderTiles_)
        if (tile)
            made.append(tile);
    return made;
}

QList<NotebookCard*> NotebooksBody::notebookTiles() const
{
    QList<NotebookCard*> made;
    for (NotebookCard* tile : notebookTiles_)
        if (tile)
            made.append(tile);
    return made;
}

// The index counts for the listing's folders and for folderCounts_ alike, which present() fills in
// the same order; it has to run after present() has set the frame and the page. The handlers
// capture copies of the folder and its id, so they do not depend on a frame that the next
// present() replaces.
FolderTile* NotebooksBody::makeFolderTile(qsizetype index)
{
    const FolderItem folder = presented_->listing.folders[size_t(index)];
    const int items = folderCounts_[size_t(index)];
    const QString id = folder.id;
    auto* tile = new FolderTile(folder, items, page_);
    connect(tile, &QAbstractButton::clicked, this, [this, id] { openFolder(id); });
    tile->setOnDrop([this, id](const DraggedNotebook& notebook) { moveDroppedNotebook(notebook, id); });
    connect(tile, &FolderTile::menuRequested, this, [this, tile, folder, items] {
        QMenu* menu = makeFolderMenu(screen_, &screen_->container(), folder, items);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QRect button = tile->menuArea();
        menu->popup(tile->mapToGlobal(QPoint(button.left(), button.bottom() + 1)));
    });
    return tile;
}

NotebookCard* NotebooksBody::makeNotebookCard(qsizetype index)
{
    const NotebookListEntry& notebook = presented_->listing.notebooks[size_t(index)];
    // The menu handler needs data that outlasts the presented frame, so it gets this copy instead
    // of the reference above.
    const NotebookSummary summary = notebook;
    auto* tile = new NotebookCard(screen_->container(), notebook, page_);
    tile->setDraggable(true);
    connect(tile, &NotebookCard::dragRequested, this, [this, tile] { startNotebookDrag(tile); });
    connect(tile, &NotebookCard::menuRequested, this, [this, tile, summary] {
        QMenu* menu = makeNotebookMenu(screen_, &screen_->container(), summary);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QRect button = tile->menuArea();
        menu->popup(tile->mapToGlobal(QPoint(button.left(), button.bottom() + 1)));
    });
    return tile;
}

void NotebooksBody::makeNewNotebookTile()
{
    newNotebookTile_ = new NewNotebookTile(false, page_);
    // Disabled while a notebook is being created, so that a second tap cannot start another, and
    // when no form for new notebooks is provided. The state is worked out once, as the tile is
    // made.
    newNotebookTile_->setEnabled(!screen_->isCreatingNotebook() &&
                                 bool(screen_->container().read(newNotebookFormProvider)));
    connect(newNotebookTile_, &QAbstractButton::clicked, this, [this] { screen_->createNotebook(); });
}

EmptyStateView* NotebooksBody::messageView() const
{
    return message_;
}

// Asks for the bar's own hidden flag. arrange() needs the answer before the body is on screen,
// when isVisible() would still be false.
bool NotebooksBody::showsProgress() const
{
    return progress_ && !progress_->isHidden();
}

// The order matters: focus is given up first, then the widgets are hidden, and they are deleted
// once control is back in the event loop.
void NotebooksBody::clearTiles()
{
    // A focused tile that is hidden hands its focus to the next one, and the scroll area then
    // scrolls to show that one: after a drop the list jumped to its end. The rebuilt list
    // keeps its place instead.
    dropFocusWithoutScrolling();
    // Later, not now: this may run inside a tap of one of these tiles.
    const auto discard = [](QWidget* widget) {
        widget->hide();
        widget->deleteLater();
    };
    // The page holds everything below the header and the chips; it goes as a whole.
    if (page_)
        discard(page_);
    // What pointed into the old page is forgotten together with it. A scroll or resize may run
    // arrange() before the deletion happens, and it would otherwise go on placing tiles of a page
    // that is on its way out.
    page_ = nullptr;
    sectionLabels_.clear();
    folderTiles_.clear();
    folderCounts_.clear();
    notebookTiles_.clear();
    message_ = nullptr;
    contentSearch_ = nullptr;
    newNotebookTile_ = nullptr;
    offersNewNotebook_ = false;
    // The chips live in the chips row, which stays, so they are discarded one by one.
    for (ChipButton* chip : std::as_const(chips_))
        discard(chip);
    chips_.clear();
}

void NotebooksBody::dropFocusWithoutScrolling()
{
    // Only from the tiles that go; the search field keeps its focus while the list follows it.
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return;
    // Before the first present() there is no page, so the list may hold a null entry; the loop
    // tests for it. A widget is not its own ancestor, which is why equality is tested as well.
    QList<QWidget*> going{page_.data()};
    for (ChipButton* chip : std::as_const(chips_))
        going.append(chip);
    for (QWidget* widget : std::as_const(going))
        if (widget && (widget == focused || widget->isAncestorOf(focused))) {
            focused->clearFocus();
            return;
        }
}

// arrange() works out the same condition for itself, and the two must agree: it decides whether
// the header shows the sort and new-folder buttons, while makeAddMenu() uses this to offer them in
// the menu instead.
bool NotebooksBody::isCompact() const
{
    return std::max(scroll_->viewport()->width(), 320) < kCompactBelow;
}

// Rebuilds all that depends on data, texts or colours. The steps build on each other: old tiles
// go, the new frame is taken, the hidden page is made and filled with headings and empty slots,
// arrange() places it, and it is shown last. Without texts it returns before touching anything.
void NotebooksBody::present()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    ProviderContainer& scope = screen_->container();
    clearTiles();
    // Held as a shared frame: tiles made later, while scrolling, are read from the same listing
    // the slots were counted from, even if the screen has moved on to another frame.
    presented_ = screen_->sharedFrame();
    const NotebooksFrame& frame = *presented_;
    const LibraryListing& listing = frame.listing;

    header_->setTitle(frame.currentFolder ? frame.currentFolder->name : texts->navNotebooks());
    header_->setSubtitle(frame.currentFolder ? texts->itemCount(frame.itemCount) : texts->libraryNotebooksTagline());
    setShown(back_, frame.currentFolder.has_value());
    sort_->setText(sortLabel(scope.read(notebookSortProvider), *texts));
    sort_->setToolTip(texts->librarySort());
    newFolder_->setToolTip(texts->libraryNewFolder());
    guide_->setToolTip(texts->guide());
    settings_->setToolTip(texts->settingsTitle());
    searchPill_->setHint(texts->librarySearchHint());
    searchPill_->setToolTip(texts->librarySearchHint());
    const bool expanded = screen_->isSearchExpanded();
    if (expanded)
        ensureSearchField();
    if (searchField_) {
        searchField_->setHint(texts->librarySearchHint());
        // Worked out before the visibility changes below. The field takes the focus when it
        // unfolds, not at each rebuild while it is already open.
        const bool focusField = expanded && searchField_->isHidden();
        searchField_->setVisible(expanded);
        // Setting the text moves the cursor to the end, so a field that already holds it is left
        // alone; otherwise typing in the middle of a word would be disturbed.
        if (searchField_->field()->text() != screen_->searchText())
            searchField_->field()->setText(screen_->searchText());
        if (focusField)
            searchField_->field()->setFocus(Qt::OtherFocusReason);
    }
    setShown(searchPill_, !expanded);

    // Built hidden and shown at once: each widget shown on its own inside a shown parent costs
    // several times what showing them together does. Under the header, which stays on top.
    if (const AsyncValue<std::vector<TagItem>> tags = scope.read(tagListProvider);
        tags.hasValue() && !tags.value().empty())
        ensureChipsRow(); // before the page, so that Tab reaches the chips before the tiles
    page_ = new QWidget(content_);
    page_->setObjectName(QStringLiteral("notebooksPage"));
    page_->hide();
    page_->lower();

    const auto& notebooks = frame.notebooks;
    // A reload that still has the earlier value keeps showing the list; the bar is for the time
    // before there is any value.
    const bool loading = notebooks.isLoading() && !notebooks.hasValue();
    if (loading)
        ensureProgress();
    if (progress_)
        setShown(progress_, loading);
    // An error is tested first and so wins over a value that may still be held. The page then has
    // the message alone: no chips, tiles or headings are made.
    if (notebooks.hasError()) {
        // A file the app cannot use at all says what is wrong with it; anything else may pass.
        if (const auto problem = databaseProblemTextsFor(*texts, notebooks.error()))
            message_ = new EmptyStateView(kAlertGlyph, problem->title, problem->message, page_);
        else
            message_ =
                new EmptyStateView(kAlertGlyph, texts->libraryLoadFailed(), texts->somethingWentWrongTryLater(), page_);
    } else if (notebooks.hasValue()) {
        buildChips(*texts);
        // Messages and the content search use the trimmed text; the field keeps what was typed,
        // spaces included.
        const QString query = screen_->searchText().trimmed();
        if (listing.searching) {
            // The card appears when something is provided that can open a content search. Its
            // handler holds copies of the opener and the query and so does not depend on this
            // call's locals.
            if (const ContentSearchOpener open = scope.read(contentSearchOpenerProvider)) {
                auto* card = new QWidget;
                auto* row = new QHBoxLayout(card);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(12);
                row->addWidget(new ColorIconTile(kSearchGlyph, palette.accent, 32), 0, Qt::AlignVCenter);
                row->addWidget(cardLabel(texts->librarySearchInside(query), labelTextStyle(palette), true), 1);
                contentSearch_ = new SurfaceCard(card, page_);
                contentSearch_->setObjectName(QStringLiteral("contentSearchCard"));
                contentSearch_->setRadius(14);
                contentSearch_->setPadding(QMargins(14, 10, 14, 10));
                contentSearch_->setTappable(true);
                connect(contentSearch_, &QAbstractButton::clicked, this, [open, query] { open(query); });
            }
        }
        const bool nothing = listing.folders.empty() && listing.notebooks.empty();
        // The search message is chosen first when both a search and a tag narrow the list. The
        // other branch reads the selected tag without a test, so it relies on filtering without
        // searching meaning that a tag is selected.
        if (nothing && listing.filtering) {
            message_ = listing.searching
                ? new EmptyStateView(kSearchGlyph, texts->librarySearchNoResults(query),
                                     texts->librarySearchTryAnotherWord(), page_)
                : new EmptyStateView(kTagGlyph, texts->libraryNoNotebooksWithLabel(listing.selectedTag->name),
                                     texts->librarySearchTryAnotherWord(), page_);
        } else if (nothing) {
            // The screen's own folder id counts too, so a folder the frame has no entry for still
            // gets the folder message.
            message_ = frame.currentFolder || screen_->folderId()
                ? new EmptyStateView(kFolderGlyph, texts->libraryEmptyFolder(), texts->libraryEmptyFolderHint(), page_)
                : new EmptyStateView(kNotebookGlyph, texts->libraryNoNotebooks(), texts->libraryEmptyHint(), page_);
        }
        // arrange() takes the headings by position: the one for folders, when there is one, has to
        // be appended before the one for notebooks.
        if (!listing.folders.empty())
            sectionLabels_.append(new SectionHeader(
                listing.searching ? texts->librarySearchFoldersFound() : texts->libraryFolders(), std::nullopt, page_));
        // The tiles themselves are made as they come into view (arrange). What lies directly in
        // each folder is counted in one pass over the lists, not one pass per folder.
        QHash<QString, int> itemsIn;
        // The counts come from the frame's lists, not from the narrowed listing. A folder with
        // three notebooks and one subfolder directly inside gets 4; a notebook within that
        // subfolder adds to the subfolder's count alone. A folder missing from the hash counts 0.
        for (const NotebookListEntry& notebook : notebooks.value())
            if (notebook.folderId)
                ++itemsIn[*notebook.folderId];
        for (const FolderItem& folder : frame.folders)
            if (folder.parentId)
                ++itemsIn[*folder.parentId];
        folderCounts_.reserve(listing.folders.size());
        for (const FolderItem& folder : listing.folders)
            folderCounts_.push_back(itemsIn.value(folder.id));
        folderTiles_.fill(nullptr, qsizetype(listing.folders.size()));
        // A heading is needed to part notebooks from folders or to name a filter's result. A plain
        // library without folders gets none, and a search that finds two folders and no notebook
        // shows just the folders.
        if (!listing.notebooks.empty() || !listing.filtering) {
            // A selected tag gives the heading its name even while a search is running as well.
            const QString title = listing.selectedTag ? listing.selectedTag->name
                : listing.searching                   ? texts->librarySearchNotebooksFound()
                                                      : texts->navNotebooks();
            if (!listing.folders.empty() || listing.filtering)
                sectionLabels_.append(new SectionHeader(title, int(listing.notebooks.size()), page_));
        }
        notebookTiles_.fill(nullptr, qsizetype(listing.notebooks.size()));
        if (!listing.filtering) {
            offersNewNotebook_ = true; // made, like the cards, once it comes within reach
        }
    }
    if (message_)
        message_->setObjectName(notebooks.hasError() ? QStringLiteral("notebooksError")
                                                     : QStringLiteral("notebooksEmpty"));
    // Comes after slots, headings and chips are set, since it measures them all. The page is still
    // hidden, so the tiles made in this pass are not shown singly but appear with the page below.
    arrange();
    // Children added to a shown widget stay hidden until told.
    for (ChipButton* chip : std::as_const(chips_))
        chip->show();
    page_->show();
}

void NotebooksBody::buildChips(const AppLocalizations& texts)
{
    ProviderContainer& scope = screen_->container();
    const AsyncValue<std::vector<TagItem>> tags = scope.read(tagListProvider);
    if (!tags.hasValue() || tags.value().empty())
        return;
    const std::optional<QString> selected = screen_->frame().listing.selectedTag
        ? std::optional<QString>(screen_->frame().listing.selectedTag->id)
        : std::nullopt;
    // Filter chips: a selected chip is filled and bold, the others outlined.
    const auto chip = [this](const QString& label, bool on) {
        auto* button = new ChipButton(label, ensureChipsRow()->row());
        button->setObjectName(QStringLiteral("tagChip"));
        // A tap does not flip the chip by itself; its checked state is set from the selected tag
        // when the chip is made.
        button->setAutoToggle(false);
        button->setCheckable(true);
        button->setChecked(on);
        if (on)
            button->setIconGlyph(glyphText(kCheckGlyph));
        button->setProperty("selected", on);
        chips_.append(button);
        return button;
    };
    // Stands for no tag, so it is the checked one exactly when no tag is selected.
    ChipButton* all = chip(texts.libraryLabelFilterAll(), !selected);
    connect(all, &QAbstractButton::clicked, this,
            [this] { screen_->container().readNotifier(selectedTagProvider)->clear(); });
    const TagChips chips = tagChipsFor(tags.value(), selected);
    for (const TagItem& tag : chips.shown) {
        ChipButton* button = chip(tag.name, tag.id == selected);
        button->setProperty("tagId", tag.id);
        const QString id = tag.id;
        const bool on = tag.id == selected;
        // Held for half a second, the chip offers the tag's actions instead of filtering.
        connect(button, &ChipButton::longPressed, this,
                [this, tag] { runDetached(showTagActions(screen_, &screen_->container(), tag)); });
        // Tapping the chip of the selected tag clears the selection, and tapping another one
        // selects its tag. Which of the two applies is fixed when the chip is made.
        connect(button, &QAbstractButton::clicked, this, [this, id, on] {
            auto notifier = screen_->container().readNotifier(selectedTagProvider);
            on ? notifier->clear() : notifier->select(id);
        });
    }
    if (!chips.overflow.empty()) {
        ChipButton* more = chip(texts.more(), false);
        more->setObjectName(QStringLiteral("tagChipMore"));
        // This chip opens a menu and stands for no tag, so it has no checked state.
        more->setCheckable(false);
        more->setIconGlyph(glyphText(kChevronDownGlyph));
        // The split lists are locals of this call; the handler runs later and keeps its own copy
        // of the overflow.
        const std::vector<TagItem> rest = chips.overflow;
        connect(more, &QAbstractButton::clicked, this, [this, more, rest] {
            // As a child of the chip, the menu goes with it if the chips are rebuilt while it is
            // open.
            auto* menu = new QMenu(more);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (const TagItem& tag : rest) {
                const QString id = tag.id;
                menu->addAction(tag.name, this,
                                [this, id] { screen_->container().readNotifier(selectedTagProvider)->select(id); });
            }
            menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
    }
}

QMenu* NotebooksBody::makeAddMenu()
{
    const AppLocalizations& texts = appTextsOf(this);
    ProviderContainer& scope = screen_->container();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("notebooksAddMenu"));
    // On a narrow window arrange() hides the sort and new-folder buttons, and these two entries
    // take their place.
    if (isCompact()) {
        menu->addAction(texts.librarySort(), this, [this] { showSortSheet(); })->setObjectName(QStringLiteral("sort"));
        menu->addAction(texts.libraryNewFolder(), this, [this] { screen_->createFolder(); })
            ->setObjectName(QStringLiteral("newFolder"));
    }
    // The line naming the office formats is shown when a converter is provided; without one the
    // entry is a plain action. Either way the action is connected and added in the same manner
    // below.
    QAction* document = scope.read(officeConverterProvider)
        ? subtitledAction(menu, texts.libraryImportDocument(), QStringLiteral("PDF, Word, PowerPoint, Excel…"))
        : new QAction(texts.libraryImportDocument(), menu);
    document->setObjectName(QStringLiteral("importDocument"));
    connect(document, &QAction::triggered, this, [this] { screen_->importIntoNewNotebook(true); });
    menu->addAction(document);
    menu->addAction(texts.libraryImportPhotos(), this, [this] { screen_->importIntoNewNotebook(false); })
        ->setObjectName(QStringLiteral("importPhotos"));
    // Shared notebooks come in with a code or from the account's other devices, then open.
    if (const std::shared_ptr<const SharingActions> sharing = scope.read(sharingActionsProvider)) {
        ProviderContainer* container = &scope;
        // Joining waits for the user and the network, and the body may be gone by then; the
        // guarded pointer makes that visible after the wait.
        QPointer<NotebooksBody> self = this;
        const auto joinWith = [self, container, sharing](bool byCode) {
            // As with any coroutine lambda that outlives its statement, the state is passed as
            // parameters and not captured. The shared pointer among them keeps the sharing
            // functions alive until joining has ended.
            runDetached([](QPointer<NotebooksBody> body, ProviderContainer* scope,
                           std::shared_ptr<const SharingActions> actions, bool byCode) -> QCoro::Task<> {
                auto joining = byCode ? actions->joinByCode(body.data()) : actions->openSharedNotebooks(body.data());
                const std::optional<QString> id = co_await std::move(joining);
                // No id means that there is nothing to open.
                if (id && body)
                    scope->read(notebookOpenerProvider)(body.data(), *id);
            }(self, container, sharing, byCode));
        };
        // Each entry is added when its function is set, so joinWith() is not asked to call an
        // empty one.
        if (sharing->joinByCode)
            menu->addAction(texts.sharingJoinWithCode(), this, [joinWith] { joinWith(true); })
                ->setObjectName(QStringLiteral("joinWithCode"));
        if (sharing->openSharedNotebooks)
            menu->addAction(texts.sharingFromYourDevices(), this, [joinWith] { joinWith(false); })
                ->setObjectName(QStringLiteral("fromYourDevices"));
    }
    return menu;
}

// The current order is read as the menu opens and ticked there; choosing an entry goes to the
// provider, not to the button.
void NotebooksBody::showSortMenu()
{
    const AppLocalizations& texts = appTextsOf(this);
    const NotebookSort current = screen_->container().read(notebookSortProvider);
    auto* menu = new QMenu(sort_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const NotebookSort sort : kSorts) {
        QAction* action = menu->addAction(sortLabel(sort, texts), this, [this, sort] {
            screen_->container().readNotifier(notebookSortProvider)->select(sort);
        });
        action->setCheckable(true);
        action->setChecked(sort == current);
    }
    menu->popup(sort_->mapToGlobal(QPoint(0, sort_->height())));
}

// The narrow window's counterpart of showSortMenu(), reached through the add menu because the sort
// button is hidden there.
void NotebooksBody::showSortSheet()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const NotebookSort current = screen_->container().read(notebookSortProvider);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sortSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(4);
    QLabel* title = sectionLabel(texts.librarySort(), palette, content);
    column->addWidget(title);
    ModalBottomSheet* sheet = ModalBottomSheet::open(window(), content);
    for (const NotebookSort sort : kSorts) {
        auto* row = new PillButton(sortLabel(sort, texts), content);
        row->setObjectName(QStringLiteral("sortRow"));
        if (sort == current)
            row->setLeadingIcon(kCheckGlyph);
        column->addWidget(row);
        // The sheet belongs to the window and may outlive the screen, so the screen is tested
        // before the choice is stored. The sheet closes in either case.
        QPointer<NotebooksScreen> screen(screen_);
        connect(row, &QAbstractButton::clicked, sheet, [sheet, screen, sort] {
            if (screen)
                screen->container().readNotifier(notebookSortProvider)->select(sort);
            sheet->done(1);
        });
    }
}

// Watches the search field installed by ensureSearchField(). The folding is queued because the
// field is still in the middle of its own focus event; folding it there would hide it under its
// own handler. The event itself goes on as usual.
bool NotebooksBody::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving an empty field folds the search back into its pill.
    if (searchField_ && watched == searchField_->field() && event->type() == QEvent::FocusOut &&
        searchField_->field()->text().isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { screen_->setSearchExpanded(false); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Places everything from top to bottom in the content widget's coordinates, with y as the lower
// edge reached so far. It runs for each scroll step, so it has to give the same result when
// repeated: it makes missing tiles near the view and moves the ones that exist, but removes none.
void NotebooksBody::arrange()
{
    // The floor keeps the sums below positive before the viewport has a real size: with the
    // compact margins, 320 leaves 320 - 20 - 16 = 284 for the content.
    const int width = std::max(scroll_->viewport()->width(), 320);
    const int viewHeight = std::max(scroll_->viewport()->height(), 320);
    const bool compact = width < kCompactBelow;
    const int left = compact ? 20 : 40;
    const int right = compact ? 16 : 28;
    const int inner = width - left - right;
    setShown(sort_, !compact);
    setShown(newFolder_, !compact);
    // On a narrow window the same button also stands in for sort and new folder, so its glyph and
    // tooltip change from adding to more.
    add_->setGlyph(compact ? kMoreGlyph : kPlusGlyph);
    if (const AppLocalizations* texts = findAppTexts(this)) {
        const QString tip = compact ? texts->more() : texts->libraryImport();
        // Setting a tooltip sends the button an event even when the text is the same, and this
        // runs while scrolling.
        if (add_->toolTip() != tip)
            add_->setToolTip(tip);
    }
    searchPill_->setPillWidth(compact ? 0 : kSearchWidth);
    if (searchField_)
        searchField_->setPillWidth(compact ? 0 : kSearchWidth);

    // Tiles are made once they come within a screen's height of the part shown.
    const int shownTop = scroll_->verticalScrollBar()->value();
    // One view height above the visible part, the part itself and one below. With a view of 800
    // scrolled to 2000 this covers 1200 to 3600.
    const QRect built(0, shownTop - viewHeight, width, 3 * viewHeight);

    const int headerHeight =
        header_->hasHeightForWidth() ? header_->heightForWidth(width) : header_->sizeHint().height();
    header_->setGeometry(0, 0, width, headerHeight);
    int y = headerHeight + 8;

    if (chipsRow_)
        setShown(chipsRow_, !chips_.isEmpty());
    if (!chips_.isEmpty()) {
        // The row spans the whole width, so chips scroll out at the window's edges; it starts
        // and ends with the page's margins.
        int x = left;
        int height = 0;
        for (ChipButton* chip : std::as_const(chips_)) {
            const QSize size = chip->sizeHint();
            chip->setGeometry(x, 0, size.width(), size.height());
            x += size.width() + 8;
            height = std::max(height, size.height());
        }
        // The loop leaves a gap of 8 behind the last chip, which is replaced by the right margin.
        // Chips of 60 and 80 from a left margin of 40 bring x to 108 and then 196, so the row
        // needs 196 - 8 + 28 = 216 and is widened to the full width.
        chipsRow_->row()->setFixedSize(std::max(width, x - 8 + right), height);
        chipsRow_->setGeometry(0, y, width, chipsRow_->heightFor(height));
        y += chipsRow_->height() + 6;
    }
    if (contentSearch_) {
        const int height = contentSearch_->sizeHint().height();
        contentSearch_->setGeometry(left, y, inner, height);
        y += height + 14;
    }

    if (showsProgress()) {
        const int barHeight = progress_->sizeHint().height();
        // The middle of the space below the header: with a header of 150 in a view of 750 the bar
        // is centred at 450.
        const int centre = headerHeight + std::max(0, viewHeight - headerHeight) / 2;
        progress_->setGeometry(left + (inner - progress_->width()) / 2, centre - barHeight / 2, progress_->width(),
                               barHeight);
    }
    if (message_) {
        // No wider than its text column, so that a wrapped message gets the height it needs.
        const int messageWidth = std::min(width, kMessageWidth);
        // The view centres its message at the label's own preferred width, which can be narrower
        // than the width its height was measured for; the whole column keeps the two equal.
        message_->messageLabel()->setMinimumWidth(messageWidth - kMessageInset);
        // A message without the new-notebook tile means an error or a filter with no hits. There
        // are no tiles in either case, so the layout ends here. The message fills the rest of the
        // view but gets at least 280: in a view of 700 with y at 200 it is 500 high, in one of 400
        // it is 280 and the page scrolls.
        if (!offersNewNotebook_) {
            const int height = std::max(280, viewHeight - y);
            message_->setGeometry((width - messageWidth) / 2, y, messageWidth, height);
            content_->setMinimumHeight(y + height);
            page_->setGeometry(0, 0, width, y + height);
            return;
        }
        // An empty location keeps the new-notebook tile under its message.
        const int height = message_->heightForWidth(messageWidth) > 0 ? message_->heightForWidth(messageWidth)
                                                                      : message_->sizeHint().height();
        message_->setGeometry((width - messageWidth) / 2, y, messageWidth, height);
        y += height;
    }

    int label = 0;
    if (!folderTiles_.isEmpty()) {
        // present() adds a folder heading exactly when there are folders, so the first label is
        // theirs whenever this block runs.
        QWidget* title = sectionLabels_.value(label++);
        const int titleHeight = title->sizeHint().height(); // measured, not cached
        title->setGeometry(left, y, inner, titleHeight);
        y += titleHeight + 12;
        // As many columns as tiles of at most 280 need, but none so narrow that the name beside the
        // icon and the menu button shrinks to a few pixels or the item count wraps.
        const int columns =
            std::max(1,
                     std::min((inner + kFolderGap + kFolderTileMaxWidth - 1) / (kFolderTileMaxWidth + kFolderGap),
                              (inner + kFolderGap) / (kFolderTileMinWidth + kFolderGap)));
        const int tileWidth = std::min(kFolderTileMaxWidth, (inner - (columns - 1) * kFolderGap) / columns);
        for (qsizetype i = 0; i < folderTiles_.size(); ++i) {
            const int column = int(i % columns);
            const int row = int(i / columns);
            const QRect place(left + column * (tileWidth + kFolderGap), y + row * (kFolderTileHeight + kFolderGap),
                              tileWidth, kFolderTileHeight);
            // Placed before shown: moving a shown tile sends its events and repaints both places.
            // Inside the hidden page a tile is left to show with it: shown on its own first, it
            // is polished and laid out on its own, which costs a large library's first layout a
            // tenth.
            const bool make = !folderTiles_[i] && place.intersects(built);
            if (make)
                folderTiles_[i] = makeFolderTile(i);
            // Applies to tiles made in earlier passes as well, even when they now lie outside the
            // built range, so that a resize leaves none at its old place.
            if (folderTiles_[i])
                folderTiles_[i]->setBaseGeometry(place);
            // With the page already on screen, as while scrolling, nothing else would show the new
            // tile.
            if (make && page_->isVisible())
                folderTiles_[i]->show();
        }
        // Rounds up: seven tiles in three columns take (7 + 2) / 3 = 3 rows. Each row brings its
        // gap, so the last gap of 14 and the extra 14 part the folders from what follows by 28.
        const int rows = int((folderTiles_.size() + columns - 1) / columns);
        y += rows * (kFolderTileHeight + kFolderGap) + 14;
    }
    // A label left over at this point is the notebooks' heading, whether or not a folder heading
    // was used before it. Without one a small space takes its place.
    if (label < sectionLabels_.size()) {
        QWidget* title = sectionLabels_.value(label++);
        const int titleHeight = title->sizeHint().height(); // measured, not cached
        title->setGeometry(left, y, inner, titleHeight);
        y += titleHeight + 12;
    } else {
        y += 14;
    }
    // The new-notebook tile counts as one more cell after the last notebook, so it flows through
    // the same grid and can begin a row of its own.
    const qsizetype tiles = notebookTiles_.size() + (offersNewNotebook_ ? 1 : 0);
    if (tiles > 0) {
        const NotebookGrid grid = notebookGridFor(inner);
        const int tileHeight = qRound(grid.tileHeight);
        for (qsizetype i = 0; i < tiles; ++i) {
            const int column = int(i % grid.columns);
            const int row = int(i / grid.columns);
            const int x = left + qRound(column * (grid.tileWidth + kNotebookGap));
            // Both edges are rounded, not the width, so fractions do not add up along a row. With
            // tiles of 150.6 and a step of 170.6, the first spans 0 to 151 and the second 171 to
            // 321: widths differ by a pixel, but the gap stays 20.
            const int nextX = left + qRound(column * (grid.tileWidth + kNotebookGap) + grid.tileWidth);
            const QRect place(x, y + row * (tileHeight + kNotebookGap), nextX - x, tileHeight);
            // This index is one past the notebook slots; the branch ends in continue so that the
            // slots are not read with it.
            if (i == notebookTiles_.size()) {
                const bool make = !newNotebookTile_ && place.intersects(built);
                if (make)
                    makeNewNotebookTile();
                if (newNotebookTile_)
                    newNotebookTile_->setGeometry(place);
                if (make && page_->isVisible())
                    newNotebookTile_->show();
                continue;
            }
            const bool make = !notebookTiles_[i] && place.intersects(built);
            if (make)
                notebookTiles_[i] = makeNotebookCard(i);
            if (notebookTiles_[i])
                notebookTiles_[i]->setGeometry(place);
            if (make && page_->isVisible())
                notebookTiles_[i]->show();
        }
        const int rows = int((tiles + grid.columns - 1) / grid.columns);
        y += rows * (tileHeight + kNotebookGap);
    }
    // Adds a margin of 32 below the last row and sets how far the area scrolls.
    content_->setMinimumHeight(y + 32);
    // A scroll or resize can come before the first present(), when there is no page. The slots are
    // empty then too, so the loops above do not touch it either.
    if (page_)
        page_->setGeometry(0, 0, width, y + 32);
}

void NotebooksBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDropTargets();
    // As it is shown the body takes its size before its scroll area has laid out the viewport,
    // and would be arranged for a width it does not have: the header shown compact, its
    // buttons hidden and shown again, each of those laying the header out anew. The screen
    // presents the body once it is shown.
    if (isVisible())
        arrange();
}

// Called with true before a drag and with false after it; a repeated value changes nothing. The
// targets are made at the first drag, and their labels are set anew at the start of each one,
// since folder and language may have changed.
void NotebooksBody::setDragging(bool dragging)
{
    if (dragging == dragging_)
        return;
    dragging_ = dragging;
    ensureDropTargets();
    const AppLocalizations* texts = findAppTexts(this);
    const auto& current = screen_->frame().currentFolder;
    if (dragging && texts) {
        deleteTarget_->setLabel(toolkitLabelsFor(QLocale(texts->localeName())).remove);
        std::optional<QString> parentName;
        // Looks up the name of the folder one level up, so that the target can say where a
        // notebook dropped on it goes.
        if (current && current->parentId)
            for (const FolderItem& folder : screen_->frame().folders)
                if (folder.id == *current->parentId)
                    parentName = folder.name;
        moveUp_->setLabel(parentName ? texts->libraryMoveToFolderNamed(*parentName)
                                     : texts->libraryMoveToMainLibrary());
    }
    // Cleared at both ends of a drag, so that a highlight left by one is not seen in the next.
    deleteTarget_->setHovered(false);
    moveUp_->setHovered(false);
    deleteTarget_->setVisible(dragging);
    // In the main library there is no level above, so this target shows inside a folder alone.
    moveUp_->setVisible(dragging && current.has_value());
    placeDropTargets();
    deleteTarget_->raise();
    moveUp_->raise();
}

// Works in the body's coordinates, not the scrolled content's. In a body of 1000 by 700 a delete
// pill of 200 by 48 goes to x = 400 and y = 700 - 24 - 48 = 628; the move-up bar spans the top
// between the page margins.
void NotebooksBody::placeDropTargets()
{
    if (!deleteTarget_)
        return;
    const bool compact = width() < kCompactBelow;
    const int left = compact ? 20 : 40;
    const int right = compact ? 16 : 28;
    const QSize pill = deleteTarget_->sizeHint();
    deleteTarget_->setBaseGeometry(
        QRect((width() - pill.width()) / 2, height() - 24 - pill.height(), pill.width(), pill.height()));
    const int barHeight = moveUp_->sizeHint().height();
    moveUp_->setBaseGeometry(QRect(left, 8, std::max(0, width() - left - right), barHeight));
}

// Runs one drag from start to end. exec() handles events until the drop, and in that time the list
// may be rebuilt or the body deleted, so card, faded copy and body are held by guarded pointers
// and looked at again afterwards.
void NotebooksBody::startNotebookDrag(NotebookCard* card)
{
    if (dragging_)
        return;
    QPointer<NotebookCard> source(card);
    ProviderContainer& scope = screen_->container();
    auto* drag = new QDrag(this);
    drag->setMimeData(notebookDragData(card->notebook()));
    // The picture is 62% of the card's width and no smaller than 24: a card 150 wide gives 93.
    const int side = std::max(24, qRound(card->width() * 0.62));
    const QPixmap feedback = notebookDragPixmap(scope, card->notebook(), side, devicePixelRatioF());
    drag->setPixmap(feedback);
    // The pixmap is measured in device pixels, the hot spot in logical ones. A picture of 186
    // pixels at a ratio of 2 is 93 wide, and its centre comes to 47.
    drag->setHotSpot(QPoint(qRound(feedback.width() / feedback.devicePixelRatio() / 2),
                            qRound(feedback.height() / feedback.devicePixelRatio() / 2)));
    // The copy has to be taken before the card is hidden. It lies in the content widget, not the
    // page, so a rebuild during the drag does not take it along.
    QPointer<QWidget> faded(new FadedCopy(card, content_));
    faded->show();
    faded->raise();
    // Hiding a focused card would pass the focus on and scroll the list, just as in clearTiles(),
    // so it is dropped first.
    dropFocusWithoutScrolling();
    card->hide();
    setDragging(true);
    QPointer<NotebooksBody> self(this);
    drag->exec(Qt::MoveAction);
    delete faded.data();
    // The card is gone if the list was rebuilt during the drag; its successor was then made
    // visible by the layout.
    if (source)
        source->show();
    // The drag object is a child of the body, so with the body gone there is nothing left here
    // that may be touched.
    if (!self)
        return;
    drag->deleteLater();
    setDragging(false);
}

// Returns at once and lets the move run on its own, so the drop can finish; an error ends up with
// the error reporter.
void NotebooksBody::moveDroppedNotebook(const DraggedNotebook& notebook, std::optional<QString> folderId)
{
    runDetached(moveAndTell(this, &screen_->container(), notebook, std::move(folderId)),
                reportingTo(&screen_->container()));
}

void NotebooksBody::deleteDroppedNotebook(const DraggedNotebook& notebook)
{
    runDetached(askAndDelete(screen_, &screen_->container(), notebook), reportingTo(&screen_->container()));
}

// Pushed on top of the current location, so that goBack() can pop back to it.
void NotebooksBody::openFolder(const QString& folderId)
{
    pushDetached(screen_->container().read(navigatorProvider), libraryLocationOf(folderId));
}

// When there is nothing to pop, for example because the folder was opened directly by its
// location, this goes to the parent folder, or to the main library when the folder has no parent.
void NotebooksBody::goBack()
{
    const std::shared_ptr<Router> router = screen_->container().read(navigatorProvider);
    if (router && router->pop())
        return;
    const auto& current = screen_->frame().currentFolder;
    router->go(current && current->parentId ? libraryLocationOf(*current->parentId) : QStringLiteral("/notebooks"));
}

} // namespace brivane
