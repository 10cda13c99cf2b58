#pragma once

// What the update checker asks of the platform: the running build, the manifest (signature
// already checked), this installation's package kind, the download and the installation. The
// disabled form answers build 0, no manifest and no kind.

#include "app/updates/update_manifest.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace brivane {

// A failure of the download or the installation; detail is "http", "size", "sha256", "extract"
// or "pkexec".
class UpdateFailure : public std::runtime_error {
public:
    explicit UpdateFailure(QString detail)
        : std::runtime_error(("UpdateFailure(" + detail + ")").toStdString())
        , detail_(std::move(detail))
    {
    }
    const QString& detail() const { return detail_; }

private:
    QString detail_;
};

class UpdatePlatform {
public:
    virtual ~UpdatePlatform() = default;
    // The download address the manifest and its packages live under; empty when disabled.
    virtual QUrl downloadBase() const = 0;
    virtual QCoro::Task<int> currentBuild() = 0;
    // The manifest's bytes when it arrived whole and its signature checks out; else none.
    virtual QCoro::Task<std::optional<QByteArray>> fetchUpdateManifest() = 0;
    virtual std::optional<UpdatePackageKind> packageKind() = 0;
    // The verified file in the updates folder.
    virtual QCoro::Task<QString> downloadUpdatePackage(UpdatePackage package, std::function<void(double)> progress) = 0;
    // Checks `file` against `package` once more, then installs it (or starts the script that
    // does once the app has exited).
    virtual QCoro::Task<> installUpdatePackage(UpdatePackageKind kind, QString file, UpdatePackage package,
                                               bool relaunch) = 0;
};

class DisabledUpdatePlatform final : public UpdatePlatform {
public:
    QUrl downloadBase() const override { return {}; }
    QCoro::Task<int> currentBuild() override { co_return 0; }
    QCoro::Task<std::optional<QByteArray>> fetchUpdateManifest() override { co_return std::nullopt; }
    std::optional<UpdatePackageKind> packageKind() override { return std::nullopt; }
    QCoro::Task<QString> downloadUpdatePackage(UpdatePackage, std::function<void(double)>) override
    {
        throw UpdateFailure(QStringLiteral("http"));
        co_return QString();
    }
    QCoro::Task<> installUpdatePackage(UpdatePackageKind, QString, UpdatePackage, bool) override
    {
        throw UpdateFailure(QStringLiteral("extract"));
        co_return;
    }
};

// The checker's time: "now" for the manifest's cache-busting query, and one-shot timers. Tests
// give their own and fire the timers themselves.
class UpdateClock {
public:
    virtual ~UpdateClock() = default;
    virtual qint64 nowMs() const = 0;
    // Runs `run` once after `delay`, unless the returned handle is dropped first.
    virtual std::shared_ptr<void> after(std::chrono::milliseconds delay, std::function<void()> run) = 0;
};

std::shared_ptr<UpdateClock> systemUpdateClock();

} // namespace brivane
