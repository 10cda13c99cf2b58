/*
 * Turns two build macros into a checked download address and a trimmed key, and tells whether a
 * given pair allows updates.
 */
#include "app/updates/update_settings.h"

#include "app/updates/update_manifest.h"

namespace brivane {

QUrl configuredUpdateBaseUrl()
{
    return resolveUpdateBaseUrl(QStringLiteral(BRIVANE_UPDATE_BASE_URL));
}

QByteArray configuredUpdatePublicKey()
{
    return QByteArrayLiteral(BRIVANE_UPDATE_PUBLIC_KEY).trimmed();
}

bool updatesConfigured(const QUrl& base, const QByteArray& publicKeyBase64)
{
    if (base.isEmpty())
        return false;
    // A character outside Base64 gives no key; 32 bytes take 44 characters.
    const auto key = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return key && key.decoded.size() == 32;
}

} // namespace brivane
