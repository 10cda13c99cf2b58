/*
 * Checks a detached Ed25519 signature with OpenSSL. Key and signature are decoded from strict
 * Base64 and measured first, then the message is verified in one call; a failure at any step
 * answers false.
 */
#include "app/updates/update_signature.h"

#include <openssl/evp.h>

#include <memory>
#include <optional>

namespace brivane {

namespace {

std::optional<QByteArray> strictBase64(const QByteArray& text)
{
    // Without the abort option Qt skips characters outside Base64, and damaged text could still
    // decode to something.
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

bool verifyUpdateSignature(const QByteArray& message, const QByteArray& signatureText,
                           const QByteArray& publicKeyBase64)
{
    const std::optional<QByteArray> key = strictBase64(publicKeyBase64);
    const std::optional<QByteArray> signature = strictBase64(signatureText);
    // A raw Ed25519 key has 32 bytes and a signature 64.
    if (!key || key->size() != 32 || !signature || signature->size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key->constData()),
                                    size_t(key->size())),
        &EVP_PKEY_free);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses one
    // here.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only 1 means valid: 0 is a mismatch and a negative value an error, so the result must not be
    // used as a bool directly.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->constData()),
                            size_t(signature->size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

} // namespace brivane
