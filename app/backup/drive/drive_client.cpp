/*
 * Talks to the Drive v3 API: lists the app's backups, reads the account's address, uploads in
 * resumable chunks, downloads and deletes. Listing, deleting and opening an upload session go
 * through sendDriveRequestWithRetry, which renews a refused token once and waits between attempts.
 * Chunks and downloads run their own loops, because after a failure they must first find out where
 * Drive stands or drop a partial file. Inside, DriveSignal exceptions steer those loops; at the
 * edge driveFailure turns whatever is left into a BackupException. Every request that carries the
 * token is first checked against the origin of apiBase_.
 */
#include "app/backup/drive/drive_client.h"

#include "app/core/drive_reply.h"
#include "app/core/http_reply.h"
#include "app/core/json_text.h"
#include "platform/net/http_client.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#ifndef BRIVANE_DRIVE_API_BASE
#define BRIVANE_DRIVE_API_BASE ""
#endif

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kConnectLimit = 20s;
// Also limits each wait for more bytes of a download, so a long transfer may take far longer in
// total as long as data keeps coming.
constexpr std::chrono::milliseconds kAnswerLimit = 120s;
// One read takes at most 1 MiB, so a large backup is not copied through memory in one go.
constexpr qint64 kDownloadPiece = 1048576;
// How many upload sessions one file may use up before the upload is given up.
constexpr int kSessionLimit = 5;

// Signals between the client's own steps; none of them leaves the client.
class DriveSignal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Repeating may help: 429, 5xx, a socket or protocol error, a time-out.
class DriveTransientError : public DriveSignal {
public:
    DriveTransientError()
        : DriveSignal("Drive is not answering")
    {
    }
};
// An upload chunk was answered 401.
class DriveUnauthorizedError : public DriveSignal {
public:
    DriveUnauthorizedError()
        : DriveSignal("Drive refused the token")
    {
    }
};
// The resumable session answered 404 or 410.
class DriveSessionGoneError : public DriveSignal {
public:
    DriveSessionGoneError()
        : DriveSignal("The upload session is gone")
    {
    }
};

bool isRateLimit(const std::optional<QString>& reason)
{
    // An answer without a reason is an empty optional, which equals neither text and so is no rate
    // limit.
    return reason == QStringLiteral("rateLimitExceeded") || reason == QStringLiteral("userRateLimitExceeded");
}

// Sorts a refused request by what the user can do about it. The order matters: 401 is decided
// without the body, a full storage counts under whatever status it comes with, and the permission
// reasons count with 403 alone. Anything else becomes cloudUnavailable with a text such as "HTTP
// 400".
[[noreturn]] void throwDriveFailure(int status, const QString& body)
{
    if (status == 401)
        throw BackupException(BackupFailure::cloudDisconnected);
    const std::optional<QString> reason = driveErrorReason(body);
    if (reason == QStringLiteral("storageQuotaExceeded"))
        throw BackupException(BackupFailure::cloudFull);
    if (status == 403 &&
        (reason == QStringLiteral("insufficientPermissions") || reason == QStringLiteral("appNotAuthorizedToFile") ||
         reason == QStringLiteral("authError")))
        throw BackupException(BackupFailure::cloudDisconnected);
    throw BackupException(BackupFailure::cloudUnavailable, QStringLiteral("HTTP ") + QString::number(status));
}

void checkDriveResponse(const DriveClient::Response& response)
{
    if (response.status >= 200 && response.status <= 299)
        return;
    throwDriveFailure(response.status, response.body);
}

// What leaves an operation: a BackupException as it is, a refused chunk as disconnected, a full
// disk as noSpace, anything else as Drive not answering.
BackupException driveFailure(std::exception_ptr error)
{
    // Rethrowing lets the catch clauses sort the stored exception by its type. The specific types
    // must stand before the catch-all, or a full disk would be reported as Drive not answering.
    try {
        std::rethrow_exception(error);
    } catch (const BackupException& e) {
        return e;
    } catch (const DriveUnauthorizedError&) {
        return BackupException(BackupFailure::cloudDisconnected);
    } catch (const std::system_error& e) {
        if (e.code().value() == ENOSPC)
            return BackupException(BackupFailure::noSpace);
        return BackupException(BackupFailure::cloudUnavailable);
    } catch (...) {
        return BackupException(BackupFailure::cloudUnavailable);
    }
}

// A write to the ".part" file that did not take every byte; Qt reports a full disk as a
// resource error.
[[noreturn]] void throwWriteFailure(const QFile& file)
{
    // driveFailure looks for ENOSPC to report noSpace; with EIO the same failure ends as
    // cloudUnavailable.
    const int code = file.error() == QFileDevice::ResourceError ? ENOSPC : EIO;
    throw std::system_error(code, std::system_category(), file.errorString().toStdString());
}

std::optional<QString> stringMember(const Json& json, const char* key)
{
    // An absent member and one of another type give the same empty result, so callers need a
    // single test.
    const Json* value = jsonMember(json, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return jsonString(*value);
}

// Reads one file of the listing. Without an id, a name and a readable creation time it gives
// nothing, and the listing drops the file, so pruning does not see it either.
std::optional<DriveBackupEntry> entryOf(const Json& file)
{
    if (!file.is_object())
        return std::nullopt;
    const std::optional<QString> id = stringMember(file, "id");
    const std::optional<QString> name = stringMember(file, "name");
    const Json* created = jsonMember(file, "createdTime");
    if (!id || !name || !created)
        return std::nullopt;
    // A value that is not a string is tried by its JSON text and must still parse as a date.
    const QString createdText = created->is_string() ? jsonString(*created) : QString::fromStdString(created->dump());
    const QDateTime createdTime = QDateTime::fromString(createdText, Qt::ISODateWithMs);
    if (!createdTime.isValid())
        return std::nullopt;
    // The size may come as a number or as a string, since Google's JSON writes 64-bit integers as
    // strings. A missing or unreadable size leaves 0 and does not drop the entry.
    qint64 size = 0;
    if (const Json* value = jsonMember(file, "size")) {
        if (value->is_number_integer())
            size = value->get<qint64>();
        else if (value->is_string())
            size = jsonString(*value).toLongLong();
    }
    // Without the "kind" property, or with any value but "auto", the backup counts as manual.
    bool isAuto = false;
    if (const Json* properties = jsonMember(file, "appProperties"); properties && properties->is_object())
        isAuto = stringMember(*properties, "kind") == QStringLiteral("auto");
    return DriveBackupEntry{*id, *name, size, createdTime.toLocalTime(), isAuto};
}

// The number after the last "-" of the "range" header plus one; 0 without one.
qint64 nextOffsetOf(const QByteArray& range)
{
    // The header names the last byte Drive holds, so "bytes=0-1023" gives 1024, the first byte
    // still to send. Without a header Drive holds nothing yet, and an unreadable number also
    // starts again at 0.
    const qsizetype dash = range.lastIndexOf('-');
    if (dash < 0)
        return 0;
    bool ok = false;
    const qint64 last = range.mid(dash + 1).trimmed().toLongLong(&ok);
    return ok ? last + 1 : 0;
}

// What Drive says after a chunk: either the whole file is stored, and next has no meaning, or next
// is the first byte it still lacks.
struct ChunkAnswer {
    bool complete = false;
    qint64 next = 0;
};

} // namespace

std::chrono::milliseconds driveRetryDelay(int n)
{
    // Doubles with every step: n = 1 gives 1000 ms, 2 gives 2000 ms, 3 gives 4000 ms. The clamp
    // keeps the shift within the 64-bit range, and a negative n gives 500 ms.
    return std::chrono::milliseconds(500LL << std::clamp(n, 0, 20));
}

QCoro::Task<> waitOnTimer(std::chrono::milliseconds wait)
{
    // The timer lives in the coroutine's frame until the wait is over, and it has to be started
    // before co_await, as QCoro does not wait on an inactive timer. The thread's event loop keeps
    // running meanwhile.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
}

QUrl defaultDriveApiBase()
{
    // A base address given at build time takes the place of the public Google one.
    const QString configured = QStringLiteral(BRIVANE_DRIVE_API_BASE);
    return QUrl(configured.isEmpty() ? QStringLiteral("https://www.googleapis.com") : configured);
}

// Header names compare without case, so "location" also finds "Location". The first match wins,
// and a missing header looks the same as an empty one.
QByteArray DriveClient::Response::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Without a delay function of the caller's the retries wait on a real timer.
DriveClient::DriveClient(QUrl apiBase, DriveDelay delay)
    : apiBase_(std::move(apiBase))
    , delay_(delay ? std::move(delay) : DriveDelay(waitOnTimer))
    , http_(std::make_unique<HttpClient>())
{
}

// Defined here because unique_ptr needs the complete HttpClient type to delete it.
DriveClient::~DriveClient() = default;

// Puts the path in place of the base address's own path. It must come in percent-encoded already,
// which is why callers encode a file id first.
QUrl DriveClient::address(const QString& encodedPath, const QList<QPair<QString, QString>>& query) const
{
    QUrl url = apiBase_;
    url.setPath(encodedPath, QUrl::TolerantMode);
    if (query.isEmpty())
        return url;
    QUrlQuery items;
    // Encoded before they join the query, so that an "=" or "&" inside a value, as in the
    // listing's filter, becomes "%3D" or "%26" and does not split the item.
    for (const auto& [key, value] : query)
        items.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QCoro::Task<DriveClient::Response> DriveClient::sendDriveRequest(QByteArray method, QUrl url, QString token,
                                                                 QList<QPair<QByteArray, QByteArray>> headers,
                                                                 std::optional<QByteArray> body)
{
    // The token goes to the API's own origin only.
    if (!sameOrigin(url, apiBase_))
        throw BackupException(BackupFailure::cloudUnavailable);
    HttpRequest request{url, method};
    request.headers.emplace_back("authorization", "Bearer " + token.toUtf8());
    for (const auto& [name, value] : headers)
        request.headers.emplace_back(name, value);
    // A request without a body still states a length of 0, unless it is a GET or DELETE, which
    // goes out without body headers.
    if (body) {
        request.headers.emplace_back("content-length", QByteArray::number(body->size()));
        request.body = *body;
    } else if (method != "GET" && method != "DELETE") {
        request.headers.emplace_back("content-length", "0");
        request.body = QByteArray();
    }
    ReplyHandle reply(http_->send(request));
    // Declared after the reply it watches, so it is destroyed first, while the reply still exists.
    ReplyWatch watch(reply.get());
    QString text;
    try {
        auto heading = awaitReplyHead(watch, reply.get(), kConnectLimit, kAnswerLimit);
        co_await heading;
        auto reading = awaitReplyBodyText(watch, reply.get(), kAnswerLimit);
        text = co_await reading;
    } catch (const ReplyNetworkError&) {
        throw DriveTransientError();
    }
    // A reply without a status counts as 0, which is no success and is not repeated;
    // checkDriveResponse turns it into cloudUnavailable.
    const int status = reply->status().value_or(0);
    // Thrown here, so callers do not meet 429 or 5xx in a Response. Other refusals are returned
    // for them to judge.
    if (status == 429 || status >= 500)
        throw DriveTransientError();
    co_return Response{status, reply->rawHeaderPairs(), text};
}

// Makes a first attempt and up to kRetryLimit repeats. Time-outs, network errors, 429, 5xx and a
// 403 that names a rate limit are repeated after a wait; any other answer goes back to the caller,
// so it still has to check the status. Exceptions other than DriveTransientError, such as one from
// the token getter, end it at once.
QCoro::Task<DriveClient::Response> DriveClient::sendDriveRequestWithRetry(QByteArray method, QUrl url,
                                                                          DriveBackupTokenGetter tokens,
                                                                          QList<QPair<QByteArray, QByteArray>> headers,
                                                                          std::optional<QByteArray> body)
{
    bool refreshed = false;
    for (int attempt = 1;; ++attempt) {
        try {
            auto asking = tokens(refreshed);
            const QString token = co_await asking;
            auto sending = sendDriveRequest(method, url, token, headers, body);
            Response response = co_await sending;
            // The first 401 asks for a fresh token and repeats without a wait, though it uses up
            // an attempt: if the second attempt then fails, the wait is driveRetryDelay(2), 2000
            // ms. A second 401 is returned and ends as cloudDisconnected.
            if (response.status == 401 && !refreshed) {
                refreshed = true;
                continue;
            }
            if (!(response.status == 403 && isRateLimit(driveErrorReason(response.body))))
                co_return response;
        } catch (const DriveTransientError&) {
        }
        // The wait stands outside the catch because C++ does not allow co_await inside a handler.
        if (attempt > kRetryLimit)
            throw BackupException(BackupFailure::cloudUnavailable);
        auto waiting = delay_(driveRetryDelay(attempt));
        co_await waiting;
    }
}

QCoro::Task<Json> DriveClient::getDriveJson(QUrl url, DriveBackupTokenGetter tokens)
{
    auto sending = sendDriveRequestWithRetry("GET", url, tokens, {}, std::nullopt);
    const Response response = co_await sending;
    checkDriveResponse(response);
    // Parsing without exceptions marks broken text as discarded, and the next test treats it like
    // an answer that is not an object.
    const Json answer = Json::parse(response.body.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (answer.is_discarded() || !answer.is_object())
        throw BackupException(BackupFailure::cloudUnavailable);
    co_return answer;
}

QCoro::Task<QList<DriveBackupEntry>> DriveClient::listDriveBackups(DriveBackupTokenGetter tokens)
{
    QList<DriveBackupEntry> entries;
    try {
        std::optional<QString> pageToken;
        do {
            // The filter asks for the app property that startDriveUploadSession sets, within the
            // same appDataFolder. Change one side alone and uploaded backups no longer show up
            // here.
            QList<QPair<QString, QString>> query{
                {QStringLiteral("spaces"), QStringLiteral("appDataFolder")},
                {QStringLiteral("q"), QStringLiteral("appProperties has { key='brivane' and value='backup' }")},
                {QStringLiteral("fields"),
                 QStringLiteral("nextPageToken,files(id,name,size,createdTime,appProperties)")},
                {QStringLiteral("pageSize"), QStringLiteral("100")}};
            if (pageToken)
                query.append({QStringLiteral("pageToken"), *pageToken});
            auto reading = getDriveJson(address(QStringLiteral("/drive/v3/files"), query), tokens);
            const Json page = co_await reading;
            if (const Json* files = jsonMember(page, "files"); files && files->is_array())
                for (const Json& file : *files)
                    if (std::optional<DriveBackupEntry> entry = entryOf(file))
                        entries.append(*entry);
            // A page without a token is the last one and ends the loop.
            pageToken = stringMember(page, "nextPageToken");
        } while (pageToken);
    } catch (...) {
        throw driveFailure(std::current_exception());
    }
    // Sorted once all pages are in, newest first. Entries with the same time keep the order in
    // which Drive listed them.
    std::stable_sort(entries.begin(), entries.end(), [](const DriveBackupEntry& a, const DriveBackupEntry& b) {
        return a.createdTime > b.createdTime;
    });
    co_return entries;
}

QCoro::Task<QString> DriveClient::fetchDriveAccountEmail(DriveBackupTokenGetter tokens)
{
    try {
        auto reading = getDriveJson(address(QStringLiteral("/drive/v3/about"),
                                            {{QStringLiteral("fields"), QStringLiteral("user(emailAddress)")}}),
                                    tokens);
        const Json about = co_await reading;
        const Json* user = jsonMember(about, "user");
        // An account without a readable address gives an empty string and is not a failure.
        co_return user && user->is_object() ? stringMember(*user, "emailAddress").value_or(QString()) : QString();
    } catch (...) {
        throw driveFailure(std::current_exception());
    }
}

// Announces name, folder, kind and length, and returns the address Drive opens for the chunks. No
// byte of the file is sent yet.
QCoro::Task<QUrl> DriveClient::startDriveUploadSession(DriveBackupTokenGetter tokens, bool isAuto, QString name,
                                                       qint64 length)
{
    Json metadata = Json::object(); // the members keep this order
    metadata["name"] = name.toStdString();
    metadata["parents"] = Json::array({"appDataFolder"});
    metadata["mimeType"] = "application/octet-stream";
    // The listing's filter looks for "brivane" and entryOf reads "kind", so these keys and values
    // must match both.
    metadata["appProperties"] = Json::object({{"brivane", "backup"}, {"kind", isAuto ? "auto" : "manual"}});
    const QList<QPair<QByteArray, QByteArray>> headers{{"x-upload-content-type", "application/octet-stream"},
                                                       {"x-upload-content-length", QByteArray::number(length)},
                                                       {"content-type", "application/json; charset=UTF-8"}};
    auto starting = sendDriveRequestWithRetry("POST",
                                              address(QStringLiteral("/upload/drive/v3/files"),
                                                      {{QStringLiteral("uploadType"), QStringLiteral("resumable")},
                                                       {QStringLiteral("fields"), QStringLiteral("id")}}),
                                              tokens, headers, jsonText(metadata).toUtf8());
    const Response started = co_await starting;
    checkDriveResponse(started);
    // Strict parsing makes a malformed address invalid instead of repairing it, and a missing
    // header gives an empty one; both are refused below.
    const QUrl location(QString::fromUtf8(started.header("location")), QUrl::StrictMode);
    // The chunks carry the token: a session anywhere but the API's own origin is refused.
    if (location.isEmpty() || !location.isValid() || !sameOrigin(location, apiBase_))
        throw BackupException(BackupFailure::cloudUnavailable);
    co_return location;
}

namespace {

// One PUT of the session, one attempt.
QCoro::Task<ChunkAnswer>
putDriveChunk(std::function<QCoro::Task<DriveClient::Response>(QString, QByteArray, QByteArray)> put, QString token,
              QByteArray range, QByteArray bytes)
{
    // Sorts the answer for the upload loop: 200 or 201 means the file is complete, 308 that more
    // is expected. A 401 and a lost session become signals, because the loop can still recover
    // from them, while other refusals end the upload.
    auto sending = put(token, range, bytes);
    const DriveClient::Response response = co_await sending;
    if (response.status == 200 || response.status == 201)
        co_return ChunkAnswer{true, 0};
    if (response.status == 308)
        co_return ChunkAnswer{false, nextOffsetOf(response.header("range"))};
    if (response.status == 401)
        throw DriveUnauthorizedError();
    if (response.status == 404 || response.status == 410)
        throw DriveSessionGoneError();
    throwDriveFailure(response.status, response.body);
}

} // namespace

// Sends the file from the offset Drive last confirmed. True means Drive has it all; false means
// the session is gone and the caller must open another one.
QCoro::Task<bool> DriveClient::uploadDriveChunks(DriveBackupTokenGetter tokens, QUrl session, QString path,
                                                 qint64 length, DriveProgress progress)
{
    // Goes straight to sendDriveRequest, without its retry wrapper: after a failed chunk the loop
    // must ask how much arrived before it sends anything again.
    const auto put = [this, session](QString token, QByteArray range, QByteArray bytes) {
        return sendDriveRequest("PUT", session, std::move(token), {{"content-range", range}}, std::move(bytes));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    qint64 offset = 0;
    int retries = 0;
    bool refresh = false;
    for (;;) {
        // The last chunk is shorter. If an offset lies past the end, size turns negative, no chunk
        // can match it, and the test below stops the upload.
        const qint64 size = std::min(kChunkSize, length - offset);
        if (!file.seek(offset))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray chunk = size > 0 ? file.read(size) : QByteArray();
        if (chunk.size() != size)
            throw std::runtime_error("The backup file changed during the upload");
        // The end of the range is inclusive: with a length of 10, two bytes from offset 8 go as
        // "bytes 8-9/10". With nothing left to send, as for an empty file, the range names the
        // length alone.
        const QByteArray range = size > 0 ? "bytes " + QByteArray::number(offset) + '-' +
                QByteArray::number(offset + size - 1) + '/' + QByteArray::number(length)
                                          : "bytes */" + QByteArray::number(length);
        bool transient = false;
        ChunkAnswer answer;
        try {
            auto asking = tokens(refresh);
            const QString token = co_await asking;
            auto putting = putDriveChunk(put, token, range, chunk);
            answer = co_await putting;
        } catch (const DriveUnauthorizedError&) {
            // A second 401 although a fresh token was asked for: renewing does not help, so the
            // account counts as disconnected.
            if (refresh)
                throw BackupException(BackupFailure::cloudDisconnected);
            refresh = true;
            continue;
        } catch (const DriveSessionGoneError&) {
            co_return false;
        } catch (const DriveTransientError&) {
            // Noted here and handled after the handler, where co_await is allowed.
            transient = true;
        }
        if (transient) {
            // Counts the failures since the last chunk Drive answered, so a long upload may
            // survive more than kRetryLimit of them in all.
            if (++retries > kRetryLimit)
                throw BackupException(BackupFailure::cloudUnavailable);
            auto waiting = delay_(driveRetryDelay(retries));
            co_await waiting;
            try {
                auto asking = tokens(false);
                const QString token = co_await asking;
                // An empty PUT with the length alone asks for the state of the session. Its answer
                // may show that the chunk arrived after all, wholly or in part, or that the file
                // is already complete.
                auto querying = putDriveChunk(put, token, "bytes */" + QByteArray::number(length), QByteArray());
                const ChunkAnswer where = co_await querying;
                if (where.complete)
                    co_return true;
                offset = where.next;
            } catch (const DriveSessionGoneError&) {
                co_return false;
            } catch (const DriveSignal&) {
                // Where Drive stands is unknown: the same chunk again.
            }
            continue;
        }
        if (answer.complete)
            co_return true;
        // Follows Drive's answer and not the amount sent: if bytes 0-7 went out and Drive confirms
        // 0-3, the next chunk starts at 4.
        offset = answer.next;
        retries = 0;
        // An accepted chunk clears the mark, so a token that expires later in the same upload can
        // be renewed again.
        refresh = false;
        if (progress)
            progress(length > 0 ? double(offset) / double(length) : 1.0);
    }
}

QCoro::Task<> DriveClient::uploadDriveFile(DriveBackupTokenGetter tokens, bool isAuto, QString name,
                                           DriveProgress progress, QString path)
{
    try {
        if (!QFile::exists(path))
            throw std::runtime_error("The backup file is missing");
        // Measured once for all sessions; uploadDriveChunks stops if the file has become too short
        // for it.
        const qint64 length = QFile(path).size();
        for (int session = 1; session <= kSessionLimit; ++session) {
            auto starting = startDriveUploadSession(tokens, isAuto, name, length);
            const QUrl location = co_await starting;
            auto sending = uploadDriveChunks(tokens, location, path, length, progress);
            // False means the session was lost. The next round opens a new one and starts again at
            // byte 0, up to kSessionLimit sessions.
            if (co_await sending) {
                if (progress)
                    progress(1.0);
                co_return;
            }
        }
        throw BackupException(BackupFailure::cloudUnavailable);
    } catch (...) {
        throw driveFailure(std::current_exception());
    }
}

// One attempt, streamed into target plus ".part" and renamed at the very end, so a partial
// download does not appear under the target's name. The first 401 is reported through
// unauthorized, before any file is opened; with refreshed set, a 401 throws cloudDisconnected.
QCoro::Task<> DriveClient::downloadOnce(DriveBackupTokenGetter tokens, QUrl url, QString target, DriveProgress progress,
                                        bool refreshed, bool* unauthorized)
{
    auto asking = tokens(refreshed);
    const QString token = co_await asking;
    if (!sameOrigin(url, apiBase_))
        throw BackupException(BackupFailure::cloudUnavailable);
    // Built here because sendDriveRequest would read the whole body into memory as text.
    HttpRequest request{url, "GET"};
    request.headers.emplace_back("authorization", "Bearer " + token.toUtf8());
    ReplyHandle reply(http_->send(request));
    ReplyWatch watch(reply.get());
    try {
        auto heading = awaitReplyHead(watch, reply.get(), kConnectLimit, kAnswerLimit);
        co_await heading;
    } catch (const ReplyNetworkError&) {
        throw DriveTransientError();
    }
    const int status = reply->status().value_or(0);
    if (status == 401 && !refreshed) {
        *unauthorized = true;
        co_return;
    }
    if (status != 200) {
        QString body;
        try {
            auto reading = awaitReplyBodyText(watch, reply.get(), kAnswerLimit);
            body = co_await reading;
        } catch (const std::exception&) {
            // The status decides; a body that did not arrive names no reason.
        }
        throwDriveFailure(status, body);
    }

    std::optional<qint64> expected;
    bool lengthOk = false;
    // Without a readable length there is no progress until the end and no check of the received
    // size.
    const qint64 declared = reply->rawHeader("content-length").trimmed().toLongLong(&lengthOk);
    if (lengthOk)
        expected = declared;
    const QString part = target + QStringLiteral(".part");
    QFile out(part);
    // Truncating makes every attempt start from an empty file; nothing is resumed.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throwWriteFailure(out);
    qint64 received = 0;
    for (;;) {
        while (reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(kDownloadPiece);
            if (out.write(piece) != piece.size())
                throwWriteFailure(out);
            received += piece.size();
            if (progress && expected && *expected > 0)
                progress(std::min(1.0, double(received) / double(*expected)));
        }
        // Tested after the buffer has been drained, so bytes that came together with the end of
        // the reply are still written.
        if (reply->isFinished())
            break;
        HttpReply* raw = reply.get();
        // Wakes up for new bytes or the end of the reply. If neither comes within the limit, the
        // attempt counts as transient.
        auto waiting = watch.waitUntil([raw] { return raw->bytesAvailable() > 0 || raw->isFinished(); }, kAnswerLimit);
        if (!co_await waiting)
            throw DriveTransientError();
    }
    // A broken connection also finishes the reply, so the end of the data alone does not prove the
    // file complete.
    if (isTransportFailure(reply->failure()))
        throw DriveTransientError();
    // QFile buffers its writes, so a full disk may first show here. It has to be caught before the
    // rename.
    if (!out.flush())
        throwWriteFailure(out);
    out.close();
    // With 500 bytes declared and 300 received, the attempt is repeated. A declared length of 0 is
    // not compared.
    if (expected && *expected >= 1 && received != *expected)
        throw DriveTransientError();
    // On POSIX systems this replaces an existing target in one step, where QFile::rename would
    // refuse.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        throw std::system_error(errno, std::system_category(), "rename");
    if (progress)
        progress(1.0);
}

QCoro::Task<> DriveClient::downloadDriveFile(DriveBackupTokenGetter tokens, QString id, QString target,
                                             DriveProgress progress)
{
    // The encoding keeps the id a single path segment: a "/" in it becomes "%2F".
    const QUrl url = address(QStringLiteral("/drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                             {{QStringLiteral("alt"), QStringLiteral("media")}});
    const QString part = target + QStringLiteral(".part");
    bool refreshed = false;
    for (int attempt = 1;; ++attempt) {
        // Both outcomes are carried out of the handlers, because the cleanup is shared and the
        // wait needs co_await.
        bool transient = false;
        std::exception_ptr failure;
        try {
            bool unauthorized = false;
            auto fetching = downloadOnce(tokens, url, target, progress, refreshed, &unauthorized);
            co_await fetching;
            if (!unauthorized)
                co_return;
            // Can happen once, since downloadOnce reports a 401 this way only while refreshed is
            // false. The repeat follows without a wait but counts as an attempt.
            refreshed = true;
            continue;
        } catch (const DriveTransientError&) {
            transient = true;
        } catch (...) {
            failure = std::current_exception();
        }
        // Removed before a repeat as well as before giving up, so no partial file is left beside
        // the target. Only transient errors are repeated; any other failure leaves at once.
        QFile::remove(part);
        if (failure)
            throw driveFailure(failure);
        if (transient && attempt > kRetryLimit)
            throw BackupException(BackupFailure::cloudUnavailable);
        auto waiting = delay_(driveRetryDelay(attempt));
        co_await waiting;
    }
}

QCoro::Task<> DriveClient::deleteDriveBackup(DriveBackupTokenGetter tokens, QString id)
{
    try {
        auto deleting = sendDriveRequestWithRetry(
            "DELETE",
            address(QStringLiteral("/drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(id)), {}), tokens,
            {}, std::nullopt);
        const Response response = co_await deleting;
        // A backup that is already gone counts as deleted. This also covers a repeat after a
        // DELETE that worked but whose answer was lost.
        if (response.status == 404)
            co_return;
        checkDriveResponse(response);
    } catch (...) {
        throw driveFailure(std::current_exception());
    }
}

} // namespace brivane
