// The library's state and cross-store operations on a real database: page counts that follow
// the pages table, the sort and tag filter held by the container, and the deletions that clean
// up stored files and the remembered view afterwards.

#include "app/base/error_reporting.h"
#include "app/library/library_lists.h"
#include "app/library/library_providers.h"
#include "app/library/tests/library_fixture.h"
#include "app/notebook/asset_store.h"
#include "platform/providers/provider_container.h"

#include <QFile>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

// Keeps the label of each report, so a test can tell both that an error was reported and by which
// step.
class RecordingReporter : public ErrorReporter {
public:
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        // A report without a label is recorded as an empty string, so it still counts and
        // isEmpty() on the list really means that nothing was reported.
        labels->push_back(label.value_or(QString()));
    }
    // Held by pointer because reportError is const: the pointer may not change there, but the list
    // behind it may.
    std::shared_ptr<QStringList> labels = std::make_shared<QStringList>();
};

// The container works on the real database and on real files under the fixture's directory; error
// reports and forgotten views go to lists that the tests read. Here folder is that directory on
// disk, not a library folder.
class LibraryProvidersTest : public testing::LibraryDatabaseTest {
protected:
    void SetUp() override
    {
        LibraryDatabaseTest::SetUp();
        // A local copy of the shared pointer, so that the lambda below shares ownership of the
        // list and does not capture this.
        auto forgotten = forgottenViews;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            assetStoreProvider.overrideWithValue(std::make_shared<AssetStore>(db, folder.path())),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
            notebookViewStateForgetterProvider.overrideWithValue(
                NotebookViewStateForgetter([forgotten](QString id) -> QCoro::Task<> {
                    // A QCoro::Task starts running when called and nothing is awaited before this
                    // line, so the id is recorded during the call itself.
                    forgotten->push_back(id);
                    co_return;
                })),
        });
    }
    void TearDown() override
    {
        // The container holds db and the asset store built on it, so it is released before the
        // base tears down.
        container.reset();
        LibraryDatabaseTest::TearDown();
    }

    // An old photo asset with its file, as a cover of the notebook.
    QString addCoverPhoto(const QString& assetId, const QString& notebookId)
    {
        const QString relative = QStringLiteral("assets/") + assetId + QStringLiteral(".jpg");
        // Opening a file for writing does not create its directory; mkpath does, and succeeds if
        // it is already there.
        QDir(folder.path()).mkpath(QStringLiteral("assets"));
        QFile file(folder.filePath(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Four bytes, matching the byte_size of 4 in the row below.
        file.write("jpeg");
        file.close();
        // The row holds the path relative to the store's directory, while the caller gets the full
        // path for its checks on disk. A created_at of 0 makes the asset decades old, so it does
        // not count as a fresh import.
        exec(QStringLiteral("INSERT INTO assets (id, kind, relative_path, byte_size, created_at) "
                            "VALUES (?, 'image', ?, 4, 0)"),
             {assetId, relative});
        // The notebook must already exist: an UPDATE that matches no row does nothing and raises
        // no error, and the asset would then be unused from the start.
        exec(QStringLiteral("UPDATE notebooks SET cover_asset_id = ? WHERE id = ?"), {assetId, notebookId});
        return folder.filePath(relative);
    }

    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    std::shared_ptr<QStringList> forgottenViews = std::make_shared<QStringList>();
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(LibraryProvidersTest, PageCountsFollowThePages)
{
    addSmallLibrary();
    // Reports the pages table with each insert, as that is what makes the watched counts run
    // again.
    const auto addPage = [this](const QString& id, const QString& notebook, int index) {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, ?, ?, 'blank')"),
             {id, notebook, index}, {{QStringLiteral("pages"), UpdateKind::insert}});
    };
    addPage("p1", "X", 0);
    addPage("p2", "X", 1);
    addPage("p3", "Y", 0);
    QHash<QString, int> shown;
    ProviderSubscription subscription = container->listen(
        notebookPageCountsProvider,
        [&](const auto&, const AsyncValue<QHash<QString, int>>& next) { shown = next.valueOr({}); }, true);
    ASSERT_TRUE(spinUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, (QHash<QString, int>{{"X", 2}, {"Y", 1}})); // Z has no pages, so no entry

    addPage("p4", "Z", 0);
    // Y loses its one page, so its entry disappears instead of dropping to 0.
    exec(QStringLiteral("DELETE FROM pages WHERE id = 'p3'"), {}, {{QStringLiteral("pages"), UpdateKind::delete_}});
    // Both changes are awaited together, since a result with Z added but Y still present may come
    // in between.
    ASSERT_TRUE(spinUntil([&] { return shown.contains("Z") && !shown.contains("Y"); }));
    EXPECT_EQ(shown, (QHash<QString, int>{{"X", 2}, {"Z", 1}}));
}

TEST_F(LibraryProvidersTest, SortAndTagFilterStartEmptyAndLastInTheContainer)
{
    EXPECT_EQ(container->read(notebookSortProvider), NotebookSort::recent);
    EXPECT_EQ(container->read(selectedTagProvider), std::nullopt);
    NotebookSort heard = NotebookSort::recent;
    ProviderSubscription subscription =
        container->listen(notebookSortProvider, [&](const auto&, const NotebookSort& next) { heard = next; });

    // The next line checks heard without draining events, so the listener has to be called before
    // select returns.
    EXPECT_EQ(container->readNotifier(notebookSortProvider)->select(NotebookSort::name), NotebookSort::name);
    EXPECT_EQ(heard, NotebookSort::name);
    container->readNotifier(selectedTagProvider)->select(QStringLiteral("t1"));
    EXPECT_EQ(container->read(selectedTagProvider), QStringLiteral("t1"));
    // Assigning an empty subscription ends the listening, and the drain that follows gives any
    // disposal of unwatched state a chance to happen.
    subscription = {};
    testing::drainEvents(); // nothing watches them any more: they stay
    EXPECT_EQ(container->read(notebookSortProvider), NotebookSort::name);
    EXPECT_EQ(container->read(selectedTagProvider), QStringLiteral("t1"));
    container->readNotifier(selectedTagProvider)->clear();
    EXPECT_EQ(container->read(selectedTagProvider), std::nullopt);

    // A new container, as after a restore, starts over.
    ProviderContainer fresh({appDatabaseProvider.overrideWithValue(db)});
    // The new container uses the same db and still gives recent, so the choice lives in the
    // container and not in the database.
    EXPECT_EQ(fresh.read(notebookSortProvider), NotebookSort::recent);
}

TEST_F(LibraryProvidersTest, DeletingAFolderWithItsContentsRemovesTheFilesAndViewsItsNotebooksUsed)
{
    addSmallLibrary();
    const QString inside = addCoverPhoto("inside", "Z");   // in B, below A
    const QString outside = addCoverPhoto("outside", "X"); // at the top level

    // Keeping the contents moves Z from B up to A, which is why deleting A below takes Z along
    // with Y.
    EXPECT_TRUE(await(deleteLibraryFolder(*container, "B", false)));
    EXPECT_TRUE(QFile::exists(inside)) << "keeping the notebooks keeps their files";
    EXPECT_EQ(count("assets"), 2);
    EXPECT_TRUE(forgottenViews->isEmpty()) << "kept notebooks keep their views";

    EXPECT_TRUE(await(deleteLibraryFolder(*container, "A", true)));
    EXPECT_EQ(count("notebooks"), 1);
    EXPECT_FALSE(QFile::exists(inside));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(count("assets", "id = 'inside'"), 0);
    // The lists are compared whole, so each id must appear once and in this order.
    EXPECT_EQ(*forgottenViews, (QStringList{"Y", "Z"})) << "every deleted notebook's view goes, none other";
    // A is already gone: the result is false and no view is forgotten a second time.
    EXPECT_FALSE(await(deleteLibraryFolder(*container, "A", true)));
    EXPECT_EQ(forgottenViews->size(), 2);
    EXPECT_TRUE(reporter->labels->isEmpty());
}

TEST_F(LibraryProvidersTest, DeletingANotebookRemovesItsFilesThenForgetsItsView)
{
    addSmallLibrary();
    const QString photo = addCoverPhoto("photo", "Y");
    await(deleteLibraryNotebook(*container, "Y"));
    EXPECT_EQ(count("notebooks", "id = 'Y'"), 0);
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_EQ(*forgottenViews, QStringList{"Y"});
}

TEST_F(LibraryProvidersTest, AFailedCleanUpIsReportedAndTheDeleteStands)
{
    addSmallLibrary();
    addCoverPhoto("photo", "Y");
    addCoverPhoto("other", "Z");
    // Refuses the removal of asset rows but not of notebooks or folders, so the clean-up fails
    // while the delete itself goes through.
    exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON assets BEGIN SELECT RAISE(ABORT, 'kept'); END"));

    await(deleteLibraryNotebook(*container, "Y"));
    EXPECT_EQ(count("notebooks", "id = 'Y'"), 0);
    EXPECT_EQ(*forgottenViews, QStringList{"Y"}) << "the view is forgotten all the same";
    EXPECT_TRUE(await(deleteLibraryFolder(*container, "B", true)));
    EXPECT_EQ(count("folders", "id = 'B'"), 0);
    // One label for each delete, not for each asset: at the second delete both covers are unused,
    // because the trigger kept the first one's row, yet just one more report comes.
    EXPECT_EQ(*reporter->labels, (QStringList{"asset_cleanup", "asset_cleanup"}));
}

TEST_F(LibraryProvidersTest, FilesOfANotebookDeletedRightAfterItsImportGoOnceTheyAge)
{
    // The clean-up's own clock: the PDF was stored a minute before the delete.
    auto now = std::make_shared<QDateTime>(QDateTime::fromSecsSinceEpoch(1'700'000'000));
    // The clock lambda shares now, so changing *now later moves the store's time without any real
    // waiting. The test needs its own container because the fixture's store has no such clock.
    auto store = std::make_shared<AssetStore>(db, folder.path(), AssetStore::IdGenerator(), [now] { return *now; });
    ProviderContainer scope({appDatabaseProvider.overrideWithValue(db), assetStoreProvider.overrideWithValue(store),
                             errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter))});
    addSmallLibrary();
    const QString pdf = addCoverPhoto("young", "Y");
    // Needs no WHERE, as young is the one asset so far. It becomes 60 seconds old by the store's
    // clock: 1699999940 against 1700000000.
    exec(QStringLiteral("UPDATE assets SET created_at = ?"), {now->toSecsSinceEpoch() - 60});
    const QString older = addCoverPhoto("older", "Z");
    exec(QStringLiteral("UPDATE assets SET created_at = ? WHERE id = 'older'"), {now->toSecsSinceEpoch() - 60});

    const auto later = scope.read(deferredAssetPurgeProvider);
    EXPECT_FALSE(later->pending());
    await(deleteLibraryNotebook(scope, "Y"));
    EXPECT_TRUE(QFile::exists(pdf)) << "still young: an import may be waiting for it";
    ASSERT_TRUE(later->pending());

    *now = now->addSecs(5 * 60);
    // At this second delete both files are 360 seconds old: the 60 from before plus the five
    // minutes just added.
    EXPECT_TRUE(await(deleteLibraryFolder(scope, "B", true))) << "a second delete moves the run after itself";
    *now = now->addMSecs(kDeferredPurgeDelay.count());
    // Runs the waiting purge now, with the clock moved on by the full delay, in place of sitting
    // out the real timer.
    await(later->runPending());
    EXPECT_FALSE(later->pending());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(older));
    EXPECT_EQ(count("assets"), 0);
    EXPECT_TRUE(reporter->labels->isEmpty());
}

TEST_F(LibraryProvidersTest, WithoutTheEditorThereIsNoViewToForget)
{
    // Has no overrides at all, so no forgetter was supplied; the call must still complete without
    // throwing.
    ProviderContainer plain;
    EXPECT_NO_THROW(await(forgetNotebookViewState(plain, "nb")));
}

} // namespace
} // namespace brivane
