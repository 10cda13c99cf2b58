// PDF page texts on a real database: the backlog count and its stream, extraction of page
// numbers, the rows written for a batch (trimmed, insert-or-ignore, found by full-text search),
// pages without text, and PDFs that cannot be read: no rows, so they are tried again later.

#include "app/core/tests/database_fixture.h"
#include "app/pages/pdf/pdf_page_texts.h"
#include "app/pages/pdf/tests/pdf_test_files.h"
#include "app/pages/pdf/tests/pdf_text_rows_fixture.h"

#include <QFile>

namespace brivane {
namespace {

using testing::await;

// Runs extraction and storage of PDF page texts on a fixture with one notebook, one stored PDF and
// three pages, p1 to p3, each showing the PDF page of the same number. indexBatch() joins the
// steps: extract the texts, turn an open failure into an empty map, then store the map in a
// transaction. The tests then compare the rows, the full-text matches and the backlog, which must
// agree: a page counts as pending until it has a row, even an empty one. The failure tests swap
// the file at the store's path and leave the page rows alone.
class PdfTextsTest : public testing::PdfTextRowsTest {
protected:
    void SetUp() override
    {
        PdfTextRowsTest::SetUp();
        root = folder.path() + QStringLiteral("/data");
        QDir().mkpath(root);
        assets = std::make_shared<AssetStore>(db, root);
        // addPdfPage() writes 'n1' as the notebook of each page, so this row goes in first.
        exec(
            QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Biology', 0, 0)"));
        source = folder.path() + QStringLiteral("/biology.pdf");
        testing::writeTestPdf(source,
                              {{QStringLiteral("Photosynthesis in green leaves")},
                               {QStringLiteral("The Krebs cycle\nand respiration")},
                               {QString(), Qt::darkGreen, Qt::darkGreen}}); // a picture only
        assetId = await(assets->storeAsset(source, AssetKind::pdf)).id;
        // The position in the notebook counts from 0 and the PDF page number from 1: p1 has index
        // 0 and number 1.
        for (int i = 1; i <= 3; ++i)
            addPdfPage(QStringLiteral("p%1").arg(i), i - 1, assetId, i);
    }
    // Passing std::nullopt as the asset makes a page with a PDF background but no file behind it,
    // which the backlog leaves out.
    void addPdfPage(const QString& id, qint64 index, const std::optional<QString>& asset, std::optional<qint64> number)
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background, background_asset_id, "
                            "background_page_number) VALUES (?, 'n1', ?, 'pdf', ?, ?)"),
             {id, index, SqlValue(asset), SqlValue(number)}, {{QStringLiteral("pages"), UpdateKind::insert}});
    }
    // Dereferenced unchecked, so the asset must resolve. Tests also call this through indexBatch()
    // while the file is moved away and rely on still getting its path.
    QString assetPath() { return *await(assets->resolveAssetPath(assetId)); }
    // Takes the count from a fresh subscription. -1 means that no value arrived while waiting; it
    // cannot be mistaken for a real count.
    qint64 backlog()
    {
        std::optional<int> value;
        auto subscription = watchPdfTextBacklog(*db).listen([&](const int& n) { value = n; });
        testing::spinUntil([&] { return value.has_value(); });
        return value.value_or(-1);
    }
    // One indexing step for the asset's pages: what the indexer does with a batch.
    int indexBatch(std::vector<PdfTextBatchPage> batch, const QString& password = {})
    {
        std::vector<int> numbers;
        for (const auto& page : batch)
            numbers.push_back(page.pageNumber);
        PdfPageTexts texts;
        try {
            texts = await(extractPdfPageTexts(assetPath(), numbers, password));
        } catch (const PdfOpenError&) {
            // left empty: the batch's pages stay pending
        }
        // Runs after a failed extraction too: with an empty map no page has an entry, so nothing
        // is written and the result is 0.
        return await(db->transaction([batch, texts](SqlTransaction& tx) -> QCoro::Task<int> {
            auto storing = storePdfPageTexts(tx, batch, texts);
            co_return co_await storing;
        }));
    }
    static std::vector<PdfTextBatchPage> allThree()
    {
        return {{QStringLiteral("p1"), 1}, {QStringLiteral("p2"), 2}, {QStringLiteral("p3"), 3}};
    }

    QString root;
    QString source;
    QString assetId;
    std::shared_ptr<AssetStore> assets;
};

TEST_F(PdfTextsTest, BacklogCountsPdfPagesWithoutTextAndFollowsChanges)
{
    // Neither this page nor the ruled one below may be counted. Both are added before listening,
    // so the first value already has to leave them out and be 3.
    addPdfPage(QStringLiteral("no-asset"), 3, std::nullopt, 1);
    exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('r', 'n1', 4, 'ruled')"));
    std::vector<int> seen;
    // Declared after the vector its callback writes to, so the subscription ends first.
    auto subscription = watchPdfTextBacklog(*db).listen([&](const int& n) { seen.push_back(n); });
    ASSERT_TRUE(testing::spinUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), 3);
    EXPECT_EQ(indexBatch(allThree()), 3);
    // Waits for the last value to become 0 and ignores counts in between, so the test does not
    // depend on how many times the stream emits.
    ASSERT_TRUE(testing::spinUntil([&] { return seen.back() == 0; }));
    EXPECT_EQ(count(QStringLiteral("pdf_page_texts")), 3);
}

TEST_F(PdfTextsTest, ExtractedTextLandsInTheTableAndIsFoundBySearch)
{
    ASSERT_EQ(indexBatch(allThree()), 3);
    EXPECT_TRUE(body(QStringLiteral("p1")).contains(QStringLiteral("Photosynthesis in green leaves")));
    EXPECT_TRUE(body(QStringLiteral("p2")).contains(QStringLiteral("Krebs cycle")));
    // The word is capitalised in the PDF and searched in lower case, so this also covers matching
    // without regard to case.
    EXPECT_EQ(pagesMatching(QStringLiteral("photosynthesis")), QStringList{QStringLiteral("p1")});
    EXPECT_EQ(pagesMatching(QStringLiteral("respiration")), QStringList{QStringLiteral("p2")});
    // The picture-only page got a row with an empty body: read, no text, never read again.
    EXPECT_EQ(count(QStringLiteral("pdf_page_texts"), QStringLiteral("page_id = 'p3' AND body = ''")), 1);
    EXPECT_EQ(backlog(), 0);
}

TEST_F(PdfTextsTest, PageNumbersOutsideTheDocumentGiveEmptyTexts)
{
    const PdfPageTexts texts = await(extractPdfPageTexts(assetPath(), {0, 2, 5, -1}));
    // Numbers outside 1 to 3 still get an entry. That matters for storing, where a missing entry
    // means "not read" and leaves the page pending.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_TRUE(texts.at(0).isEmpty());
    EXPECT_TRUE(texts.at(5).isEmpty());
    EXPECT_TRUE(texts.at(-1).isEmpty());
    EXPECT_TRUE(texts.at(2).contains(QStringLiteral("Krebs")));
    // Page 3 exists but holds only a picture; its empty text looks the same to the caller as that
    // of a number outside the document.
    EXPECT_TRUE(await(extractPdfPageTexts(assetPath(), {3})).at(3).isEmpty());
}

TEST_F(PdfTextsTest, StoredTextIsTrimmedAndAnExistingRowStays)
{
    // Stands for a row written between the extraction and the storing of a batch.
    exec(QStringLiteral("INSERT INTO pdf_page_texts (page_id, body) VALUES ('p2', 'read before')"));
    const PdfPageTexts texts{{1, QStringLiteral(" \n\t spaced words \r\n ")}, {2, QStringLiteral("new")}};
    const std::vector<PdfTextBatchPage> batch{
        {QStringLiteral("p1"), 1}, {QStringLiteral("p2"), 2}, {QStringLiteral("p3"), 3}};
    const int stored = await(db->transaction([&](SqlTransaction& tx) -> QCoro::Task<int> {
        auto storing = storePdfPageTexts(tx, batch, texts);
        co_return co_await storing;
    }));
    // Counts pages with an entry, not rows written: p1 and p2 make 2, although the insert for p2
    // was ignored.
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(body(QStringLiteral("p1")), QStringLiteral("spaced words"));
    EXPECT_EQ(body(QStringLiteral("p2")), QStringLiteral("read before"));
    // Page 3 had no entry in the map: it was not read, so it stays pending.
    EXPECT_EQ(count(QStringLiteral("pdf_page_texts"), QStringLiteral("page_id = 'p3'")), 0);
    EXPECT_EQ(backlog(), 1);
}

TEST_F(PdfTextsTest, AMissingOrUnreadableFileLeavesNoRowsAndIsTriedAgain)
{
    const QString path = assetPath();
    const QString aside = folder.path() + QStringLiteral("/aside.pdf");
    // Moved aside instead of deleted, so that the same file can come back at the end; the asset
    // row and the pages stay as they are.
    ASSERT_TRUE(QFile::rename(path, aside));
    try {
        await(extractPdfPageTexts(path, {1}));
        ADD_FAILURE() << "a missing file was read";
    } catch (const PdfOpenError& e) {
        EXPECT_EQ(e.failure(), PdfOpenFailure::missing);
    }
    // indexBatch() catches the open failure, so it shows up here only as 0 stored pages.
    EXPECT_EQ(indexBatch(allThree()), 0);
    EXPECT_EQ(count(QStringLiteral("pdf_page_texts")), 0);
    EXPECT_EQ(backlog(), 3);

    // Now the file exists and begins like a PDF but cannot be opened; the outcome for the pages
    // must equal that of a missing file.
    testing::writeBytes(path, "%PDF-1.4 torn off");
    EXPECT_EQ(indexBatch(allThree()), 0);
    EXPECT_EQ(backlog(), 3);

    // Once the file is readable again, a later run reads it.
    QFile::remove(path);
    // QFile::rename does not replace an existing file, so the torn one has to be removed before
    // this.
    ASSERT_TRUE(QFile::rename(aside, path));
    EXPECT_EQ(indexBatch(allThree()), 3);
    EXPECT_EQ(pagesMatching(QStringLiteral("leaves")), QStringList{QStringLiteral("p1")});
    EXPECT_EQ(backlog(), 0);
}

TEST_F(PdfTextsTest, AnEncryptedPdfIsReadWithItsPassword)
{
    if (testing::qpdfTool().isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    const QString path = assetPath();
    const QString plain = folder.path() + QStringLiteral("/plain.pdf");
    // Frees the store's path for the encrypted copy, so the asset and its pages lead to the locked
    // file without any change to their rows.
    ASSERT_TRUE(QFile::rename(path, plain));
    ASSERT_TRUE(testing::encryptPdf(plain, path, QStringLiteral("lecture-42")));
    try {
        await(extractPdfPageTexts(path, {1}));
        ADD_FAILURE() << "an encrypted file was read without its password";
    } catch (const PdfOpenError& e) {
        EXPECT_EQ(e.failure(), PdfOpenFailure::passwordRequired);
        EXPECT_EQ(QString::fromUtf8(e.what()).contains(QStringLiteral("lecture-42")), false);
    }
    EXPECT_EQ(indexBatch(allThree()), 0); // without it the pages wait
    EXPECT_EQ(backlog(), 3);
    // The earlier attempt without a password left no rows, so insert-or-ignore does not get in the
    // way of this one.
    EXPECT_EQ(indexBatch(allThree(), QStringLiteral("lecture-42")), 3);
    EXPECT_EQ(pagesMatching(QStringLiteral("krebs")), QStringList{QStringLiteral("p2")});
}

} // namespace
} // namespace brivane
