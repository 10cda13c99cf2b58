// The library's menu flows against a real database, with the dialogs and sheets answered the way
// a student would: the folder tree of the move sheet, the entries of the notebook menu, a photo
// cover taking the place of the one before (and what the clean-up then keeps), moves, renames,
// folder deletions and the tag rename that two names differing only in accents refuse.

#include "app/core/temporary_directory.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/cover_picker.h"
#include "app/library/library_actions.h"
#include "app/library/library_ports.h"
#include "app/library/library_providers.h"
#include "app/library/tests/library_fixture.h"
#include "app/notebook/asset_store.h"
#include "app/pages/import/import_ports.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/toolkit_labels.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

namespace brivane {
namespace {

using testing::spinUntil;

// Without a parent the folder stands at the top level.
FolderItem folderItem(const char* id, const char* name, std::optional<QString> parent = std::nullopt)
{
    return FolderItem{QString::fromLatin1(id), QString::fromLatin1(name), std::move(parent), std::nullopt};
}

TEST(FolderTreeTest, ListsEveryFolderDepthFirstBelowItsParent)
{
    // In list order (by name): Art, Biology > Cells > Membranes, Biology > Genes, Zoology.
    const std::vector<FolderItem> folders = {
        folderItem("a", "Art"),
        folderItem("b", "Biology"),
        folderItem("c", "Cells", QStringLiteral("b")),
        folderItem("g", "Genes", QStringLiteral("b")),
        folderItem("m", "Membranes", QStringLiteral("c")),
        folderItem("z", "Zoology"),
    };
    // One dash for each level of depth, so a single list comparison checks both the order and the
    // nesting.
    QStringList shown;
    for (const auto& [item, depth] : folderTreeOf(folders))
        shown.append(QStringLiteral("%1%2").arg(QString(depth, QLatin1Char('-')), item.name));
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Art"), QStringLiteral("Biology"), QStringLiteral("-Cells"),
                           QStringLiteral("--Membranes"), QStringLiteral("-Genes"), QStringLiteral("Zoology")}));
    // Both values fit a margin of 16 plus 24 for each level: 16 + 2 * 24 = 64.
    EXPECT_EQ(folderRowIndent(0), 16);
    EXPECT_EQ(folderRowIndent(2), 64);
    // A folder whose parent is gone, or two that name each other, are not listed twice or forever.
    EXPECT_TRUE(
        folderTreeOf({folderItem("x", "X", QStringLiteral("y")), folderItem("y", "Y", QStringLiteral("x"))}).empty());
}

TEST(NotebookMenuTest, OffersShareOnlyWithTheSharingOfNotebooks)
{
    using A = NotebookAction;
    // Comparing lists checks the order as well, so share has to appear between tags and exportPdf
    // and leave the other entries where they were.
    EXPECT_EQ(notebookMenuActions(false),
              (QList<A>{A::rename, A::cover, A::move, A::tags, A::exportPdf, A::versions, A::delete_}));
    EXPECT_EQ(notebookMenuActions(true),
              (QList<A>{A::rename, A::cover, A::move, A::tags, A::share, A::exportPdf, A::versions, A::delete_}));
}

// Runs the real flows in a real window. A test fills the database, calls makeContainer, starts a
// flow with start, answers its dialogs through shown, and waits with finished before it looks at
// the rows. The file picker and the temporary folder are replaced, so no system dialog opens and
// files stay under one folder that is removed afterwards.
class LibraryActionsTest : public testing::LibraryDatabaseTest {
protected:
    void SetUp() override
    {
        LibraryDatabaseTest::SetUp();
        ASSERT_TRUE(data.isValid());
        // The asset store is rooted at this folder and its relative paths begin with assets/,
        // while tmp takes the place of the system's temporary folder.
        QDir(data.path()).mkpath(QStringLiteral("assets"));
        QDir(data.path()).mkpath(QStringLiteral("tmp"));
        window.setFixedSize(900, 700);
        // English texts are fixed here, so a message can be compared word for word on a machine
        // with any locale.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        snacks = new SnackBarHost(&window);
        window.show();
    }
    // Pending database work is finished first, and the container with the objects that hold the
    // database goes before the base fixture takes the database down.
    void TearDown() override
    {
        settleDatabase();
        container.reset();
        LibraryDatabaseTest::TearDown();
    }
    // Builds the providers around the test database. The argument is the path the photo picker
    // answers with; without it the picker behaves as if the student had cancelled.
    void makeContainer(std::optional<QString> pickedPhoto = std::nullopt)
    {
        const QString root = data.path();
        const QString temporary = root + QStringLiteral("/tmp");
        ImportPickers pickers;
        // The path is captured by value because the picker runs long after makeContainer has
        // returned.
        pickers.pickPhoto = [pickedPhoto](QWidget*) -> QCoro::Task<std::optional<PickedFile>> {
            if (!pickedPhoto)
                co_return std::nullopt;
            co_return PickedFile{*pickedPhoto, QStringLiteral("photo.png")};
        };
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            assetStoreProvider.overrideWithValue(std::make_shared<AssetStore>(db, root)),
            importPickersProvider.overrideWithValue(pickers),
            temporaryDirectoryProvider.overrideWithValue(TemporaryDirectory([temporary] { return temporary; })),
        });
        // The lists the flows read must have arrived.
        keep.push_back(container->listen(tagListProvider, [](const auto&, const auto&) {}));
        keep.push_back(container->listen(folderListProvider, [](const auto&, const auto&) {}));
        // Waits for the first value of both lists, whatever it holds. A test that depends on
        // particular rows has to wait for them itself.
        ASSERT_TRUE(spinUntil([this] {
            return container->read(tagListProvider).hasValue() && container->read(folderListProvider).hasValue();
        }));
    }
    // Starts a flow; `done` turns true when it ends.
    void start(QCoro::Task<> flow)
    {
        // Each flow gets a flag of its own, so one that ends late can't mark the next one as done.
        done = std::make_shared<bool>(false);
        auto flag = done;
        // The lambda captures nothing and receives the flow and the flag as parameters. Parameters
        // are moved into the coroutine's frame, whereas captures would die with the temporary
        // lambda at the first suspension.
        runDetached(
            [](QCoro::Task<> flow, std::shared_ptr<bool> flag) -> QCoro::Task<> {
                co_await flow;
                *flag = true;
            }(std::move(flow), flag),
            [flag](std::exception_ptr) { *flag = true; });
    }
    // Returns whether the flow ended, not whether it succeeded: a flow that throws sets the flag
    // too, so tests go on to check the stored result. The database is settled before returning so
    // that queries made afterwards see the flow's writes.
    bool finished()
    {
        const bool ended = spinUntil([this] { return *done; });
        settleDatabase();
        return ended;
    }
    // Waits for a visible widget of type T and returns it, or nullptr when none turns up. Flows
    // open their sheets and dialogs some time after they start, hence the spinning.
    template <typename T>
    T* shown()
    {
        T* found = nullptr;
        // Children of the top-level windows are searched first, then those windows themselves. The
        // last match wins, so a visible top-level T is preferred to one embedded in another
        // window.
        spinUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (T* candidate : top->findChildren<T*>())
                    if (candidate->isVisible())
                        found = candidate;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* candidate = qobject_cast<T*>(top); candidate && candidate->isVisible())
                    found = candidate;
            return found != nullptr;
        });
        return found;
    }
    // Types into the open name dialog and presses save. A failed ASSERT leaves only this helper,
    // so the calling test carries on after it.
    void answerName(const QString& text)
    {
        NameInputDialog* dialog = shown<NameInputDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(text);
        dialog->saveButton()->click();
    }
    // Creates the file and its row together, since the clean-up is checked on both. The text "old"
    // is 3 bytes long, which matches the byte_size in the row.
    void addAsset(const QString& id)
    {
        const QString name = id + QStringLiteral(".jpg");
        QFile file(data.path() + QStringLiteral("/assets/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        exec(QStringLiteral("INSERT INTO assets (id, kind, relative_path, byte_size, created_at) "
                            "VALUES (?, 'image', ?, 3, 0)"),
             {id, QStringLiteral("assets/") + name});
    }
    // Reads the notebook straight from the table, so a test sees what was stored and not what a
    // provider last held. Only the id and these four columns are filled in. NULL becomes an empty
    // optional, and the notebook has to exist.
    NotebookSummary summaryOf(const QString& id)
    {
        NotebookSummary summary;
        summary.id = id;
        const SqlRows rows =
            query(QStringLiteral("SELECT title, folder_id, cover, cover_asset_id FROM notebooks WHERE id = ?"), {id});
        summary.title = rows.at(0, 0).toText();
        if (!rows.at(0, 1).isNull())
            summary.folderId = rows.at(0, 1).toText();
        if (!rows.at(0, 2).isNull())
            summary.cover = rows.at(0, 2).toText();
        if (!rows.at(0, 3).isNull())
            summary.coverAssetId = rows.at(0, 3).toText();
        return summary;
    }

    // Declared before the other members, so it is destroyed after them and the folder outlasts the
    // window and the container.
    QTemporaryDir data;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    std::unique_ptr<ProviderContainer> container;
    // Keeps the providers listened to while a flow runs; tagListProvider is declared with
    // KeepAlive::no, so it depends on having a listener.
    std::vector<ProviderSubscription> keep;
    // Holds a flag from the beginning, so finished has something to read even before the first
    // start.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

TEST_F(LibraryActionsTest, APhotoCoverReplacesThePresetAndTheOldPhotoGoesUnlessAVersionKeepsIt)
{
    struct Case {
        const char* name;
        bool versionListsOldPhoto;
    };
    // The same change of cover is run twice on one database; only the version's reference to the
    // old photo differs.
    for (const Case c : {Case{"unused", false}, Case{"kept by a version", true}}) {
        SCOPED_TRACE(c.name);
        // Ids come from the case name, such as "kept-by-a-version", so the second round doesn't
        // collide with rows left by the first.
        const QString notebook = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString old = notebook + QStringLiteral("-old");
        addAsset(old);
        addNotebook(notebook, QStringLiteral("Biology"));
        // Both columns are filled so the test can see that a photo clears the preset as well as
        // replacing the old asset.
        exec(QStringLiteral("UPDATE notebooks SET cover = 'ocean', cover_asset_id = ? WHERE id = ?"), {old, notebook});
        if (c.versionListsOldPhoto) {
            exec(QStringLiteral("INSERT INTO notebook_versions (id, notebook_id, created_at, page_count, stroke_count, "
                                "hash, data) VALUES (?, ?, 0, 1, 1, 'h', x'00')"),
                 {notebook + QStringLiteral("-v"), notebook});
            // This link is what has to save the old photo: the notebook itself stops pointing to
            // it in both rounds.
            exec(QStringLiteral("INSERT INTO notebook_version_assets (version_id, asset_id) VALUES (?, ?)"),
                 {notebook + QStringLiteral("-v"), old});
        }
        // Saved beside the tmp folder, not in it, so the check that tmp is empty can't be confused
        // by the student's own file.
        const QString picked = data.path() + QStringLiteral("/picked.png");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(picked));
        makeContainer(picked);

        start(changeNotebookCover(&window, container.get(), summaryOf(notebook)));
        auto* sheet = shown<ModalBottomSheet>();
        ASSERT_NE(sheet, nullptr);
        CoverPicker* picker = sheet->findChild<CoverPicker*>();
        ASSERT_NE(picker, nullptr);
        // One click carries the flow to its end: the replaced picker answers at once with the path
        // given to makeContainer.
        picker->tile(QStringLiteral("photo"))->click();
        ASSERT_TRUE(finished());

        const NotebookSummary after = summaryOf(notebook);
        EXPECT_FALSE(after.cover.has_value());
        ASSERT_TRUE(after.coverAssetId.has_value());
        EXPECT_NE(*after.coverAssetId, old);
        const QString stored =
            scalar(QStringLiteral("SELECT relative_path FROM assets WHERE id = ?"), {*after.coverAssetId}).toText();
        EXPECT_TRUE(QFile::exists(data.path() + QLatin1Char('/') + stored));
        // The row and the file share one fate: both stay when a version lists the photo, and both
        // go when none does.
        EXPECT_EQ(count(QStringLiteral("assets"), QStringLiteral("id = ?"), {old}), c.versionListsOldPhoto ? 1 : 0);
        EXPECT_EQ(QFile::exists(data.path() + QStringLiteral("/assets/") + old + QStringLiteral(".jpg")),
                  c.versionListsOldPhoto);
        // The picked copy in the temporary folder went; the student's own file stays.
        EXPECT_TRUE(QDir(data.path() + QStringLiteral("/tmp")).isEmpty());
        EXPECT_TRUE(QFile::exists(picked));
        // The subscriptions belong to this container, so they go before it does; the next round
        // builds a new one.
        keep.clear();
        container.reset();
    }
}

TEST_F(LibraryActionsTest, APresetOrNoCoverClearsThePhotoAndADismissedSheetChangesNothing)
{
    addAsset(QStringLiteral("old"));
    addNotebook(QStringLiteral("n"), QStringLiteral("Biology"));
    exec(QStringLiteral("UPDATE notebooks SET cover_asset_id = 'old' WHERE id = 'n'"));
    makeContainer();

    start(changeNotebookCover(&window, container.get(), summaryOf(QStringLiteral("n"))));
    ModalBottomSheet* sheet = shown<ModalBottomSheet>();
    ASSERT_NE(sheet, nullptr);
    // A notebook with a photo opens on the no-cover tile.
    auto selected = sheet->findChild<CoverPicker*>()->selectedTiles();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front()->key(), QStringLiteral("none"));
    // Closes the sheet with result 0 and no tile clicked, which the flow has to treat as a change
    // of mind.
    sheet->done(0);
    ASSERT_TRUE(finished());
    EXPECT_EQ(summaryOf(QStringLiteral("n")).coverAssetId, QStringLiteral("old"));

    start(changeNotebookCover(&window, container.get(), summaryOf(QStringLiteral("n"))));
    sheet = shown<ModalBottomSheet>();
    sheet->findChild<CoverPicker*>()->tile(QStringLiteral("sunset"))->click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(summaryOf(QStringLiteral("n")).cover, QStringLiteral("sunset"));
    EXPECT_FALSE(summaryOf(QStringLiteral("n")).coverAssetId.has_value());
    // No version lists the old photo, so its asset row leaves together with the notebook's
    // reference to it.
    EXPECT_EQ(count(QStringLiteral("assets")), 0);
}

TEST_F(LibraryActionsTest, RenameAndMoveWriteOnlyWhatTheStudentChose)
{
    addSmallLibrary();
    makeContainer();
    // The summary is read again for each action, so each one starts from what the step before has
    // stored.
    const auto run = [this](NotebookAction action) {
        start(runNotebookAction(&window, container.get(), summaryOf(QStringLiteral("Y")), action));
    };

    run(NotebookAction::rename);
    // A name of blanks counts as no name at all, and the stored title has to survive it.
    answerName(QStringLiteral("   "));
    ASSERT_TRUE(finished());
    EXPECT_EQ(summaryOf(QStringLiteral("Y")).title, QStringLiteral("Groups"));
    run(NotebookAction::rename);
    answerName(QStringLiteral("  Rings "));
    ASSERT_TRUE(finished());
    EXPECT_EQ(summaryOf(QStringLiteral("Y")).title, QStringLiteral("Rings"));

    run(NotebookAction::move);
    ModalBottomSheet* sheet = shown<ModalBottomSheet>();
    ASSERT_NE(sheet, nullptr);
    QStringList rows;
    // Lists the folder rows in the order the sheet holds them, with a star after the highlighted
    // one. Y lies in A, so A is the row to be marked.
    for (SurfaceCard* row : sheet->findChildren<SurfaceCard*>(QStringLiteral("moveFolder")))
        rows.append(row->property("folderId").toString() + (row->property("highlighted").toBool() ? "*" : ""));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("A*"), QStringLiteral("B")}));
    sheet->done(0);
    ASSERT_TRUE(finished());
    EXPECT_EQ(summaryOf(QStringLiteral("Y")).folderId, QStringLiteral("A"));

    run(NotebookAction::move);
    // The top level has a row of its own, and choosing it stores NULL as the folder.
    shown<ModalBottomSheet>()->findChild<SurfaceCard*>(QStringLiteral("moveRoot"))->click();
    ASSERT_TRUE(finished());
    EXPECT_FALSE(summaryOf(QStringLiteral("Y")).folderId.has_value());
}

TEST_F(LibraryActionsTest, DeletingAFolderWithItemsAsksWhetherTheyStay)
{
    addSmallLibrary(); // A holds folder B and notebook Y; B holds Z
    makeContainer();
    const FolderItem a = folderItem("A", "Algebra");

    // The 2 is the number of items in the folder: subfolder B and notebook Y.
    start(runFolderAction(&window, container.get(), a, 2, FolderAction::delete_));
    auto* dialog = shown<CardDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("folderDeletionDialog"));
    dialog->findChild<ThemedButton*>(QStringLiteral("keepNotebooks"))->click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(count(QStringLiteral("folders"), QStringLiteral("id = 'A'")), 0);
    // Keeping the contents deletes the folder alone: Y and B lose their link to it and end up at
    // the top level.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT folder_id FROM notebooks WHERE id = 'Y'")).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT parent_id FROM folders WHERE id = 'B'")).isNull());

    // B outlived the first deletion and still holds Z, so the second half can use it to try the
    // other answer.
    start(runFolderAction(&window, container.get(), folderItem("B", "Matrices"), 1, FolderAction::delete_));
    // Deleting everything is drawn in the error colour, unlike Cancel.
    auto* deleteAll = shown<CardDialog>()->findChild<ThemedButton*>(QStringLiteral("deleteAll"));
    const QColor error = appThemeOrLight(&window).scheme.error;
    // Renders the button and looks for one pixel close to the wanted colour. The three channel
    // differences together must stay below 24, which allows for blending at the edges of text and
    // shapes.
    const auto showsColor = [](QWidget* button, const QColor& wanted) {
        const QImage image = button->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                        std::abs(c.blue() - wanted.blue()) <
                    24)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(showsColor(deleteAll, error));
    ThemedButton* cancel = nullptr;
    // Cancel is looked up by its text, taken from the toolkit's labels for the window's own
    // locale, so no word is fixed in the test.
    for (ThemedButton* button : shown<CardDialog>()->findChildren<ThemedButton*>())
        if (button->text() == toolkitLabelsFor(QLocale(appTextsOf(&window).localeName())).cancel)
            cancel = button;
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(showsColor(cancel, error));
    // Comes after the colour checks because the click answers the dialog that both buttons belong
    // to.
    deleteAll->click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(count(QStringLiteral("notebooks"), QStringLiteral("id = 'Z'")), 0);
}

TEST_F(LibraryActionsTest, ATagRenamedToAnotherTagsNameBarAccentsShowsTheNoteAndWritesNothing)
{
    addTag(QStringLiteral("t1"), QStringLiteral("Física"));
    addTag(QStringLiteral("t2"), QStringLiteral("Chemistry"));
    makeContainer();
    // makeContainer is content with any first value, so the test waits until both tags are in the
    // list before it starts the flow.
    ASSERT_TRUE(spinUntil([this] { return container->read(tagListProvider).value().size() == 2; }));
    const TagItem chemistry{QStringLiteral("t2"), QStringLiteral("Chemistry")};

    start(renameTagInteractively(&window, container.get(), chemistry));
    // Differs from "Física" in case and accent. NOCASE and the rule of unique names would both let
    // it pass, so the refusal has to come from the flow's own comparison.
    answerName(QStringLiteral("fisica"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM tags WHERE id = 't2'")).toText(), QStringLiteral("Chemistry"));
    EXPECT_TRUE(snacks->isShowing());
    EXPECT_EQ(snacks->currentMessage(), QStringLiteral("A label “fisica” already exists"));
    // Clears the first message, so the last check of this test can only see one raised by the
    // second rename.
    snacks->clear();

    // Its own name with other accents is no clash.
    const TagItem fisica{QStringLiteral("t1"), QStringLiteral("Física")};
    // The tag being renamed is the only one that folds to "fisica", so a flow that compared it
    // with itself would wrongly refuse.
    start(renameTagInteractively(&window, container.get(), fisica));
    answerName(QStringLiteral("Fisica"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM tags WHERE id = 't1'")).toText(), QStringLiteral("Fisica"));
    EXPECT_FALSE(snacks->isShowing());
}

TEST_F(LibraryActionsTest, TheTagSheetTicksTheNotebooksTagsAndAddsAnExistingNameOnce)
{
    addNotebook(QStringLiteral("n"), QStringLiteral("Biology"));
    addTag(QStringLiteral("t1"), QStringLiteral("Exam"));
    addTag(QStringLiteral("t2"), QStringLiteral("Review"));
    linkTag(QStringLiteral("n"), QStringLiteral("t2"));
    makeContainer();
    // The sheet's ticks depend on this notebook's summary, which makeContainer doesn't wait for.
    keep.push_back(container->listen(notebookSummaryProvider(QStringLiteral("n")), [](const auto&, const auto&) {}));
    ASSERT_TRUE(spinUntil([this] { return container->read(notebookSummaryProvider(QStringLiteral("n"))).hasValue(); }));

    start(showNotebookTagsSheet(&window, container.get(), QStringLiteral("n")));
    ModalBottomSheet* sheet = shown<ModalBottomSheet>();
    ASSERT_NE(sheet, nullptr);
    // Collects the boxes anew on each call, since the sheet may rebuild its rows when the tags
    // change.
    const auto ticks = [sheet] {
        QStringList ticked;
        for (QCheckBox* box : sheet->findChildren<QCheckBox*>(QStringLiteral("tagCheck")))
            if (box->isChecked())
                ticked.append(box->property("tagId").toString());
        return ticked;
    };
    ASSERT_TRUE(spinUntil([&] { return ticks() == QStringList{QStringLiteral("t2")}; }));
    // "exam" is the tag Exam, not a second one.
    auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("newTagField"));
    // The blanks are trimmed and the case is ignored, so the text finds t1 and links it to the
    // notebook.
    field->setText(QStringLiteral(" exam "));
    sheet->findChild<ThemedButton*>(QStringLiteral("addTag"))->click();
    // Checked before the database settles: the field is emptied by the click itself, not once the
    // tag has been written.
    EXPECT_TRUE(field->text().isEmpty());
    settleDatabase();
    EXPECT_TRUE(spinUntil([&] { return ticks().size() == 2; }));
    // There are still two tags, so the name was reused; two links show that Exam joined Review on
    // the notebook.
    EXPECT_EQ(count(QStringLiteral("tags")), 2);
    EXPECT_EQ(count(QStringLiteral("notebook_tags"), QStringLiteral("notebook_id = 'n'")), 2);
    sheet->done(0);
    ASSERT_TRUE(finished());
}

TEST_F(LibraryActionsTest, DeletingTheSelectedTagFromItsChipClearsTheFilter)
{
    addTag(QStringLiteral("t1"), QStringLiteral("Exam"));
    makeContainer();
    // Sets the filter to the tag that is about to go, as if its chip had been chosen.
    container->readNotifier(selectedTagProvider)->select(QStringLiteral("t1"));

    start(showTagActions(&window, container.get(), TagItem{QStringLiteral("t1"), QStringLiteral("Exam")}));
    // Choosing delete in the sheet removes nothing yet; a confirmation dialog follows and has to
    // be accepted.
    shown<ModalBottomSheet>()->findChild<SurfaceCard*>(QStringLiteral("tagDelete"))->click();
    auto* confirm = shown<CardDialog>();
    ASSERT_NE(confirm, nullptr);
    confirm->done(QDialog::Accepted);
    ASSERT_TRUE(finished());
    EXPECT_EQ(count(QStringLiteral("tags")), 0);
    // The filter held the id t1, which no row has any more, so the flow must reset it along with
    // the deletion.
    EXPECT_FALSE(container->read(selectedTagProvider).has_value());
}

} // namespace
} // namespace brivane
