/*
 * Turns an Office file into a PDF through the student's Google Drive: upload with conversion,
 * export as PDF, deletion of the Drive copy. convert() runs these steps in order and translates
 * their exceptions into DocumentConversionException. The token and the flag for its single refresh
 * are members that all requests of a conversion share, so overlapping conversions on one converter
 * would overwrite each other's state. API calls go through sendDriveRequest; the PDF download has
 * its own loop, because it follows redirects and streams to disk.
 */
#include "app/pages/import/office_converter.h"

#include "app/core/drive_reply.h"
#include "app/core/json_text.h"
#include "app/pages/import/internal/drive_http.h"
#include "platform/net/http_client.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace brivane {

namespace {

constexpr qint64 kLargestExport = 314572800; // 300 MiB
constexpr qint64 kMiB = 1048576;

using Json = nlohmann::ordered_json;

// The text of the member when it is a string.
std::optional<QString> stringMember(const Json& json, const char* key)
{
    const Json* value = jsonMember(json, key);
    // A missing member and one of another type look the same to the caller.
    if (!value || !value->is_string())
        return std::nullopt;
    return jsonString(*value);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// The three hosts differ in trust: the API origin and the documents host may receive the token,
// while hosts under the content domain are reached by redirect and without it.
DriveConversionAccess googleDriveAccess(DriveTokenGetter tokens)
{
    return DriveConversionAccess{QUrl(QStringLiteral("https://www.googleapis.com")), QStringLiteral("docs.google.com"),
                                 QStringLiteral("googleusercontent.com"), std::move(tokens)};
}

// Returns only for 200 to 299; anything else, an unfollowed redirect included, is thrown as a
// DocumentConversionException.
void checkDriveResponse(int status, const QString& body)
{
    if (status >= 200 && status <= 299)
        return;
    const std::optional<QString> reason = driveErrorReason(body);
    // Drive's reason is looked at before the bare status: a 403 with "storageQuotaExceeded"
    // becomes driveFull, whereas a 403 with an unlisted reason stays failed. A 400 without a
    // listed reason means that Drive could not read the file.
    ConversionFailure failure = ConversionFailure::failed;
    if (reason == QStringLiteral("storageQuotaExceeded"))
        failure = ConversionFailure::driveFull;
    else if (status == 413 || reason == QStringLiteral("uploadTooLarge"))
        failure = ConversionFailure::tooLarge;
    else if (status == 400 || status == 415 || status == 422)
        failure = ConversionFailure::unreadable;
    // Gives, for example, "HTTP 403 storageQuotaExceeded", or "HTTP 500" when the body names no
    // reason.
    QString detail = QStringLiteral("HTTP ") + QString::number(status);
    if (reason)
        detail += QLatin1Char(' ') + *reason;
    throw DocumentConversionException(failure, detail);
}

// Gives every value under the name, compared without case, so that a caller can insist on exactly
// one, as uploadToDrive does.
QList<QByteArray> OfficeConverter::Response::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values << value;
    return values;
}

OfficeConverter::OfficeConverter(DriveConversionAccess access, TemporaryDirectory temporaryDirectory)
    : access_(std::move(access))
    , temporaryDirectory_(std::move(temporaryDirectory))
    , network_(std::make_unique<HttpClient>())
{
}

OfficeConverter::~OfficeConverter()
{
    close();
}

void OfficeConverter::close()
{
    // Set before the abort, so that a coroutine resumed by it already finds the flag and sends no
    // further request.
    closed_ = true;
    network_->abortAll();
}

QUrl OfficeConverter::apiAddress(const QString& encodedPath, const QList<std::pair<QString, QString>>& query) const
{
    QUrl address = access_.apiBase;
    // The path comes in percent-encoded. Tolerant mode accepts those escapes; decoded mode would
    // take each "%" literally and escape it again.
    address.setPath(encodedPath, QUrl::TolerantMode);
    QUrlQuery items;
    for (const auto& [key, value] : query)
        items.addQueryItem(key, value);
    address.setQuery(items);
    return address;
}

// Decides where the download may send the token: the API origin, or exactly the documents host
// under the API's scheme. With an https API, an http address on the documents host is refused, and
// so is a subdomain of it. QUrl gives hosts in lower case, hence toLower() on the configured one.
bool OfficeConverter::mayCarryToken(const QUrl& address) const
{
    if (!address.isValid() || address.scheme() != access_.apiBase.scheme())
        return false;
    return sameOrigin(address, access_.apiBase) ||
        (!access_.documentsHost.isEmpty() && address.host() == access_.documentsHost.toLower());
}

// Sends one API request and gives the status, headers and body, whatever the status; judging it is
// left to the caller. The loop repeats the request after a 401 if a fresh token was obtained. The
// parameters are values because the coroutine needs them after it suspends, and again for the
// repeat.
QCoro::Task<OfficeConverter::Response> OfficeConverter::sendDriveRequest(QByteArray method, QUrl address,
                                                                         QList<QPair<QByteArray, QByteArray>> headers,
                                                                         std::optional<FileBody> file,
                                                                         std::optional<QByteArray> bytes)
{
    for (;;) {
        // Checked on every pass, so a close() during the token refresh also stops the repeat.
        if (closed_)
            throw ReplyNetworkError(QStringLiteral("OperationCanceledError"));
        // Every request of this kind goes to the API host; the token never leaves it.
        if (!sameOrigin(address, access_.apiBase))
            throw DocumentConversionException(ConversionFailure::failed, QStringLiteral("host"));
        HttpRequest request{address, method};
        request.headers.emplace_back("authorization", "Bearer " + token_.value_or(QString()).toUtf8());
        request.headers.append(headers);

        ReplyHandle reply;
        if (file) {
            // Opened anew on each pass, since the previous one may have read the file to its end.
            // Until the reply's destroyed signal is connected below nothing owns the object, hence
            // the explicit delete when opening fails, after its error text was copied.
            auto* upload = new QFile(file->path);
            if (!upload->open(QIODevice::ReadOnly)) {
                const std::string error = upload->errorString().toStdString();
                delete upload;
                throw std::runtime_error(error);
            }
            // The length that convert() measured, also announced to Drive when the upload was
            // started.
            request.headers.emplace_back("content-length", QByteArray::number(file->length));
            request.upload = upload;
            reply.reset(network_->send(request));
            // The network layer reads the file until its own reply is gone, which happens on a
            // later turn than this reply's end.
            QObject::connect(reply.get(), &QObject::destroyed, upload, &QObject::deleteLater);
        } else if (bytes) {
            request.headers.emplace_back("content-length", QByteArray::number(bytes->size()));
            if (!bytes->isEmpty())
                request.body = *bytes;
            reply.reset(network_->send(request));
        } else {
            if (method != "GET" && method != "DELETE")
                request.headers.emplace_back("content-length", "0");
            reply.reset(network_->send(request));
        }

        ReplyWatch watch(reply.get());
        // An upload gets its own limits, 20 seconds to connect and 1200 to send, because awaitHead
        // allows only 180 seconds for the response. A head that arrives early also ends the wait:
        // the server may answer before it has taken the whole file.
        if (file) {
            auto connecting = watch.waitUntil([&watch] { return watch.connected(); }, kDriveConnectLimit);
            if (!co_await connecting)
                throw ReplyNetworkError(QStringLiteral("TimeoutError"));
            auto streaming =
                watch.waitUntil([&watch] { return watch.uploadDone() || watch.hasHead(); }, kDriveUploadLimit);
            if (!co_await streaming)
                throw ReplyNetworkError(QStringLiteral("TimeoutError"));
        }
        auto heading = awaitHead(watch, reply.get());
        co_await heading;
        auto reading = awaitBodyText(watch, reply.get());
        const QString body = co_await reading;
        const int status = finishedStatus(watch, reply.get());
        // Without a fresh token the 401 is returned like any other status, and checkDriveResponse
        // turns it into failed.
        if (status == 401) {
            auto refreshing = refreshDriveTokenOnce();
            if (co_await refreshing)
                continue;
        }
        Response response{status, reply->rawHeaderPairs(), body};
        co_return response;
    }
}

// Tells whether a request is worth repeating. It can say yes once per conversion, whichever
// request asks first, so a token that Drive keeps refusing cannot make the loops run forever;
// convert() clears the flag.
QCoro::Task<bool> OfficeConverter::refreshDriveTokenOnce()
{
    if (refreshed_)
        co_return false;
    // Set before the wait, so a refresh that fails or throws also counts as the one attempt.
    refreshed_ = true;
    auto asking = access_.tokens(false, true);
    const std::optional<QString> fresh = co_await asking;
    token_ = fresh;
    co_return token_.has_value() && !token_->isEmpty();
}

// Uploads in two requests: a POST with the metadata, answered by an upload address in the Location
// header, then a PUT of the file to that address. Drive converts the file because the metadata
// asks for a Google type while the content is declared as an Office type. Gives the id of the new
// Drive file.
QCoro::Task<QString> OfficeConverter::uploadToDrive(QString path, qint64 size, ConvertibleType type, QString name)
{
    const QUrl start = apiAddress(QStringLiteral("/upload/drive/v3/files"),
                                  {{QStringLiteral("uploadType"), QStringLiteral("resumable")},
                                   {QStringLiteral("fields"), QStringLiteral("id")}});
    const QList<QPair<QByteArray, QByteArray>> startHeaders{{"x-upload-content-type", type.mimeType.toUtf8()},
                                                            {"x-upload-content-length", QByteArray::number(size)},
                                                            {"content-type", "application/json; charset=UTF-8"}};
    Json metadata = Json::object(); // the members keep this order
    metadata["name"] = (QStringLiteral("Brivane · ") + name).toStdString();
    metadata["mimeType"] = driveTargetMimeType(type.kind).toStdString();
    metadata["appProperties"] = Json::object({{"brivane", "conversion"}});
    auto starting = sendDriveRequest("POST", start, startHeaders, std::nullopt, jsonText(metadata).toUtf8());
    const Response started = co_await starting;
    checkDriveResponse(started.status, started.body);

    const QList<QByteArray> locations = started.headerValues("location");
    // A missing, repeated or malformed address becomes an invalid QUrl, so the one test below
    // covers these cases as well as a foreign origin.
    const QUrl location = locations.size() == 1 ? QUrl(QString::fromUtf8(locations.first()), QUrl::StrictMode) : QUrl();
    if (!location.isValid() || !sameOrigin(location, access_.apiBase))
        throw DocumentConversionException(ConversionFailure::failed, QStringLiteral("upload location"));

    const QList<QPair<QByteArray, QByteArray>> uploadHeaders{{"content-type", type.mimeType.toUtf8()}};
    auto uploading = sendDriveRequest("PUT", location, uploadHeaders, FileBody{path, size}, std::nullopt);
    const Response uploaded = co_await uploading;
    checkDriveResponse(uploaded.status, uploaded.body);
    const std::optional<QString> id = stringMember(tryDecodeJsonObject(uploaded.body), "id");
    // A successful status is not enough: without the id the copy could be neither exported nor
    // deleted.
    if (!id || id->isEmpty())
        throw DocumentConversionException(ConversionFailure::failed, QStringLiteral("id"));
    co_return *id;
}

// Tries the export endpoint first and, if Drive finds the result too large for it, the file's PDF
// export link. The returned file stays on disk for the caller to remove; after a failure it is
// removed here.
QCoro::Task<QString> OfficeConverter::exportDriveFileAsPdf(QString fileId)
{
    const QString folder = temporaryDirectory_() + QStringLiteral("/conversions");
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Cannot create the conversions folder");
    // Milliseconds times 1000 and a random number, as in "1700000000000000-123.pdf", so two
    // exports within the same millisecond still get different names.
    const QString output = folder + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) +
        QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate()) + QStringLiteral(".pdf");
    const QString encodedId = QString::fromLatin1(QUrl::toPercentEncoding(fileId));
    try {
        const QUrl exportAddress =
            apiAddress(QStringLiteral("/drive/v3/files/") + encodedId + QStringLiteral("/export"),
                       {{QStringLiteral("mimeType"), QStringLiteral("application/pdf")}});
        auto downloading = downloadDriveExport(exportAddress, output);
        std::optional<std::pair<int, QString>> refused = co_await downloading;

        // Only this reason leads to the export link; other refusals, other 403s included, go
        // straight to the check below.
        if (refused && refused->first == 403 &&
            driveErrorReason(refused->second) == QStringLiteral("exportSizeLimitExceeded")) {
            const QUrl metadataAddress = apiAddress(QStringLiteral("/drive/v3/files/") + encodedId,
                                                    {{QStringLiteral("fields"), QStringLiteral("exportLinks")}});
            auto asking = sendDriveRequest("GET", metadataAddress, {}, std::nullopt, std::nullopt);
            const Response metadata = co_await asking;
            checkDriveResponse(metadata.status, metadata.body);
            const Json answer = tryDecodeJsonObject(metadata.body);
            const Json* links = jsonMember(answer, "exportLinks");
            const std::optional<QString> link = links ? stringMember(*links, "application/pdf") : std::nullopt;
            const QUrl linkAddress = link ? QUrl(*link, QUrl::StrictMode) : QUrl();
            // The link must be on the documents host, as the token will be sent along. A file
            // without a usable link counts as tooLarge, since the size limit is what led here.
            if (!linkAddress.isValid() || linkAddress.scheme() != access_.apiBase.scheme() ||
                access_.documentsHost.isEmpty() || linkAddress.host() != access_.documentsHost.toLower())
                throw DocumentConversionException(ConversionFailure::tooLarge, QStringLiteral("export link"));
            auto again = downloadDriveExport(linkAddress, output);
            const std::optional<std::pair<int, QString>> retried = co_await again;
            // The second answer replaces the first, so the check below judges the latest attempt;
            // an empty one means that the PDF was written.
            refused = retried;
        }
        if (refused) {
            // Throws for everything outside 200 to 299. The line after it covers the rest, such as
            // a 204, because the download accepts nothing but 200.
            checkDriveResponse(refused->first, refused->second);
            throw DocumentConversionException(ConversionFailure::failed,
                                              QStringLiteral("HTTP ") + QString::number(refused->first));
        }
    } catch (...) {
        if (QFileInfo::exists(output))
            QFile::remove(output);
        throw;
    }
    co_return output;
}

// Gives nothing once the PDF is on disk, or the status and body of a refusal for the caller to
// interpret. Timeouts, unacceptable redirects and content that is not a PDF are thrown instead.
QCoro::Task<std::optional<std::pair<int, QString>>> OfficeConverter::downloadDriveExport(QUrl address,
                                                                                         QString outputPath)
{
    // Counts token refreshes and redirects together. Two redirects are followed (0 to 1, 1 to 2)
    // and a third is returned as a refusal; after a refresh only one redirect is left.
    int hops = 0;
    bool authorise = true;
    for (;;) {
        if (closed_)
            throw ReplyNetworkError(QStringLiteral("OperationCanceledError"));
        HttpRequest request{address};
        if (authorise) {
            if (!mayCarryToken(address))
                throw DocumentConversionException(ConversionFailure::failed, QStringLiteral("host"));
            request.headers.emplace_back("authorization", "Bearer " + token_.value_or(QString()).toUtf8());
        }
        ReplyHandle reply(network_->send(request));
        ReplyWatch watch(reply.get());
        auto heading = awaitHead(watch, reply.get());
        co_await heading;
        const int status = reply->status().value_or(0);

        // After a redirect no token is sent, so a 401 from there is no reason to refresh it.
        if (status == 401 && authorise) {
            auto refreshing = refreshDriveTokenOnce();
            if (co_await refreshing) {
                ++hops;
                continue;
            }
        }
        if (isRedirect(status) && hops <= 1) {
            QList<QByteArray> locations;
            for (const auto& [name, value] : reply->rawHeaderPairs())
                if (name.compare("location", Qt::CaseInsensitive) == 0)
                    locations << value.trimmed();
            // Repeated headers arrive joined by ", "; an address never holds a blank.
            if (locations.size() != 1 || locations.first().isEmpty() || locations.first().contains(' '))
                throw DocumentConversionException(ConversionFailure::failed, QStringLiteral("redirect"));
            // Resolving allows a relative address: "/file" from a content host stays on that host
            // and passes the check below, while from the API host it fails.
            const QUrl next = address.resolved(QUrl(QString::fromUtf8(locations.first()), QUrl::StrictMode));
            // The leading dot demands a true subdomain: "doc-0.googleusercontent.com" passes,
            // "notgoogleusercontent.com" does not.
            const QString suffix = QLatin1Char('.') + access_.contentDomain.toLower();
            if (!next.isValid() || next.scheme() != access_.apiBase.scheme() || access_.contentDomain.isEmpty() ||
                !next.host().endsWith(suffix))
                throw DocumentConversionException(ConversionFailure::failed, QStringLiteral("redirect"));
            address = next;
            ++hops;
            authorise = false; // the content host never sees the token
            continue;
        }
        if (status != 200) {
            auto reading = awaitBodyText(watch, reply.get());
            const QString body = co_await reading;
            co_return std::make_pair(status, body);
        }

        QFile out(outputPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(out.errorString().toStdString());
        // Collects the first five bytes even when they are split: chunks of "%P" and "DF-1.7" give
        // "%PDF-".
        QByteArray head;
        qint64 total = 0;
        for (;;) {
            // Drained before the test for the end, so bytes that arrived together with the end of
            // the reply are still written.
            while (reply->bytesAvailable() > 0) {
                const QByteArray chunk = reply->read(1 << 16);
                if (head.size() < 5)
                    head += chunk.left(5 - head.size());
                total += chunk.size();
                // Counted as the bytes arrive and checked before writing: exactly 314572800 bytes
                // pass, one more fails.
                if (total > kLargestExport)
                    throw DocumentConversionException(ConversionFailure::tooLarge, QStringLiteral("pdf"));
                if (out.write(chunk) != chunk.size())
                    throw std::runtime_error(out.errorString().toStdString());
            }
            if (reply->isFinished())
                break;
            HttpReply* const raw = reply.get();
            // The limit applies to each wait for more bytes, not to the whole download, so a long
            // but steady transfer may continue.
            auto waiting = watch.waitUntil([raw] { return raw->bytesAvailable() > 0; }, kDriveResponseLimit);
            if (!co_await waiting)
                throw ReplyNetworkError(QStringLiteral("TimeoutError"));
        }
        finishedStatus(watch, reply.get());
        out.close();
        // A 200 may still carry something else, such as an HTML page. PDF files start with this
        // signature; a body shorter than five bytes fails too.
        if (QString::fromLatin1(head) != QStringLiteral("%PDF-")) {
            QFile::remove(outputPath);
            throw DocumentConversionException(ConversionFailure::failed, QStringLiteral("not a pdf"));
        }
        co_return std::nullopt;
    }
}

// Makes up to two attempts and keeps their failures to itself: convert() calls it between the
// export and its result, where an exception would hide the export's own failure or lose a finished
// PDF. A 404 counts as done, as the file is already gone.
QCoro::Task<> OfficeConverter::deleteDriveFile(QString fileId)
{
    const QUrl address =
        apiAddress(QStringLiteral("/drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(fileId)), {});
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            auto deleting = sendDriveRequest("DELETE", address, {}, std::nullopt, std::nullopt);
            const Response response = co_await deleting;
            if (response.status < 300 || response.status == 404)
                co_return;
        } catch (...) {
        }
    }
}

// Checks the size before signing in, so a file that cannot be converted never leads to a sign-in.
// Once the upload has given an id, deletion is attempted whether or not the export succeeds.
QCoro::Task<QString> OfficeConverter::convert(QString path, QString name, ConvertibleType type)
{
    const qint64 size = QFileInfo(path).size();
    // QFileInfo reports 0 for a file that does not exist, so missing and empty files both end
    // here.
    if (size <= 0)
        throw DocumentConversionException(ConversionFailure::unreadable);
    // The limit is inclusive: for a kind limited to 10 MiB, a file of 10485760 bytes would still
    // be accepted.
    if (size > convertibleKindLimitMiB(type.kind) * kMiB)
        throw DocumentConversionException(ConversionFailure::tooLarge);

    // Each conversion may refresh its token once, even if an earlier one on this converter already
    // did.
    refreshed_ = false;
    auto signingIn = access_.tokens(true, false);
    const std::optional<QString> token = co_await signingIn;
    token_ = token;
    // No token, or an empty one, is taken as the student leaving the sign-in.
    if (!token_ || token_->isEmpty())
        throw DocumentConversionException(ConversionFailure::cancelled);

    try {
        auto uploading = uploadToDrive(path, size, type, name);
        const QString fileId = co_await uploading;
        QString pdf;
        // The failure is kept for later because co_await is not allowed inside a catch handler,
        // and the Drive copy has to be deleted first.
        std::exception_ptr exportFailure;
        try {
            auto exporting = exportDriveFileAsPdf(fileId);
            const QString exported = co_await exporting;
            pdf = exported;
        } catch (...) {
            exportFailure = std::current_exception();
        }
        auto deleting = deleteDriveFile(fileId);
        co_await deleting;
        if (exportFailure)
            std::rethrow_exception(exportFailure);
        // Handlers are tried in order: conversion failures keep their kind, network errors become
        // network, and other standard exceptions become failed with their type name. A conversion
        // stopped by the closed_ check therefore ends as network.
        co_return pdf;
    } catch (const DocumentConversionException&) {
        throw;
    } catch (const ReplyNetworkError& error) {
        throw DocumentConversionException(ConversionFailure::network, error.name());
    } catch (const std::exception& error) {
        throw DocumentConversionException(ConversionFailure::failed, errorTypeName(error));
    }
}

// The coroutine holds its own shared pointer, so the converter outlives the conversion even if the
// caller lets go of it; its destructor would abort the requests.
QCoro::Task<QString> convertOfficeFileToPdf(std::shared_ptr<OfficeConverter> converter, QString path, QString name,
                                            ConvertibleType type)
{
    auto converting = converter->convert(std::move(path), std::move(name), std::move(type));
    co_return co_await converting;
}

} // namespace brivane
