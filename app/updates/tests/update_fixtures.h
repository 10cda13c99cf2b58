#pragma once

// A fake update server on loopback with a signed manifest, a clock whose timers the test fires,
// and the checker wired to both in a container of its own.

#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/updates/desktop_update_platform.h"
#include "app/updates/tests/update_keys.h"
#include "app/updates/update_checker.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/memory_preferences.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <map>

namespace brivane::testing {

class FakeUpdateClock final : public UpdateClock {
public:
    struct Pending {
        std::chrono::milliseconds delay;
        std::function<void()> run;
        std::weak_ptr<int> handle;
    };
    qint64 nowMs() const override { return now; }
    std::shared_ptr<void> after(std::chrono::milliseconds delay, std::function<void()> run) override
    {
        auto handle = std::make_shared<int>(0);
        pending.push_back({delay, std::move(run), handle});
        return handle;
    }
    // The timers still armed.
    std::vector<std::chrono::milliseconds> armed() const
    {
        std::vector<std::chrono::milliseconds> delays;
        for (const Pending& p : pending)
            if (!p.handle.expired())
                delays.push_back(p.delay);
        return delays;
    }
    // Fires the first armed timer; false when none is.
    bool fireNext()
    {
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (!it->handle.expired()) {
                auto run = std::move(it->run);
                pending.erase(it);
                run();
                return true;
            }
        return false;
    }
    qint64 now = 1'700'000'000'000;
    std::vector<Pending> pending;
};

inline QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Serves "/download/brivane-desktop.json" (signed), its ".sig" and package files.
class FakeUpdateServer {
public:
    FakeUpdateServer()
    {
        server.handler = [this](const HttpRequest& request) -> HttpResponse {
            const QString path = request.path();
            if (path == u"/download/brivane-desktop.json")
                return {manifestStatus, {}, manifest};
            if (path == u"/download/brivane-desktop.json.sig")
                return signature ? HttpResponse{200, {}, *signature} : HttpResponse{404, {}, {}};
            if (auto file = files.find(path); file != files.end())
                return {200, {}, file->second};
            return {404, {}, {}};
        };
    }
    QString base() const { return server.origin(QStringLiteral("127.0.0.1")) + QStringLiteral("/download/"); }
    // Sets the manifest text and signs it with the server's key.
    void publish(const QByteArray& text)
    {
        manifest = text;
        signature = key.sign(text);
    }
    // A manifest offering `build` with one package under `kindKey` (none when empty).
    QByteArray manifestFor(int build, const QString& kindKey, const QString& fileName, const QByteArray& bytes,
                           std::optional<int> minBuild = std::nullopt, std::optional<QString> sha = std::nullopt,
                           std::optional<QString> url = std::nullopt) const
    {
        QString packages;
        if (!kindKey.isEmpty())
            // One pass of arg(): an address with "%2e" in it must stay as it is.
            packages = QStringLiteral(R"("%1":{"url":"%2","size":%3,"sha256":"%4"})")
                           .arg(kindKey, url.value_or(base() + fileName), QString::number(bytes.size()),
                                sha.value_or(sha256Hex(bytes)));
        QString text = QStringLiteral(R"({"version":"1.%1.0","build":%1,)").arg(build);
        if (minBuild)
            text += QStringLiteral(R"("minBuild":%1,)").arg(*minBuild);
        text += QStringLiteral(R"("packages":{%1}})").arg(packages);
        return text.toUtf8();
    }
    int downloads(const QString& fileName) const
    {
        int count = 0;
        for (const HttpRequest& request : server.requests)
            count += request.path() == QStringLiteral("/download/") + fileName ? 1 : 0;
        return count;
    }

    FakeHttpServer server;
    UpdateSigningKey key;
    QByteArray manifest;
    int manifestStatus = 200;
    std::optional<QByteArray> signature;
    std::map<QString, QByteArray> files; // by path
};

// Programs standing in for pkexec, apt-get, tar and sh: each writes its arguments, one a line, to
// "<name>.args" in the folder.
inline QString writeFakeProgram(const QString& folder, const QString& name, const QString& body = QString())
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(
        ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + path + ".args'\n" + body + "\n").toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline QStringList fakeProgramArguments(const QString& program)
{
    QFile file(program + QStringLiteral(".args"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace brivane::testing
