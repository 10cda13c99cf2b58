#pragma once

// A fresh Ed25519 key pair per test, made with OpenSSL, to sign manifests the way the
// publishing side does.

#include <openssl/evp.h>

#include <QByteArray>

#include <memory>
#include <stdexcept>

namespace brivane::testing {

class UpdateSigningKey {
public:
    UpdateSigningKey()
        : key_(nullptr, &EVP_PKEY_free)
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY* made = nullptr;
        if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1)
            throw std::runtime_error("no Ed25519 key");
        key_.reset(made);
    }

    // Base64 of the raw 32-byte public key, as the build setting holds it.
    QByteArray publicKeyBase64() const
    {
        QByteArray raw(32, '\0');
        size_t length = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
        return raw.toBase64();
    }

    // Base64 of the signature of `message`, as "brivane-desktop.json.sig" holds it.
    QByteArray sign(const QByteArray& message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
            EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size())) != 1)
            throw std::runtime_error("signing failed");
        return signature.toBase64();
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

} // namespace brivane::testing
