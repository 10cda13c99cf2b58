// The library's live lists over a real database: folders in name order (case-insensitively,
// then by id) given again after a write to folders; notebooks newest first with the names of
// their tags, given again when a tag is renamed. The folder repository's writes: create, edit
// and both kinds of delete.

#include "app/library/library_lists.h"
#include "app/library/tests/library_fixture.h"
#include "platform/providers/provider_container.h"

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

// Each test gets a new container whose appDatabaseProvider is the fixture's db, so rows written
// through the helpers land in the same database that the lists read.
class LibraryListsTest : public testing::LibraryDatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the override below takes db as it stands at this
        // point.
        LibraryDatabaseTest::SetUp();
        container =
            std::make_unique<ProviderContainer>(std::vector<Override>{appDatabaseProvider.overrideWithValue(db)});
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the container, which was given db, goes before the base takes
        // its part down.
        container.reset();
        LibraryDatabaseTest::TearDown();
    }

    std::unique_ptr<ProviderContainer> container;
};

TEST_F(LibraryListsTest, TheFolderListIsGivenAgainWhenTheFoldersChange)
{
    // The cast makes the colour a positive 64-bit number, 4279312947; as a signed 32-bit value it
    // would be negative.
    addFolder(QStringLiteral("f2"), QStringLiteral("beta"), {}, qint64(0xFF112233));
    int emissions = 0;
    std::vector<FolderItem> shown;
    // Declared after the variables that its callback captures by reference, so it is destroyed
    // before them.
    ProviderSubscription subscription =
        container->listen(folderListProvider, [&](const auto&, const AsyncValue<std::vector<FolderItem>>& next) {
            // States without a value, such as loading, are not counted, so emissions is the number
            // of lists given.
            if (next.hasValue()) {
                ++emissions;
                shown = next.value();
            }
        });
    ASSERT_TRUE(spinUntil([&] { return emissions == 1; }));
    // Stops the test on a wrong size, since shown[0] below would read past the end of an empty
    // vector.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (FolderItem{QStringLiteral("f2"), QStringLiteral("beta"), std::nullopt, 0xFF112233u}));

    // Both new folders are called Alpha and f9 is written first, so the expected order f1, f9, f2
    // follows neither from insertion nor from the names alone: the id settles the tie.
    addFolder(QStringLiteral("f9"), QStringLiteral("Alpha"));
    addFolder(QStringLiteral("f1"), QStringLiteral("Alpha"), QStringLiteral("f2"));
    // Waits for the size and not for a count of emissions, as two writes may be given as one list
    // or as two.
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 3; }));
    EXPECT_EQ(shown[0],
              (FolderItem{QStringLiteral("f1"), QStringLiteral("Alpha"), QStringLiteral("f2"), std::nullopt}));
    EXPECT_EQ(shown[1].id, QStringLiteral("f9"));
    EXPECT_EQ(shown[2].id, QStringLiteral("f2"));

    // A write elsewhere does not touch the list.
    const int before = emissions;
    addNotebook(QStringLiteral("n"), QStringLiteral("N"));
    // Gives an unwanted emission time to arrive; comparing at once could pass while one was still
    // on its way.
    testing::drainEvents(20);
    EXPECT_EQ(emissions, before);
}

TEST_F(LibraryListsTest, NotebooksComeNewestFirstWithTheirTagNames)
{
    // The older notebook is written first, so newest first cannot be mistaken for insertion order.
    addNotebook(QStringLiteral("old"), QStringLiteral("Old"), {}, 100);
    addNotebook(QStringLiteral("new"), QStringLiteral("New"), {}, 200);
    addTag(QStringLiteral("t1"), QStringLiteral("exam"));
    addTag(QStringLiteral("t2"), QStringLiteral("Chemistry"));
    // Linked as t1, t2 but expected as t2, t1: the tags are ordered by name, Chemistry before
    // exam, and tagIds and tagNames run in parallel.
    linkTag(QStringLiteral("new"), QStringLiteral("t1"));
    linkTag(QStringLiteral("new"), QStringLiteral("t2"));

    std::vector<NotebookListEntry> shown;
    ProviderSubscription subscription = container->listen(
        notebookListProvider,
        [&](const auto&, const AsyncValue<std::vector<NotebookListEntry>>& next) { shown = next.valueOr({}); }, true);
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown[0].id, QStringLiteral("new"));
    EXPECT_EQ(shown[0].tagIds, (QStringList{QStringLiteral("t2"), QStringLiteral("t1")}));
    EXPECT_EQ(shown[0].tagNames, (QStringList{QStringLiteral("Chemistry"), QStringLiteral("exam")}));
    EXPECT_EQ(shown[1].id, QStringLiteral("old"));
    EXPECT_TRUE(shown[1].tagNames.isEmpty());

    // The write touches and reports tags alone, so the list has to follow that table too.
    // Chemistry still sorts before Exams, which is why the order of the ids stays the same.
    exec(QStringLiteral("UPDATE tags SET name = 'Exams' WHERE id = 't1'"), {},
         {{QStringLiteral("tags"), UpdateKind::update}});
    // The size is tested first because shown is emptied by a state without a value, and shown[0]
    // would then be out of range.
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 2 && shown[0].tagNames.contains(QStringLiteral("Exams")); }));
    EXPECT_EQ(shown[0].tagIds, (QStringList{QStringLiteral("t2"), QStringLiteral("t1")}));
}

// The repository gets a counting id generator and a fixed clock, so the tests can name in advance
// the ids and times it writes: new1, new2 and 1700000000.
class FolderRepositoryTest : public testing::LibraryDatabaseTest {
protected:
    void SetUp() override
    {
        LibraryDatabaseTest::SetUp();
        // Copied into the mutable lambda, which counts on its own copy; SetUp runs for each test,
        // so the ids start again at new1.
        int next = 0;
        repository = std::make_shared<FolderRepository>(
            db, [next]() mutable { return QStringLiteral("new%1").arg(++next); },
            [] { return QDateTime::fromSecsSinceEpoch(1700000000); });
    }
    // id -> parent (empty for none) of every folder.
    QMap<QString, QString> folderParents()
    {
        // A null parent becomes QString(), which compares equal to the "" of the expected maps.
        // Comparing whole maps finds moved, lost and surplus rows at once.
        QMap<QString, QString> parents;
        for (const SqlRow row : query(QStringLiteral("SELECT id, parent_id FROM folders")))
            parents.insert(row.value(0).toText(), row.value(1).isNull() ? QString() : row.value(1).toText());
        return parents;
    }
    // id -> folder (empty for none) of every notebook.
    QMap<QString, QString> notebookFolders()
    {
        QMap<QString, QString> folders;
        for (const SqlRow row : query(QStringLiteral("SELECT id, folder_id FROM notebooks")))
            folders.insert(row.value(0).toText(), row.value(1).isNull() ? QString() : row.value(1).toText());
        return folders;
    }

    std::shared_ptr<FolderRepository> repository;
};

TEST_F(FolderRepositoryTest, CreatesAndEditsFolders)
{
    const FolderItem top = await(repository->createFolder(0xFF112233u, QStringLiteral(" Physics "), std::nullopt));
    EXPECT_EQ(top, (FolderItem{QStringLiteral("new1"), QStringLiteral(" Physics "), std::nullopt, 0xFF112233u}));
    const FolderItem inner = await(repository->createFolder(std::nullopt, QStringLiteral("Optics"), top.id));
    EXPECT_EQ(inner, (FolderItem{QStringLiteral("new2"), QStringLiteral("Optics"), top.id, std::nullopt}));

    // Ordered by id, so row 0 is new1 (top) and row 1 is new2 (inner).
    const SqlRows rows =
        query(QStringLiteral("SELECT name, parent_id, created_at, color_argb FROM folders ORDER BY id"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0, 0).toText(), QStringLiteral(" Physics ")); // stored as given
    EXPECT_TRUE(rows.at(0, 1).isNull());
    EXPECT_EQ(rows.at(0, 2).toInteger(), 1700000000);
    EXPECT_EQ(rows.at(0, 3).toInteger(), 0xFF112233); // as a positive ARGB number
    EXPECT_EQ(rows.at(1, 1).toText(), QStringLiteral("new1"));
    EXPECT_TRUE(rows.at(1, 3).isNull());

    // Editing keeps the parent and the creation time; it can also take the colour away.
    await(repository->updateFolder(inner.id, 0xFFFF0000u, QStringLiteral("Waves")));
    EXPECT_EQ(query(QStringLiteral("SELECT name, parent_id, created_at, color_argb FROM folders WHERE id = 'new2'"))[0]
                  .value(3)
                  .toInteger(),
              0xFFFF0000);
    // Passing no colour stores NULL and does not mean "leave as it is": new1 goes from 4279312947
    // to null.
    await(repository->updateFolder(top.id, std::nullopt, QStringLiteral("Physics")));
    const SqlRows edited =
        query(QStringLiteral("SELECT name, parent_id, created_at, color_argb FROM folders ORDER BY id"));
    EXPECT_EQ(edited.at(0, 0).toText(), QStringLiteral("Physics"));
    EXPECT_TRUE(edited.at(0, 3).isNull());
    EXPECT_EQ(edited.at(1, 0).toText(), QStringLiteral("Waves"));
    EXPECT_EQ(edited.at(1, 1).toText(), QStringLiteral("new1"));
    EXPECT_EQ(edited.at(1, 2).toInteger(), 1700000000);
}

TEST_F(FolderRepositoryTest, DeletingAFolderKeepsOrTakesWhatLiesInside)
{
    // P { A { N1, B { N2, C { N3 } } } }, with N0 and Q beside A; A's own parent is P.
    struct Case {
        const char* name;
        bool insideTopLevel; // A at the top level instead of inside P
        bool deleteContents;
        QMap<QString, QString> folders;   // what stays: id -> parent
        QMap<QString, QString> notebooks; // what stays: id -> folder
    };
    // Keeping the contents moves just A's direct children, B and N1, to A's parent: P in the first
    // case, none in the second. C, N2 and N3 stay put because their own folders remain. Deleting
    // all takes A, B, C and N1 to N3.
    const Case cases[] = {
        {"keep, inside a folder",
         false,
         false,
         {{"P", ""}, {"B", "P"}, {"C", "B"}, {"Q", "P"}},
         {{"N0", "P"}, {"N1", "P"}, {"N2", "B"}, {"N3", "C"}}},
        {"keep, at the top level",
         true,
         false,
         {{"P", ""}, {"B", ""}, {"C", "B"}, {"Q", "P"}},
         {{"N0", "P"}, {"N1", ""}, {"N2", "B"}, {"N3", "C"}}},
        {"delete all", false, true, {{"P", ""}, {"Q", "P"}}, {{"N0", "P"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so it is emptied to let the same ids be inserted again;
        // notebooks go first because they refer to folders.
        exec(QStringLiteral("DELETE FROM notebooks"));
        exec(QStringLiteral("DELETE FROM folders"));
        addFolder("P", "Parent");
        addFolder("A", "A", c.insideTopLevel ? SqlValue() : SqlValue("P"));
        addFolder("B", "B", "A");
        addFolder("C", "C", "B");
        addFolder("Q", "Q", "P");
        addNotebook("N0", "N0", "P");
        addNotebook("N1", "N1", "A");
        addNotebook("N2", "N2", "B");
        addNotebook("N3", "N3", "C");
        EXPECT_TRUE(await(repository->deleteFolder("A", c.deleteContents)));
        EXPECT_EQ(folderParents(), c.folders);
        EXPECT_EQ(notebookFolders(), c.notebooks);
    }
}

TEST_F(FolderRepositoryTest, DeletingAMissingFolderChangesNothing)
{
    addSmallLibrary();
    const auto folders = folderParents();
    const auto notebooks = notebookFolders();
    // In both modes a missing folder is told by the result, not by an exception.
    EXPECT_FALSE(await(repository->deleteFolder("gone", true)));
    EXPECT_FALSE(await(repository->deleteFolder("gone", false)));
    EXPECT_EQ(folderParents(), folders);
    EXPECT_EQ(notebookFolders(), notebooks);
}

TEST_F(FolderRepositoryTest, ADeleteIsOneTransaction)
{
    addSmallLibrary();
    // Refuses the last write, the folder's own row: the moves before it are undone too.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON folders BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto folders = folderParents();
    const auto notebooks = notebookFolders();
    // Keeping A's contents means moving B and Y to the top level. In SQLite, ABORT undoes the
    // refused statement but not earlier ones, so finding B and Y still in A shows that the whole
    // transaction was rolled back.
    EXPECT_THROW(await(repository->deleteFolder("A", false)), SqlException);
    EXPECT_EQ(folderParents(), folders);
    EXPECT_EQ(notebookFolders(), notebooks);
}

TEST_F(FolderRepositoryTest, AWideTreeIsDeletedWhole)
{
    // More folders than one statement takes parameters for, in a chain and a fan.
    addFolder("root", "root");
    // Even folders form a chain (f0 in root, f2 in f0, f4 in f2, down to f698) and odd ones hang
    // directly from root: 350 of each, so the delete has to cope with both depth and width.
    QString parent = QStringLiteral("root");
    for (int i = 0; i < 700; ++i) {
        const QString id = QStringLiteral("f%1").arg(i);
        addFolder(id, id, i % 2 ? SqlValue(QStringLiteral("root")) : SqlValue(parent));
        addNotebook(QStringLiteral("n%1").arg(i), id, id);
        if (i % 2 == 0)
            parent = id;
    }
    addNotebook("outside", "outside");
    EXPECT_TRUE(await(repository->deleteFolder("root", true)));
    EXPECT_EQ(count("folders"), 0);
    // Of 701 notebooks, the one that lies in no folder is left.
    EXPECT_EQ(notebookFolders(), (QMap<QString, QString>{{"outside", ""}}));
}

} // namespace
} // namespace brivane
