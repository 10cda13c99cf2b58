#pragma once

// The HTTP client of planner sync: one resource on the app's server, "/v1/planner/changes",
// pulled after a revision, pushed to with local operations, and deleted (this account's server
// copy). Requests carry the install token and the signed-in session; without a session nothing
// is sent. Redirects are never followed, the connection has 15 seconds and the whole exchange
// 60. Every failure that means something to the driver is a PlannerSyncException.
//
//   PlannerChangesPage page = co_await client.pullPlannerChanges(since);

#include "app/account/installation_id.h"
#include "app/core/rows/row_json.h"
#include "app/sync/planner_sync_store.h"
#include "platform/net/http_client.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace brivane {

enum class PlannerSyncFailure { offline, signedOut, rejected };

// "PlannerSyncFailure.offline"
QString plannerSyncFailureText(PlannerSyncFailure failure);

// detail: "config" (no server), "" (transport failure, signed out), the status in decimal,
// "pull" or "rev" (an answer of the wrong shape).
class PlannerSyncException : public std::runtime_error {
public:
    PlannerSyncException(PlannerSyncFailure failure, QString detail = QString());
    PlannerSyncFailure failure() const { return failure_; }
    const QString& detail() const { return detail_; }
    // "PlannerSyncException(PlannerSyncFailure.rejected 500)"
    QString text() const;

private:
    PlannerSyncFailure failure_;
    QString detail_;
};

struct PlannerChangesPage {
    qint64 rev = 0; // the revision to store after this page
    bool more = false;
    QList<PlannerChange> changes;
};

inline constexpr std::chrono::milliseconds kPlannerRequestLimit{60000};
inline constexpr std::chrono::milliseconds kPlannerConnectLimit{15000};

struct PlannerClientSettings {
    QString baseUrl; // empty: not configured, nothing is ever sent
    TokenGetter token;
    SessionGetter session;
    std::chrono::milliseconds requestLimit = kPlannerRequestLimit;
    std::chrono::milliseconds connectLimit = kPlannerConnectLimit;
};

class PlannerSyncClient {
public:
    explicit PlannerSyncClient(PlannerClientSettings settings);
    ~PlannerSyncClient();
    PlannerSyncClient(const PlannerSyncClient&) = delete;
    PlannerSyncClient& operator=(const PlannerSyncClient&) = delete;

    bool isConfigured() const { return !settings_.baseUrl.isEmpty(); }
    // Ends every running request (as offline) and sends nothing more.
    void close();

    // The answer's JSON object (status 200). A body that is not UTF-8 passes as
    // ReplyEncodingError; every other failure is a PlannerSyncException.
    QCoro::Task<RowJson> plannerSyncRequest(QByteArray method, QString path,
                                            std::optional<RowJson> body = std::nullopt);
    QCoro::Task<PlannerChangesPage> pullPlannerChanges(qint64 since);
    // The server's revision after the ops (the store's revision moves only with pulls).
    QCoro::Task<qint64> pushPlannerChanges(QList<PlannerOp> ops);
    QCoro::Task<> deletePlannerServerCopy();

private:
    PlannerClientSettings settings_;
    std::unique_ptr<HttpClient> http_;
};

// The decoded pull answer; (rejected, "pull") unless "rev" is an integer and "items" a list.
// Items without a text entity and id or a boolean "deleted" are left out; "mine" counts only
// when it is true, "payload" only when it is an object.
PlannerChangesPage plannerChangesPageFromJson(const RowJson& answer);
// {"ops": [{"entity", "id", "op", "payload" (upserts only)}, ...]}
RowJson plannerPushBody(const QList<PlannerOp>& ops);

} // namespace brivane
