#pragma once

// What the tests of the AI engine against the loopback server start from: the names they use,
// the installation token and session they sign with, a generation service that never waits
// between attempts, the model's reply around a JSON answer and a source loader that counts its
// loads. For test sources only: it brings names into the file that includes it, so GoogleTest
// comes in first, before `brivane::testing` can make its own name ambiguous.

#include "app/ai/ai_generation.h"
#include "app/ai/study_generator.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

using namespace brivane;
using brivane::testing::await;
using brivane::testing::FakeHttpServer;
using brivane::testing::HttpResponse;
using Json = nlohmann::ordered_json;

namespace {

// The fake server's record of a request, not the platform's request of the same name.
using brivane::testing::HttpRequest;

const QString kToken = QStringLiteral("install:0f8e2a4c-91d3-4b6e-a5f7-2c1d9e8b7a60");
const QString kSession = QStringLiteral("S");

inline std::shared_ptr<AiGenerationService> generationServiceFor(const QString& base,
                                                                 QString token = QStringLiteral("install:test"))
{
    AiClientConfig config;
    config.baseUrl = base;
    config.tokenGetter = [token = std::move(token)]() -> QCoro::Task<QString> { co_return token; };
    return std::make_shared<AiGenerationService>(std::make_shared<AiClient>(std::move(config)), AiModelPair{},
                                                 [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
}

// The model's reply that carries `reply` as its one text part.
inline HttpResponse answer(const Json& reply)
{
    const Json body{{"candidates",
                     Json::array({Json{{"content", Json{{"parts", Json::array({Json{{"text", reply.dump()}}})}}},
                                       {"finishReason", "STOP"}}})}};
    return HttpResponse{200, {{"content-type", "application/json"}}, QByteArray::fromStdString(body.dump()), false};
}

// A loader that counts its loads: transcripts give two timed passages, other sources none.
struct CountingLoader {
    std::shared_ptr<QStringList> loads = std::make_shared<QStringList>();
    SourceTextLoader loader() const
    {
        return [loads = loads](StudySource source) -> QCoro::Task<SourceText> {
            loads->append(source.id);
            SourceText text{source.title, {}};
            if (source.kind == AiSourceKind::transcript) {
                text.pieces = {
                    {"Cells divide by mitosis.", std::chrono::seconds(65), std::nullopt, std::nullopt, {}},
                    {"Each daughter cell gets a copy.", std::chrono::seconds(90), std::nullopt, std::nullopt, {}}};
            }
            co_return text;
        };
    }
};

} // namespace
