// The Drive conversion against a fake Drive on loopback: 127.0.0.1 plays the API host,
// 127.0.0.2 the documents host, 127.0.0.3 the content host (domain "0.3") and 127.0.0.4 a host
// nobody should ever talk to. Each test checks what reached which host, and with which token.

#include "app/pages/import/internal/drive_http.h"
#include "app/pages/import/office_converter.h"
#include "platform/net/http_client.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;
using testing::FakeHttpServer;
using testing::HttpRequest;
using testing::HttpResponse;

const QByteArray kPdf = "%PDF-1.4\n% a converted document\n%%EOF\n";
// One FakeHttpServer serves all four addresses, so request.host() is what tells the roles apart in
// the checks.
const QString kApi = QStringLiteral("127.0.0.1");
const QString kDocs = QStringLiteral("127.0.0.2");
const QString kContent = QStringLiteral("127.0.0.3");
const QString kEvil = QStringLiteral("127.0.0.4");

HttpResponse json(int status, const QByteArray& body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, body};
}

// The location goes out exactly as given, so it may be relative: "/elsewhere.pdf" leads back to
// whichever host sent the redirect.
HttpResponse redirect(const QString& location)
{
    return HttpResponse{302, {{"Location", location.toUtf8()}}, {}};
}

// Runs real conversions against the fake server. A test sets `script` to bend single steps and the
// two tokens to steer sign-in, then reads server.requests and tokenCalls to see what the converter
// did.
class OfficeConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.listening());
        // Only the temp folder itself is made here. The "conversions" folder below it, where the
        // finished PDF is expected, is left to the code under test.
        temp = folder.path() + QStringLiteral("/tmp");
        QDir().mkpath(temp);
        source = folder.path() + QStringLiteral("/Notes.docx");
        // The space after \x04 matters: a hex escape swallows every hex digit that follows, so an
        // "a" directly behind it would become part of the byte.
        writeFile(source, "PK\x03\x04 a word document");
        // The handler looks up `script` on each request, so a test can replace the script between
        // conversions without touching the server.
        server.handler = [this](const HttpRequest& request) { return answer(request); };
        DriveConversionAccess access{
            QUrl(server.origin(kApi)), kDocs, QStringLiteral("0.3"),
            [this](bool interactive, bool forceRefresh) -> QCoro::Task<std::optional<QString>> {
                // A QCoro task starts running at the call and this body never suspends, so the
                // entry is recorded before the caller awaits the token.
                tokenCalls.append({interactive, forceRefresh});
                // freshToken is empty unless a test sets it, so by default a forced refresh yields
                // no token.
                std::optional<QString> answer = forceRefresh ? freshToken : firstToken;
                co_return answer;
            }};
        const QString tempPath = temp;
        converter = std::make_shared<OfficeConverter>(access, [tempPath] { return tempPath; });
    }

    // The return type must stay void because ASSERT_TRUE returns from the function on failure.
    // That leaves this helper only; the caller carries on.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The Drive of a successful conversion; `script` answers first when it has an answer.
    HttpResponse answer(const HttpRequest& request)
    {
        // A script returns nullopt for requests it does not care about, and those fall through to
        // the normal answers. A test therefore spells out just the step it changes.
        if (script)
            if (std::optional<HttpResponse> scripted = script(request))
                return *scripted;
        const QString path = request.path();
        // Start and upload share one path and differ by method. The Location returned here carries
        // upload_id=U1, which lets a test prove that the PUT went to the announced address.
        if (request.method == "POST" && path == QStringLiteral("/upload/drive/v3/files"))
            return HttpResponse{
                200,
                {{"Location",
                  (server.origin(kApi) + "/upload/drive/v3/files?uploadType=resumable&upload_id=U1").toUtf8()}},
                {}};
        if (request.method == "PUT" && path == QStringLiteral("/upload/drive/v3/files"))
            return json(200, R"({"id":"file-1"})");
        if (request.method == "GET" && path == QStringLiteral("/drive/v3/files/file-1/export"))
            return HttpResponse{200, {{"Content-Type", "application/pdf"}}, kPdf};
        if (request.method == "DELETE" && path == QStringLiteral("/drive/v3/files/file-1"))
            return HttpResponse{204, {}, {}};
        // A request the fake does not expect gets a 404 with a Drive-style error body, so a wrong
        // path surfaces as a failed step instead of passing silently.
        return json(404, R"({"error":{"status":"NOT_FOUND"}})");
    }

    // The display name and the type are passed apart from the source path, so a test can combine a
    // name with a type that does not match its extension.
    QString convert(const QString& name = QStringLiteral("Notes.docx"),
                    ConvertibleType type = *convertibleTypeForExtension(QStringLiteral("docx")))
    {
        return await(convertOfficeFileToPdf(converter, source, name, type));
    }
    // Returns nullopt when the conversion succeeds, so callers assert has_value() before looking
    // inside. An exception of another type is not caught and fails the test.
    std::optional<DocumentConversionException>
    failureOf(const QString& name = QStringLiteral("Notes.docx"),
              ConvertibleType type = *convertibleTypeForExtension(QStringLiteral("docx")))
    {
        try {
            convert(name, type);
        } catch (const DocumentConversionException& e) {
            return e;
        }
        return std::nullopt;
    }

    // Hosts are listed in order of arrival with repeats kept, so a comparison checks the route as
    // well as the set of hosts.
    QStringList hostsReached() const
    {
        QStringList hosts;
        for (const HttpRequest& request : server.requests)
            hosts << request.host();
        return hosts;
    }
    // The token may only ever reach the API host and the documents host.
    void expectTokenStayedHome() const
    {
        // Covers the requests recorded since the list was last cleared; a test that runs several
        // conversions clears it before each one.
        for (const HttpRequest& request : server.requests)
            if (request.has("authorization")) {
                EXPECT_TRUE(request.host() == kApi || request.host() == kDocs)
                    << "token sent to " << request.host().toStdString() << " " << request.target.toStdString();
            }
        // Contact with this host is a failure in itself, even when no token was sent along.
        EXPECT_FALSE(hostsReached().contains(kEvil));
    }
    int countOf(const QByteArray& method) const
    {
        int n = 0;
        for (const HttpRequest& request : server.requests)
            n += request.method == method ? 1 : 0;
        return n;
    }
    // Hidden files are included because entryList would otherwise skip a partial file with a
    // leading dot. A folder that was never created gives an empty list too, so early failures also
    // count as leaving nothing.
    QStringList conversionsLeft() const
    {
        return QDir(temp + QStringLiteral("/conversions")).entryList(QDir::Files | QDir::Hidden);
    }

    // Members are destroyed in reverse order: the fixture lets go of the converter first, before
    // the tokens and call list its callback uses, and the folder goes last.
    QTemporaryDir folder;
    QString temp;
    QString source;
    FakeHttpServer server;
    std::function<std::optional<HttpResponse>(const HttpRequest&)> script;
    // An empty value plays a sign-in that gave no token; the conversion then ends as cancelled.
    std::optional<QString> firstToken = QStringLiteral("token-1");
    std::optional<QString> freshToken;
    // Each pair is {interactive, forceRefresh}: {true, false} is the first request for a token,
    // {false, true} the silent refresh after a 401.
    QList<std::pair<bool, bool>> tokenCalls;
    std::shared_ptr<OfficeConverter> converter;
};

TEST_F(OfficeConverterTest, ConvertsThroughResumableUploadExportAndDelete)
{
    const QString pdf = convert();

    // ASSERT rather than EXPECT, because the lines below index requests 0 to 3 and would read past
    // a shorter list.
    ASSERT_EQ(server.requests.size(), 4);
    // This is a reference into server.requests, valid only while the list is unchanged. The
    // conversion has ended by now, so no further request is appended.
    const HttpRequest& start = server.requests[0];
    EXPECT_EQ(start.method, "POST");
    EXPECT_EQ(start.path(), QStringLiteral("/upload/drive/v3/files"));
    EXPECT_EQ(start.query().queryItemValue(QStringLiteral("uploadType")), QStringLiteral("resumable"));
    EXPECT_EQ(start.query().queryItemValue(QStringLiteral("fields")), QStringLiteral("id"));
    EXPECT_EQ(start.header("x-upload-content-type"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    // For the fixture's file this is "20": four signature bytes plus sixteen characters of text.
    EXPECT_EQ(start.header("x-upload-content-length"), QByteArray::number(QFileInfo(source).size()));
    EXPECT_EQ(start.header("content-type"), "application/json; charset=UTF-8");
    // The whole body is compared as text, so the order of the keys counts. The middle dot takes
    // two bytes in UTF-8, which is why the content-length check further down uses the size of the
    // byte array and not a character count.
    EXPECT_EQ(QString::fromUtf8(start.body),
              QStringLiteral(R"({"name":"Brivane · Notes.docx","mimeType":"application/vnd.google-apps.document",)"
                             R"("appProperties":{"brivane":"conversion"}})"));

    const HttpRequest& upload = server.requests[1];
    EXPECT_EQ(upload.method, "PUT");
    // U1 appears only in the fake's Location header, so finding it here shows that the announced
    // address was used and not one built by the converter.
    EXPECT_EQ(upload.query().queryItemValue(QStringLiteral("upload_id")), QStringLiteral("U1"));
    EXPECT_EQ(upload.header("content-type"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    EXPECT_EQ(upload.body, QByteArray("PK\x03\x04 a word document"));

    EXPECT_EQ(server.requests[2].method, "GET");
    EXPECT_EQ(server.requests[2].path(), QStringLiteral("/drive/v3/files/file-1/export"));
    EXPECT_EQ(server.requests[2].query().queryItemValue(QStringLiteral("mimeType")), QStringLiteral("application/pdf"));
    EXPECT_EQ(server.requests[3].method, "DELETE");
    EXPECT_EQ(server.requests[3].path(), QStringLiteral("/drive/v3/files/file-1"));
    for (const HttpRequest& request : server.requests) {
        EXPECT_EQ(request.host(), kApi);
        EXPECT_EQ(request.header("authorization"), "Bearer token-1");
    }
    // The upload's length is announced before its bytes; bodiless requests announce none.
    EXPECT_EQ(start.header("content-length"), QByteArray::number(start.body.size()));
    EXPECT_EQ(upload.header("content-length"), QByteArray::number(QFileInfo(source).size()));
    EXPECT_FALSE(server.requests[2].has("content-length"));
    EXPECT_FALSE(server.requests[3].has("content-length"));

    EXPECT_EQ(QFileInfo(pdf).absolutePath(), temp + QStringLiteral("/conversions"));
    // The file name is made of two numbers only; nothing of the document's own name ends up in it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+-\\d+\\.pdf$")).match(QFileInfo(pdf).fileName()).hasMatch());
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), kPdf);
    // Four requests but one token call: the token is fetched once and reused for the whole
    // conversion.
    EXPECT_EQ(tokenCalls, (QList<std::pair<bool, bool>>{{true, false}}));
    EXPECT_TRUE(QFile::exists(source));
}

TEST_F(OfficeConverterTest, LargeExportTakesTheExportLinkAndTheContentHostNeverSeesTheToken)
{
    // Follows the detour for a big file: the export answers 403, the file's metadata gives a link
    // on the documents host, and that link redirects to the content host, which delivers the PDF.
    script = [this](const HttpRequest& request) -> std::optional<HttpResponse> {
        if (request.path() == QStringLiteral("/drive/v3/files/file-1/export"))
            return json(403, R"({"error":{"errors":[{"reason":"exportSizeLimitExceeded"}],"code":403}})");
        // The method has to be checked because the closing DELETE uses the same path and must fall
        // through to the default 204.
        if (request.method == "GET" && request.path() == QStringLiteral("/drive/v3/files/file-1")) {
            EXPECT_EQ(request.query().queryItemValue(QStringLiteral("fields")), QStringLiteral("exportLinks"));
            const QString link =
                server.origin(kDocs) + QStringLiteral("/feeds/download/big?id=file-1&exportFormat=pdf");
            return json(200, R"({"exportLinks":{"application/pdf":")" + link.toUtf8() + R"("}})");
        }
        if (request.host() == kDocs)
            return redirect(server.origin(kContent) + QStringLiteral("/content/big.pdf"));
        if (request.host() == kContent)
            return HttpResponse{200, {}, kPdf};
        return std::nullopt;
    };
    const QString pdf = convert();

    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), kPdf);
    // The four API calls are start, upload, refused export and link lookup. Then come the link,
    // the redirect target and the DELETE, so indexes 4 and 5 below are the documents host and the
    // content host.
    EXPECT_EQ(hostsReached(), (QStringList{kApi, kApi, kApi, kApi, kDocs, kContent, kApi}));
    EXPECT_EQ(server.requests[4].header("authorization"), "Bearer token-1");
    EXPECT_FALSE(server.requests[5].has("authorization"));
    EXPECT_EQ(server.requests.last().method, "DELETE");
    expectTokenStayedHome();
}

// Each case breaks one step; the conversion fails as given, no stranger is contacted, the token
// stays with the two hosts allowed to see it, no partial PDF is left and an uploaded file is
// deleted from the Drive again.
TEST_F(OfficeConverterTest, RefusedRedirectsLinksAndAnswers)
{
    // `uploaded` says whether the converter learnt a file id before the failure, and so whether
    // exactly one DELETE or none is expected.
    struct Case {
        const char* name;
        std::function<std::optional<HttpResponse>(const HttpRequest&)> script;
        ConversionFailure failure;
        QString detail;
        bool uploaded;
    };
    const auto exportPath = QStringLiteral("/drive/v3/files/file-1/export");
    // Path and link are captured by value because the returned script runs long after this call is
    // over.
    const auto tooBigThenLink = [this, exportPath](QString link) {
        return [this, exportPath, link](const HttpRequest& request) -> std::optional<HttpResponse> {
            if (request.path() == exportPath)
                return json(403, R"({"error":{"errors":[{"reason":"exportSizeLimitExceeded"}]}})");
            if (request.method == "GET" && request.path() == QStringLiteral("/drive/v3/files/file-1"))
                return json(200, R"({"exportLinks":{"application/pdf":")" + link.toUtf8() + R"("}})");
            return std::nullopt;
        };
    };
    const auto exportAnswers = [exportPath](HttpResponse response) {
        return [exportPath, response](const HttpRequest& request) -> std::optional<HttpResponse> {
            if (request.path() == exportPath && request.host() == QStringLiteral("127.0.0.1"))
                return response;
            return std::nullopt;
        };
    };
    // The link cases show that host and scheme both count: the content host is a valid redirect
    // target but not a valid export link, and ftp is refused even on the documents host. A refused
    // link ends as tooLarge, since the size limit is what made the link necessary.
    const std::vector<Case> cases{
        {"export link on another host", tooBigThenLink(server.origin(kEvil) + "/feeds/download"),
         ConversionFailure::tooLarge, QStringLiteral("export link"), true},
        {"export link on the content host", tooBigThenLink(server.origin(kContent) + "/x.pdf"),
         ConversionFailure::tooLarge, QStringLiteral("export link"), true},
        {"export link with another scheme", tooBigThenLink(QStringLiteral("ftp://127.0.0.2/x.pdf")),
         ConversionFailure::tooLarge, QStringLiteral("export link"), true},
        {"no export link",
         [exportPath](const HttpRequest& request) -> std::optional<HttpResponse> {
             if (request.path() == exportPath)
                 return json(403, R"({"error":{"errors":[{"reason":"exportSizeLimitExceeded"}]}})");
             // The lookup succeeds but has no PDF entry, and that fails in the same way as a link
             // that was refused.
             if (request.method == "GET" && request.path() == QStringLiteral("/drive/v3/files/file-1"))
                 return json(200, R"({"exportLinks":{}})");
             return std::nullopt;
         },
         ConversionFailure::tooLarge, QStringLiteral("export link"), true},
        {"download redirected to another host", exportAnswers(redirect(server.origin(kEvil) + "/a.pdf")),
         ConversionFailure::failed, QStringLiteral("redirect"), true},
        {"download redirected back to the API host", exportAnswers(redirect(QStringLiteral("/elsewhere.pdf"))),
         ConversionFailure::failed, QStringLiteral("redirect"), true},
        {"redirect without location", exportAnswers(HttpResponse{302, {}, {}}), ConversionFailure::failed,
         QStringLiteral("redirect"), true},
        {"two redirects",
         [this, exportPath](const HttpRequest& request) -> std::optional<HttpResponse> {
             if (request.path() == exportPath)
                 return redirect(server.origin(kContent) + "/one.pdf");
             // The first hop to the content host is allowed; the second is not followed. Its 302
             // is reported as a plain status, hence the detail "HTTP 302" where a refused first
             // hop says "redirect".
             if (request.host() == kContent)
                 return redirect(server.origin(kContent) + "/two.pdf");
             return std::nullopt;
         },
         ConversionFailure::failed, QStringLiteral("HTTP 302"), true},
        {"download is a web page", exportAnswers(HttpResponse{200, {}, "<!DOCTYPE html><html>sign in</html>"}),
         ConversionFailure::failed, QStringLiteral("not a pdf"), true},
        {"export fails", exportAnswers(json(500, R"({"error":{"status":"INTERNAL"}})")), ConversionFailure::failed,
         QStringLiteral("HTTP 500 INTERNAL"), true},
        {"upload start redirected",
         [this](const HttpRequest& request) -> std::optional<HttpResponse> {
             // The start request follows no redirect at all, so the 302 fails as a status and
             // neither the token nor the document goes elsewhere.
             if (request.method == "POST")
                 return redirect(server.origin(kEvil) + "/upload");
             return std::nullopt;
         },
         ConversionFailure::failed, QStringLiteral("HTTP 302"), false},
        {"upload address on another host",
         [this](const HttpRequest& request) -> std::optional<HttpResponse> {
             // Here the status is fine but the upload address is foreign. It is rejected before
             // the PUT, so no byte of the document is sent there.
             if (request.method == "POST")
                 return HttpResponse{200, {{"Location", (server.origin(kEvil) + "/upload?id=U1").toUtf8()}}, {}};
             return std::nullopt;
         },
         ConversionFailure::failed, QStringLiteral("upload location"), false},
        {"no file id",
         [](const HttpRequest& request) -> std::optional<HttpResponse> {
             // The bytes did arrive, but without an id there is nothing to name in a DELETE, so
             // this case counts as not uploaded.
             if (request.method == "PUT")
                 return json(200, R"({"name":"x"})");
             return std::nullopt;
         },
         ConversionFailure::failed, QStringLiteral("id"), false},
        {"drive full",
         [](const HttpRequest& request) -> std::optional<HttpResponse> {
             if (request.method == "PUT")
                 return json(403, R"({"error":{"errors":[{"reason":"storageQuotaExceeded"}]}})");
             return std::nullopt;
         },
         ConversionFailure::driveFull, QStringLiteral("HTTP 403 storageQuotaExceeded"), false},
    };
    // All cases share one converter, server and folder, so a PDF left behind by one case would
    // also show up in the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        script = c.script;
        const std::optional<DocumentConversionException> failure = failureOf();
        // The optional is dereferenced below, so a conversion that unexpectedly succeeds has to
        // stop the test here, and the remaining cases with it.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->failure(), c.failure) << failure->what();
        EXPECT_EQ(failure->detail(), c.detail);
        expectTokenStayedHome();
        EXPECT_TRUE(conversionsLeft().isEmpty()) << conversionsLeft().join(' ').toStdString();
        EXPECT_EQ(countOf("DELETE"), c.uploaded ? 1 : 0);
        EXPECT_TRUE(QFile::exists(source));
    }
}

TEST_F(OfficeConverterTest, RefreshesTheTokenOnceOnUnauthorised)
{
    freshToken = QStringLiteral("token-2");
    bool refused = false;
    // The flag lets only the first POST fail; the repeated one gets the normal answer.
    script = [&refused](const HttpRequest& request) -> std::optional<HttpResponse> {
        if (request.method == "POST" && !refused) {
            refused = true;
            return json(401, R"({"error":{"status":"UNAUTHENTICATED"}})");
        }
        return std::nullopt;
    };
    convert();
    // The refresh must not be interactive: a 401 in the middle of a conversion may not open
    // another sign-in.
    EXPECT_EQ(tokenCalls, (QList<std::pair<bool, bool>>{{true, false}, {false, true}}));
    // Five requests are the refused POST plus the usual four. All those after the first carry
    // token-2, so the new token is kept and not fetched again for each step.
    ASSERT_EQ(server.requests.size(), 5);
    EXPECT_EQ(server.requests[0].header("authorization"), "Bearer token-1");
    for (qsizetype i = 1; i < server.requests.size(); ++i)
        EXPECT_EQ(server.requests[i].header("authorization"), "Bearer token-2");

    // Without a fresh token the 401 stands.
    server.requests.clear();
    // The converter is the same object as before, yet the calls expected below start with {true,
    // false} again: a token is not carried over from one conversion to the next.
    tokenCalls.clear();
    freshToken.reset();
    script = [](const HttpRequest& request) -> std::optional<HttpResponse> {
        if (request.method == "POST")
            return json(401, R"({"error":{"status":"UNAUTHENTICATED"}})");
        return std::nullopt;
    };
    const std::optional<DocumentConversionException> failure = failureOf();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->failure(), ConversionFailure::failed);
    EXPECT_EQ(failure->detail(), QStringLiteral("HTTP 401 UNAUTHENTICATED"));
    EXPECT_EQ(tokenCalls, (QList<std::pair<bool, bool>>{{true, false}, {false, true}}));
    // With no new token there is no point in repeating the POST, so it is sent just once.
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(OfficeConverterTest, SizeLimitsAndSignInComeBeforeAnyRequest)
{
    // Refusing the POST makes "passed the local checks" visible without a large upload: such a
    // case ends with the detail "HTTP 400 badContent", while a local refusal has an empty detail.
    script = [](const HttpRequest& request) -> std::optional<HttpResponse> {
        if (request.method == "POST")
            return json(400, R"({"error":{"errors":[{"reason":"badContent"}]}})");
        return std::nullopt;
    };
    // resize cuts or extends the file in place, so the large sizes need no buffer of that length
    // in memory.
    const auto sized = [this](qint64 size) {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(size));
    };
    const ConvertibleType docx = *convertibleTypeForExtension(QStringLiteral("docx"));
    const ConvertibleType xlsx = *convertibleTypeForExtension(QStringLiteral("xlsx"));
    struct Case {
        const char* name;
        qint64 size;
        ConvertibleType type;
        ConversionFailure failure;
        QString detail;
        bool signedIn;
    };
    // The limit is inclusive and depends on the type: a document of 50 * 1048576 = 52428800 bytes
    // still reaches the Drive, one of 60 MiB does not, and a spreadsheet of 60 MiB does.
    const std::vector<Case> cases{
        {"empty file", 0, docx, ConversionFailure::unreadable, QString(), false},
        {"60 MiB document", 60 * 1048576, docx, ConversionFailure::tooLarge, QString(), false},
        {"50 MiB document, the limit itself", 50 * 1048576, docx, ConversionFailure::unreadable,
         QStringLiteral("HTTP 400 badContent"), true},
        {"60 MiB spreadsheet", 60 * 1048576, xlsx, ConversionFailure::unreadable, QStringLiteral("HTTP 400 badContent"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        tokenCalls.clear();
        sized(c.size);
        // The name stays Big.docx even for the spreadsheet, which shows that the type argument
        // picks the limit and not the extension.
        const std::optional<DocumentConversionException> failure = failureOf(QStringLiteral("Big.docx"), c.type);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->failure(), c.failure);
        EXPECT_EQ(failure->detail(), c.detail);
        EXPECT_EQ(tokenCalls.size(), c.signedIn ? 1 : 0);
        ASSERT_EQ(server.requests.size(), c.signedIn ? 1 : 0);
        if (c.signedIn) {
            EXPECT_EQ(server.requests[0].header("x-upload-content-length"), QByteArray::number(c.size));
        }
    }

    server.requests.clear();
    // The size must be back within the limits, or the conversion would fail on size before it asks
    // for a token.
    sized(100);
    firstToken.reset(); // the student closed the Google sign-in
    const std::optional<DocumentConversionException> cancelled = failureOf();
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_EQ(cancelled->failure(), ConversionFailure::cancelled);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(OfficeConverterTest, NoAnswerIsANetworkFailure)
{
    // Connecting to a closed loopback port is refused at once, so the test does not have to sit
    // out a time limit.
    server.close();
    const std::optional<DocumentConversionException> failure = failureOf();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->failure(), ConversionFailure::network);
    EXPECT_EQ(failure->detail(), QStringLiteral("ConnectionRefusedError"));
    EXPECT_EQ(failure->toString(), QStringLiteral("DocumentConversionException(network: ConnectionRefusedError)"));

    // A closed converter sends nothing more.
    converter->close();
    // Closing is reported as a network failure, the same kind as a refused connection.
    EXPECT_EQ(failureOf()->failure(), ConversionFailure::network);
}

TEST_F(OfficeConverterTest, ClosingEndsTheRequestInFlightAndSendsNothingMore)
{
    // The trailing `true` makes the server hold the export's answer back, which leaves the
    // conversion waiting in its third request.
    script = [](const HttpRequest& request) -> std::optional<HttpResponse> {
        if (request.method == "GET")
            return HttpResponse{200, {{"Content-Type", "application/pdf"}}, kPdf, true};
        return std::nullopt;
    };
    // The task is kept and not awaited, so the test can act while it runs; spinUntil below lets it
    // progress as far as the held export.
    auto converting = convertOfficeFileToPdf(converter, source, QStringLiteral("Notes.docx"),
                                             *convertibleTypeForExtension(QStringLiteral("docx")));
    // Waiting for the held answer pins down the moment of closing: start and upload are done, and
    // the export is in flight.
    ASSERT_TRUE(testing::spinUntil([&] { return server.heldCount() == 1; }));
    converter->close();
    try {
        await(std::move(converting));
        ADD_FAILURE() << "no error";
    } catch (const DocumentConversionException& failure) {
        EXPECT_EQ(failure.failure(), ConversionFailure::network);
        EXPECT_EQ(failure.detail(), QStringLiteral("OperationCanceledError"));
    }
    // The three are POST, PUT and GET. The uploaded file therefore stays on the Drive when the
    // converter is closed at this point.
    EXPECT_EQ(server.requests.size(), 3) << "not even the clean-up's DELETE";
    EXPECT_TRUE(conversionsLeft().isEmpty());
}

// A reply to a server that takes the connection and never answers: it stays running until the
// test ends it.
class SilentReplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port. The system completes the connection for a
        // listening socket by itself, so the client gets connected although nobody reads the
        // request.
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
        // The qualification is needed because the using declaration above brings in the fake
        // server's type of the same name.
        reply =
            network.send(brivane::HttpRequest{QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()))});
    }
    void TearDown() override
    {
        // A test may have deleted the reply already. The QPointer is then null, which prevents a
        // second delete.
        if (reply) {
            reply->abort();
            delete reply;
        }
    }

    QTcpServer silent;
    HttpClient network;
    QPointer<HttpReply> reply;
};

// The condition never holds and the limit is a minute, so an end within the two seconds given to
// await can only come from destroying the watch. The result is false, and the reply itself is left
// running.
TEST_F(SilentReplyTest, AWaitEndsWhenTheWatchGoesAway)
{
    auto watch = std::make_unique<ReplyWatch>(reply);
    auto waiting = watch->waitUntil([] { return false; }, std::chrono::minutes(1));
    watch.reset();
    EXPECT_FALSE(await(std::move(waiting), 2000));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->isRunning()) << "nobody timed the reply out";
}

TEST_F(SilentReplyTest, AWaitEndsWhenTheReplyGoesAway)
{
    ReplyWatch watch(reply);
    auto waiting = watch.waitUntil([] { return false; }, std::chrono::minutes(1));
    delete reply;
    // A vanished reply ends the wait with true, unlike a vanished watch or a passed limit, which
    // give false. The caller cannot take true to mean that the condition held.
    EXPECT_TRUE(await(std::move(waiting), 2000));
    EXPECT_FALSE(watch.timedOut());
}

TEST_F(SilentReplyTest, AWaitPastItsLimitAbortsTheReply)
{
    ReplyWatch watch(reply);
    // Of the two limits, the 50 ms belong to the watch and are under test; the 2000 ms only keep
    // the test from hanging.
    EXPECT_FALSE(await(watch.waitUntil([] { return false; }, std::chrono::milliseconds(50)), 2000));
    EXPECT_TRUE(watch.timedOut());
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->isFinished());
    // The reply alone looks like one the user cancelled. Only the watch's timedOut() tells the two
    // apart, which is why finishedStatus takes both.
    EXPECT_EQ(reply->failure(), HttpFailure::canceled);
    EXPECT_EQ(reply->errorName(), QStringLiteral("OperationCanceledError"));
    // A time-out wins over the abort's own error.
    try {
        finishedStatus(watch, reply);
        ADD_FAILURE() << "no error";
    } catch (const ReplyNetworkError& error) {
        EXPECT_EQ(error.name(), QStringLiteral("TimeoutError"));
    }
}

TEST_F(SilentReplyTest, AWaitEndsAsSoonAsItsConditionHolds)
{
    // The request leaves for a listening server; the wait for the connection ends on that event,
    // long before its limit.
    ReplyWatch watch(reply);
    EXPECT_TRUE(await(watch.waitUntil([&watch] { return watch.connected(); }, std::chrono::minutes(1)), 5000));
    EXPECT_TRUE(watch.connected());
    EXPECT_FALSE(watch.timedOut());
    // Being connected is not being answered: the server stays silent, so the reply must still be
    // open after the wait.
    EXPECT_TRUE(reply->isRunning());
}

TEST(DriveResponses, StatusAndReasonMapToFailures)
{
    struct Case {
        int status;
        const char* body;
        std::optional<ConversionFailure> failure; // none: passes
        const char* detail;
    };
    // A reason outranks the bare status: 400 alone is unreadable, but with uploadTooLarge it is
    // tooLarge. The detail takes the first error's reason, then error.status when the list is
    // empty, and otherwise just the code, also for a body that is not JSON. With a 2xx status the
    // body does not matter.
    const std::vector<Case> cases{
        {200, "", std::nullopt, ""},
        {204, "not json", std::nullopt, ""},
        {403, R"({"error":{"errors":[{"reason":"storageQuotaExceeded"}]}})", ConversionFailure::driveFull,
         "HTTP 403 storageQuotaExceeded"},
        {413, "", ConversionFailure::tooLarge, "HTTP 413"},
        {400, R"({"error":{"errors":[{"reason":"uploadTooLarge"}]}})", ConversionFailure::tooLarge,
         "HTTP 400 uploadTooLarge"},
        {400, R"({"error":{"code":400}})", ConversionFailure::unreadable, "HTTP 400"},
        {415, "", ConversionFailure::unreadable, "HTTP 415"},
        {422, "", ConversionFailure::unreadable, "HTTP 422"},
        {403, R"({"error":{"errors":[],"status":"PERMISSION_DENIED"}})", ConversionFailure::failed,
         "HTTP 403 PERMISSION_DENIED"},
        {500, R"({"error":"plain text"})", ConversionFailure::failed, "HTTP 500"},
        {502, "<html>bad gateway</html>", ConversionFailure::failed, "HTTP 502"},
        {302, "", ConversionFailure::failed, "HTTP 302"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        try {
            checkDriveResponse(c.status, QString::fromUtf8(c.body));
            // Reached only when nothing was thrown, so it fails for a case that expected a
            // failure.
            EXPECT_FALSE(c.failure.has_value());
        } catch (const DocumentConversionException& e) {
            // An unexpected exception stops the test here with its message, before the empty
            // optional is dereferenced.
            ASSERT_TRUE(c.failure.has_value()) << e.what();
            EXPECT_EQ(e.failure(), *c.failure);
            EXPECT_EQ(e.detail(), QString::fromUtf8(c.detail));
        }
    }
}

} // namespace
} // namespace brivane
