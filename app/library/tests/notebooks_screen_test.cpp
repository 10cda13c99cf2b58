// The notebooks screen in an offscreen window: what its frame computes for each location of a
// small library (the folder shown and the items lying directly in it), how the count follows
// the notebook list while it loads, fails or reloads, the tiles and messages of its body, and
// the New notebook action, which asks through the new-notebook dialog, creates a notebook with
// one ruled page and asks to open it.

#include "app/core/database_problem.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/cover_art.h"
#include "app/library/library_ports.h"
#include "app/library/library_providers.h"
#include "app/library/library_tiles.h"
#include "app/library/new_notebook_dialog.h"
#include "app/library/notebook_cover.h"
#include "app/library/notebooks_body.h"
#include "app/library/notebooks_screen.h"
#include "app/library/tests/library_fixture.h"
#include "app/notebook/notebook_repository.h"
#include "app/pages/import/import_ports.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/components/search_pill.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace brivane {
namespace {

using testing::spinUntil;

// One call recorded by the opener override in makeContainer. The widget pointer is not owned:
// showScreen deletes the screen it may belong to, so it is compared only while that screen still
// stands.
struct OpenRequest {
    QWidget* screen = nullptr;
    QString notebookId;
};

// Tests fill the database, call makeContainer, then showScreen, then wait with listsArrived. The
// order matters: the screen is built from *container, so a container has to exist before
// showScreen runs.
class NotebooksScreenTest : public testing::LibraryDatabaseTest {
protected:
    void SetUp() override
    {
        // The base class comes first here and last in TearDown, so the inherited db outlives
        // everything this class builds on it.
        LibraryDatabaseTest::SetUp();
        // Screens take the window's rectangle, so unless a test resizes them they are 1000 wide,
        // well on the wide side of the 640 limit that the header buttons follow.
        window.setFixedSize(1000, 700);
        // The language is pinned because the tests compare whole English sentences. Texts and
        // theme are set on the window before any screen is made as its child.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.show();
    }
    void TearDown() override
    {
        // The screen holds on to the container, so it goes first; left to the window's destructor
        // it would be destroyed after the container. Deleting a null pointer is harmless for a
        // test that never showed a screen.
        delete screen;
        container.reset();
        LibraryDatabaseTest::TearDown();
    }

    // Builds a fresh container from the test's own overrides plus the shared ones; a null database
    // means the fixture's db. Assigning it destroys the container before it, so a screen made from
    // the old one must be deleted first.
    void makeContainer(std::vector<Override> extra = {}, bool withForm = true,
                       std::shared_ptr<AppDatabase> database = {})
    {
        // The opener captures this copy of the shared pointer instead of the fixture, so the
        // vector lives as long as the container keeps the opener.
        auto requests = opened;
        extra.push_back(appDatabaseProvider.overrideWithValue(database ? database : db));
        // Without this override the provider keeps its default, and the New notebook action is
        // then off. With it the real dialog runs, so tests press its real buttons.
        if (withForm)
            extra.push_back(newNotebookFormProvider.overrideWithValue(
                NewNotebookFormRunner([](QWidget* from) { return runNewNotebookDialog(from, {}); })));
        // Opening is only written down, so the screen stays in place and can be examined after a
        // notebook was opened.
        extra.push_back(notebookOpenerProvider.overrideWithValue([requests](QWidget* from, const QString& id) {
            requests->push_back(OpenRequest{from, id});
        }));
        container = std::make_unique<ProviderContainer>(std::move(extra));
    }
    // Replaces the screen shown before. Bodies, tiles and labels fetched from the old screen are
    // gone after this call, so tests ask for screen->body() again.
    void showScreen(std::optional<QString> folderId)
    {
        delete screen;
        screen = new NotebooksScreen(*container, std::move(folderId), &window);
        screen->setGeometry(window.rect());
        // A child added to a window that is already visible stays hidden until it is shown itself.
        screen->show();
    }
    // Until both lists have arrived from the database.
    bool listsArrived()
    {
        // The frame gives its folders as a plain list, in which "still loading" and "no folders"
        // look alike, so the folder list's state is read from the container instead.
        return spinUntil(
            [this] { return screen->frame().notebooks.hasValue() && container->read(folderListProvider).hasValue(); });
    }
    QString headerTitle() const { return screen->body()->header()->titleView()->shownText(); }
    QString headerSubtitle() const { return screen->body()->header()->subtitleView()->text(); }
    // These two overloads let tileIds serve both kinds of tile.
    static QString idOf(const FolderTile* tile) { return tile->folder().id; }
    static QString idOf(const NotebookCard* tile) { return tile->notebook().id; }
    template <class Tile>
    QStringList tileIds(const QList<Tile*>& tiles) const
    {
        // The ids keep the order of the body's list, so comparing them checks the sorting as well
        // as which tiles exist.
        QStringList ids;
        for (Tile* tile : tiles)
            ids.append(idOf(tile));
        return ids;
    }
    // The text is used as an SQL condition, so "1" counts every notebook.
    qint64 notebooksIn(const QString& where) { return count(QStringLiteral("notebooks"), where); }
    // The new-notebook dialog once it shows.
    NewNotebookDialog* shownDialog()
    {
        // The dialog is a window of its own, so it is looked for among the top-level widgets. The
        // result is null when the wait ends without one, and callers assert on it before they
        // press a button.
        NewNotebookDialog* found = nullptr;
        spinUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<NewNotebookDialog*>(top); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }

    QWidget window;
    std::unique_ptr<ProviderContainer> container;
    // Parented to window but deleted by hand, so that it goes before the container. A test that
    // deletes it must also set it to null, or showScreen or TearDown would delete it a second
    // time.
    NotebooksScreen* screen = nullptr;
    // Shared with the opener and never replaced, so a test that checks several openings clears it
    // in between.
    std::shared_ptr<std::vector<OpenRequest>> opened = std::make_shared<std::vector<OpenRequest>>();
};

TEST_F(NotebooksScreenTest, EachLocationFindsItsFolderAndCountsWhatLiesDirectlyInIt)
{
    addSmallLibrary();
    makeContainer();
    struct Case {
        // The folder asked for, against currentFolder, the one found; the two differ just for the
        // id that no folder has.
        std::optional<QString> folderId;
        std::optional<QString> currentFolder;
        int itemCount;
        QString title;
        QStringList folderTiles;
        QStringList notebookTiles;
    };
    // In the small library folder B lies in A, and X, Y and Z lie at the top, in A and in B. The
    // top level therefore counts A + X = 2 and A counts B + Y = 2, while B has Z alone, 1. What
    // lies deeper is not added: the top level leaves out B, Y and Z.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 2, QStringLiteral("Notebooks"), {QStringLiteral("A")}, {QStringLiteral("X")}},
        {QStringLiteral("A"),
         QStringLiteral("A"),
         2,
         QStringLiteral("Algebra"),
         {QStringLiteral("B")},
         {QStringLiteral("Y")}},
        {QStringLiteral("B"), QStringLiteral("B"), 1, QStringLiteral("Matrices"), {}, {QStringLiteral("Z")}},
        // A folder deleted while shown.
        {QStringLiteral("gone"), std::nullopt, 0, QStringLiteral("Notebooks"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderId.value_or(QStringLiteral("<top>")).toStdString());
        showScreen(c.folderId);
        ASSERT_TRUE(listsArrived());
        const NotebooksFrame& frame = screen->frame();
        // The frame carries the folders of the whole library, not those of the location, so this
        // is 2 even for the unknown folder.
        EXPECT_EQ(frame.folders.size(), 2u);
        EXPECT_EQ(frame.currentFolder ? std::optional<QString>(frame.currentFolder->id) : std::nullopt,
                  c.currentFolder);
        EXPECT_EQ(frame.itemCount, c.itemCount);
        EXPECT_EQ(headerTitle(), c.title);
        // Only a folder counts its items; the top level (and a folder gone) shows the tagline.
        EXPECT_EQ(headerSubtitle(),
                  !c.currentFolder       ? QStringLiteral("Your notes, always with you.")
                      : c.itemCount == 1 ? QStringLiteral("1 item")
                                         : QStringLiteral("%1 items").arg(c.itemCount));
        // The back button follows the folder found, not the id asked for, so an unknown folder
        // shows none.
        EXPECT_EQ(screen->body()->backButton()->isVisibleTo(screen), c.currentFolder.has_value());
        EXPECT_EQ(tileIds(screen->body()->folderTiles()), c.folderTiles);
        EXPECT_EQ(tileIds(screen->body()->notebookTiles()), c.notebookTiles);
        // A message view exists exactly when nothing lies in the location; otherwise the pointer
        // is null.
        EXPECT_EQ(screen->body()->messageView() != nullptr, c.itemCount == 0);
    }
    // In the unknown folder: the empty-folder texts.
    ASSERT_TRUE(screen->body()->messageView());
    EXPECT_EQ(screen->body()->messageView()->titleLabel()->text(), QStringLiteral("Empty folder"));

    // A change of either list rebuilds the frame.
    showScreen(QStringLiteral("A"));
    ASSERT_TRUE(listsArrived());
    addNotebook(QStringLiteral("W"), QStringLiteral("Rings"), QStringLiteral("A"), 50);
    // Folder B, notebook Y and the new W make 3.
    ASSERT_TRUE(spinUntil([this] { return screen->frame().itemCount == 3; }));
    EXPECT_EQ(tileIds(screen->body()->notebookTiles()), (QStringList{QStringLiteral("W"), QStringLiteral("Y")}));
    // The changed table is named beside the raw SQL so that the folder list can learn of the
    // change; the wait below depends on it reading the list again.
    exec(QStringLiteral("UPDATE folders SET name = 'Linear algebra' WHERE id = 'A'"), {},
         {{QStringLiteral("folders"), UpdateKind::update}});
    ASSERT_TRUE(spinUntil([this] { return headerTitle() == QStringLiteral("Linear algebra"); }));

    // A notebook tile opens its notebook through the opener.
    screen->body()->notebookTiles().constLast()->click();
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_EQ(opened->front().notebookId, QStringLiteral("Y"));
    EXPECT_TRUE(screen->isAncestorOf(opened->front().screen));
}

TEST_F(NotebooksScreenTest, TheCountFollowsTheNotebookListWhileItLoadsFailsOrReloads)
{
    // The test feeds the notebook list by hand and so decides when it loads, fails or delivers.
    // The controller is shared because the provider's function keeps a copy too.
    auto notebooks = std::make_shared<StreamController<std::vector<NotebookListEntry>>>();
    // A lies at the top and B inside it, so the top level has one subfolder.
    const std::vector<FolderItem> folders{
        {QStringLiteral("A"), QStringLiteral("Algebra"), std::nullopt, std::nullopt},
        {QStringLiteral("B"), QStringLiteral("Matrices"), QStringLiteral("A"), std::nullopt}};
    makeContainer({folderListProvider.overrideWithValue(folders),
                   notebookListProvider.overrideWith([notebooks](Ref&) { return notebooks->stream(); })});
    const auto entry = [](const char* id, std::optional<QString> folderId) {
        NotebookListEntry notebook;
        notebook.id = QString::fromLatin1(id);
        notebook.title = notebook.id;
        notebook.folderId = std::move(folderId);
        return notebook;
    };
    showScreen(std::nullopt);
    // listsArrived would not do here: it also waits for notebooks, and none have been sent yet.
    ASSERT_TRUE(spinUntil([this] { return screen->frame().folders.size() == 2; }));

    // Still loading for the first time: only the subfolders count, and the body waits.
    EXPECT_TRUE(screen->frame().notebooks.isLoading());
    EXPECT_FALSE(screen->frame().notebooks.hasValue());
    // Folder A is the 1; B lies in A and is not counted.
    EXPECT_EQ(screen->frame().itemCount, 1);
    EXPECT_TRUE(screen->body()->showsProgress());
    EXPECT_TRUE(screen->body()->folderTiles().isEmpty());

    // A + X + V makes 3, since Y lies in A. The checks follow without a wait, so a new list has to
    // reach both the frame and the body within this call.
    notebooks->add({entry("X", std::nullopt), entry("Y", QStringLiteral("A")), entry("V", std::nullopt)});
    EXPECT_EQ(screen->frame().itemCount, 3);
    EXPECT_FALSE(screen->body()->showsProgress());
    EXPECT_EQ(screen->body()->notebookTiles().size(), 2);

    // Failed, keeping the earlier list: the count still uses it; the body shows the failure.
    notebooks->addError(std::make_exception_ptr(std::runtime_error("disk gone")));
    // An error and a value can be held together, so code that asks for hasValue alone would miss
    // the failure.
    EXPECT_TRUE(screen->frame().notebooks.hasError());
    EXPECT_TRUE(screen->frame().notebooks.hasValue());
    EXPECT_EQ(screen->frame().itemCount, 3);
    ASSERT_TRUE(screen->body()->messageView());
    EXPECT_EQ(screen->body()->messageView()->titleLabel()->text(), QStringLiteral("Couldn't load the notebooks"));

    // Reloading, with the earlier list still there.
    notebooks->add({entry("X", std::nullopt)});
    // A + X makes 2. The new list also takes the place of the failed state.
    EXPECT_EQ(screen->frame().itemCount, 2);
    // The provider starts over while no new list is sent, so the frame stays in loading with the
    // old list and the count stays A + X = 2.
    container->invalidate(notebookListProvider);
    EXPECT_TRUE(screen->frame().notebooks.isLoading());
    EXPECT_TRUE(screen->frame().notebooks.hasValue());
    EXPECT_EQ(screen->frame().itemCount, 2);
}

// A file the app cannot use says which problem it has, naming the file, and every line shows
// even in a window 400 wide; other failures keep the general message.
TEST_F(NotebooksScreenTest, AnUnusableDatabaseSaysWhatIsWrongWithTheFileInFull)
{
    // The messages name the app's own database path in the platform's separators. The expected
    // texts are built from the same path, so they hold on any machine.
    const QString file = QDir::toNativeSeparators(appDatabaseFilePath());
    struct Case {
        const char* name;
        // Held as an exception_ptr because the stream passes failures on as values; nothing is
        // thrown here.
        std::exception_ptr error;
        QString title;
        QString message;
    } cases[] = {
        {"damaged", std::make_exception_ptr(SqlException(SqlFailure::sqlite, "file is not a database", 26)),
         QStringLiteral("Your notebooks file is damaged"),
         QStringLiteral("Brivane can't read %1: it isn't a working database. Put a backup copy in its place, or move "
                        "it to another folder and start Brivane again to begin with an empty library.")
             .arg(file)},
        {"newer", std::make_exception_ptr(DatabaseProblemError(DatabaseProblem::newerVersion, "version 99")),
         QStringLiteral("Your notebooks are from a newer Brivane"),
         QStringLiteral("The file %1 was saved by a newer version of Brivane. Update Brivane to open it. Nothing in "
                        "the file was changed.")
             .arg(file)},
        {"foreign", std::make_exception_ptr(DatabaseProblemError(DatabaseProblem::foreignFile, "table t")),
         QStringLiteral("This file belongs to another application"),
         QStringLiteral("%1 is another application's database, so Brivane left it untouched. Move it to another "
                        "folder and start Brivane again to begin with an empty library.")
             .arg(file)},
        {"other", std::make_exception_ptr(SqlException(SqlFailure::sqlite, "disk I/O error", 10)),
         QStringLiteral("Couldn't load the notebooks"), QStringLiteral("Something went wrong. Try again later.")},
    };
    // The first and the last case share the exception type and the failure kind and differ in
    // message and code, 26 against 10. The kind alone thus cannot decide between the damaged-file
    // text and the general one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // makeContainer is about to destroy the container this screen uses, so the screen goes
        // first. It is set to null because showScreen deletes whatever the pointer still holds.
        delete screen;
        screen = nullptr;
        auto notebooks = std::make_shared<StreamController<std::vector<NotebookListEntry>>>();
        makeContainer({folderListProvider.overrideWithValue(std::vector<FolderItem>{}),
                       notebookListProvider.overrideWith([notebooks](Ref&) { return notebooks->stream(); })});
        showScreen(std::nullopt);
        // Sent after the screen is shown, so the failure reaches a screen that is already
        // following the list.
        notebooks->addError(c.error);
        ASSERT_TRUE(spinUntil([this] { return screen->body()->messageView() != nullptr; }));
        // At 400 the long messages need more lines than at 1000, which is where a label of fixed
        // height would cut them.
        for (const int width : {1000, 400}) {
            screen->setGeometry(0, 0, width, 700);
            testing::drainEvents(30);
            const EmptyStateView* view = screen->body()->messageView();
            EXPECT_EQ(view->titleLabel()->text(), c.title) << width;
            EXPECT_EQ(view->messageLabel()->text(), c.message) << width;
            for (const QLabel* label : {view->titleLabel(), view->messageLabel()}) {
                // heightForWidth gives the height the wrapped text needs at the label's present
                // width; a smaller label would hide its last lines.
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << width;
                // The label lies deeper in the widget tree, so its corner is mapped into the
                // screen's coordinates. This catches a label that is tall enough but runs past the
                // screen's edge.
                const QRect shown(label->mapTo(screen, QPoint()), label->size());
                EXPECT_TRUE(screen->rect().contains(shown)) << width;
            }
        }
    }
}

// The whole way from a file of random bytes in the database's place to the screen's words.
TEST_F(NotebooksScreenTest, ADamagedFileReachesTheScreenAsDamaged)
{
    // A folder of its own keeps these bytes away from the fixture's database. Declared first, it
    // is removed last, after the database in it has been closed.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    QFile noise(other.filePath(QStringLiteral("varnelode.sqlite")));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    // An SQLite file starts with a fixed header text, so a file filled with one repeated byte
    // cannot pass for a database.
    noise.write(QByteArray(4096, '\x5a'));
    noise.close();
    // Making the database object is expected to succeed even with this file; the failure arrives
    // later, through the notebook list.
    auto damaged = std::make_shared<AppDatabase>(openDatabaseConnection(testing::locationsIn(other.path())));
    makeContainer({}, true, damaged);
    showScreen(std::nullopt);
    ASSERT_TRUE(spinUntil([this] { return screen->body()->messageView() != nullptr; }));
    EXPECT_EQ(screen->body()->messageView()->titleLabel()->text(), QStringLiteral("Your notebooks file is damaged"));
    // Screen and container both use the damaged database, so they are released before it closes.
    // The null keeps TearDown from deleting the screen again.
    delete screen;
    screen = nullptr;
    container.reset();
    // The wait makes sure the file is closed before the temporary folder is removed, since some
    // platforms refuse to delete an open file.
    testing::await(damaged->close());
}

TEST_F(NotebooksScreenTest, AnEmptyLibraryShowsItsMessageAndTheNewNotebookAction)
{
    makeContainer();
    showScreen(std::nullopt);
    ASSERT_TRUE(listsArrived());
    EXPECT_EQ(screen->frame().itemCount, 0);
    ASSERT_TRUE(screen->body()->messageView());
    EXPECT_EQ(screen->body()->messageView()->titleLabel()->text(), QStringLiteral("No notebooks"));
    EXPECT_TRUE(screen->body()->messageView()->isVisibleTo(screen));
    // The whole message shows, wide or narrow.
    for (const int width : {1000, 360}) {
        screen->setGeometry(0, 0, width, 700);
        testing::drainEvents(30);
        const QLabel* message = screen->body()->messageView()->messageLabel();
        EXPECT_EQ(message->text(),
                  QStringLiteral("Create a notebook or import a PDF to start writing. Use folders to keep "
                                 "your subjects apart."));
        // The label must be at least as high as its wrapped text needs at this width, or the end
        // of the message would be cut off.
        EXPECT_GE(message->height(), message->heightForWidth(message->width())) << width;
        EXPECT_LE(message->geometry().right(), screen->body()->messageView()->width()) << width;
    }
    // The new-notebook tile stays under the message, the only way to a first notebook.
    for (const int width : {1000, 360}) {
        screen->setGeometry(0, 0, width, 700);
        testing::drainEvents(30);
        NewNotebookTile* tile = screen->body()->newNotebookTile();
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->isVisibleTo(screen)) << width;
        EXPECT_TRUE(tile->isEnabled());
        // The tile starts at or below the message's lower edge, so the two never overlap, even
        // when the message wraps to more lines at 360.
        EXPECT_GE(tile->y(), screen->body()->messageView()->geometry().bottom()) << width;
        EXPECT_EQ(tile->accessibleName(), QStringLiteral("New notebook"));
    }
}

TEST_F(NotebooksScreenTest, NewNotebookCreatesOneRuledPageInTheFolderShownAndOpensIt)
{
    addSmallLibrary();
    makeContainer();
    struct Case {
        std::optional<QString> folderId;
        QString storedFolder; // "" for the top level
    };
    // A folder that no longer exists takes no notebook: the new one lands at the top level.
    const Case cases[] = {
        {QStringLiteral("A"), QStringLiteral("A")}, {std::nullopt, QString()}, {QStringLiteral("gone"), QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderId.value_or(QStringLiteral("<top>")).toStdString());
        // Requests pile up in the shared vector, and the count of 1 below is meant for this case
        // alone.
        opened->clear();
        showScreen(c.folderId);
        ASSERT_TRUE(listsArrived());
        const int before = screen->frame().itemCount;
        NewNotebookTile* action = screen->body()->newNotebookTile();
        // The click returns while the dialog is still open, which is why the state during creation
        // can be checked on the next lines.
        action->click();
        EXPECT_TRUE(screen->isCreatingNotebook());
        // The tile is asked for again instead of used through `action`, so the check holds whether
        // or not the body has rebuilt it.
        EXPECT_FALSE(screen->body()->newNotebookTile()->isEnabled());
        screen->createNotebook(); // a second press while the first is under way does nothing
        NewNotebookDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        // The dialog is accepted just as it opens; the title "Untitled" and the ruled page checked
        // below are what it gives without any input.
        dialog->createButton()->click();
        ASSERT_TRUE(spinUntil([&] { return !opened->empty(); }));
        // A second dialog or a second request would need some time to appear. These few moments
        // give it the chance before the count is checked.
        testing::drainEvents(20);
        ASSERT_EQ(opened->size(), 1u);
        // After creating a notebook the screen passes itself to the opener.
        EXPECT_EQ(opened->front().screen, screen);
        const QString id = opened->front().notebookId;

        // coalesce turns a missing folder id into text, so one comparison serves both folders and
        // the top level.
        const SqlRows notebook =
            query(QStringLiteral("SELECT title, coalesce(folder_id, '') FROM notebooks WHERE id = ?"), {id});
        ASSERT_EQ(notebook.size(), 1);
        EXPECT_EQ(notebook.at(0, 0).toText(), QStringLiteral("Untitled"));
        EXPECT_EQ(notebook.at(0, 1).toText(), c.storedFolder);
        const SqlRows pages = query(
            QStringLiteral("SELECT page_index, background, width, height FROM pages WHERE notebook_id = ?"), {id});
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages.at(0, 0).toInteger(), 0);
        EXPECT_EQ(pages.at(0, 1).toText(), QStringLiteral("ruled"));
        EXPECT_EQ(pages.at(0, 2).toReal(), 595.0);
        EXPECT_EQ(pages.at(0, 3).toReal(), 842.0);
        EXPECT_FALSE(screen->isCreatingNotebook());
        EXPECT_TRUE(screen->body()->newNotebookTile()->isEnabled());
        // The unknown folder is left out because its new notebook lands at the top level, so the
        // count on the screen shown does not grow. An absent folderId differs from "gone", so the
        // top level is checked: A + X = 2 becomes 3, without the notebook made in A just before.
        if (c.folderId != QStringLiteral("gone")) {
            EXPECT_TRUE(spinUntil([&] { return screen->frame().itemCount == before + 1; }));
        }
    }
    // One notebook for each of the three cases; the ignored second call to createNotebook would
    // otherwise show up here as extra rows.
    EXPECT_EQ(notebooksIn(QStringLiteral("title = 'Untitled'")), 3);
    EXPECT_EQ(count(QStringLiteral("pages")), 3) << "one dialog, one notebook each time";

    // Closed without Create: nothing is written and the action is ready again.
    opened->clear();
    screen->body()->newNotebookTile()->click();
    NewNotebookDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->closeButton()->click();
    // Closing ends the creation a little later, not within the click, so its end is waited for.
    ASSERT_TRUE(spinUntil([&] { return !screen->isCreatingNotebook(); }));
    EXPECT_TRUE(screen->body()->newNotebookTile()->isEnabled());
    EXPECT_TRUE(opened->empty());
    // Three notebooks from the small library and the three created above; the closed dialog added
    // none.
    EXPECT_EQ(notebooksIn(QStringLiteral("1")), 6);
}

TEST_F(NotebooksScreenTest, EachNotebookTileShowsItsCover)
{
    addSmallLibrary();
    // The cover is written before the container exists, so the very first read of the list already
    // has it.
    exec(QStringLiteral("UPDATE notebooks SET cover = 'ocean' WHERE id = 'X'"), {},
         {{QStringLiteral("notebooks"), UpdateKind::update}});
    makeContainer();
    showScreen(std::nullopt);
    ASSERT_TRUE(listsArrived());
    ASSERT_EQ(screen->body()->notebookTiles().size(), 1);
    const auto* cover = screen->body()->notebookTiles().front()->findChild<NotebookCover*>();
    ASSERT_NE(cover, nullptr);
    // The art is checked for null before use because the cover holds it by pointer.
    ASSERT_NE(cover->art(), nullptr);
    EXPECT_TRUE(cover->art()->isVisibleTo(cover));
    EXPECT_EQ(cover->art()->preset().storedName(), QStringLiteral("ocean"));
}

TEST_F(NotebooksScreenTest, WithoutAFormTheNewNotebookActionIsOff)
{
    makeContainer({}, /*withForm=*/false);
    showScreen(std::nullopt);
    ASSERT_TRUE(listsArrived());
    EXPECT_FALSE(screen->body()->newNotebookTile()->isEnabled());
    // Called directly, past the disabled tile, to show that the method itself also refuses without
    // a form and does not leave the screen marked as creating.
    screen->createNotebook();
    EXPECT_FALSE(screen->isCreatingNotebook());
}

} // namespace
} // namespace brivane

namespace brivane {
namespace {

TEST_F(NotebooksScreenTest, TheTitleSearchFiltersOnEveryChangeAndOffersTheContentSearch)
{
    addSmallLibrary();
    // Shared with the opener's function, which adds each query it is given.
    auto asked = std::make_shared<QStringList>();
    makeContainer({contentSearchOpenerProvider.overrideWithValue(
        ContentSearchOpener([asked](QString query) { asked->append(query); }))});
    showScreen(std::nullopt);
    ASSERT_TRUE(listsArrived());
    NotebooksBody* body = screen->body();
    EXPECT_TRUE(body->searchPill()->isVisibleTo(screen));
    body->searchPill()->click();
    ASSERT_TRUE(body->searchField()->isVisibleTo(screen));
    struct Case {
        QString typed;
        QStringList folders;
        QStringList notebooks;
        bool card;
    };
    // B and Z are found from the top level although they lie in A and in B, so a search covers the
    // whole library. "matr" finds Matrices, so upper and lower case are treated alike, and the
    // space before " DET" does not matter.
    const Case cases[] = {
        {QStringLiteral("   "), {QStringLiteral("A")}, {QStringLiteral("X")}, false}, // spaces filter nothing
        {QStringLiteral("matr"), {QStringLiteral("B")}, {}, true},                    // folders of any depth
        {QStringLiteral(" DET"), {}, {QStringLiteral("Z")}, true},
        {QStringLiteral("zzz"), {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QLineEdit* field = body->searchField()->field();
        field->setText(c.typed);
        // QLineEdit sends textEdited for the user's typing but not for setText, so the signal is
        // sent by hand. The tiles are checked without a wait, so filtering has to finish within
        // it.
        emit field->textEdited(c.typed); // as typing does
        EXPECT_EQ(tileIds(body->folderTiles()), c.folders);
        EXPECT_EQ(tileIds(body->notebookTiles()), c.notebooks);
        // The card depends on the text left after the spaces are removed: three spaces bring none,
        // while "zzz" brings one although it matches no title.
        EXPECT_EQ(body->contentSearchCard() != nullptr, c.card);
        EXPECT_EQ(body->newNotebookTile() != nullptr, !c.card) << "no new-notebook tile while filtering";
    }
    // The field still holds the last case's text, so that is the query the opener should get.
    body->contentSearchCard()->click();
    EXPECT_EQ(*asked, QStringList{QStringLiteral("zzz")});
}

TEST_F(NotebooksScreenTest, NarrowScreensSortFromTheAddMenuAndTheGridFollowsTheWidth)
{
    addSmallLibrary();
    makeContainer();
    showScreen(std::nullopt);
    ASSERT_TRUE(listsArrived());
    // The two widths lie on either side of the limit: 639 is still compact, 640 no longer.
    for (const int width : {639, 640}) {
        SCOPED_TRACE(width);
        // The scroll area's viewport is the width that counts.
        screen->setGeometry(0, 0, width + screen->width() - screen->body()->width(), 700);
        testing::drainEvents(30);
        const int viewport = screen->body()->findChild<QScrollArea*>()->viewport()->width();
        screen->setGeometry(0, 0, screen->width() + width - viewport, 700);
        testing::drainEvents(30);
        // The caller owns the menu, so each pass frees its own.
        std::unique_ptr<QMenu> menu(screen->body()->makeAddMenu());
        QStringList entries;
        // The entries are told apart by object name, which does not change with the language.
        for (QAction* action : menu->actions())
            entries << action->objectName();
        const bool compact = width < 640;
        // Sort and new folder are offered in exactly one place: in the menu when compact,
        // otherwise as header buttons. If the two conditions drifted apart, a width could have
        // them twice or not at all.
        EXPECT_EQ(entries.contains(QStringLiteral("sort")), compact);
        EXPECT_EQ(entries.contains(QStringLiteral("newFolder")), compact);
        EXPECT_EQ(screen->body()->sortButton()->isVisibleTo(screen), !compact);
        EXPECT_EQ(screen->body()->newFolderButton()->isVisibleTo(screen), !compact);
    }
}

// Shown with its lists already read, a wide screen lays its header out once for the width it
// has: the sort and new-folder buttons are never hidden on the way, as they would be by a
// layout for the scroll area's viewport before it is sized.
TEST_F(NotebooksScreenTest, AWideScreenShowsItsHeaderButtonsWithoutHidingThemFirst)
{
    addSmallLibrary();
    makeContainer();
    // showScreen is not used because it shows the screen at once. Here the lists have to arrive
    // while the screen is still hidden, so that the first layout already has its data.
    screen = new NotebooksScreen(*container, std::nullopt, &window);
    screen->hide();
    screen->setGeometry(window.rect());
    ASSERT_TRUE(listsArrived());
    struct HideCounter : QObject {
        int hidden = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // HideToParent arrives when a child is itself hidden, even while its parents are not
            // visible, so a brief hide during layout is counted too.
            hidden += event->type() == QEvent::HideToParent ? 1 : 0;
            // Returning false lets every event go on to the button, so watching it changes
            // nothing.
            return false;
        }
    } counter;
    NotebooksBody* body = screen->body();
    body->sortButton()->installEventFilter(&counter);
    body->newFolderButton()->installEventFilter(&counter);

    screen->show();
    testing::drainEvents(30);
    EXPECT_EQ(counter.hidden, 0);
    EXPECT_TRUE(body->sortButton()->isVisibleTo(screen));
    EXPECT_TRUE(body->newFolderButton()->isVisibleTo(screen));
    ASSERT_FALSE(body->folderTiles().isEmpty());
    // The first tile has to fit the viewport's final width; tiles laid out for a wider, earlier
    // one would reach past it. Only direct children are searched, so a scroll area nested deeper
    // is not picked up by mistake.
    EXPECT_LE(body->folderTiles().front()->geometry().right(),
              body->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)->viewport()->width());
    // The counter is local to this test while the buttons live until TearDown, so it is taken off
    // them before it goes out of scope.
    body->sortButton()->removeEventFilter(&counter);
    body->newFolderButton()->removeEventFilter(&counter);
}

TEST_F(NotebooksScreenTest, TagChipsSelectAndClearTheFilter)
{
    addSmallLibrary();
    exec(QStringLiteral("INSERT INTO tags (id, name) VALUES ('t1', 'exam')"), {},
         {{QStringLiteral("tags"), UpdateKind::insert}});
    // The tag is on Z alone, which lies in B. It would not appear at the top level without the
    // filter.
    exec(QStringLiteral("INSERT INTO notebook_tags (notebook_id, tag_id) VALUES ('Z', 't1')"), {},
         {{QStringLiteral("notebook_tags"), UpdateKind::insert}});
    makeContainer();
    showScreen(std::nullopt);
    ASSERT_TRUE(listsArrived());
    // One tag gives two chips; the tag's own chip is the second, at index 1.
    ASSERT_TRUE(spinUntil([&] { return screen->body()->tagChips().size() == 2; }));
    screen->body()->tagChips().at(1)->click();
    ASSERT_TRUE(spinUntil([&] { return screen->frame().listing.selectedTag.has_value(); }));
    // Like the search, a chosen tag looks past the location shown: folders disappear and Z comes
    // up from inside B.
    EXPECT_TRUE(screen->body()->folderTiles().isEmpty());
    EXPECT_EQ(tileIds(screen->body()->notebookTiles()), QStringList{QStringLiteral("Z")});
    // The chips are fetched again, since choosing the tag changed the frame and the body may have
    // made new ones.
    screen->body()->tagChips().at(1)->click(); // the selected chip again clears it
    ASSERT_TRUE(spinUntil([&] { return !screen->frame().listing.selectedTag.has_value(); }));
    EXPECT_EQ(tileIds(screen->body()->notebookTiles()), QStringList{QStringLiteral("X")});
}

TEST_F(NotebooksScreenTest, AFolderTilesMenuButtonPopsTheFolderMenuInsteadOfOpeningTheFolder)
{
    addFolder(QStringLiteral("F1"), QStringLiteral("Chimica"));
    makeContainer();
    showScreen(std::nullopt);
    ASSERT_TRUE(listsArrived());
    ASSERT_TRUE(spinUntil([&] { return screen->body()->folderTiles().size() == 1; }));
    testing::drainEvents(10);
    FolderTile* tile = screen->body()->folderTiles().front();
    // The menu is a window of its own and not found through the tile, so the visible one is looked
    // for among the top-level widgets; null means none is open yet.
    const auto shownMenu = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                return menu;
        return static_cast<QMenu*>(nullptr);
    };
    // The press goes to the middle of the menu area, given in the tile's own coordinates. It
    // returns while the menu is open, so the menu can be waited for and examined.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->menuArea().center());
    QMenu* menu = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (menu = shownMenu()) != nullptr; }));
    // The folder's two actions: edit, delete.
    EXPECT_EQ(menu->actions().size(), 2);
    // Closed by hand, so that no open menu is left to catch the input of a later test.
    menu->close();
}

// At 400 px two folder tiles side by side would leave a long name a few pixels high: the tiles
// stand one above the other, wide enough for the name at nearly its size and a one-line count.
TEST_F(NotebooksScreenTest, FolderTilesInANarrowWindowKeepTheirNamesReadable)
{
    addFolder(QStringLiteral("F1"), QStringLiteral("Elektrizitätslehre"));
    addFolder(QStringLiteral("F2"), QStringLiteral("Thermodynamik"));
    makeContainer();
    showScreen(std::nullopt);
    // Narrowed before the wait for the lists; the tiles are measured once they have arrived.
    screen->setGeometry(0, 0, 400, 700);
    ASSERT_TRUE(listsArrived());
    ASSERT_TRUE(spinUntil([&] { return screen->body()->folderTiles().size() == 2; }));
    testing::drainEvents(10);
    const QList<FolderTile*> tiles = screen->body()->folderTiles();
    EXPECT_EQ(tiles.at(0)->x(), tiles.at(1)->x()) << "one column";
    for (FolderTile* tile : tiles) {
        EXPECT_GE(tile->width(), 220);
        EXPECT_GE(tile->nameScale(), 0.9) << tile->folder().name.toStdString();
        ASSERT_FALSE(tile->countLines().isEmpty());
        // Two pixels are allowed for rounding above the height of one line; a second line would go
        // far beyond them.
        EXPECT_LE(tile->countArea().height(), QFontMetrics(tile->countFont()).lineSpacing() + 2)
            << "the count takes one line";
    }
    // A wide window keeps its row of tiles.
    screen->setGeometry(0, 0, 1000, 700);
    testing::drainEvents(10);
    // Equal y means that the two tiles stand in one row, as equal x above means one column.
    EXPECT_EQ(screen->body()->folderTiles().at(0)->y(), screen->body()->folderTiles().at(1)->y());
}

} // namespace
} // namespace brivane

namespace brivane {
namespace {

// A drag of the notebook over `target`, dropped there when `drop`; whether the target took it.
bool dragOnto(QWidget* target, const NotebookSummary& notebook, bool drop)
{
    // The events below only point to this data, so it is kept alive until both have been
    // delivered.
    std::unique_ptr<QMimeData> data(notebookDragData(notebook));
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The events are sent straight to the target. A real drag would run its own loop and block the
    // test until the mouse is released.
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the enter event gets no drop either, so the drag ends here.
    if (!enter.isAccepted())
        return false;
    if (!drop) {
        // A target that took the enter event is told that the drag has left, so it does not stay
        // in its hovered state.
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return true;
    }
    QDropEvent dropped(QPointF(centre), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

// Gives a copy, which stays usable after the screen it came from is replaced. It finds only
// notebooks that have a tile on that screen; for others it gives a default summary, whose id
// matches no notebook.
NotebookSummary summaryOf(const NotebooksScreen* screen, const QString& id)
{
    for (const NotebookCard* card : screen->body()->notebookTiles())
        if (card->notebook().id == id)
            return card->notebook();
    return {};
}

TEST_F(NotebooksScreenTest, DroppedNotebooksMoveIntoFoldersAndUpAndTheTargetsShowOnlyWhileDragging)
{
    addSmallLibrary();
    addFolder(QStringLiteral("C"), QStringLiteral("Chimica"));
    auto* snacks = new SnackBarHost(&window);
    QStringList notes;
    QObject::connect(snacks, &SnackBarHost::snackBarShown, snacks, [&](const QString& note) { notes.append(note); });
    makeContainer();
    showScreen(std::nullopt);
    ASSERT_TRUE(listsArrived());
    NotebooksBody* body = screen->body();
    // Made with the first drag; before it there is nothing to show.
    EXPECT_FALSE(body->deleteTarget() && body->deleteTarget()->isVisible());
    EXPECT_FALSE(body->moveUpTarget() && body->moveUpTarget()->isVisible());
    // Stands in for the start of a real drag, which creates the targets and shows those that apply
    // to this location.
    body->setDragging(true);
    ASSERT_NE(body->deleteTarget(), nullptr);
    ASSERT_NE(body->moveUpTarget(), nullptr);
    EXPECT_TRUE(body->deleteTarget()->isVisible());
    EXPECT_FALSE(body->moveUpTarget()->isVisible()) << "nothing lies above the top level";
    body->setDragging(false);
    EXPECT_FALSE(body->deleteTarget()->isVisible());

    // Each folder tile refuses the notebooks already in it; another folder takes them.
    NotebookSummary diary = summaryOf(screen, QStringLiteral("X"));
    ASSERT_EQ(diary.id, QStringLiteral("X"));
    FolderTile* chimica = nullptr;
    for (FolderTile* tile : body->folderTiles())
        if (tile->folder().id == QStringLiteral("C"))
            chimica = tile;
    ASSERT_NE(chimica, nullptr);
    // Only this copy claims to lie in C; the database is not touched. The refusal thus rests on
    // the folder named in the dragged data.
    NotebookSummary inChimica = diary;
    inChimica.folderId = QStringLiteral("C");
    EXPECT_FALSE(dragOnto(chimica, inChimica, false));
    // A refused drag must not leave the tile looking like a place to drop.
    EXPECT_FALSE(chimica->isHovered());
    ASSERT_TRUE(dragOnto(chimica, diary, true));
    // The move is written after the drop returns, so the row is read again until it changes.
    // Reading the table checks the write itself, not just what the screen shows.
    ASSERT_TRUE(spinUntil([&] {
        return query(QStringLiteral("SELECT coalesce(folder_id, '') FROM notebooks WHERE id = 'X'"))
                   .at(0, 0)
                   .toText() == QStringLiteral("C");
    }));
    EXPECT_TRUE(spinUntil([&] { return notes.contains(QStringLiteral("“Diary” moved to “Chimica”")); }));
    snacks->clear();

    // Inside Matrices (in Algebra), the bar takes only the notebooks shown there, up to Algebra.
    showScreen(QStringLiteral("B"));
    ASSERT_TRUE(listsArrived());
    // showScreen deleted the earlier screen together with its body, so the pointer is taken anew.
    body = screen->body();
    body->setDragging(true);
    ASSERT_TRUE(body->moveUpTarget()->isVisible());
    EXPECT_EQ(body->moveUpTarget()->label(), QStringLiteral("Move to “Algebra”"));
    const NotebookSummary determinants = summaryOf(screen, QStringLiteral("Z"));
    // The copy still describes the notebook as it was at the top level. It does not lie in
    // Matrices, so the bar refuses it.
    EXPECT_FALSE(dragOnto(body->moveUpTarget(), diary, false));
    ASSERT_TRUE(dragOnto(body->moveUpTarget(), determinants, true));
    body->setDragging(false);
    ASSERT_TRUE(spinUntil([&] {
        return query(QStringLiteral("SELECT coalesce(folder_id, '') FROM notebooks WHERE id = 'Z'"))
                   .at(0, 0)
                   .toText() == QStringLiteral("A");
    }));

    // From a top-level folder the bar goes to the library itself.
    showScreen(QStringLiteral("C"));
    ASSERT_TRUE(listsArrived());
    body = screen->body();
    body->setDragging(true);
    EXPECT_EQ(body->moveUpTarget()->label(), QStringLiteral("Move to the main library"));
    ASSERT_TRUE(dragOnto(body->moveUpTarget(), summaryOf(screen, QStringLiteral("X")), true));
    ASSERT_TRUE(spinUntil([&] {
        // The main library is stored as no folder at all, so the check asks for null; SQLite
        // answers such a condition with 1 or 0.
        return query(QStringLiteral("SELECT folder_id IS NULL FROM notebooks WHERE id = 'X'")).at(0, 0).toInteger() ==
            1;
    }));
    EXPECT_TRUE(spinUntil([&] { return notes.contains(QStringLiteral("“Diary” moved to the main library")); }));
    // The delete pill takes any notebook.
    EXPECT_TRUE(dragOnto(body->deleteTarget(), determinants, false));
    body->setDragging(false);
    settleDatabase();
}

TEST_F(NotebooksScreenTest, ALargeLibraryMakesItsTilesAsTheyComeIntoViewAndShowsEachOne)
{
    // The numbers are padded with zeros, F00 to F29, so the ids have the same order as text and as
    // numbers.
    for (int i = 0; i < 30; ++i)
        addFolder(QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Folder %1").arg(i));
    // The last argument falls from 1000 for N000 to 881 for N119. The card with the highest value
    // comes first, which puts N119 at the very end.
    for (int i = 0; i < 120; ++i)
        addNotebook(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Notebook %1").arg(i), {},
                    1000 - i);
    makeContainer();
    showScreen(std::nullopt);
    ASSERT_TRUE(listsArrived());
    NotebooksBody* body = screen->body();
    testing::drainEvents(30);
    // The first screenful and one screen's height around it; the rest, and the new-notebook tile
    // after the last card, wait.
    const auto shownTiles = [&] {
        // Counts the visible tiles among those made. When it equals the length of both lists, no
        // tile was made and then left hidden.
        int shown = 0;
        for (FolderTile* tile : body->folderTiles())
            shown += tile->isVisibleTo(screen) ? 1 : 0;
        for (NotebookCard* tile : body->notebookTiles())
            shown += tile->isVisibleTo(screen) ? 1 : 0;
        return shown;
    };
    const qsizetype first = body->folderTiles().size() + body->notebookTiles().size();
    EXPECT_GT(first, 0);
    // Fewer than 120 cards shows that the page did not build the whole library at once.
    EXPECT_LT(body->notebookTiles().size(), 120);
    EXPECT_EQ(shownTiles(), first) << "every tile made with the page shows with it";
    EXPECT_EQ(body->newNotebookTile(), nullptr);

    // Scrolled to the end, the last cards and the new-notebook tile are made, each one shown.
    QScrollBar* bar = body->findChild<QScrollArea*>(QStringLiteral(), Qt::FindDirectChildrenOnly)->verticalScrollBar();
    bar->setValue(bar->maximum());
    testing::drainEvents(30);
    ASSERT_FALSE(body->notebookTiles().isEmpty());
    EXPECT_EQ(body->notebookTiles().back()->notebook().id, QStringLiteral("N119"));
    EXPECT_GT(body->folderTiles().size() + body->notebookTiles().size(), first);
    EXPECT_EQ(shownTiles(), body->folderTiles().size() + body->notebookTiles().size());
    ASSERT_NE(body->newNotebookTile(), nullptr);
    EXPECT_TRUE(body->newNotebookTile()->isVisibleTo(screen));
    // The tile may stand beside the last card in the same row or start a new one, so an equal y
    // passes and a smaller one fails.
    EXPECT_GT(body->newNotebookTile()->y(), body->notebookTiles().back()->y() - 1);
}

TEST_F(NotebooksScreenTest, AHeldNotebookCardAsksToBeDraggedInsteadOfOpening)
{
    addSmallLibrary();
    makeContainer();
    showScreen(std::nullopt);
    ASSERT_TRUE(listsArrived());
    NotebookCard* card = screen->body()->notebookTiles().front();
    ASSERT_TRUE(card->isDraggable());
    // Connected after the body: the body's drag would block here, so it is taken away first.
    QObject::disconnect(card, &NotebookCard::dragRequested, screen->body(), nullptr);
    int asked = 0;
    QObject::connect(card, &NotebookCard::dragRequested, card, [&] { ++asked; });
    auto* hold = card->findChild<QTimer*>(QStringLiteral("dragHold"));
    ASSERT_NE(hold, nullptr);
    QTest::mousePress(card, Qt::LeftButton, {}, card->rect().center());
    // The press alone starts the hold; whether it becomes a drag is decided when the timer runs
    // out.
    EXPECT_TRUE(hold->isActive());
    EXPECT_EQ(hold->interval(), 500);
    // Fires the timer at once instead of waiting out the half second, so the test does not depend
    // on the machine's speed.
    ASSERT_TRUE(testing::fireTimer(*hold));
    // After a hold the release must not count as a click, or the notebook would open as well as
    // being dragged.
    QTest::mouseRelease(card, Qt::LeftButton, {}, card->rect().center());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(opened->empty()) << "a hold is not a tap";
    // A short press still opens it.
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    // Exactly one request means that the hold before it left nothing behind that would open the
    // notebook late or twice.
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_EQ(opened->front().notebookId, card->notebook().id);
}

} // namespace
} // namespace brivane
