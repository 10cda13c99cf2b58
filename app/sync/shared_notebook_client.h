#pragma once

// The one HTTP client of shared notebooks. Every request goes to the app's server with one of
// two authorisations: the account's install token (creating a shared notebook) or a member's
// token inside one notebook ("Bearer member:<notebook id>:<token>"). Every transport failure and
// every status outside 2xx becomes one SharingFailure; redirects are never followed, so a token
// never reaches another host.
//
//   SharedNotebookClient client(settings);
//   SharedChangesPage page = co_await client.pullSharedChanges(link, link.rev, false);

#include "app/account/installation_id.h"
#include "app/sync/shared_change.h"
#include "app/sync/sharing_types.h"
#include "platform/net/http_client.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace brivane {

inline constexpr std::chrono::milliseconds kSharedRequestLimit{60000};
inline constexpr std::chrono::milliseconds kSharedConnectLimit{15000};

struct SharedClientSettings {
    QString baseUrl; // empty: no server, every request fails notConfigured before anything is sent
    TokenGetter accountToken;
    SessionGetter session; // may be empty
    // The whole exchange; and until the request has left.
    std::chrono::milliseconds requestLimit = kSharedRequestLimit;
    std::chrono::milliseconds connectLimit = kSharedConnectLimit;
};

struct SharedResponse {
    int status = 0;
    QByteArray body;
    QString contentType; // "image/png", without parameters; empty when the answer names none
};

struct JoinedSharedNotebook {
    QString id;
    QString title;
    SharedLink link;
};

class SharedNotebookClient {
public:
    explicit SharedNotebookClient(SharedClientSettings settings);
    ~SharedNotebookClient();
    SharedNotebookClient(const SharedNotebookClient&) = delete;
    SharedNotebookClient& operator=(const SharedNotebookClient&) = delete;

    bool isConfigured() const { return !settings_.baseUrl.isEmpty(); }
    // Ends every running request (as offline) and sends nothing more.
    void close();

    // `json` wins over `bytes`. SharingException for a transport failure (offline), a status
    // outside 2xx and a missing server; other errors pass unchanged.
    QCoro::Task<SharedResponse>
    sendSharedRequest(QByteArray method, QString path, std::optional<QString> authorization = std::nullopt,
                      std::optional<QString> session = std::nullopt, std::optional<SharedJson> json = std::nullopt,
                      std::optional<QByteArray> bytes = std::nullopt, QByteArray contentType = {});
    // The answer's JSON object; an empty body is an empty object, another JSON value the
    // server's failure. A body that is not UTF-8 (ReplyEncodingError) or no JSON
    // (SharedAnswerError) is not a SharingException.
    QCoro::Task<SharedJson> sharedJsonRequest(QByteArray method, QString path,
                                              std::optional<QString> authorization = std::nullopt,
                                              std::optional<QString> session = std::nullopt,
                                              std::optional<SharedJson> json = std::nullopt);

    // The account's authorisation ("Bearer <install token>") and, when there is one, its session.
    QCoro::Task<SharedJson> accountJsonRequest(QByteArray method, QString path,
                                               std::optional<SharedJson> json = std::nullopt);
    // None without a session getter or while signed out.
    QCoro::Task<std::optional<QString>> accountSession();

    QCoro::Task<SharedLink> createSharedNotebook(QString name, QString notebookId, QString title);
    QCoro::Task<JoinedSharedNotebook> joinSharedNotebook(QString code, QString name);
    QCoro::Task<SharedChangesPage> pullSharedChanges(SharedLink link, qint64 since, bool live);
    // The server's revision after the ops.
    QCoro::Task<qint64> pushSharedChanges(SharedLink link, QList<SharedChange> ops);
    QCoro::Task<> renameSharedMember(SharedLink link, QString name);
    QCoro::Task<SharedResponse> downloadSharedAsset(SharedLink link, QString assetId);
    // False when the server does not have it; other failures are thrown.
    QCoro::Task<bool> sharedAssetExists(SharedLink link, QString assetId);
    QCoro::Task<> uploadSharedAsset(SharedLink link, QString assetId, QByteArray bytes, QByteArray contentType);

private:
    SharedClientSettings settings_;
    std::unique_ptr<HttpClient> http_;
};

// A join answer as a link at rev 0: "id", "title", "memberId" and "token" must be texts
// (SharedAnswerError), both ids valid shared ids (SharingException server). The name is
// `fallbackName`, or when that is null the answer's "name", else empty.
JoinedSharedNotebook joinedFromAnswer(const SharedJson& answer, const QString& fallbackName);

// "Bearer member:<notebook id>:<token>"
QString sharedAuthorization(const SharedLink& link);
// The failure a status outside 2xx stands for.
SharingFailure sharingFailureForStatus(int status);

} // namespace brivane
