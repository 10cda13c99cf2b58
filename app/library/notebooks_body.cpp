#include "app/library/notebooks_body.h"

#include "app/base/database_problem_texts.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/notebook_cover.h"
#include "app/library/notebooks_screen.h"
#include "app/pages/import/import_ports.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/see_through_scroll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// Lucide glyphs.
constexpr char32_t kFolderGlyph = 0xE0D7;
constexpr char32_t kNotebookGlyph = 0xE595;
constexpr char32_t kPlusGlyph = 0xE13D;
constexpr char32_t kBackGlyph = 0xE06E;
constexpr char32_t kAlertGlyph = 0xE077;

constexpr int kCompactBelow = 640;
constexpr int kFolderTileMaxWidth = 280;
constexpr int kFolderTileHeight = 70;
constexpr int kFolderGap = 14;
constexpr int kNotebookGap = 18;
constexpr int kNotebookTileHeight = 132;
// The cover fills the tile's height inside its padding, in the proportions of a book.
constexpr QSize kNotebookCoverSize(80, 104);
constexpr int kMessageWidth = 488; // the message's 440 and the view's inner spacing
constexpr int kMessageInset = 48;

QLabel* cardLabel(const QString& text, const TextStyle& style, bool wrap)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    styleCardLabel(label, style);
    return label;
}

TextStyle notebookTitleStyle(const AppPalette& palette)
{
    TextStyle style = serifTitleStyle(palette, 17.5);
    style.color = palette.title;
    return style;
}

SurfaceCard* folderTile(const FolderItem& folder, int items, const AppLocalizations& texts, const AppPalette& palette)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(
        new ColorIconTile(kFolderGlyph, QColor::fromRgba(folder.colorArgb.value_or(kDefaultFolderColorArgb)), 40), 0,
        Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addStretch(1);
    QLabel* name = cardLabel(folder.name, labelTextStyle(palette), false);
    name->setObjectName(QStringLiteral("folderName"));
    column->addWidget(name);
    column->addWidget(cardLabel(texts.itemCount(items), captionTextStyle(palette), false));
    column->addStretch(1);
    row->addLayout(column, 1);
    auto* tile = new SurfaceCard(content);
    tile->setObjectName(QStringLiteral("folderTile"));
    tile->setProperty("folderId", folder.id);
    tile->setRadius(16);
    tile->setPadding(QMargins(14, 10, 14, 10));
    tile->setTappable(true);
    tile->setToolTip(folder.name);
    return tile;
}

SurfaceCard* notebookTile(const NotebookListEntry& notebook, ProviderContainer& scope, const AppPalette& palette)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* cover = new NotebookCover(scope);
    cover->setObjectName(QStringLiteral("notebookCover"));
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setFixedSize(kNotebookCoverSize);
    cover->setNotebook(notebook, false);
    row->addWidget(cover, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* title = cardLabel(notebook.title, notebookTitleStyle(palette), true);
    title->setObjectName(QStringLiteral("notebookTitle"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(title, 1);
    if (!notebook.tagNames.isEmpty()) {
        QLabel* tags = cardLabel(notebook.tagNames.join(QStringLiteral(" · ")), captionTextStyle(palette), false);
        tags->setObjectName(QStringLiteral("notebookTags"));
        column->addWidget(tags);
    }
    row->addLayout(column, 1);
    auto* tile = new SurfaceCard(content);
    tile->setObjectName(QStringLiteral("notebookTile"));
    tile->setProperty("notebookId", notebook.id);
    tile->setRadius(18);
    tile->setPadding(QMargins(16, 14, 16, 14));
    tile->setTappable(true);
    tile->setToolTip(notebook.title);
    return tile;
}

QLabel* sectionLabel(const QString& text, const AppPalette& palette, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    styleLabel(label, notebookTitleStyle(palette));
    return label;
}

int columnsFor(int width, int tileWidth, int gap)
{
    return std::max(1, (width + gap) / (tileWidth + gap));
}

} // namespace

NotebooksBody::NotebooksBody(NotebooksScreen* screen)
    : QWidget(screen)
    , screen_(screen)
    , scroll_(new QScrollArea(this))
    , content_(new QWidget)
    , header_(new ScreenHeader(QString(), content_))
    , back_(new HeaderIconButton())
    , newNotebook_(new PillButton(QString()))
    , progress_(new QProgressBar(content_))
{
    setObjectName(QStringLiteral("notebooksBody"));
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
    newNotebook_->setObjectName(QStringLiteral("newNotebookButton"));
    newNotebook_->setLeadingIcon(kPlusGlyph);
    newNotebook_->setHeight(44);
    header_->setActions({newNotebook_});
    connect(back_, &QAbstractButton::clicked, this, [this] { goBack(); });
    connect(newNotebook_, &QAbstractButton::clicked, this, [this] { screen_->createNotebook(); });

    progress_->setObjectName(QStringLiteral("notebooksProgress"));
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(160);
    progress_->hide();
}

QList<SurfaceCard*> NotebooksBody::folderTiles() const
{
    return folderTiles_;
}

QList<SurfaceCard*> NotebooksBody::notebookTiles() const
{
    return notebookTiles_;
}

EmptyStateView* NotebooksBody::messageView() const
{
    return message_;
}

bool NotebooksBody::showsProgress() const
{
    return !progress_->isHidden();
}

void NotebooksBody::clearTiles()
{
    // Later, not now: this may run inside a tap of one of these tiles.
    const auto discard = [](QWidget* widget) {
        widget->hide();
        widget->deleteLater();
    };
    for (QWidget* widget : std::as_const(sectionLabels_))
        discard(widget);
    sectionLabels_.clear();
    for (SurfaceCard* tile : std::as_const(folderTiles_))
        discard(tile);
    folderTiles_.clear();
    for (SurfaceCard* tile : std::as_const(notebookTiles_))
        discard(tile);
    notebookTiles_.clear();
    if (message_)
        discard(message_);
    message_ = nullptr;
}

void NotebooksBody::present()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    const NotebooksFrame& frame = screen_->frame();
    const std::optional<QString>& folderId = screen_->folderId();
    clearTiles();

    header_->setTitle(frame.currentFolder ? frame.currentFolder->name : texts->navNotebooks());
    header_->setSubtitle(texts->itemCount(frame.itemCount));
    back_->setVisible(frame.currentFolder.has_value());
    newNotebook_->setText(texts->libraryNewNotebook());
    newNotebook_->setEnabled(!screen_->isCreatingNotebook() &&
                             bool(screen_->container().read(newNotebookFormProvider)));

    const auto& notebooks = frame.notebooks;
    progress_->setVisible(notebooks.isLoading() && !notebooks.hasValue());
    if (notebooks.hasError()) {
        // A file the app cannot use at all says what is wrong with it; anything else may pass.
        if (const auto problem = databaseProblemTextsFor(*texts, notebooks.error()))
            message_ = new EmptyStateView(kAlertGlyph, problem->title, problem->message, content_);
        else
            message_ = new EmptyStateView(kAlertGlyph, texts->libraryLoadFailed(), texts->somethingWentWrongTryLater(),
                                          content_);
    } else if (notebooks.hasValue()) {
        std::vector<const FolderItem*> folders;
        for (const FolderItem& folder : frame.folders)
            if (folder.parentId == folderId)
                folders.push_back(&folder);
        std::vector<const NotebookListEntry*> here;
        for (const NotebookListEntry& notebook : notebooks.value())
            if (notebook.folderId == folderId)
                here.push_back(&notebook);

        if (folders.empty() && here.empty()) {
            message_ = folderId
                ? new EmptyStateView(kFolderGlyph, texts->libraryEmptyFolder(), texts->libraryEmptyFolderHint(),
                                     content_)
                : new EmptyStateView(kNotebookGlyph, texts->libraryNoNotebooks(), texts->libraryEmptyHint(), content_);
        }
        if (!folders.empty())
            sectionLabels_.append(sectionLabel(texts->libraryFolders(), palette, content_));
        for (const FolderItem* folder : folders) {
            const QString id = folder->id;
            SurfaceCard* tile =
                folderTile(*folder, directItemCount(id, frame.folders, notebooks.value()), *texts, palette);
            tile->setParent(content_);
            connect(tile, &QAbstractButton::clicked, this, [this, id] { openFolder(id); });
            folderTiles_.append(tile);
        }
        if (!here.empty())
            sectionLabels_.append(sectionLabel(texts->navNotebooks(), palette, content_));
        for (size_t i = 0; i < here.size(); ++i) {
            const QString id = here[i]->id;
            SurfaceCard* tile = notebookTile(*here[i], screen_->container(), palette);
            tile->setParent(content_);
            connect(tile, &QAbstractButton::clicked, this,
                    [this, id] { screen_->container().read(notebookOpenerProvider)(screen_, id); });
            notebookTiles_.append(tile);
        }
    }
    if (message_)
        message_->setObjectName(notebooks.hasError() ? QStringLiteral("notebooksError")
                                                     : QStringLiteral("notebooksEmpty"));
    arrange();
    // Children added to a shown widget stay hidden until told.
    for (QWidget* widget : std::as_const(sectionLabels_))
        widget->show();
    for (SurfaceCard* tile : std::as_const(folderTiles_))
        tile->show();
    for (SurfaceCard* tile : std::as_const(notebookTiles_))
        tile->show();
    if (message_)
        message_->show();
}

void NotebooksBody::arrange()
{
    const int width = std::max(scroll_->viewport()->width(), 320);
    const int viewHeight = std::max(scroll_->viewport()->height(), 320);
    const bool compact = width < kCompactBelow;
    const int left = compact ? 20 : 40;
    const int right = compact ? 16 : 28;
    const int inner = width - left - right;

    const int headerHeight =
        header_->hasHeightForWidth() ? header_->heightForWidth(width) : header_->sizeHint().height();
    header_->setGeometry(0, 0, width, headerHeight);
    int y = headerHeight + 8;

    if (!progress_->isHidden()) {
        const int barHeight = progress_->sizeHint().height();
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
        const int height = std::max(280, viewHeight - y);
        message_->setGeometry((width - messageWidth) / 2, y, messageWidth, height);
        content_->setMinimumHeight(y + height);
        return;
    }

    int label = 0;
    if (!folderTiles_.isEmpty()) {
        QWidget* title = sectionLabels_.value(label++);
        title->setGeometry(left, y, inner, title->sizeHint().height());
        y += title->sizeHint().height() + 12;
        const int columns =
            std::max(1, (inner + kFolderGap + kFolderTileMaxWidth - 1) / (kFolderTileMaxWidth + kFolderGap));
        const int tileWidth = (inner - (columns - 1) * kFolderGap) / columns;
        for (qsizetype i = 0; i < folderTiles_.size(); ++i) {
            const int column = int(i % columns);
            const int row = int(i / columns);
            folderTiles_[i]->setGeometry(left + column * (tileWidth + kFolderGap),
                                         y + row * (kFolderTileHeight + kFolderGap), tileWidth, kFolderTileHeight);
        }
        const int rows = int((folderTiles_.size() + columns - 1) / columns);
        y += rows * (kFolderTileHeight + kFolderGap) + 14;
    }
    if (!notebookTiles_.isEmpty()) {
        QWidget* title = sectionLabels_.value(label++);
        title->setGeometry(left, y, inner, title->sizeHint().height());
        y += title->sizeHint().height() + 12;
        const int columns = std::clamp(columnsFor(inner, 200, kNotebookGap), 2, 8);
        const int tileWidth = (inner - (columns - 1) * kNotebookGap) / columns;
        for (qsizetype i = 0; i < notebookTiles_.size(); ++i) {
            const int column = int(i % columns);
            const int row = int(i / columns);
            notebookTiles_[i]->setGeometry(left + column * (tileWidth + kNotebookGap),
                                           y + row * (kNotebookTileHeight + kNotebookGap), tileWidth,
                                           kNotebookTileHeight);
        }
        const int rows = int((notebookTiles_.size() + columns - 1) / columns);
        y += rows * (kNotebookTileHeight + kNotebookGap);
    }
    content_->setMinimumHeight(y + 32);
}

void NotebooksBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void NotebooksBody::openFolder(const QString& folderId)
{
    pushDetached(screen_->container().read(navigatorProvider), libraryLocationOf(folderId));
}

void NotebooksBody::goBack()
{
    const std::shared_ptr<Router> router = screen_->container().read(navigatorProvider);
    if (router && router->pop())
        return;
    const auto& current = screen_->frame().currentFolder;
    router->go(current && current->parentId ? libraryLocationOf(*current->parentId) : QStringLiteral("/notebooks"));
}

} // namespace brivane
