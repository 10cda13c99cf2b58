// The library's live lists over a real database: folders in name order (case-insensitively,
// then by id) given again after a write to folders; notebooks newest first with the names of
// their tags, given again when a tag is renamed.

#include "app/library/library_lists.h"
#include "app/library/tests/library_fixture.h"
#include "platform/providers/provider_container.h"

namespace brivane {
namespace {

using testing::spinUntil;

class LibraryListsTest : public testing::LibraryDatabaseTest {
protected:
    void SetUp() override
    {
        LibraryDatabaseTest::SetUp();
        container =
            std::make_unique<ProviderContainer>(std::vector<Override>{appDatabaseProvider.overrideWithValue(db)});
    }
    void TearDown() override
    {
        container.reset();
        LibraryDatabaseTest::TearDown();
    }

    std::unique_ptr<ProviderContainer> container;
};

TEST_F(LibraryListsTest, TheFolderListIsGivenAgainWhenTheFoldersChange)
{
    addFolder(QStringLiteral("f2"), QStringLiteral("beta"), {}, qint64(0xFF112233));
    int emissions = 0;
    std::vector<FolderItem> shown;
    ProviderSubscription subscription =
        container->listen(folderListProvider, [&](const auto&, const AsyncValue<std::vector<FolderItem>>& next) {
            if (next.hasValue()) {
                ++emissions;
                shown = next.value();
            }
        });
    ASSERT_TRUE(spinUntil([&] { return emissions == 1; }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (FolderItem{QStringLiteral("f2"), QStringLiteral("beta"), std::nullopt, 0xFF112233u}));

    addFolder(QStringLiteral("f9"), QStringLiteral("Alpha"));
    addFolder(QStringLiteral("f1"), QStringLiteral("Alpha"), QStringLiteral("f2"));
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 3; }));
    EXPECT_EQ(shown[0],
              (FolderItem{QStringLiteral("f1"), QStringLiteral("Alpha"), QStringLiteral("f2"), std::nullopt}));
    EXPECT_EQ(shown[1].id, QStringLiteral("f9"));
    EXPECT_EQ(shown[2].id, QStringLiteral("f2"));

    // A write elsewhere does not touch the list.
    const int before = emissions;
    addNotebook(QStringLiteral("n"), QStringLiteral("N"));
    testing::drainEvents(20);
    EXPECT_EQ(emissions, before);
}

TEST_F(LibraryListsTest, NotebooksComeNewestFirstWithTheirTagNames)
{
    addNotebook(QStringLiteral("old"), QStringLiteral("Old"), {}, 100);
    addNotebook(QStringLiteral("new"), QStringLiteral("New"), {}, 200);
    addTag(QStringLiteral("t1"), QStringLiteral("exam"));
    addTag(QStringLiteral("t2"), QStringLiteral("Chemistry"));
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

    exec(QStringLiteral("UPDATE tags SET name = 'Exams' WHERE id = 't1'"), {},
         {{QStringLiteral("tags"), UpdateKind::update}});
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 2 && shown[0].tagNames.contains(QStringLiteral("Exams")); }));
    EXPECT_EQ(shown[0].tagIds, (QStringList{QStringLiteral("t2"), QStringLiteral("t1")}));
}

} // namespace
} // namespace brivane
