// The registry of open notebook views and the restore that goes through it, on a real
// database: the views are settled before the restore and reloaded after it, only those of the
// restored notebook, and a failed restore reloads nothing.

#include "app/library/notebook_versions.h"
#include "app/library/open_notebook_views.h"
#include "app/library/tests/library_fixture.h"
#include "platform/providers/provider_container.h"

#include <QStringList>

namespace brivane {
namespace {

using testing::await;

class OpenNotebookViewsTest : public testing::LibraryDatabaseTest {
protected:
    void SetUp() override
    {
        LibraryDatabaseTest::SetUp();
        container =
            std::make_unique<ProviderContainer>(std::vector<Override>{appDatabaseProvider.overrideWithValue(db)});
        addSmallLibrary();
        exec(QStringLiteral(
            "INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p1', 'Y', 0, 'blank')"));
    }
    void TearDown() override
    {
        container.reset();
        LibraryDatabaseTest::TearDown();
    }

    // A view that logs what it is told, with the page count it saw in the database.
    OpenNotebookViews::View loggingView(const QString& name)
    {
        return OpenNotebookViews::View{
            [this, name]() -> QCoro::Task<> {
                log.append(name + QStringLiteral(" settles"));
                co_return;
            },
            [this, name] {
                log.append(name + QStringLiteral(" reloads at %1 pages").arg(count("pages", "notebook_id = 'Y'")));
            }};
    }

    std::unique_ptr<ProviderContainer> container;
    QStringList log;
};

TEST_F(OpenNotebookViewsTest, EveryViewOfTheNotebookSettlesBeforeTheRestoreAndReloadsAfter)
{
    const auto versions = container->read(notebookVersionServiceProvider);
    const std::optional<NotebookVersionSummary> one = await(versions->snapshotNotebook("Y"));
    ASSERT_TRUE(one);
    exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p2', 'Y', 1, 'blank')"));

    const auto views = container->read(openNotebookViewsProvider);
    views->add("Y", loggingView("left"));
    const int other = views->add("X", loggingView("other"));
    const int right = views->add("Y", loggingView("right"));
    await(restoreNotebookVersionInViews(*container, "Y", one->id));
    EXPECT_EQ(log,
              (QStringList{"left settles", "right settles", "left reloads at 1 pages", "right reloads at 1 pages"}));

    log.clear();
    views->remove(right);
    views->remove(other);
    EXPECT_EQ(views->count("Y"), 1);
    EXPECT_EQ(views->count("X"), 0);
    EXPECT_ANY_THROW(await(restoreNotebookVersionInViews(*container, "Y", "no such version")));
    EXPECT_EQ(log, QStringList{"left settles"}) << "a failed restore changed nothing to show";
}

} // namespace
} // namespace brivane
