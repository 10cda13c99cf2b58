/*
 * Checks the configured server address against a short list of accepted forms and keeps the first
 * result for the rest of the process.
 */
#include "app/account/server_base.h"

#include <QUrl>

namespace brivane {

QString resolveServerBaseUrl(const QString& configured)
{
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl url(configured, QUrl::StrictMode);
    if (configured.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme();
    if (scheme == u"https")
        return configured;
    if (scheme == u"http" && (url.host() == u"127.0.0.1" || url.host() == u"localhost"))
        return configured;
    return {};
}

const QString& serverBaseUrl()
{
    static const QString resolved = resolveServerBaseUrl(QStringLiteral(BRIVANE_SERVER_BASE_URL));
    return resolved;
}

} // namespace brivane
