/*
 * Checks which service the runner holds and how long it lives when there is no generation service.
 * A subscription to the runner's provider plays the part of an open screen, and resetting it that
 * of closing the screen.
 */
#include "app/ai/ai_providers.h"
#include "app/study/ask_runner.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <optional>

using namespace brivane;
using brivane::testing::await;

namespace {

TEST(AskRunner, WithoutAGenerationServiceEveryQuestionIsNotConfigured)
{
    ProviderContainer scope(
        {aiGenerationServiceProvider.overrideWith([](Ref&) { return std::shared_ptr<AiGenerationService>(); })});
    // Keeps the provider in use while its runner is read and asked.
    std::optional<ProviderSubscription> screen = scope.listen(
        askRunnerProvider, [](const auto&, const auto&) {}, false);
    const std::shared_ptr<AskRunner> runner = scope.read(askRunnerProvider);
    ASSERT_NE(dynamic_cast<DisabledAskAiService*>(runner->service().get()), nullptr);
    try {
        await(runner->ask({}, QStringLiteral("Why?"), {{"rec-1", AiSourceKind::transcript, "Biology"}}));
        // Reached only when nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "the question was answered";
    } catch (const CloudAiException& error) {
        EXPECT_EQ(error.failure(), CloudAiFailure::notConfigured);
    }
}

TEST(AskRunner, EachScreenGetsAFreshServiceOnceTheLastOneClosed)
{
    ProviderContainer scope(
        {aiGenerationServiceProvider.overrideWith([](Ref&) { return std::shared_ptr<AiGenerationService>(); })});
    std::optional<ProviderSubscription> first = scope.listen(askRunnerProvider, [](const auto&, const auto&) {});
    std::optional<ProviderSubscription> second = scope.listen(askRunnerProvider, [](const auto&, const auto&) {});
    // Weak, so the test itself doesn't keep the service alive.
    const std::weak_ptr<AskAiService> shared = scope.read(askRunnerProvider)->service();
    EXPECT_EQ(scope.read(askServiceProvider), shared.lock());
    first.reset();
    // One subscription is left, so the service must still be the same.
    EXPECT_EQ(scope.read(askRunnerProvider)->service(), shared.lock());
    second.reset();
    // The release may come through the event loop, so it is waited for.
    brivane::testing::spinUntil([&] { return shared.expired(); });
    EXPECT_TRUE(shared.expired());
}

} // namespace
