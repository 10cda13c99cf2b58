#pragma once

// One request to the app's server, in the shape every request has: the install token always,
// the session header only for a signed-in user, compact UTF-8 JSON bodies, and a reply that is
// always a JSON object with its status. Redirects are never followed: the token must not reach
// another host, and callers treat a 3xx like any other non-200 status. The transport never
// retries; a server out of reach is one exception, AccountOfflineException.

#include "app/account/installation_id.h"
#include "platform/net/http_client.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace brivane {

inline constexpr std::chrono::milliseconds kServerRequestLimit{30000};
inline constexpr std::chrono::milliseconds kServerConnectLimit{15000};

struct ServerTransport {
    QString baseUrl; // never empty
    TokenGetter tokenGetter;
    // The whole exchange, token and body included.
    std::chrono::milliseconds requestLimit = kServerRequestLimit;
    // Until the request has left (or, over TLS, the connection is encrypted).
    std::chrono::milliseconds connectLimit = kServerConnectLimit;
    std::unique_ptr<HttpClient> http = std::make_unique<HttpClient>();

    // Drops the HTTP client and every connection it holds; requests still running end offline.
    void close() { http.reset(); }
};

struct AccountReply {
    nlohmann::ordered_json body = nlohmann::ordered_json::object(); // always an object
    int status = 0;
};

// The server could not be reached: a time limit passed, or a socket or HTTP protocol error.
class AccountOfflineException : public std::exception {
public:
    const char* what() const noexcept override { return "the server cannot be reached"; }
};

// The TLS handshake or the certificate failed: not a network outage, so it is not offline.
class ServerTlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reply body is not valid UTF-8.
class ServerReplyEncodingError : public std::runtime_error {
public:
    ServerReplyEncodingError()
        : std::runtime_error("the server's reply is not valid UTF-8")
    {
    }
};

// The exchange alone: no time limit of its own and the network's failures as they come
// (ServerExchangeFailure), which sendAccountRequest maps.
class ServerExchangeFailure : public std::runtime_error {
public:
    explicit ServerExchangeFailure(QString name)
        : std::runtime_error(name.toStdString())
    {
    }
};
QCoro::Task<AccountReply> performServerExchange(std::shared_ptr<ServerTransport> transport, QByteArray method,
                                                QString path, std::optional<QString> session,
                                                std::optional<nlohmann::ordered_json> body);

// performServerExchange under the transport's limits; offline for time-outs, socket and protocol
// errors. TLS errors and a malformed reply reach the caller.
QCoro::Task<AccountReply> sendAccountRequest(std::shared_ptr<ServerTransport> transport, QByteArray method,
                                             QString path, std::optional<QString> session = std::nullopt,
                                             std::optional<nlohmann::ordered_json> body = std::nullopt);

} // namespace brivane
