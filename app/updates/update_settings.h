#pragma once

// The build's update settings: the download address and the manifest's public key. Updates are
// on only when both are usable; nothing is built in, so a build without them never updates.

#include <QByteArray>
#include <QUrl>

namespace brivane {

// resolveUpdateBaseUrl of the build setting (empty when unusable).
QUrl configuredUpdateBaseUrl();
// The Base64 Ed25519 public key of the build setting (empty when none).
QByteArray configuredUpdatePublicKey();
// Both of the above are usable: the base address resolved and the key 32 bytes of Base64.
bool updatesConfigured(const QUrl& base, const QByteArray& publicKeyBase64);

} // namespace brivane
