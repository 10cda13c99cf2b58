/*
 * Runs the menus, sheets and dialogs that change notebooks, folders and tags, and passes the
 * answers to repositories and library functions. The flows are coroutines that wait for a dialog
 * or sheet to close and then act on its result; the tag sheet instead writes its changes while it
 * is open. Menu entries and buttons have nobody to await a flow, so they start it with runDetached
 * and send its errors to reportTo. A widget can be destroyed while a flow waits, which is why
 * QPointer guards are checked before later use. The ProviderContainer travels as a plain pointer
 * and must outlive the flows that use it.
 */
#include "app/library/library_actions.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/core/temporary_directory.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/cover_picker.h"
#include "app/library/library_ports.h"
#include "app/library/library_providers.h"
#include "app/library/new_notebook_dialog.h"
#include "app/notebook/asset_store.h"
#include "app/pages/import/import_files.h"
#include "app/pages/import/import_ports.h"
#include "app/pages/pdf_export_flow.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/toolkit_labels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace brivane {

namespace {

// Lucide glyphs.
constexpr char32_t kFolderGlyph = icons::folder;
constexpr char32_t kHomeGlyph = icons::house;
constexpr char32_t kPencilGlyph = icons::pencil;
constexpr char32_t kTrashGlyph = icons::trash2;

// Chooses the labels by the locale of the app's own texts, so that words such as cancel and remove
// come in the same language as the text around them, even where the system locale differs.
const ToolkitLabels& labelsOf(QWidget* context)
{
    return toolkitLabelsFor(QLocale(appTextsOf(context).localeName()));
}

// The last stop for errors of detached flows, which have no caller to throw to. Without a reporter
// the error is dropped silently. The scope is read only when the error arrives, possibly long
// after the flow began.
void reportTo(ProviderContainer* scope, std::exception_ptr error)
{
    if (const auto reporter = scope->read(errorReporterProvider))
        reporter->reportError(error, QString());
}

// Plain text is forced because names typed by the user end up in these labels: with QLabel's
// automatic format a notebook called "<b>x</b>" would be shown as markup. Wrapping is on by
// default; sheetRow turns it off again.
QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    styleLabel(label, style);
    return label;
}

// delete_ leaves the switch and takes its word from the toolkit labels, while the other actions
// take theirs from the app's texts. A new action without a case here would also be labelled as
// remove.
QString actionLabel(NotebookAction action, const AppLocalizations& texts, const ToolkitLabels& labels)
{
    switch (action) {
    case NotebookAction::rename:
        return texts.rename();
    case NotebookAction::cover:
        return texts.libraryChangeCover();
    case NotebookAction::move:
        return texts.libraryMoveToFolder();
    case NotebookAction::tags:
        return texts.libraryLabelsMenu();
    case NotebookAction::share:
        return texts.sharingShareWithClassmates();
    case NotebookAction::exportPdf:
        return texts.pagesExportAsPdf();
    case NotebookAction::versions:
        return texts.inkPreviousVersions();
    case NotebookAction::delete_:
        break;
    }
    return labels.remove;
}

QString actionKey(NotebookAction action)
{
    // Indexed by the integer value of the action, so the order must follow the declaration of
    // NotebookAction. An action added there needs its key at the same position, or later entries
    // get the wrong object name and the last one reads past the table.
    static const char* const keys[] = {"rename", "cover", "move", "tags", "share", "exportPdf", "versions", "delete"};
    return QString::fromLatin1(keys[int(action)]);
}

// A sheet over the context's window whose rows close it with their own code; 0 is dismissed.
ModalBottomSheet* sheetFor(QWidget* context, QWidget* content)
{
    // The sheet is a child of the whole window, not of the context widget, so it covers the window
    // and does not go away with a small widget such as a card that opened it.
    auto* sheet = new ModalBottomSheet(context->window());
    sheet->setContent(content);
    return sheet;
}

// A tappable row: a coloured glyph and a label, indented by `indent`.
SurfaceCard* sheetRow(char32_t glyph, QColor color, const QString& text, int indent, bool highlighted,
                      const AppPalette& palette)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(indent, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new ColorIconTile(glyph, color, 28), 0, Qt::AlignVCenter);
    QLabel* label = plainLabel(text, labelTextStyle(palette));
    label->setWordWrap(false);
    // The label lets mouse events through, so that a click on the text counts as a click on the
    // card, which is the widget that emits clicked.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1);
    auto* card = new SurfaceCard(content);
    card->setRadius(12);
    card->setPadding(QMargins(0, 8, 12, 8));
    card->setTappable(true);
    // An empty optional leaves the card without a background of its own. The property below keeps
    // the same state readable without comparing colours.
    card->setBackground(highlighted ? std::optional<QColor>(palette.primarySoft) : std::nullopt);
    card->setProperty("highlighted", highlighted);
    return card;
}

} // namespace

// Walks the enum by number from 0 up to delete_, so the values must be contiguous and delete_ must
// stay the last one: an action declared after it would not appear in the menu. Only share depends
// on the argument.
QList<NotebookAction> notebookMenuActions(bool sharing)
{
    QList<NotebookAction> actions;
    for (int i = 0; i <= int(NotebookAction::delete_); ++i)
        if (NotebookAction(i) != NotebookAction::share || sharing)
            actions.append(NotebookAction(i));
    return actions;
}

// Builds the menu but does not show it; the caller does that. The menu belongs to the context
// widget. Each entry keeps its own copy of the notebook, so an action works with the title, folder
// and cover as they were when the menu was made.
QMenu* makeNotebookMenu(QWidget* context, ProviderContainer* scope, const NotebookSummary& notebook)
{
    const AppLocalizations& texts = appTextsOf(context);
    auto* menu = new QMenu(context);
    menu->setObjectName(QStringLiteral("notebookMenu"));
    QPointer<QWidget> guard(context);
    // The sharing entry is offered only if a sharing provider value exists at this moment;
    // runNotebookAction checks again when the entry is used.
    for (const NotebookAction action : notebookMenuActions(bool(scope->read(sharingActionsProvider)))) {
        QAction* entry = menu->addAction(actionLabel(action, texts, labelsOf(context)));
        entry->setObjectName(actionKey(action));
        QObject::connect(entry, &QAction::triggered, context, [guard, scope, notebook, action] {
            if (guard)
                runDetached(runNotebookAction(guard, scope, notebook, action),
                            [scope](std::exception_ptr error) { reportTo(scope, error); });
        });
    }
    return menu;
}

// Takes the notebook by value because the coroutine goes on after its caller has returned, and a
// reference to the menu's data could be dangling by then. The repository is held as a shared
// pointer for the same reason: it stays alive across each wait.
QCoro::Task<> runNotebookAction(QWidget* context, ProviderContainer* scope, NotebookSummary notebook,
                                NotebookAction action)
{
    QPointer<QWidget> guard(context);
    const std::shared_ptr<NotebookRepository> repository = scope->read(notebookRepositoryProvider);
    switch (action) {
    case NotebookAction::rename: {
        auto asking = promptForName(context, notebook.title, appTextsOf(context).libraryRenameNotebook());
        // Empty when the prompt gave no name, in which case nothing is written.
        const std::optional<QString> title = co_await asking;
        if (title)
            co_await repository->renameNotebook(notebook.id, *title);
        co_return;
    }
    case NotebookAction::cover:
        co_await changeNotebookCover(context, scope, notebook);
        co_return;
    case NotebookAction::move: {
        auto asking = pickTargetFolder(context, scope, notebook.folderId);
        // Two levels of optional: the outer one is empty when the sheet was dismissed, the inner
        // one when the main library was chosen. Only the outer one is tested here, since an empty
        // inner value is a real target and goes to the repository as it is.
        const std::optional<std::optional<QString>> target = co_await asking;
        if (target)
            co_await repository->moveNotebookToFolder(notebook.id, *target);
        co_return;
    }
    case NotebookAction::tags:
        co_await showNotebookTagsSheet(context, scope, notebook.id);
        co_return;
    case NotebookAction::share:
        // Both the sharing object and its share function may be missing; the action then ends
        // without doing anything.
        if (const auto sharing = scope->read(sharingActionsProvider); sharing && sharing->share)
            co_await sharing->share(context, notebook.id, notebook.title);
        co_return;
    case NotebookAction::exportPdf:
        co_await exportNotebookPdf(context, scope, notebook.id, notebook.title, std::nullopt);
        co_return;
    case NotebookAction::versions:
        if (const std::shared_ptr<Router> router = scope->read(navigatorProvider))
            co_await router->push(QStringLiteral("/notebook-versions/") + notebook.id);
        co_return;
    case NotebookAction::delete_:
        co_await deleteNotebookWithConfirmation(context, scope, notebook.id, notebook.title);
        co_return;
    }
}

// Returns true only for the confirm button. Cancel and any other way of closing the dialog give
// false, and so does a missing context, so callers can treat false as "change nothing".
QCoro::Task<bool> confirmAction(QWidget* context, QString title, QString message, QString confirmLabel)
{
    if (!context || !context->window())
        co_return false;
    auto* dialog = new CardDialog(context->window());
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setTitle(title);
    QLabel* body = plainLabel(message, bodyTextStyle(appPaletteOf(context)));
    body->setObjectName(QStringLiteral("confirmMessage"));
    dialog->setContent(body, 420);
    dialog->addAction(labelsOf(context).cancel, ThemedButton::Kind::text, QDialog::Rejected);
    dialog->addAction(confirmLabel, ThemedButton::Kind::filled, QDialog::Accepted);
    auto asking = awaitDialog(dialog);
    co_return (co_await asking) == QDialog::Accepted;
}

// Returns a photo path, a preset name, or a choice with both empty, which means no cover. An empty
// result means the sheet was dismissed. Nothing is stored here; for a photo, the caller takes over
// the temporary copy at the returned path and has to delete it.
QCoro::Task<std::optional<CoverChoice>> askCover(QWidget* context, ProviderContainer* scope, NotebookSummary notebook)
{
    const AppLocalizations& texts = appTextsOf(context);
    const AppPalette& palette = appPaletteOf(context);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("coverSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(16);
    column->addWidget(plainLabel(texts.libraryCover(), serifTitleStyle(palette, 22)));
    auto* picker = new CoverPicker(texts);
    picker->setObjectName(QStringLiteral("coverSheetPicker"));
    // A notebook with a photo marks the no-cover tile: the sheet offers presets, not the photo.
    picker->setSelection(notebook.coverAssetId ? std::nullopt : notebook.cover, std::nullopt);
    column->addWidget(picker);
    ModalBottomSheet* sheet = sheetFor(context, content);
    // Shared between this coroutine, the handlers and the photo task, because the task may still
    // be running after the sheet has closed and this frame is gone.
    auto choice = std::make_shared<std::optional<CoverChoice>>();
    QPointer<ModalBottomSheet> guard(sheet);
    picker->onPreset = [guard, choice](std::optional<QString> name) {
        if (!guard)
            return;
        *choice = CoverChoice{std::nullopt, std::move(name)};
        // Closing comes after the choice is filled: code 1 is what makes the waiting coroutine
        // read it.
        guard->done(1);
    };
    // Read now and copied into the handler, so that the photo task needs no provider lookup after
    // its wait.
    const ImportPickers pickers = scope->read(importPickersProvider);
    const TemporaryDirectory temporary = scope->read(temporaryDirectoryProvider);
    picker->onPhoto = [guard, choice, pickers, temporary, scope] {
        // The coroutine lambda captures nothing and gets all it needs as parameters. Parameters
        // are copied into the coroutine's frame, whereas captures live in the lambda object, a
        // temporary that is gone once the task has first been suspended.
        runDetached(
            [](QPointer<ModalBottomSheet> sheet, std::shared_ptr<std::optional<CoverChoice>> choice,
               ImportPickers pickers, TemporaryDirectory temporary) -> QCoro::Task<> {
                auto picking = pickCoverPhoto(sheet, pickers, temporary);
                const std::optional<QString> path = co_await picking;
                // No photo was picked: the sheet stays open and the user can still choose a
                // preset.
                if (!path)
                    co_return;
                // A photo that arrives after the sheet went is not used; its copy goes.
                if (!sheet || !sheet->isOpen()) {
                    deleteAssetFiles({*path}, temporary());
                    co_return;
                }
                *choice = CoverChoice{*path, std::nullopt};
                sheet->done(1);
            }(guard, choice, pickers, temporary),
            [scope](std::exception_ptr error) { reportTo(scope, error); });
    };
    auto asking = awaitSheet(sheet);
    const int code = co_await asking;
    // The code decides, not the content of the choice: with any code but 1 the result is empty.
    co_return code == 1 ? *choice : std::nullopt;
}

// Asks, stores and then purges, in that order. A dismissed sheet ends the flow before anything is
// read or written.
QCoro::Task<> changeNotebookCover(QWidget* context, ProviderContainer* scope, NotebookSummary notebook)
{
    auto asking = askCover(context, scope, notebook);
    const std::optional<CoverChoice> choice = co_await asking;
    if (!choice)
        co_return;
    const std::shared_ptr<AssetStore> assets = scope->read(assetStoreProvider);
    const std::shared_ptr<NotebookRepository> repository = scope->read(notebookRepositoryProvider);
    // No photo means a preset or no cover at all. Passing an empty asset id also takes away a
    // photo that was the cover before; the photo branch likewise passes an empty preset name, so a
    // notebook has one kind of cover at a time.
    if (!choice->photoPath) {
        co_await repository->setNotebookCover(notebook.id, choice->cover, std::nullopt);
    } else {
        const TemporaryDirectory temporary = scope->read(temporaryDirectoryProvider);
        std::optional<StoredAsset> stored;
        // The error is kept instead of leaving at once, so that the temporary copy of the photo is
        // deleted whether storing worked or not. It is thrown again after that, before the cover
        // is touched, and so stored has a value when its id is read.
        std::exception_ptr failure;
        try {
            stored = co_await assets->storeAsset(*choice->photoPath, AssetKind::image);
        } catch (...) {
            failure = std::current_exception();
        }
        deleteAssetFiles({*choice->photoPath}, temporary());
        if (failure)
            std::rethrow_exception(failure);
        co_await repository->setNotebookCover(notebook.id, std::nullopt, stored->id);
    }
    // Comes last because the former photo is still in use until the notebook has its new cover,
    // and a freshly stored one is not in use until then either. If setting the cover throws, this
    // step is not reached.
    co_await assets->purgeUnusedAssets();
}

// Lists the folders depth first, each parent directly before its children, with its depth for the
// indent. Siblings keep their order from the input: A and B at the top and C inside A give (A, 0),
// (C, 1), (B, 0). A folder that cannot be reached from the top level, for example because its
// parent is not in the list, is left out.
std::vector<std::pair<FolderItem, int>> folderTreeOf(const std::vector<FolderItem>& folders)
{
    std::vector<std::pair<FolderItem, int>> tree;
    // Each folder once, even should the parents loop (they never should).
    QSet<QString> placed;
    // A lambda cannot call itself by name, so it receives itself as the first argument. Each call
    // scans the whole list for children of one parent, so the work grows with the square of the
    // number of folders.
    const auto walk = [&](const auto& self, const std::optional<QString>& parent, int depth) -> void {
        for (const FolderItem& folder : folders) {
            if (folder.parentId != parent || placed.contains(folder.id))
                continue;
            // Marked before going down, so that a folder met again among its own descendants is
            // skipped and the recursion ends.
            placed.insert(folder.id);
            tree.emplace_back(folder, depth);
            self(self, folder.id, depth + 1);
        }
    };
    walk(walk, std::nullopt, 0);
    return tree;
}

// The result has three meanings: an empty outer optional for a dismissed sheet, a filled one with
// an empty inner value for the main library, and a folder id otherwise.
QCoro::Task<std::optional<std::optional<QString>>> pickTargetFolder(QWidget* context, ProviderContainer* scope,
                                                                    std::optional<QString> currentFolderId)
{
    const AppLocalizations& texts = appTextsOf(context);
    const AppPalette& palette = appPaletteOf(context);
    const AsyncValue<std::vector<FolderItem>> folders = scope->read(folderListProvider);
    // A list that is still loading or has failed is treated like an empty one, so the sheet then
    // offers only the main library. The rows are a snapshot and do not follow later changes.
    const std::vector<FolderItem> all = folders.hasValue() ? folders.value() : std::vector<FolderItem>();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("moveSheet"));
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 8, 16, 16);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(plainLabel(texts.libraryMoveTo(), serifTitleStyle(palette, 22)));
    ModalBottomSheet* sheet = sheetFor(context, content);
    auto choice = std::make_shared<std::optional<QString>>();
    QPointer<ModalBottomSheet> guard(sheet);
    // The main library is marked as the current place when the notebook has no folder. In that
    // case no folder row is marked, as an id never equals an empty optional.
    SurfaceCard* root =
        sheetRow(kHomeGlyph, palette.accent, texts.libraryMainLibrary(), 16, !currentFolderId.has_value(), palette);
    root->setObjectName(QStringLiteral("moveRoot"));
    QObject::connect(root, &QAbstractButton::clicked, sheet, [guard, choice] {
        choice->reset();
        if (guard)
            guard->done(1);
    });
    column->addWidget(root);
    for (const auto& [folder, depth] : folderTreeOf(all)) {
        SurfaceCard* row = sheetRow(kFolderGlyph, QColor::fromRgba(folder.colorArgb.value_or(kDefaultFolderColorArgb)),
                                    folder.name, folderRowIndent(depth), folder.id == currentFolderId, palette);
        row->setObjectName(QStringLiteral("moveFolder"));
        row->setProperty("folderId", folder.id);
        // A copy for the handler, since the tree that the loop runs over is gone by the time a row
        // is clicked.
        const QString id = folder.id;
        QObject::connect(row, &QAbstractButton::clicked, sheet, [guard, choice, id] {
            *choice = id;
            if (guard)
                guard->done(1);
        });
        column->addWidget(row);
    }
    if (all.empty())
        column->addWidget(plainLabel(texts.libraryNoFoldersYet(), smallTextStyle(palette)));
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll);
    // Long lists scroll inside 70 percent of the window's height, but the limit does not drop
    // below 240: a window 1000 high allows 700, one 300 high would give 210 and gets 240.
    content->setMaximumHeight(std::max(240, int(context->window()->height() * 0.7)));
    auto asking = awaitSheet(sheet);
    if ((co_await asking) != 1)
        co_return std::nullopt;
    // Wrapped explicitly, so that choosing the main library returns a filled outer optional and
    // stays distinct from the nullopt of a dismissed sheet.
    co_return std::optional<std::optional<QString>>(*choice);
}

// There is no confirming step: each tick, rename, removal or new tag is written at once, and the
// code with which the sheet closes is ignored.
QCoro::Task<> showNotebookTagsSheet(QWidget* context, ProviderContainer* scope, QString notebookId)
{
    const AppLocalizations& texts = appTextsOf(context);
    const AppPalette& palette = appPaletteOf(context);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("tagSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    column->addWidget(plainLabel(texts.libraryLabelsTitle(), serifTitleStyle(palette, 22)));
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("tagRows"));
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(2);
    column->addWidget(rows);
    auto* addRow = new QHBoxLayout;
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("newTagField"));
    field->setPlaceholderText(texts.libraryNewLabel());
    auto* add = new ThemedButton(texts.libraryLabelAdd(), ThemedButton::Kind::filled);
    add->setObjectName(QStringLiteral("addTag"));
    addRow->addWidget(field, 1);
    addRow->addWidget(add);
    column->addLayout(addRow);

    // In the window from here on, so that the rows find its texts and colours.
    ModalBottomSheet* sheet = sheetFor(context, content);
    const std::shared_ptr<TagRepository> tags = scope->read(tagRepositoryProvider);
    // Rebuilt whenever the tags or the notebook's links change.
    const auto refill = [rows, rowsColumn, scope, notebookId, tags] {
        // takeAt hands over the layout item but leaves the widget alive under its parent, so both
        // are disposed of here. The widget goes through deleteLater because a refill may be set
        // off by one of the row's own signals, and the row must not vanish while that is being
        // delivered.
        while (QLayoutItem* item = rowsColumn->takeAt(0)) {
            if (QWidget* widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        const AppLocalizations& texts = appTextsOf(rows);
        const AppPalette& palette = appPaletteOf(rows);
        const AsyncValue<std::vector<TagItem>> list = scope->read(tagListProvider);
        const AsyncValue<std::optional<NotebookSummary>> summary = scope->read(notebookSummaryProvider(notebookId));
        // Without a loaded summary nothing is ticked; the listener below refills the rows when the
        // summary changes.
        const QStringList ticked = summary.hasValue() && summary.value() ? summary.value()->tagIds : QStringList();
        if (!list.hasValue() || list.value().empty()) {
            rowsColumn->addWidget(plainLabel(texts.libraryNoLabelsYet(), smallTextStyle(palette)));
            return;
        }
        for (const TagItem& tag : list.value()) {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* box = new QCheckBox(tag.name);
            box->setObjectName(QStringLiteral("tagCheck"));
            box->setProperty("tagId", tag.id);
            // Set before toggled is connected. The other way round, filling in the ticks would
            // write each existing link to the repository again.
            box->setChecked(ticked.contains(tag.id));
            line->addWidget(box, 1);
            auto* more = new QPushButton(QStringLiteral("⋮"));
            more->setObjectName(QStringLiteral("tagMore"));
            more->setFlat(true);
            more->setToolTip(texts.more());
            line->addWidget(more);
            rowsColumn->addWidget(row);
            const QString tagId = tag.id;
            // The row is the receiver, so the connection ends with it and a replaced row no longer
            // writes. The id is a copy because tag refers into a list that lives only as long as
            // this call.
            QObject::connect(box, &QCheckBox::toggled, row, [scope, tags, notebookId, tagId](bool on) {
                runDetached(tags->setNotebookTag(notebookId, tagId, on),
                            [scope](std::exception_ptr error) { reportTo(scope, error); });
            });
            QObject::connect(more, &QPushButton::clicked, row, [row, more, scope, tag] {
                auto* menu = new QMenu(more);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                const AppLocalizations& texts = appTextsOf(row);
                // The window, not the row, carries the dialogs: a refill can delete the row while
                // a rename or removal is still waiting for its answer.
                QWidget* anchor = row->window();
                menu->addAction(texts.rename(), anchor, [anchor, scope, tag] {
                    runDetached(renameTagInteractively(anchor, scope, tag),
                                [scope](std::exception_ptr error) { reportTo(scope, error); });
                });
                menu->addAction(labelsOf(row).remove, anchor, [anchor, scope, tag] {
                    // The wrapper drops the bool that deleteTagWithConfirmation returns, as
                    // nothing here depends on it: the rows follow the tag list through the
                    // listener.
                    runDetached(
                        [](QWidget* anchor, ProviderContainer* scope, TagItem tag) -> QCoro::Task<> {
                            co_await deleteTagWithConfirmation(anchor, scope, tag);
                        }(anchor, scope, tag),
                        [scope](std::exception_ptr error) { reportTo(scope, error); });
                });
                menu->popup(more->mapToGlobal(QPoint(0, more->height())));
            });
        }
    };
    refill();
    // The subscriptions are tied to the life of rows, because refill holds plain pointers to it
    // and its layout and must not be called once they are gone. Two are needed: the first covers
    // the tags themselves, the second this notebook's links to them.
    keepWhileAlive(rows, scope->listen(tagListProvider, [refill](const auto&, const auto&) { refill(); }));
    keepWhileAlive(
        rows, scope->listen(notebookSummaryProvider(notebookId), [refill](const auto&, const auto&) { refill(); }));

    // Shared by the button and the Enter key. Spaces around the name are cut and a blank name is
    // ignored. The field is cleared before the write starts, so a second Enter finds it empty and
    // does not send the same name twice.
    const auto addTyped = [field, scope, tags, notebookId] {
        const QString name = field->text().trimmed();
        if (name.isEmpty())
            return;
        field->clear();
        runDetached(
            [](std::shared_ptr<TagRepository> tags, QString notebookId, QString name) -> QCoro::Task<> {
                // The tag must exist before it can be linked, as the link needs its id. Typing the
                // name of an existing tag therefore ticks that tag instead of making another.
                const TagItem tag = co_await tags->findOrCreateTag(name);
                co_await tags->setNotebookTag(notebookId, tag.id, true);
            }(tags, notebookId, name),
            [scope](std::exception_ptr error) { reportTo(scope, error); });
    };
    QObject::connect(add, &QAbstractButton::clicked, content, addTyped);
    QObject::connect(field, &QLineEdit::returnPressed, content, addTyped);
    auto asking = awaitSheet(sheet);
    co_await asking;
}

// Returns true only after the deletion has finished, false if the user declined. An error in the
// deletion reaches the caller as an exception, not as false.
QCoro::Task<bool> deleteNotebookWithConfirmation(QWidget* context, ProviderContainer* scope, QString notebookId,
                                                 QString title)
{
    const AppLocalizations& texts = appTextsOf(context);
    auto asking = confirmAction(context, texts.libraryDeleteNotebookTitle(), texts.libraryDeleteNotebookBody(title),
                                labelsOf(context).remove);
    if (!(co_await asking))
        co_return false;
    co_await deleteLibraryNotebook(*scope, notebookId);
    co_return true;
}

// An empty parentId puts the new folder at the top level, matching how folderTreeOf reads it. A
// dismissed dialog creates nothing.
QCoro::Task<> createFolderInteractively(QWidget* context, ProviderContainer* scope, std::optional<QString> parentId)
{
    auto asking = askFolder(context, appTextsOf(context).libraryNewFolder(), std::nullopt);
    const std::optional<FolderAnswer> answer = co_await asking;
    if (answer)
        co_await scope->read(folderRepositoryProvider)->createFolder(answer->color, answer->name, parentId);
}

// Offers two ways of deleting a folder that has content. Cancelling or closing the dialog gives an
// empty result, and so does a missing context; the caller then leaves the folder alone.
QCoro::Task<std::optional<FolderDeletion>> askFolderDeletion(QWidget* context, QString folderName)
{
    if (!context || !context->window())
        co_return std::nullopt;
    const AppLocalizations& texts = appTextsOf(context);
    auto* dialog = new CardDialog(context->window());
    dialog->setObjectName(QStringLiteral("folderDeletionDialog"));
    dialog->setTitle(texts.libraryDeleteFolderNamed(folderName));
    dialog->setContent(plainLabel(texts.libraryDeleteFolderWithNotebooks(), bodyTextStyle(appPaletteOf(context))), 440);
    dialog->addAction(labelsOf(context).cancel, ThemedButton::Kind::text, QDialog::Rejected);
    // The codes 2 and 3 keep clear of QDialog's own 0 for rejected and 1 for accepted, so neither
    // deletion can be mistaken for an ordinary way of closing the dialog.
    ThemedButton* all = dialog->addAction(texts.deleteEverything(), ThemedButton::Kind::text, 2);
    all->setObjectName(QStringLiteral("deleteAll"));
    // The button paints its label itself, so the colour is given to it, not to a style sheet.
    all->setLabelColor(appThemeOrLight(context).scheme.error);
    dialog->addAction(texts.libraryKeepNotebooks(), ThemedButton::Kind::filled, 3)
        ->setObjectName(QStringLiteral("keepNotebooks"));
    auto asking = awaitDialog(dialog);
    const int code = co_await asking;
    if (code == 2)
        co_return FolderDeletion::deleteAll;
    if (code == 3)
        co_return FolderDeletion::keepNotebooks;
    co_return std::nullopt;
}

// Editing writes only after an answer. Deleting asks one of two questions: what should happen to
// the content if there is some, or a plain yes or no if the folder is empty.
QCoro::Task<> runFolderAction(QWidget* context, ProviderContainer* scope, FolderItem folder, int itemCount,
                              FolderAction action)
{
    const AppLocalizations& texts = appTextsOf(context);
    if (action == FolderAction::edit) {
        auto asking = askFolder(context, texts.libraryEditFolder(), FolderDraft{folder.name, folder.colorArgb});
        const std::optional<FolderAnswer> answer = co_await asking;
        if (answer)
            co_await scope->read(folderRepositoryProvider)->updateFolder(folder.id, answer->color, answer->name);
        co_return;
    }
    // The count is the one given when the menu was built. It only selects the question and is not
    // read again before deleting.
    if (itemCount > 0) {
        auto asking = askFolderDeletion(context, folder.name);
        const std::optional<FolderDeletion> choice = co_await asking;
        if (choice)
            co_await deleteLibraryFolder(*scope, folder.id, *choice == FolderDeletion::deleteAll);
        co_return;
    }
    // For a folder taken to be empty the deletion runs with false, the same value as for keeping
    // the notebooks, so it does not ask for content to be deleted along with the folder.
    auto asking = confirmAction(context, texts.libraryDeleteFolderTitle(), texts.libraryFolderIsEmpty(folder.name),
                                labelsOf(context).remove);
    if (co_await asking)
        co_await deleteLibraryFolder(*scope, folder.id, false);
}

QMenu* makeFolderMenu(QWidget* context, ProviderContainer* scope, const FolderItem& folder, int itemCount)
{
    const AppLocalizations& texts = appTextsOf(context);
    auto* menu = new QMenu(context);
    menu->setObjectName(QStringLiteral("folderMenu"));
    QPointer<QWidget> guard(context);
    // This helper captures by reference, which is fine as it is called only before the function
    // returns. The handler inside it runs later and therefore copies the folder, the count and the
    // action.
    const auto add = [&](const QString& label, const char* key, FolderAction action) {
        QAction* entry = menu->addAction(label);
        entry->setObjectName(QString::fromLatin1(key));
        QObject::connect(entry, &QAction::triggered, context, [guard, scope, folder, itemCount, action] {
            if (guard)
                runDetached(runFolderAction(guard, scope, folder, itemCount, action),
                            [scope](std::exception_ptr error) { reportTo(scope, error); });
        });
    };
    add(texts.libraryRenameOrRecolor(), "edit", FolderAction::edit);
    add(labelsOf(context).remove, "delete", FolderAction::delete_);
    return menu;
}

// Refuses a name that another tag already has and tells the user so; otherwise it renames the tag.
QCoro::Task<> renameTagInteractively(QWidget* context, ProviderContainer* scope, TagItem tag)
{
    QPointer<QWidget> guard(context);
    auto asking = promptForName(context, tag.name, appTextsOf(context).libraryRenameLabel());
    const std::optional<QString> name = co_await asking;
    // The widget may have been destroyed while the prompt was open. It is needed for the message
    // below, so the rename is given up in that case too.
    if (!name || !guard)
        co_return;
    const AsyncValue<std::vector<TagItem>> tags = scope->read(tagListProvider);
    // Names are compared without accents and case, so "Café" clashes with "cafe". The tag itself
    // is left out of the comparison, which allows changing just the accents or capitals of its own
    // name. The name is saved as typed, not in its folded form.
    const QString folded = foldDiacritics(*name).toLower();
    // If the tag list is not loaded the check is skipped and the rename goes straight to the
    // repository.
    if (tags.hasValue())
        for (const TagItem& other : tags.value())
            if (other.id != tag.id && foldDiacritics(other.name).toLower() == folded) {
                showAppMessage(scope, guard, appTextsOf(guard).libraryLabelExists(*name), 4000);
                co_return;
            }
    co_await scope->read(tagRepositoryProvider)->renameTag(tag.id, *name);
}

// The result tells the caller whether the tag is really gone; showTagActions uses it to decide
// about the selected tag.
QCoro::Task<bool> deleteTagWithConfirmation(QWidget* context, ProviderContainer* scope, TagItem tag)
{
    const AppLocalizations& texts = appTextsOf(context);
    auto asking = confirmAction(context, texts.libraryDeleteLabelTitle(), texts.libraryDeleteLabelBody(tag.name),
                                labelsOf(context).remove);
    if (!(co_await asking))
        co_return false;
    co_await scope->read(tagRepositoryProvider)->deleteTag(tag.id);
    co_return true;
}

QCoro::Task<> showTagActions(QWidget* context, ProviderContainer* scope, TagItem tag)
{
    QPointer<QWidget> guard(context);
    const AppLocalizations& texts = appTextsOf(context);
    const AppPalette& palette = appPaletteOf(context);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("tagActionsSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(4);
    ModalBottomSheet* sheet = sheetFor(context, content);
    QPointer<ModalBottomSheet> sheetGuard(sheet);
    SurfaceCard* rename = sheetRow(kPencilGlyph, palette.accent, texts.rename(), 16, false, palette);
    rename->setObjectName(QStringLiteral("tagRename"));
    SurfaceCard* remove =
        sheetRow(kTrashGlyph, appThemeOrLight(context).scheme.error, labelsOf(context).remove, 16, false, palette);
    remove->setObjectName(QStringLiteral("tagDelete"));
    QObject::connect(rename, &QAbstractButton::clicked, sheet, [sheetGuard] {
        // The action is shifted by one because 0 already stands for a dismissed sheet: an action
        // with the value 0 closes it with 1. The shift is undone after the wait.
        if (sheetGuard)
            sheetGuard->done(1 + int(TagAction::rename));
    });
    QObject::connect(remove, &QAbstractButton::clicked, sheet, [sheetGuard] {
        if (sheetGuard)
            sheetGuard->done(1 + int(TagAction::delete_));
    });
    column->addWidget(rename);
    column->addWidget(remove);
    auto asking = awaitSheet(sheet);
    const int code = co_await asking;
    // Both follow-up flows open a dialog over the context, so nothing is done if it was destroyed
    // while the sheet was open.
    if (!guard || code == 0)
        co_return;
    if (TagAction(code - 1) == TagAction::rename) {
        co_await renameTagInteractively(guard, scope, tag);
        co_return;
    }
    auto deleting = deleteTagWithConfirmation(guard, scope, tag);
    // The selection is looked at only after a completed deletion. If the deleted tag was the
    // selected one it is cleared, since it would otherwise go on naming a tag that no longer
    // exists; another selected tag stays as it is.
    const bool deleted = co_await deleting;
    if (deleted && guard && scope->read(selectedTagProvider) == tag.id)
        scope->readNotifier(selectedTagProvider)->clear();
}

} // namespace brivane
