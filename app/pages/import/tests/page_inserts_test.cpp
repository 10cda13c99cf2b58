// The import's writes on a real database: inserts that move the later pages up, the template page
// after the current one, and new notebooks, each all or nothing.

#include "app/core/tests/database_fixture.h"
#include "app/pages/import/page_inserts.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;

// Runs the page and notebook writes against a real database and reads the tables back to check
// order, sizes and rollback. The fixture gives the repository predictable ids and a fixed clock,
// and seeds one notebook, 'n', whose updated_at of 0 shows whether a write touched it. Tests add
// pages and assets as plain rows, call one of the insert or create functions, then compare both
// the returned value and the stored rows. Page indexes are expected to run from 0 without gaps
// after an insert, and a failed call must leave the rows as they were.
class PageInsertsTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Ids come out as new-1, new-2 and so on, in the order the repository asks for them, and
        // the clock never moves, so tests can compare whole pages and timestamps.
        repository = std::make_shared<NotebookRepository>(
            db, [this] { return QStringLiteral("new-%1").arg(++nextId); },
            [] { return QDateTime::fromSecsSinceEpoch(1700000000); });
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n', 'Physics', 0, 0)"));
    }
    // The defaults are a ruled A4 page in points. The index is written as given, with no shifting
    // of other pages, so callers pass free, consecutive indexes.
    void addPage(const QString& id, qint64 index, const QString& background = QStringLiteral("ruled"),
                 double width = 595, double height = 842)
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background, width, height) "
                            "VALUES (?, 'n', ?, ?, ?, ?)"),
             {id, index, background, width, height});
    }
    // Adds the row only, with no file on disk; that is enough for a page to refer to the asset.
    void addAsset(const QString& id)
    {
        exec(QStringLiteral(
                 "INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES (?, 'image', ?, 1, 0)"),
             {id, QStringLiteral("assets/") + id + QStringLiteral(".jpg")});
    }
    // "id@index" for every page of the notebook, in page order.
    QStringList order()
    {
        QStringList out;
        const SqlRows rows =
            query(QStringLiteral("SELECT id, page_index FROM pages WHERE notebook_id = 'n' ORDER BY page_index"));
        for (int i = 0; i < rows.size(); ++i)
            out << rows.at(i, 0).toText() + QLatin1Char('@') + QString::number(rows.at(i, 1).toInteger());
        return out;
    }
    // Photos have no page number, which only PDF backgrounds carry.
    static NewPageSpec photo(const QString& asset, double width, double height)
    {
        return NewPageSpec{PageBackground::image, asset, std::nullopt, width, height};
    }

    // Raised before use, so the first id is new-1. Each test gets its own fixture and starts
    // counting again.
    int nextId = 0;
    std::shared_ptr<NotebookRepository> repository;
};

TEST_F(PageInsertsTest, ThreePagesAfterIndexOneOfFiveMoveTheRestUp)
{
    for (int i = 0; i < 5; ++i)
        addPage(QStringLiteral("old%1").arg(i), i);
    for (const char* id : {"a1", "a2", "a3"})
        addAsset(QString::fromLatin1(id));
    // Inserting after index 1 puts the new pages at 2, 3 and 4, and old2 to old4 move up by three,
    // to 5, 6 and 7.
    const std::vector<NotebookPage> added =
        await(insertPages(repository, QStringLiteral("n"), 1,
                          {photo(QStringLiteral("a1"), 842, 421), photo(QStringLiteral("a2"), 421, 842),
                           photo(QStringLiteral("a3"), 842, 842)}));

    ASSERT_EQ(added.size(), 3u);
    // Comparing the whole page covers id, index, background, asset, missing page number and size
    // in one go.
    EXPECT_EQ(added[0],
              (NotebookPage{QStringLiteral("new-1"), 2, PageBackground::image, QStringLiteral("a1"), std::nullopt, 842,
                            421}));
    EXPECT_EQ(added[1].pageIndex, 3);
    EXPECT_EQ(added[2].pageIndex, 4);
    EXPECT_EQ(order(),
              (QStringList{"old0@0", "old1@1", "new-1@2", "new-2@3", "new-3@4", "old2@5", "old3@6", "old4@7"}));
    // The notebook was seeded with 0 and the clock gives a later time, so any other value shows
    // the insert marked it as changed.
    EXPECT_NE(scalar(QStringLiteral("SELECT updated_at FROM notebooks WHERE id = 'n'")).toInteger(), 0);
}

TEST_F(PageInsertsTest, PdfPagesKeepTheirNumbersAndSizes)
{
    addPage(QStringLiteral("only"), 0);
    addAsset(QStringLiteral("pdf1"));
    await(insertPages(repository, QStringLiteral("n"), 0,
                      {NewPageSpec{PageBackground::pdf, QStringLiteral("pdf1"), 1, 612, 792},
                       NewPageSpec{PageBackground::pdf, QStringLiteral("pdf1"), 2, 842, 595}}));
    const SqlRows rows =
        query(QStringLiteral("SELECT background, background_asset_id, background_page_number, width, height FROM pages "
                             "WHERE notebook_id = 'n' ORDER BY page_index"));
    // Row 0 is the page that was there before; the PDF pages are rows 1 and 2.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(1, 0).toText(), QStringLiteral("pdf"));
    EXPECT_EQ(rows.at(1, 1).toText(), QStringLiteral("pdf1"));
    EXPECT_EQ(rows.at(1, 2).toInteger(), 1);
    EXPECT_EQ(rows.at(2, 2).toInteger(), 2);
    EXPECT_DOUBLE_EQ(rows.at(1, 3).toReal(), 612);
    EXPECT_DOUBLE_EQ(rows.at(2, 4).toReal(), 595);
}

TEST_F(PageInsertsTest, NothingToInsertWritesNothingAndAFailedInsertUndoesTheShift)
{
    for (int i = 0; i < 3; ++i)
        addPage(QStringLiteral("old%1").arg(i), i);
    // An empty list is accepted, unlike in createNotebookWithPages, and returns no pages without
    // even touching the notebook's updated_at.
    EXPECT_TRUE(await(insertPages(repository, QStringLiteral("n"), 0, {})).empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT updated_at FROM notebooks WHERE id = 'n'")).toInteger(), 0);

    addAsset(QStringLiteral("a1"));
    // The second page names an asset that does not exist: the whole insert goes.
    EXPECT_ANY_THROW(
        await(insertPages(repository, QStringLiteral("n"), 0,
                          {photo(QStringLiteral("a1"), 842, 842), photo(QStringLiteral("gone"), 842, 842)})));
    // Making room for two pages would have moved old1 and old2 to 3 and 4. Finding them at 1 and
    // 2, with no new-1 in the list, shows that the shift and the valid first page were undone
    // together.
    EXPECT_EQ(order(), (QStringList{"old0@0", "old1@1", "old2@2"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT updated_at FROM notebooks WHERE id = 'n'")).toInteger(), 0);
}

TEST_F(PageInsertsTest, TemplatePageAfterTheCurrentOne)
{
    addPage(QStringLiteral("grid"), 0, QStringLiteral("grid"), 600, 800);
    addPage(QStringLiteral("pdf"), 1, QStringLiteral("pdf"), 612, 792);
    addPage(QStringLiteral("last"), 2, QStringLiteral("cornell"));

    // An empty background means that the page at index "after" decides; a set one overrides it.
    // The size comes from that page either way.
    struct Case {
        const char* name;
        qint64 after;
        std::optional<PageBackground> background;
        PageBackground expected;
        qint64 index;
        double width, height;
    };
    // The cases share one notebook and build on each other, so their order matters: the first
    // needs the PDF page still at index 1, and later inserts push it up. An index with no page,
    // such as 99, puts the new page at the front, not at the end.
    const std::vector<Case> cases{
        {"after a PDF page: blank at its size", 1, std::nullopt, PageBackground::blank, 2, 612, 792},
        {"after a grid page: grid", 0, std::nullopt, PageBackground::grid, 1, 600, 800},
        {"a chosen template wins", 0, PageBackground::dotted, PageBackground::dotted, 1, 600, 800},
        {"no page there: ruled A4 first", 99, std::nullopt, PageBackground::ruled, 0, 595, 842},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew in each round, because every case leaves its page behind.
        const qint64 before = count(QStringLiteral("pages"));
        const NotebookPage page = await(insertNotebookPage(repository, QStringLiteral("n"), c.after, c.background));
        EXPECT_EQ(page.background, c.expected);
        EXPECT_EQ(page.pageIndex, c.index);
        EXPECT_DOUBLE_EQ(page.width, c.width);
        EXPECT_DOUBLE_EQ(page.height, c.height);
        // The new page takes its size from the PDF page but not its content, which is why its
        // background turns blank.
        EXPECT_FALSE(page.backgroundAssetId.has_value());
        EXPECT_EQ(count(QStringLiteral("pages")), before + 1);
        // Indexes stay 0..n-1 without gaps or doubles.
        const SqlRows indexes =
            query(QStringLiteral("SELECT page_index FROM pages WHERE notebook_id = 'n' ORDER BY page_index"));
        for (int i = 0; i < indexes.size(); ++i)
            EXPECT_EQ(indexes.at(i, 0).toInteger(), i);
    }
    // The page started at 2 and all four inserts landed before it, so it ends at 2 + 4 = 6.
    EXPECT_EQ(scalar(QStringLiteral("SELECT page_index FROM pages WHERE id = 'last'")).toInteger(), 6);
}

TEST_F(PageInsertsTest, NewNotebooks)
{
    exec(QStringLiteral("INSERT INTO folders (id, name, created_at, color_argb) VALUES ('f', 'Year 2', 0, 0)"));
    addAsset(QStringLiteral("a1"));
    addAsset(QStringLiteral("a2"));
    // The notebook and its pages are made in one call, with the pages indexed from 0 in the order
    // of the list.
    const NotebookSummary made = await(createNotebookWithPages(
        repository, QStringLiteral("f"), {photo(QStringLiteral("a1"), 842, 421), photo(QStringLiteral("a2"), 421, 842)},
        QStringLiteral("Imported photos")));
    EXPECT_EQ(made.title, QStringLiteral("Imported photos"));
    EXPECT_EQ(made.folderId, QStringLiteral("f"));
    EXPECT_TRUE(made.tagIds.isEmpty());
    EXPECT_EQ(made.createdAt, QDateTime::fromSecsSinceEpoch(1700000000));
    const SqlRows pages = query(
        QStringLiteral("SELECT background_asset_id, page_index FROM pages WHERE notebook_id = ? ORDER BY page_index"),
        {made.id});
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.at(0, 0).toText(), QStringLiteral("a1"));
    EXPECT_EQ(pages.at(1, 1).toInteger(), 1);

    // Taken after the first notebook was made, so it is the baseline for both failing calls below.
    const qint64 notebooks = count(QStringLiteral("notebooks"));
    // A notebook needs at least one page; an empty list is refused.
    EXPECT_THROW(await(createNotebookWithPages(repository, std::nullopt, {}, QStringLiteral("x"))),
                 std::invalid_argument);
    // The page names an asset that has no row, so the insert fails, and the notebook row must go
    // with it instead of staying behind without pages.
    EXPECT_ANY_THROW(await(
        createNotebookWithPages(repository, std::nullopt, {photo(QStringLiteral("gone"), 1, 1)}, QStringLiteral("x"))));
    EXPECT_EQ(count(QStringLiteral("notebooks")), notebooks);

    // The asset a1 already backs a page of the notebook made above; serving as a cover here as
    // well is allowed.
    const NotebookSummary blank =
        await(createBlankNotebook(repository, PageBackground::cornell, QStringLiteral("waves"), QStringLiteral("a1"),
                                  std::nullopt, QStringLiteral("Chemistry")));
    EXPECT_EQ(blank.cover, QStringLiteral("waves"));
    EXPECT_EQ(blank.coverAssetId, QStringLiteral("a1"));
    EXPECT_FALSE(blank.folderId.has_value());
    const SqlRows first = query(
        QStringLiteral("SELECT background, page_index, width, height FROM pages WHERE notebook_id = ?"), {blank.id});
    // A blank notebook still gets one page, at index 0, with the chosen template. No size is
    // passed in, so the page is A4, 595 by 842 points.
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.at(0, 0).toText(), QStringLiteral("cornell"));
    EXPECT_EQ(first.at(0, 1).toInteger(), 0);
    EXPECT_DOUBLE_EQ(first.at(0, 2).toReal(), 595);
    EXPECT_DOUBLE_EQ(first.at(0, 3).toReal(), 842);
}

} // namespace
} // namespace brivane
