#pragma once

// Bounded waits on one network reply and the failures of an HTTP transport as opposed to HTTP
// statuses, shared by the app's HTTP clients. Each phase of a request (connecting, the upload,
// the response head, the body) can get its own limit, and a reply that misses it is aborted.

#include "platform/net/http_client.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace brivane {

class ReplyWatch : public QObject {
public:
    explicit ReplyWatch(HttpReply* reply);

    // Resumes once `ready` holds (checked now and after every event of the reply) or the reply is
    // gone; false, with the reply aborted, when `limit` passes first. A watch destroyed during the
    // wait ends it too, with false and without touching the reply.
    QCoro::Task<bool> waitUntil(std::function<bool()> ready, std::chrono::milliseconds limit);

    bool timedOut() const { return timedOut_; }
    // Something went over the connection: the request left or an answer arrived.
    bool connected() const { return connected_; }
    bool uploadDone() const { return uploadDone_; }
    bool hasHead() const;

private:
    QPointer<HttpReply> reply_;
    bool timedOut_ = false;
    bool connected_ = false;
    bool uploadDone_ = false;
};

// No HTTP answer came: the connection, TLS, the protocol or a time-out failed. `name` is the
// kind of failure as the network layer names it ("ConnectionRefusedError", "TimeoutError").
class ReplyNetworkError : public std::runtime_error {
public:
    explicit ReplyNetworkError(QString name)
        : std::runtime_error(name.toStdString())
        , name_(std::move(name))
    {
    }
    const QString& name() const { return name_; }

private:
    QString name_;
};

// An answer whose body is not valid UTF-8.
class ReplyEncodingError : public std::runtime_error {
public:
    ReplyEncodingError()
        : std::runtime_error("The answer is not valid UTF-8")
    {
    }
};

// The type of an error without its namespace: "runtime_error", "ReplyEncodingError".
QString errorTypeName(const std::exception& error);
// Throws ReplyEncodingError for malformed input.
QString decodeUtf8Strictly(const QByteArray& bytes);

// Deletes the reply (aborting it when still running) when the request step ends.
struct ReplyDeleter {
    void operator()(HttpReply* reply) const;
};
using ReplyHandle = std::unique_ptr<HttpReply, ReplyDeleter>;

// After the reply finished: the HTTP status, or ReplyNetworkError for a failed transport.
int finishedStatus(const ReplyWatch& watch, HttpReply* reply);

} // namespace brivane
