// One batch of the PDF text indexer on a real database and real PDFs: batches of 40 pages of one
// file, files taken in asset id order and never mixed, texts landing on the right pages and in
// the full-text table, empty rows for pages read without text, rows written meanwhile kept, and
// files that cannot be read: nothing stored, the asset named so that the run can go on without
// it, read once it is readable again.

#include "app/library/pdf_text_indexer.h"
#include "app/library/tests/pdf_text_index_fixture.h"

#include <functional>

namespace brivane {
namespace {

using testing::await;

class PdfTextIndexerTest : public testing::PdfTextIndexFixture {
protected:
    std::shared_ptr<PdfTextIndexer> indexerWith(PdfTextExtractor extractor = {})
    {
        if (!extractor)
            extractor = [](QString path, std::vector<int> numbers) {
                return extractPdfPageTexts(std::move(path), std::move(numbers));
            };
        return std::make_shared<PdfTextIndexer>(PdfTextIndexServices{db, assets, std::move(extractor)});
    }
    PdfTextBatchOutcome nextBatch(PdfTextIndexer& indexer, QStringList skipped = {})
    {
        return await(indexer.indexNextPdfBatch(std::move(skipped)));
    }
};

TEST_F(PdfTextIndexerTest, ALargePdfIsStoredFortyPagesPerBatchUntilNothingIsLeft)
{
    storePdf(QStringLiteral("lecture"), testing::numberedTexts(QStringLiteral("Thermodynamics"), 120));
    addPdfPages(QStringLiteral("t"), QStringLiteral("lecture"), 1, 120);
    const auto indexer = indexerWith();
    for (int batch = 1; batch <= 3; ++batch) {
        const PdfTextBatchOutcome outcome = nextBatch(*indexer);
        EXPECT_EQ(outcome.storedPages, 40) << "batch " << batch;
        EXPECT_FALSE(outcome.unreadAsset.has_value());
        EXPECT_EQ(storedRows(), 40 * batch);
    }
    const PdfTextBatchOutcome last = nextBatch(*indexer);
    EXPECT_EQ(last.storedPages, 0);
    EXPECT_FALSE(last.unreadAsset.has_value());
    EXPECT_EQ(storedRows(), 120);

    // Every page carries the text of its own page of the file.
    EXPECT_EQ(pagesWithForeignText(), QStringList());
    EXPECT_EQ(body(QStringLiteral("t87")), QStringLiteral("Thermodynamics page 87 end"));
    EXPECT_EQ(pagesMatching(QStringLiteral("thermodynamics")).size(), 120);
    EXPECT_EQ(pagesMatching(QStringLiteral("\"page 120 end\"")), QStringList{QStringLiteral("t120")});
}

TEST_F(PdfTextIndexerTest, BatchesNeverMixTwoPdfsAndTheSmallerAssetIdGoesFirst)
{
    // Stored and added first, but its id sorts last.
    storePdf(QStringLiteral("b-botany"), testing::numberedTexts(QStringLiteral("Botany"), 20));
    storePdf(QStringLiteral("a-algebra"), testing::numberedTexts(QStringLiteral("Algebra"), 30));
    addPdfPages(QStringLiteral("bot"), QStringLiteral("b-botany"), 1, 20);
    addPdfPage(QStringLiteral("bot-unnumbered"), QStringLiteral("b-botany"), SqlValue()); // shows page 1
    addPdfPages(QStringLiteral("alg"), QStringLiteral("a-algebra"), 1, 30);
    const auto indexer = indexerWith();

    // The first 40 pending rows hold 30 algebra pages and 10 botany pages; only algebra's go.
    EXPECT_EQ(nextBatch(*indexer).storedPages, 30);
    EXPECT_EQ(storedRows(QStringLiteral("alg")), 30);
    EXPECT_EQ(storedRows(QStringLiteral("bot")), 0);

    EXPECT_EQ(nextBatch(*indexer).storedPages, 21);
    EXPECT_EQ(storedRows(QStringLiteral("bot")), 21);
    EXPECT_EQ(nextBatch(*indexer).storedPages, 0);

    EXPECT_EQ(pagesWithForeignText(), QStringList());
    EXPECT_EQ(body(QStringLiteral("bot-unnumbered")), QStringLiteral("Botany page 1 end"));
    EXPECT_EQ(pagesMatching(QStringLiteral("algebra")).size(), 30);
    EXPECT_EQ(pagesMatching(QStringLiteral("botany AND \"page 1 end\"")),
              (QStringList{QStringLiteral("bot-unnumbered"), QStringLiteral("bot1")}));
}

TEST_F(PdfTextIndexerTest, PagesReadWithoutTextGetAnEmptyRowAndLeaveTheBacklog)
{
    storePdf(QStringLiteral("mixed"), {QStringLiteral("Optics and lenses"), QString()});
    addPdfPages(QStringLiteral("m"), QStringLiteral("mixed"), 1, 2);
    addPdfPage(QStringLiteral("m-beyond"), QStringLiteral("mixed"), 7); // the file has two pages
    const auto indexer = indexerWith();

    const PdfTextBatchOutcome outcome = nextBatch(*indexer);
    EXPECT_EQ(outcome.storedPages, 3);
    EXPECT_FALSE(outcome.unreadAsset.has_value());
    EXPECT_EQ(body(QStringLiteral("m1")), QStringLiteral("Optics and lenses"));
    EXPECT_EQ(count(QStringLiteral("pdf_page_texts"), QStringLiteral("body = ''")), 2);
    EXPECT_EQ(nextBatch(*indexer).storedPages, 0);
    EXPECT_EQ(pagesMatching(QStringLiteral("lenses")), QStringList{QStringLiteral("m1")});
}

// Reads the texts, then writes a row for page "w2" the way another writer could while the
// batch is being read.
QCoro::Task<PdfPageTexts> readWhileRowIsWritten(std::shared_ptr<AppDatabase> db, QString path, std::vector<int> numbers)
{
    auto reading = extractPdfPageTexts(std::move(path), std::move(numbers));
    PdfPageTexts texts = co_await reading;
    QString sql = QStringLiteral("INSERT INTO pdf_page_texts (page_id, body) VALUES ('w2', 'typed by hand')");
    TableUpdates updates{{QStringLiteral("pdf_page_texts"), UpdateKind::insert}};
    auto writing = db->customStatement(std::move(sql), SqlArgs{}, std::move(updates));
    co_await writing;
    co_return texts;
}

TEST_F(PdfTextIndexerTest, ARowWrittenWhileTheBatchIsReadIsKept)
{
    storePdf(QStringLiteral("waves"), testing::numberedTexts(QStringLiteral("Waves"), 3));
    addPdfPages(QStringLiteral("w"), QStringLiteral("waves"), 1, 3);
    const auto database = db;
    const auto indexer = indexerWith([database](QString path, std::vector<int> numbers) {
        return readWhileRowIsWritten(database, std::move(path), std::move(numbers));
    });

    EXPECT_EQ(nextBatch(*indexer).storedPages, 3);
    EXPECT_EQ(body(QStringLiteral("w1")), QStringLiteral("Waves page 1 end"));
    EXPECT_EQ(body(QStringLiteral("w2")), QStringLiteral("typed by hand"));
    EXPECT_EQ(body(QStringLiteral("w3")), QStringLiteral("Waves page 3 end"));
    EXPECT_EQ(storedRows(), 3);
    EXPECT_EQ(pagesMatching(QStringLiteral("waves")), (QStringList{QStringLiteral("w1"), QStringLiteral("w3")}));
}

// Ways the file of an asset can be unreadable, each with its repair.
enum class Spoil { missing, damaged, outsideDataFolder };

class UnreadablePdfTest : public PdfTextIndexerTest, public ::testing::WithParamInterface<Spoil> {
protected:
    void spoil(const QString& assetId)
    {
        const QString path = assetPath(assetId);
        originalRelativePath =
            scalar(QStringLiteral("SELECT relative_path FROM assets WHERE id = ?"), {assetId}).toText();
        switch (GetParam()) {
        case Spoil::missing:
            ASSERT_TRUE(QFile::rename(path, aside()));
            break;
        case Spoil::damaged: {
            ASSERT_TRUE(QFile::rename(path, aside()));
            QFile torn(path);
            ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
            torn.write("%PDF-1.4 torn off after the header");
            break;
        }
        case Spoil::outsideDataFolder:
            // A row pointing out of the data folder is never followed, even to a good PDF.
            ASSERT_TRUE(QFile::copy(path, folder.path() + QStringLiteral("/outside.pdf")));
            exec(QStringLiteral("UPDATE assets SET relative_path = '../outside.pdf' WHERE id = ?"), {assetId});
            break;
        }
    }
    void repair(const QString& assetId)
    {
        exec(QStringLiteral("UPDATE assets SET relative_path = ? WHERE id = ?"), {originalRelativePath, assetId});
        const QString path = assetPath(assetId);
        if (QFile::exists(aside())) {
            QFile::remove(path);
            ASSERT_TRUE(QFile::rename(aside(), path));
        }
    }
    QString aside() const { return folder.path() + QStringLiteral("/aside.pdf"); }

    QString originalRelativePath;
};

TEST_P(UnreadablePdfTest, StoresNothingNamesTheAssetAndIsReadOnceReadable)
{
    storePdf(QStringLiteral("a-chemistry"), testing::numberedTexts(QStringLiteral("Chemistry"), 3));
    storePdf(QStringLiteral("b-geology"), testing::numberedTexts(QStringLiteral("Geology"), 2));
    addPdfPages(QStringLiteral("chem"), QStringLiteral("a-chemistry"), 1, 3);
    addPdfPages(QStringLiteral("geo"), QStringLiteral("b-geology"), 1, 2);
    spoil(QStringLiteral("a-chemistry"));
    const auto indexer = indexerWith();

    const PdfTextBatchOutcome unread = nextBatch(*indexer);
    EXPECT_EQ(unread.storedPages, 0);
    EXPECT_EQ(unread.unreadAsset, std::optional<QString>(QStringLiteral("a-chemistry")));
    EXPECT_EQ(storedRows(), 0); // no empty rows: the text is not given up on

    // Passed over, the unreadable file does not hold up the next one.
    const PdfTextBatchOutcome next = nextBatch(*indexer, {QStringLiteral("a-chemistry")});
    EXPECT_EQ(next.storedPages, 2);
    EXPECT_FALSE(next.unreadAsset.has_value());
    EXPECT_EQ(storedRows(QStringLiteral("geo")), 2);
    const PdfTextBatchOutcome done = nextBatch(*indexer, {QStringLiteral("a-chemistry")});
    EXPECT_EQ(done.storedPages, 0);
    EXPECT_FALSE(done.unreadAsset.has_value());

    repair(QStringLiteral("a-chemistry"));
    EXPECT_EQ(nextBatch(*indexer).storedPages, 3);
    EXPECT_EQ(pagesMatching(QStringLiteral("chemistry")),
              (QStringList{QStringLiteral("chem1"), QStringLiteral("chem2"), QStringLiteral("chem3")}));
    EXPECT_EQ(pagesWithForeignText(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadablePdfTest,
                         ::testing::Values(Spoil::missing, Spoil::damaged, Spoil::outsideDataFolder),
                         [](const ::testing::TestParamInfo<Spoil>& info) {
                             switch (info.param) {
                             case Spoil::missing:
                                 return "Missing";
                             case Spoil::damaged:
                                 return "Damaged";
                             case Spoil::outsideDataFolder:
                                 return "OutsideDataFolder";
                             }
                             return "Unknown";
                         });

TEST_F(PdfTextIndexerTest, AFailingExtractionStoresNothingAndIsNotAnError)
{
    storePdf(QStringLiteral("optics"), testing::numberedTexts(QStringLiteral("Optics"), 2));
    addPdfPages(QStringLiteral("o"), QStringLiteral("optics"), 1, 2);
    const auto indexer = indexerWith(
        [](QString, std::vector<int>) -> QCoro::Task<PdfPageTexts> { throw std::runtime_error("engine worker gone"); });
    const PdfTextBatchOutcome outcome = nextBatch(*indexer);
    EXPECT_EQ(outcome.storedPages, 0);
    EXPECT_EQ(outcome.unreadAsset, std::optional<QString>(QStringLiteral("optics")));
    EXPECT_EQ(storedRows(), 0);
}

} // namespace
} // namespace brivane
