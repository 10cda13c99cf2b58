/*
 * Loads or creates the installation id, lets concurrent readers share that one load, and turns the
 * id into a token.
 */
#include "app/account/installation_id.h"

#include <QCoro/QCoroSignal>
#include <QRegularExpression>
#include <QUuid>

namespace brivane {

QCoro::Task<QString> loadInstallationId(std::shared_ptr<PreferenceStore> preferences)
{
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const QString key = QString::fromLatin1(kInstallationIdKey);
    const std::optional<QString> stored = co_await preferences->readPreference(key);
    // An upper-case or damaged value fails the match and is overwritten below.
    if (stored && canonical.match(*stored).hasMatch())
        co_return *stored;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    co_await preferences->writePreference(key, fresh);
    co_return fresh;
}

QCoro::Task<QString> InstallationIdFuture::get()
{
    if (!started_) {
        // Set before the first suspension, so a reader arriving during the load waits below
        // instead of starting another.
        started_ = true;
        try {
            value_ = co_await load_();
        } catch (...) {
            // Kept, so every reader gets the same exception; a failed load is not repeated.
            error_ = std::current_exception();
        }
        done_ = true;
        emit settled();
    }
    // The flag is tested first because the signal is not repeated for late readers.
    while (!done_)
        co_await qCoro(this, &InstallationIdFuture::settled);
    if (error_)
        std::rethrow_exception(error_);
    QString value = value_; // QCoro moves from an lvalue handed to co_return
    co_return value;
}

QCoro::Task<QString> installBearerToken(std::shared_ptr<InstallationIdFuture> installationId)
{
    const QString id = co_await installationId->get();
    co_return QStringLiteral("install:") + id;
}

} // namespace brivane
