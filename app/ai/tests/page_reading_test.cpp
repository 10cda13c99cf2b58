// Reading page texts with the online AI: the reply parser, the "scan" request and its failures,
// the store of trimmed texts, and the editor's whole run in batches under its progress dialog.

#include "app/ai/ai_providers.h"
#include "app/ai/page_reading.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/privacy_settings.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

namespace brivane {
namespace {

using testing::await;
using testing::FakeHttpServer;
using testing::HttpRequest;
using testing::HttpResponse;
using Json = nlohmann::ordered_json;

// The client is a real one; only its address, token and waiting are replaced. The last argument
// takes a duration and completes at once, so any pause the service asks for costs no test time.
std::shared_ptr<AiGenerationService> serviceFor(const QString& base)
{
    AiClientConfig config;
    config.baseUrl = base;
    config.tokenGetter = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:test"); };
    return std::make_shared<AiGenerationService>(std::make_shared<AiClient>(std::move(config)), AiModelPair{},
                                                 [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
}

// The text is placed at candidates[0].content.parts[0].text, and dump() escapes it. A page reply
// is therefore JSON carried as a string inside JSON, and is decoded in two stages.
HttpResponse answerText(const std::string& text)
{
    // Json::array is spelled out because nlohmann may read a brace list with a single Json inside
    // as a copy of that value rather than as an array of one.
    const Json body{{"candidates",
                     Json::array({Json{{"content", Json{{"parts", Json::array({Json{{"text", text}}})}}},
                                       {"finishReason", "STOP"}}})}};
    return HttpResponse{200, {{"content-type", "application/json"}}, QByteArray::fromStdString(body.dump()), false};
}

// The body is the same for every status, so a test that expects different failures from two calls
// depends on the HTTP status alone.
HttpResponse failing(int status)
{
    return HttpResponse{
        status, {{"content-type", "application/json"}}, R"({"error":{"status":"X","message":"no"}})", false};
}

// Json is the ordered variant here: objects keep the order in which the client wrote their keys,
// and comparing two objects takes that order into account.
Json sentRequest(const HttpRequest& request)
{
    return Json::parse(request.body.toStdString());
}

// The pictures of a request's inline parts, decoded.
QStringList sentPictures(const HttpRequest& request)
{
    QStringList pictures;
    const Json sent = sentRequest(request);
    // The labels and the closing instruction are parts without inlineData. The contains() check
    // has to come first, because operator[] on a const Json must not be given a key that is
    // absent.
    for (const Json& part : sent["request"]["contents"][0]["parts"])
        if (part.contains("inlineData"))
            pictures.append(QString::fromLatin1(
                QByteArray::fromBase64(QByteArray::fromStdString(part["inlineData"]["data"].get<std::string>()))));
    return pictures;
}

// The number of entries must equal the number of images, since a text is matched to its picture
// only by position. A single entry that isn't a string is tolerated and becomes an empty text, so
// the others keep their places. Spaces are left alone at this stage.
TEST(PageTextsReply, ReadsOneTextPerImageAndRejectsOtherShapes)
{
    struct Case {
        const char* reply;
        int images;
        std::optional<QStringList> texts; // none: a format error
        // Compared with what() of the exception; null where the wording isn't checked.
        const char* error;
    };
    // Two images with ["a", 7] give "a" and "", while ["a"] or ["a", "b", "c"] for the same two
    // images is refused as a whole. An empty list is valid only because zero images were asked
    // for.
    const Case cases[] = {
        {R"({"pages": ["a", 7]})", 2, QStringList{"a", ""}, nullptr},
        {R"({"pages": ["  x  ", null, {"t": 1}]})", 3, QStringList{"  x  ", "", ""}, nullptr},
        {R"({"pages": []})", 0, QStringList{}, nullptr},
        {R"({"pages": ["a"]})", 2, std::nullopt, "pages"},
        {R"({"pages": ["a", "b", "c"]})", 2, std::nullopt, "pages"},
        {R"({"pages": "a"})", 1, std::nullopt, "pages"},
        {R"({"texts": ["a"]})", 1, std::nullopt, "pages"},
        {R"(["a"])", 1, std::nullopt, "pages"},
        {"not json", 1, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        if (c.texts) {
            EXPECT_EQ(parsePageTextsResponse(QString::fromUtf8(c.reply), c.images), *c.texts);
            continue;
        }
        // Only ReplyFormatError is caught, so a JSON library exception escaping from the "not
        // json" case would fail the test.
        try {
            (void)parsePageTextsResponse(QString::fromUtf8(c.reply), c.images);
            // Records the failure without leaving the function, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ReplyFormatError& error) {
            // EXPECT_STREQ treats a null pointer as different from any string, so the case without
            // a fixed message must skip the comparison.
            if (c.error) {
                EXPECT_STREQ(error.what(), c.error);
            }
        }
    }
}

TEST(PageTextsRequest, SendsNumberedPicturesForAScan)
{
    FakeHttpServer server;
    server.handler = [](const HttpRequest&) { return answerText(R"({"pages": ["one", "two"]})"); };
    const QStringList texts =
        await(transcribePageImagesWithAi(serviceFor(server.origin(QStringLiteral("127.0.0.1"))),
                                         {QByteArray("first"), QByteArray("second")}, QStringLiteral("it")));
    EXPECT_EQ(texts, (QStringList{"one", "two"}));
    // A fatal check, because the next line indexes the first request. One request is enough here,
    // as the first answer has the right number of pages.
    ASSERT_EQ(server.requests.size(), 1);
    const Json sent = sentRequest(server.requests[0]);
    EXPECT_EQ(sent["purpose"], "scan");
    EXPECT_EQ(sent["request"]["generationConfig"]["maxOutputTokens"], 12000);
    EXPECT_EQ(sent["request"]["generationConfig"]["responseJsonSchema"]["required"], Json::array({"pages"}));
    EXPECT_TRUE(sent["request"]["systemInstruction"]["parts"][0]["text"].get<std::string>().starts_with(
        "Trascrivi il testo di ogni immagine"));
    const Json parts = sent["request"]["contents"][0]["parts"];
    // Two pictures make 2 * 2 + 1 = 5 parts: a label before each picture, then one closing
    // instruction.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0], (Json{{"text", "Immagine 1:"}}));
    // "Zmlyc3Q=" is the base64 form of "first". mimeType has to stand before data in the expected
    // object too, because ordered objects with swapped keys compare as unequal.
    EXPECT_EQ(parts[1], (Json{{"inlineData", {{"mimeType", "image/jpeg"}, {"data", "Zmlyc3Q="}}}}));
    EXPECT_EQ(parts[2], (Json{{"text", "Immagine 2:"}}));
    // Both the picture count and the language code passed by the caller are written into this
    // sentence.
    EXPECT_EQ(parts[4]["text"],
              "Trascrivi le 2 immagini. Lingua dell'app: it (usala solo se un'immagine non ha "
              "testo riconoscibile).");
}

// Whatever goes wrong below, an HTTP status or a reply the parser rejects, must reach the caller
// as a PageReadException with a matching reason; another exception type would escape the catch and
// fail the test.
TEST(PageTextsRequest, FailuresBecomePageReadFailures)
{
    struct Case {
        const char* name;
        std::function<HttpResponse()> reply;
        PageReadFailure failure;
    };
    // The last case sends two pictures and always gets one text back. Since the server answers
    // each request alike, trying another model can't help, and the run ends as invalidResponse.
    const Case cases[] = {
        {"quota", [] { return failing(429); }, PageReadFailure::quota},
        {"busy", [] { return failing(503); }, PageReadFailure::busy},
        {"refused key", [] { return failing(401); }, PageReadFailure::notConfigured},
        {"wrong count on every model", [] { return answerText(R"({"pages": ["only one"]})"); },
         PageReadFailure::invalidResponse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case. Its handler refers to the loop's current case, which
        // outlives it.
        FakeHttpServer server;
        server.handler = [&c](const HttpRequest&) { return c.reply(); };
        try {
            await(transcribePageImagesWithAi(serviceFor(server.origin(QStringLiteral("127.0.0.1"))),
                                             {QByteArray("a"), QByteArray("b")}, QStringLiteral("en")));
            ADD_FAILURE() << "no failure";
        } catch (const PageReadException& error) {
            EXPECT_EQ(error.failure(), c.failure);
        }
    }
}

// A notebook "n" of photo pages "p0"..; the renderer gives each asked page a picture whose bytes
// name it, and the fake server answers each picture with "  words of <name>  ".
class PageReadingTest : public testing::DatabaseTest {
protected:
    // Order matters: the handler and the renderer are assigned before makeContainer, which hands
    // the renderer and the server's address to the providers. The snack bar host is created
    // afterwards, so this first container gets it by hand.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n', 'N', 0, 0)"));
        // The hook runs before the answer is built, so a test can look at the progress dialog, or
        // press its button, while a batch is still waiting. A page in blank still gets an entry,
        // made only of whitespace, which keeps the reply's count correct.
        server.handler = [this](const HttpRequest& request) {
            if (onRequest)
                onRequest(int(server.requests.size()));
            const QStringList pictures = sentPictures(request);
            if (!failOn.isEmpty() && pictures.contains(failOn))
                return failing(429);
            Json pages = Json::array();
            for (const QString& picture : pictures)
                pages.push_back(blank.contains(picture) ? std::string(" \n ")
                                                        : ("  words of " + picture + "  ").toStdString());
            return answerText(Json{{"pages", pages}}.dump());
        };
        // Page numbers start at 1 and ids at 0: "p6" becomes number 7, and its picture holds the
        // bytes "p6" again.
        renderer = [](QString, QSet<QString> ids, int maxPages) -> QCoro::Task<QList<PageReadPicture>> {
            QList<int> numbers;
            for (const QString& id : ids)
                numbers.append(id.mid(1).toInt() + 1);
            // A QSet has no defined order, so without sorting the batches would differ between
            // runs. Sorting numbers rather than ids also keeps p10 after p9.
            std::sort(numbers.begin(), numbers.end());
            QList<PageReadPicture> pictures;
            for (int number : numbers)
                if (pictures.size() < maxPages)
                    pictures.append({number, QStringLiteral("p%1").arg(number - 1).toLatin1()});
            co_return pictures;
        };
        makeContainer(AgeBand::adult, true);
        window.resize(800, 600);
        // The tests compare whole English sentences, so the language is fixed here.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        snacks = new SnackBarHost(&window);
        container->read(scaffoldMessengerProvider)->host = snacks;
        screen = new QWidget(&window);
        window.show();
    }
    // The container holds the database through an override, so it is released before the base
    // fixture finishes. Deleting screen by hand also removes it from its parent window, which then
    // won't delete it a second time.
    void TearDown() override
    {
        delete screen;
        container.reset();
        DatabaseTest::TearDown();
    }

    // May be called again within a test: the previous container is destroyed and the new one needs
    // the snack bar host attached again. On the call from SetUp snacks is still null. Without
    // withServer the AI service provider keeps its own default.
    void makeContainer(std::optional<AgeBand> band, bool withServer)
    {
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db), pageReadRendererProvider.overrideWithValue(renderer),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
            initialAgeBandProvider.overrideWithValue(band)};
        if (withServer)
            overrides.push_back(
                aiGenerationServiceProvider.overrideWithValue(serviceFor(server.origin(QStringLiteral("127.0.0.1")))));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        if (snacks)
            container->read(scaffoldMessengerProvider)->host = snacks;
    }
    // Ids begin at p0 on each call and must match the page index, because the renderer works out
    // the page number from the id.
    void addPhotoPages(int count)
    {
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral(
                     "INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, 'n', ?, 'image')"),
                 {QStringLiteral("p%1").arg(i), i});
    }
    void run() { await(recognizeNotebookTextWithAi(screen, container.get(), QStringLiteral("n"))); }
    QString message() const { return snacks->currentMessage(); }
    qint64 count(const QString& sql) { return scalar(sql).toInteger(); }
    // Returns null when no such dialog is showing; one that exists but is hidden doesn't count.
    static PageReadProgressDialog* progressDialog()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<PageReadProgressDialog*>(top); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    std::vector<NotebookPage> needing()
    {
        return await(pagesNeedingReading(container->read(aiPageReaderProvider)->sources, QStringLiteral("n")));
    }

    FakeHttpServer server;
    std::function<void(int request)> onRequest;
    QString failOn; // every request with this picture is answered 429
    QStringList blank;
    PageReadRenderer renderer;
    std::shared_ptr<testing::RecordingErrorReporter> reporter = std::make_shared<testing::RecordingErrorReporter>();
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    QWidget* screen = nullptr;
    // Owned by window; null until SetUp has built the first container.
    SnackBarHost* snacks = nullptr;
};

// 14 pages split into 6 + 6 + 2, hence three requests.
TEST_F(PageReadingTest, FourteenPagesAreReadInBatchesOfSix)
{
    addPhotoPages(14);
    QStringList progress;
    // Runs while a request is open, so each label counts only the batches finished earlier: 0, 6,
    // then 12. "14 of 14" can't appear in the list, as no request follows the last batch.
    onRequest = [&progress](int) {
        if (PageReadProgressDialog* dialog = progressDialog())
            progress.append(dialog->label()->text());
    };
    run();

    ASSERT_EQ(server.requests.size(), 3) << message().toStdString() << reporter->reports->join("|").toStdString();
    EXPECT_EQ(sentPictures(server.requests[0]), (QStringList{"p0", "p1", "p2", "p3", "p4", "p5"}));
    EXPECT_EQ(sentPictures(server.requests[1]).size(), 6);
    EXPECT_EQ(sentPictures(server.requests[2]), (QStringList{"p12", "p13"}));
    EXPECT_EQ(progress, (QStringList{"Pages read: 0 of 14", "Pages read: 6 of 14", "Pages read: 12 of 14"}));
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_EQ(message(), QStringLiteral("Text read from 14 pages: search can find it."));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pdf_page_texts")), 14);
    // The server answered "  words of p13  ", so this also shows that the text is trimmed before
    // it is stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT body FROM pdf_page_texts WHERE page_id = 'p13'")).toText(),
              QStringLiteral("words of p13"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pdf_text_fts WHERE pdf_text_fts MATCH 'words'")), 14);
    EXPECT_TRUE(needing().empty());

    // A second run finds nothing new and sends nothing.
    snacks->clear();
    run();
    // The server's list keeps growing over both runs, so an unchanged 3 means the second one sent
    // nothing.
    EXPECT_EQ(server.requests.size(), 3);
    EXPECT_EQ(message(), QStringLiteral("There are no new pages to read."));
}

TEST_F(PageReadingTest, AFailedBatchKeepsWhatWasReadAndSaysBoth)
{
    addPhotoPages(14);
    // p6 opens the second batch. The first, p0 to p5, is already stored by then, and the third is
    // never sent.
    failOn = QStringLiteral("p6");
    run();
    EXPECT_EQ(server.requests.size(), 3); // the batch tried on both models
    EXPECT_EQ(message(),
              QStringLiteral("Text read from 6 pages: search can find it. You've reached the online AI "
                             "request limit. Try again later."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pdf_page_texts")), 6);
    // 14 - 6 = 8: p6 to p13 stay available for a later run.
    EXPECT_EQ(needing().size(), 8u);
}

TEST_F(PageReadingTest, CancellingStopsBeforeTheNextBatch)
{
    addPhotoPages(14);
    // The click arrives while the first batch is in flight. Its six texts are still stored, and
    // the message reports them without any error.
    onRequest = [](int) {
        if (PageReadProgressDialog* dialog = progressDialog())
            dialog->cancelButton()->click();
    };
    run();
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pdf_page_texts")), 6);
    EXPECT_EQ(message(), QStringLiteral("Text read from 6 pages: search can find it."));
}

TEST_F(PageReadingTest, ABlankTranscriptionLeavesThePageNeedingText)
{
    addPhotoPages(2);
    blank = {QStringLiteral("p1")};
    run();
    // Qt treats a null and an empty QString as equal, so this only requires that no text came
    // back.
    EXPECT_EQ(scalar(QStringLiteral("SELECT body FROM pdf_page_texts WHERE page_id = 'p1'")).toText(), QString());
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(needing().size(), 1u);
    EXPECT_EQ(needing().front().id, QStringLiteral("p1"));
}

TEST_F(PageReadingTest, StoringReplacesThePageTextAndItsSearchEntry)
{
    addPhotoPages(1);
    await(storePageText(*db, QStringLiteral("p0"), QStringLiteral("mitochondria")));
    await(storePageText(*db, QStringLiteral("p0"), QStringLiteral("ribosome")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pdf_page_texts")), 1);
    // The old word must be gone from the index as well, or search would still find the page by
    // text it no longer has.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pdf_text_fts WHERE pdf_text_fts MATCH 'mitochondria'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pdf_text_fts WHERE pdf_text_fts MATCH 'ribosome'")), 1);
    // A page deleted while it was read gets no row.
    await(storePageText(*db, QStringLiteral("gone"), QStringLiteral("text")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pdf_page_texts WHERE page_id = 'gone'")), 0);
}

// The refused cases have three unread pages each, so their message can't come from a lack of work.
TEST_F(PageReadingTest, RunsThatSendNothing)
{
    struct Case {
        const char* name;
        std::optional<AgeBand> band;
        bool withServer;
        int pages;
        QString message;
    };
    const Case cases[] = {
        {"minor", AgeBand::minor, true, 3, "The online AI is only for people aged 18 and over."},
        {"no age band", std::nullopt, true, 3, "The online AI is only for people aged 18 and over."},
        {"no server", AgeBand::adult, false, 3, "Reading with AI isn't available in this version."},
        {"nothing to read", AgeBand::adult, true, 0, "There are no new pages to read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // addPhotoPages reuses the same ids, so the previous case's rows go first.
        exec(QStringLiteral("DELETE FROM pages"));
        addPhotoPages(c.pages);
        makeContainer(c.band, c.withServer);
        // The first two cases expect the same sentence; a message left over from one could
        // otherwise pass for the other's.
        snacks->clear();
        run();
        EXPECT_EQ(message(), c.message);
        // One server serves the whole table, so this covers the earlier cases as well as the
        // current one.
        EXPECT_TRUE(server.requests.isEmpty());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pdf_page_texts")), 0);
    }
}

} // namespace
} // namespace brivane
