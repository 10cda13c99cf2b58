// The database page store: an edit is written whole or not at all. A failure late in an edit
// (here a photo whose width is no number, which the images table refuses) must leave the strokes it moved and erased as
// they were, never deleted while the canvas still shows them.

#include "app/core/tests/database_fixture.h"
#include "app/notebook/ink_page_store.h"

namespace brivane::testing {
namespace {

StrokePtr stroke(const QString& id, double x)
{
    InkStroke s;
    s.id = id;
    s.pageId = "p1";
    s.baseWidth = 2;
    s.points = InkPoints{{x, 10, 0.5, 0}, {x + 10, 20, 0.5, 8}};
    return std::make_shared<const InkStroke>(s);
}

class InkPageStoreTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        addNotebookWithPages();
        store = std::make_unique<SqlInkPageStore>(db);
        InkEdit initial;
        initial.strokesAdded = {moved, erased};
        await(store->persistPageChanges("p1", initial));
    }
    double storedX(const QString& id)
    {
        const SqlValue blob = scalar("SELECT points FROM strokes WHERE id = ?", {SqlValue(id)});
        return decodeInkPoints(blob.toBytes())[0].x;
    }

    std::unique_ptr<SqlInkPageStore> store;
    StrokePtr moved = stroke("moved", 10);
    StrokePtr erased = stroke("erased", 50);
};

TEST_F(InkPageStoreTest, AMoveAndAnErasureAreWrittenTogether)
{
    InkEdit edit;
    edit.strokesRemoved = {moved, erased};
    edit.strokesAdded = {stroke("moved", 100)};
    await(store->persistPageChanges("p1", edit));
    EXPECT_EQ(count("strokes"), 1);
    EXPECT_EQ(storedX("moved"), 100);
}

TEST_F(InkPageStoreTest, AFailingEditLeavesEveryRowAsItWas)
{
    InkEdit edit;
    edit.strokesRemoved = {moved, erased};
    edit.strokesAdded = {stroke("moved", 100)};
    edit.imagesAdded = {
        std::make_shared<const PageImageElement>(PageImageElement{"i1", "p1", "a1", 0, 0, std::nan(""), 10, 1})};
    EXPECT_ANY_THROW(await(store->persistPageChanges("p1", edit)));
    EXPECT_EQ(count("strokes"), 2);
    EXPECT_EQ(storedX("moved"), 10);
    EXPECT_EQ(count("page_images"), 0);
}

} // namespace
} // namespace brivane::testing
