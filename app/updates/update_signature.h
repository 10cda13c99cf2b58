#pragma once

// The manifest's signature: "brivane-desktop.json.sig" beside it holds the Base64 Ed25519
// signature of the manifest's exact bytes. The public key is a build setting (Base64 of the raw
// 32-byte key); a build without one has no updates.

#include <QByteArray>

namespace brivane {

// True only when `signatureText` (Base64, surrounding white space allowed) is a valid Ed25519
// signature of `message` under `publicKeyBase64`. Any malformed input is false.
bool verifyUpdateSignature(const QByteArray& message, const QByteArray& signatureText,
                           const QByteArray& publicKeyBase64);

} // namespace brivane
