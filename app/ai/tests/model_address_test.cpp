// Only https addresses may be fetched for a speech model; the scheme alone decides.

#include "app/ai/model_address.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

TEST(ModelAddress, OnlyTheHttpsSchemeIsSecure)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://models.example/whisper/encoder.onnx", true},
        {"http://models.example/whisper/encoder.onnx", false},
        {"HTTPS://models.example/whisper/encoder.onnx", true},
        {"HtTpS://models.example/a", true},
        {"https:///no-host", true},
        {"models/whisper/encoder.onnx", false},
        {"//models.example/encoder.onnx", false},
        {"file:///home/me/encoder.onnx", false},
        {"ftp://models.example/encoder.onnx", false},
        {"", false},
    };
    for (const auto& [text, secure] : cases)
        EXPECT_EQ(isSecureModelAddress(QUrl(QString::fromLatin1(text))), secure) << text;
}

} // namespace
} // namespace brivane
