#pragma once

// Turns the session record's JSON text into what is stored under "account.session" and back.
// The default keeps the text as it is and reads a sealed record ("vault1:...", written by a
// build that could seal it) as absent, so the user signs in again instead of being stuck.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace brivane {

class SessionRecordCodec {
public:
    virtual ~SessionRecordCodec() = default;
    virtual QCoro::Task<QString> encode(QString text) = 0;
    virtual QCoro::Task<std::optional<QString>> decode(QString stored) = 0;
};

class PlainSessionRecordCodec final : public SessionRecordCodec {
public:
    QCoro::Task<QString> encode(QString text) override { co_return text; }
    QCoro::Task<std::optional<QString>> decode(QString stored) override
    {
        if (stored.startsWith(u"vault1:"))
            co_return std::nullopt;
        co_return stored;
    }
};

inline const Provider<std::shared_ptr<SessionRecordCodec>> sessionRecordCodecProvider{
    [](Ref&) -> std::shared_ptr<SessionRecordCodec> { return std::make_shared<PlainSessionRecordCodec>(); },
    KeepAlive::yes, "sessionRecordCodec"};

} // namespace brivane
