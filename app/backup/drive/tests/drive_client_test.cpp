/*
 * Drives a DriveClient against a local fake HTTP server and checks both what the client returns or
 * throws and which requests it sent. A test usually installs a handler on the fake, awaits a
 * client call and then reads the recorded requests, token refreshes and waits. Retry pauses are
 * recorded instead of slept, so the backoff is checked as a list of durations. Upload tests that
 * reach a session use a small stateful one that keeps bytes and ranges between requests; the other
 * calls get canned answers. Handlers capture test locals by reference, so those locals must
 * outlive the calls.
 */
#include "app/backup/drive/drive_client.h"

#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <nlohmann/json.hpp>

using namespace brivane;
using namespace std::chrono_literals;
using brivane::testing::await;
using brivane::testing::FakeHttpServer;
using brivane::testing::HttpResponse;
using Served = brivane::testing::HttpRequest;
using Json = nlohmann::ordered_json;

namespace {

// Upload sizes are multiples of this, which makes the chunk bounds easy to derive: a chunk is 8 *
// kMiB = 8388608 bytes, so the first one ends at byte 8388607.
constexpr qint64 kMiB = 1048576;

// The tokens a getter handed out and whether each was a refresh.
struct Tokens {
    // One entry per call of the getter, in order; {false, true} means the cached token was tried
    // first and a refresh was forced after it.
    QList<bool> refreshes;
    DriveBackupTokenGetter getter()
    {
        // The returned function points back at this object, so the Tokens must stay in place for
        // as long as a client call can use the getter. The two token texts differ so that a
        // request's authorization header shows which one was sent.
        return [this](bool forceRefresh) -> QCoro::Task<QString> {
            refreshes.append(forceRefresh);
            co_return forceRefresh ? QStringLiteral("fresh") : QStringLiteral("cached");
        };
    }
};

// A client on the fake's origin whose waits are only recorded.
struct Fixture {
    FakeHttpServer drive;
    QList<std::chrono::milliseconds> waits;
    Tokens tokens;
    // Declared last and therefore destroyed first, while the server, the waits and the tokens it
    // may still refer to exist.
    std::unique_ptr<DriveClient> client;

    Fixture()
    {
        client = std::make_unique<DriveClient>(QUrl(drive.origin(QStringLiteral("127.0.0.1"))),
                                               [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
                                                   // Finishes without suspending, so a retry follows at
                                                   // once and no test spends the seconds it records.
                                                   waits.append(wait);
                                                   co_return;
                                               });
    }
};

HttpResponse json(int status, const Json& body, QList<QPair<QByteArray, QByteArray>> headers = {})
{
    return HttpResponse{status, std::move(headers), QByteArray::fromStdString(body.dump()), false};
}

// Builds the error body from which the client reads the cause of a refusal: reason(403,
// "storageQuotaExceeded") gives
// {"error":{"errors":[{"reason":"storageQuotaExceeded"}],"code":403}}. Json::array is spelled out
// because a bare braced list of name and value pairs would become an object.
HttpResponse reason(int status, const char* why)
{
    return json(status, Json{{"error", {{"errors", Json::array({Json{{"reason", why}}})}, {"code", status}}}});
}

// Runs the call and hands back its BackupException for inspection. Another exception type is not
// caught here and fails the test through gtest.
BackupException failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const BackupException& e) {
        return e;
    }
    // ADD_FAILURE instead of FAIL, because FAIL returns from the function and so cannot be used in
    // one that returns a value. The unknown failure below only lets the caller go on.
    ADD_FAILURE() << "no BackupException";
    return BackupException(BackupFailure::unknown);
}

// Bytes that reveal a chunk stored at the wrong offset. The product with 31 alone repeats every
// 256 bytes, so all chunk starts would look alike; the slow second term shifts the pattern every
// 4099 bytes. Byte 0 is 0, while byte 8388608 is 0 + 2046, which masks to 254.
QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 4099) & 0xff);
    return bytes;
}

// The name is fixed, so a second call with the same directory overwrites the first file; call it
// again only when the earlier upload is done. The file is flushed and closed when it goes out of
// scope on return.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("upload.brivane"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(DriveClientList, ReadsEveryPageSkipsBadFilesAndSortsNewestFirst)
{
    Fixture f;
    f.drive.handler = [](const Served& request) {
        // The first request has no page token and gets page one; the client must send back "p2" to
        // reach the second. Of the five entries here only "a" and "c" count: the others lack an
        // id, have an unreadable time or are no object. The size "abc" does not drop "c", it only
        // becomes 0.
        if (!request.query().hasQueryItem(QStringLiteral("pageToken")))
            return json(
                200,
                {{"nextPageToken", "p2"},
                 {"files",
                  Json::array(
                      {Json{{"id", "a"},
                            {"name", "A"},
                            {"size", "12"},
                            {"createdTime", "2026-03-01T10:00:00.000Z"},
                            {"appProperties", {{"brivane", "backup"}, {"kind", "manual"}}}},
                       Json{{"name", "no id"}, {"createdTime", "2026-03-01T10:00:00Z"}},
                       Json{{"id", "x"}, {"name", "bad time"}, {"createdTime", "yesterday"}},
                       Json{{"id", "c"}, {"name", "C"}, {"size", "abc"}, {"createdTime", "2026-01-01T00:00:00Z"}},
                       "not an object"})}});
        // The newest file sits on the last page, so the order can only be right if sorting happens
        // after all pages are joined. Its size is a JSON number where page one uses strings, and
        // both forms must be read.
        return json(200,
                    {{"files",
                      Json::array({Json{{"id", "b"},
                                        {"name", "B"},
                                        {"size", 7},
                                        {"createdTime", "2026-05-01T08:30:00Z"},
                                        {"appProperties", {{"brivane", "backup"}, {"kind", "auto"}}}}})}});
    };
    const QList<DriveBackupEntry> entries = await(f.client->listDriveBackups(f.tokens.getter()));
    // Fatal, since the lines below index the list. Newest first gives b (May), a (March), c
    // (January).
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].id, QStringLiteral("b"));
    EXPECT_TRUE(entries[0].isAuto);
    EXPECT_EQ(entries[0].size, 7);
    EXPECT_EQ(entries[1].id, QStringLiteral("a"));
    EXPECT_FALSE(entries[1].isAuto);
    EXPECT_EQ(entries[1].size, 12);
    // The answer's UTC time has to be the same instant in local time; the time spec is checked
    // separately because comparing QDateTime values compares instants, not their zones.
    EXPECT_EQ(entries[1].createdTime, QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc()).toLocalTime());
    EXPECT_EQ(entries[1].createdTime.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(entries[2].size, 0);

    ASSERT_EQ(f.drive.requests.size(), 2);
    const Served& first = f.drive.requests[0];
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.path(), QStringLiteral("/drive/v3/files"));
    EXPECT_EQ(first.header("authorization"), "Bearer cached");
    const QUrlQuery query = first.query();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("spaces")), QStringLiteral("appDataFolder"));
    // Decoded before comparing, because the braces, quotes and spaces travel percent-encoded in
    // the URL.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("appProperties has { key='brivane' and value='backup' }"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("fields"), QUrl::FullyDecoded),
              QStringLiteral("nextPageToken,files(id,name,size,createdTime,appProperties)"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("100"));
    EXPECT_EQ(f.drive.requests[1].query().queryItemValue(QStringLiteral("pageToken")), QStringLiteral("p2"));
}

TEST(DriveClientList, AnAnswerWithoutFilesIsEmptyAndOneThatIsNoObjectFails)
{
    Fixture f;
    f.drive.handler = [](const Served&) { return json(200, Json::object()); };
    EXPECT_TRUE(await(f.client->listDriveBackups(f.tokens.getter())).isEmpty());
    // Valid JSON, but an array at the top, so it tests the shape check and not the parser. An
    // object without "files" is an empty list, whereas this is a failure.
    f.drive.handler = [](const Served&) { return HttpResponse{200, {}, "[1]", false}; };
    const BackupException e = failureOf([&] { await(f.client->listDriveBackups(f.tokens.getter())); });
    EXPECT_EQ(e.failure(), BackupFailure::cloudUnavailable);
    EXPECT_FALSE(e.detail());
}

TEST(DriveClientRetry, A401IsRetriedOnceAtOnceWithAFreshToken)
{
    Fixture f;
    int calls = 0;
    f.drive.handler = [&](const Served&) {
        // Only the first answer is a 401, so success proves that the repeated request was enough.
        return ++calls == 1 ? json(401, Json::object()) : json(200, {{"user", {{"emailAddress", "s@example.org"}}}});
    };
    EXPECT_EQ(await(f.client->fetchDriveAccountEmail(f.tokens.getter())), QStringLiteral("s@example.org"));
    ASSERT_EQ(f.drive.requests.size(), 2);
    EXPECT_EQ(f.drive.requests[1].header("authorization"), "Bearer fresh");
    EXPECT_EQ(f.tokens.refreshes, (QList<bool>{false, true}));
    // A refused token is replaced immediately; the backoff is not involved.
    EXPECT_TRUE(f.waits.isEmpty());

    Fixture again;
    again.drive.handler = [](const Served&) { return json(401, Json::object()); };
    EXPECT_EQ(failureOf([&] { await(again.client->fetchDriveAccountEmail(again.tokens.getter())); }).failure(),
              BackupFailure::cloudDisconnected);
    // With a 401 every time the client stops after the fresh token was refused too: one request
    // with "cached", one with "fresh".
    EXPECT_EQ(again.drive.requests.size(), 2);
}

TEST(DriveClientRetry, FiveAnswersOf503WaitOneTwoFourAndEightSeconds)
{
    Fixture f;
    f.drive.handler = [](const Served&) { return json(503, Json::object()); };
    const BackupException e = failureOf([&] { await(f.client->listDriveBackups(f.tokens.getter())); });
    EXPECT_EQ(e.failure(), BackupFailure::cloudUnavailable);
    // Five requests have four gaps between them, hence four waits, each double the one before. No
    // wait follows the last answer, because nothing is tried after it.
    EXPECT_EQ(f.drive.requests.size(), 5);
    EXPECT_EQ(f.waits, (QList<std::chrono::milliseconds>{1s, 2s, 4s, 8s}));
}

TEST(DriveClientRetry, Answers403ByTheirReason)
{
    // Rate limits pass with time and are repeated, the other reasons fail at the first answer.
    // Only the body without a reason carries a detail, since there the status is all that is
    // known.
    const struct {
        const char* reason;                   // null: no reason in the body
        std::optional<BackupFailure> failure; // none: repeated and then answered
        const char* detail;
    } cases[] = {
        {"rateLimitExceeded", std::nullopt, nullptr},
        {"userRateLimitExceeded", std::nullopt, nullptr},
        {"appNotAuthorizedToFile", BackupFailure::cloudDisconnected, nullptr},
        {"insufficientPermissions", BackupFailure::cloudDisconnected, nullptr},
        {"storageQuotaExceeded", BackupFailure::cloudFull, nullptr},
        {nullptr, BackupFailure::cloudUnavailable, "HTTP 403"},
    };
    for (const auto& c : cases) {
        Fixture f;
        int calls = 0;
        f.drive.handler = [&](const Served&) {
            // From the second call on the fake succeeds, so a client that wrongly repeated a final
            // refusal would return normally and failureOf would report it.
            if (++calls > 1)
                return json(200, {{"user", {{"emailAddress", "e"}}}});
            return c.reason ? reason(403, c.reason) : json(403, Json::object());
        };
        if (!c.failure) {
            EXPECT_EQ(await(f.client->fetchDriveAccountEmail(f.tokens.getter())), QStringLiteral("e")) << c.reason;
            // A single 1s wait shows that a rate limit goes through the same backoff as a 503.
            EXPECT_EQ(f.waits, (QList<std::chrono::milliseconds>{1s})) << c.reason;
            continue;
        }
        const BackupException e = failureOf([&] { await(f.client->fetchDriveAccountEmail(f.tokens.getter())); });
        EXPECT_EQ(e.failure(), *c.failure) << (c.reason ? c.reason : "none");
        EXPECT_EQ(e.detail(), c.detail ? std::optional<QString>(QString::fromLatin1(c.detail)) : std::nullopt);
        EXPECT_EQ(f.drive.requests.size(), 1);
    }
}

// A resumable session on the fake that keeps what the chunks brought.
struct FakeSession {
    // The bytes the current session has accepted, contiguous from offset 0; its size is therefore
    // also the offset from which the client must go on.
    QByteArray stored;
    // The Content-Range of each PUT, refused ones and status queries included, because it is
    // recorded before a scripted answer is given.
    QList<QByteArray> ranges;
    // The body of each session start, so its size counts the sessions opened.
    QList<QByteArray> starts;
    // Answers for the chunk PUTs in turn before the normal one; 0 = normal.
    QList<int> scripted;
    qint64 keepOnly = -1; // keep only this many bytes of the next chunk

    HttpResponse answer(const Served& request, const QString& origin)
    {
        if (request.method == "POST") {
            starts.append(request.body);
            // A new session knows nothing of the old one's bytes, so the client has to send the
            // file from the beginning.
            stored.clear();
            return HttpResponse{
                200, {{"Location", (origin + QStringLiteral("/upload/session/1")).toUtf8()}}, {}, false};
        }
        const QByteArray range = request.header("content-range");
        ranges.append(range);
        if (!scripted.isEmpty()) {
            // A scripted status is used up by one PUT and drops its body: nothing is stored for
            // it. A 0 is used up as well, which lets {0, 410} accept the first chunk and refuse
            // the second.
            const int status = scripted.takeFirst();
            if (status != 0)
                return HttpResponse{status, {}, {}, false};
        }
        const qint64 total = range.mid(range.indexOf('/') + 1).toLongLong();
        // The form with a star only asks how far the session is; it brings no bytes and must leave
        // the store as it is.
        if (!range.startsWith("bytes */")) {
            // Position 6 is just after "bytes ". In "bytes 8388608-16777215/20971520" the dash is
            // at 13, so 7 characters are taken and the offset is 8388608.
            const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
            QByteArray body = request.body;
            if (keepOnly >= 0) {
                body.truncate(keepOnly);
                // Applies to one chunk only; the next is kept whole, so the upload can finish.
                keepOnly = -1;
            }
            // Cuts off whatever lies at or after the chunk's start, so a chunk sent again replaces
            // its earlier copy instead of following it.
            stored.truncate(from);
            stored.append(body);
        }
        if (stored.size() >= total)
            return HttpResponse{200, {}, "{\"id\":\"new\"}", false};
        if (stored.isEmpty()) // Drive names no range before it kept a byte
            return HttpResponse{308, {}, {}, false};
        // The range is inclusive, hence the minus one: 4194304 stored bytes are reported as
        // "bytes=0-4194303", and the next chunk starts at 4194304.
        return HttpResponse{308, {{"Range", "bytes=0-" + QByteArray::number(stored.size() - 1)}}, {}, false};
    }
};

TEST(DriveClientUpload, SendsTwentyMebibytesInThreeChunksWithTheirRanges)
{
    Fixture f;
    FakeSession session;
    // The session address must be on the client's own origin; the client refuses any other, as a
    // later test shows.
    const QString origin = f.drive.origin(QStringLiteral("127.0.0.1"));
    f.drive.handler = [&](const Served& request) { return session.answer(request, origin); };
    QTemporaryDir dir;
    const QByteArray bytes = patternBytes(20 * kMiB);
    QList<double> progress;
    await(f.client->uploadDriveFile(
              f.tokens.getter(), false, QStringLiteral("Brivane-backup-2026-01-02-0304.brivane"),
              [&](double p) { progress.append(p); }, writeFile(dir, bytes)),
          60000);
    // 20 MiB are two full chunks of 8388608 bytes and a rest of 4194304. The ends are inclusive,
    // so the last one is 20971519.
    EXPECT_EQ(session.ranges,
              (QList<QByteArray>{"bytes 0-8388607/20971520", "bytes 8388608-16777215/20971520",
                                 "bytes 16777216-20971519/20971520"}));
    // Compared inside EXPECT_TRUE so that a mismatch does not print both 20 MiB arrays.
    EXPECT_TRUE(session.stored == bytes);
    // One report per accepted chunk, as a share of the whole: 8/20, 16/20, 20/20.
    EXPECT_EQ(progress, (QList<double>{0.4, 0.8, 1.0}));

    const Served& start = f.drive.requests.first();
    EXPECT_EQ(start.path(), QStringLiteral("/upload/drive/v3/files"));
    EXPECT_EQ(start.query().queryItemValue(QStringLiteral("uploadType")), QStringLiteral("resumable"));
    EXPECT_EQ(start.header("x-upload-content-length"), "20971520");
    EXPECT_EQ(start.header("x-upload-content-type"), "application/octet-stream");
    // The whole text is compared, so the order of the fields is fixed by this test too.
    EXPECT_EQ(start.body,
              R"({"name":"Brivane-backup-2026-01-02-0304.brivane","parents":["appDataFolder"],)"
              R"("mimeType":"application/octet-stream","appProperties":{"brivane":"backup","kind":"manual"}})");
    for (const Served& request : f.drive.requests)
        EXPECT_EQ(request.header("authorization"), "Bearer cached");
}

TEST(DriveClientUpload, ContinuesFromWhereDriveStoppedAfterA308)
{
    Fixture f;
    FakeSession session;
    // The fake keeps half of the first 8 MiB chunk, so the next must start at 4194304, where the
    // answer's range ended, and not at 8388608. The remaining 6291456 bytes fit into one chunk.
    session.keepOnly = 4194304;
    const QString origin = f.drive.origin(QStringLiteral("127.0.0.1"));
    f.drive.handler = [&](const Served& request) { return session.answer(request, origin); };
    QTemporaryDir dir;
    const QByteArray bytes = patternBytes(10 * kMiB);
    await(f.client->uploadDriveFile(f.tokens.getter(), true, QStringLiteral("n"), {}, writeFile(dir, bytes)), 60000);
    EXPECT_EQ(session.ranges, (QList<QByteArray>{"bytes 0-8388607/10485760", "bytes 4194304-10485759/10485760"}));
    EXPECT_TRUE(session.stored == bytes);
    EXPECT_TRUE(session.starts.first().contains(R"("kind":"auto")"));
}

TEST(DriveClientUpload, ALostSessionStartsAgainFromZeroAndTheSixthIsNotStarted)
{
    Fixture f;
    FakeSession session;
    // The first chunk is accepted and the second meets a 410. The client opens another session and
    // sends both chunks again, which makes four PUTs; the third is the one that starts over at
    // byte 0.
    session.scripted = {0, 410};
    const QString origin = f.drive.origin(QStringLiteral("127.0.0.1"));
    f.drive.handler = [&](const Served& request) { return session.answer(request, origin); };
    QTemporaryDir dir;
    const QByteArray bytes = patternBytes(9 * kMiB);
    await(f.client->uploadDriveFile(f.tokens.getter(), false, QStringLiteral("n"), {}, writeFile(dir, bytes)), 60000);
    EXPECT_EQ(session.starts.size(), 2);
    EXPECT_EQ(session.ranges.last(), "bytes 8388608-9437183/9437184");
    EXPECT_EQ(session.ranges[2], "bytes 0-8388607/9437184");
    EXPECT_TRUE(session.stored == bytes);

    Fixture lost;
    FakeSession gone;
    // Ten refusals are more than the five sessions allowed, so the script cannot run out and let
    // an upload succeed.
    gone.scripted = QList<int>(10, 410);
    const QString lostOrigin = lost.drive.origin(QStringLiteral("127.0.0.1"));
    lost.drive.handler = [&](const Served& request) { return gone.answer(request, lostOrigin); };
    const QString small = writeFile(dir, patternBytes(1000));
    EXPECT_EQ(
        failureOf([&] { await(lost.client->uploadDriveFile(lost.tokens.getter(), false, "n", {}, small)); }).failure(),
        BackupFailure::cloudUnavailable);
    EXPECT_EQ(gone.starts.size(), 5);
}

TEST(DriveClientUpload, AChunkRefusedTwiceDisconnectsAndTransientOnesAskWhereTheSessionStands)
{
    Fixture f;
    FakeSession session;
    // Both 401s hit the chunk, not the session start, which the script does not touch.
    session.scripted = {401, 401};
    const QString origin = f.drive.origin(QStringLiteral("127.0.0.1"));
    f.drive.handler = [&](const Served& request) { return session.answer(request, origin); };
    QTemporaryDir dir;
    const QString path = writeFile(dir, patternBytes(1000));
    EXPECT_EQ(failureOf([&] { await(f.client->uploadDriveFile(f.tokens.getter(), false, "n", {}, path)); }).failure(),
              BackupFailure::cloudDisconnected);
    // The first getter call belongs to the session start and is skipped; the chunk then asks for
    // the cached token and once for a fresh one.
    EXPECT_EQ(f.tokens.refreshes.mid(1), (QList<bool>{false, true}));

    Fixture t;
    FakeSession flaky;
    flaky.scripted = {503};
    const QString flakyOrigin = t.drive.origin(QStringLiteral("127.0.0.1"));
    t.drive.handler = [&](const Served& request) { return flaky.answer(request, flakyOrigin); };
    await(t.client->uploadDriveFile(t.tokens.getter(), false, "n", {}, path));
    EXPECT_EQ(flaky.ranges, (QList<QByteArray>{"bytes 0-999/1000", "bytes */1000", "bytes 0-999/1000"}));
    EXPECT_EQ(t.waits, (QList<std::chrono::milliseconds>{1s}));
}

TEST(DriveClientUpload, ASessionOnAnotherOriginGetsNoRequestAndNoToken)
{
    Fixture f;
    FakeHttpServer elsewhere;
    elsewhere.handler = [](const Served&) { return HttpResponse{200, {}, "{}", false}; };
    const QByteArray location = (elsewhere.origin(QStringLiteral("127.0.0.1")) + QStringLiteral("/upload/s")).toUtf8();
    f.drive.handler = [&](const Served&) { return HttpResponse{200, {{"Location", location}}, {}, false}; };
    QTemporaryDir dir;
    const QString path = writeFile(dir, patternBytes(100));
    EXPECT_EQ(failureOf([&] { await(f.client->uploadDriveFile(f.tokens.getter(), false, "n", {}, path)); }).failure(),
              BackupFailure::cloudUnavailable);
    // Chunks carry the bearer token, so the address has to be refused before any request goes
    // there. The single request on the fake is the session start.
    EXPECT_TRUE(elsewhere.requests.isEmpty());
    EXPECT_EQ(f.drive.requests.size(), 1);

    // A successful start that names no session address is a failure as well.
    f.drive.handler = [&](const Served&) { return HttpResponse{200, {}, {}, false}; };
    EXPECT_EQ(failureOf([&] { await(f.client->uploadDriveFile(f.tokens.getter(), false, "n", {}, path)); }).failure(),
              BackupFailure::cloudUnavailable);
}

TEST(DriveClientDownload, AShortBodyIsFetchedAgainAndNoPartFileSurvives)
{
    Fixture f;
    const QByteArray bytes = patternBytes(300000);
    int calls = 0;
    f.drive.handler = [&](const Served& request) {
        // The slash in the id must arrive encoded, or "id/1" would become two path segments and
        // name another resource.
        EXPECT_EQ(request.path(), QStringLiteral("/drive/v3/files/id%2F1"));
        EXPECT_EQ(request.query().queryItemValue(QStringLiteral("alt")), QStringLiteral("media"));
        if (++calls == 1)
            return HttpResponse{200, {{"Content-Length", QByteArray::number(bytes.size() + 500)}}, bytes, false};
        return HttpResponse{200, {}, bytes, false};
    };
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("incoming"));
    QList<double> progress;
    await(f.client->downloadDriveFile(f.tokens.getter(), QStringLiteral("id/1"), target,
                                      [&](double p) { progress.append(p); }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(f.waits, (QList<std::chrono::milliseconds>{1s}));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == bytes);
    // The data is gathered beside the target under this name, and after success only the target
    // may remain.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    EXPECT_EQ(progress.last(), 1.0);
}

TEST(DriveClientDownload, FailuresLeaveNoPartFileAndTheTargetUntouched)
{
    // A short body is tried five times and a 401 once more with a fresh token, but a 503 is not
    // repeated here, unlike in the list call.
    const struct {
        int status;
        BackupFailure failure;
        int requests;
    } cases[] = {
        {200, BackupFailure::cloudUnavailable, 5}, // always short
        {401, BackupFailure::cloudDisconnected, 2},
        {503, BackupFailure::cloudUnavailable, 1},
        {404, BackupFailure::cloudUnavailable, 1},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.drive.handler = [&](const Served&) {
            if (c.status == 200)
                return HttpResponse{200, {{"Content-Length", "5000"}}, "short", false};
            return json(c.status, Json::object());
        };
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("incoming"));
        // An earlier file stands at the target, so the check at the end shows that a failed
        // download neither truncates nor replaces it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        EXPECT_EQ(failureOf([&] { await(f.client->downloadDriveFile(f.tokens.getter(), "x", target, {})); }).failure(),
                  c.failure)
            << c.status;
        EXPECT_EQ(f.drive.requests.size(), c.requests) << c.status;
        EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old");
    }
}

TEST(DriveClientDelete, AFileDriveNoLongerHasCountsAsDeleted)
{
    Fixture f;
    f.drive.handler = [](const Served&) { return json(404, Json::object()); };
    await(f.client->deleteDriveBackup(f.tokens.getter(), QStringLiteral("gone")));
    ASSERT_EQ(f.drive.requests.size(), 1);
    EXPECT_EQ(f.drive.requests[0].method, "DELETE");
    EXPECT_EQ(f.drive.requests[0].path(), QStringLiteral("/drive/v3/files/gone"));
    // Swapped in after the first call was checked, so the request count above concerns the 404
    // alone. A 500, unlike a 404, does not mean that the file is gone.
    f.drive.handler = [](const Served&) { return json(500, Json::object()); };
    EXPECT_EQ(failureOf([&] { await(f.client->deleteDriveBackup(f.tokens.getter(), "x")); }).failure(),
              BackupFailure::cloudUnavailable);
}

TEST(DriveClient, ATokenGetterThatCannotGiveATokenPassesItsFailureOn)
{
    Fixture f;
    const DriveBackupTokenGetter none = [](bool) -> QCoro::Task<QString> {
        throw BackupException(BackupFailure::cloudDisconnected);
        // Never reached, but it makes the lambda a coroutine: the exception is then kept in the
        // task and thrown where the client awaits it, not while the getter is being called.
        co_return QString();
    };
    EXPECT_EQ(failureOf([&] { await(f.client->listDriveBackups(none)); }).failure(), BackupFailure::cloudDisconnected);
    // The token is fetched before anything is sent, so without one the server sees no request.
    EXPECT_TRUE(f.drive.requests.isEmpty());
}

} // namespace
