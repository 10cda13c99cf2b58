// The alarm status relays the alarm-sound service's answer, turns its failures into "yes" and
// asks a new service only when refreshed.

#include "app/focus/alarm_status.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brivane {
namespace {

using testing::spinUntil;

class ScriptedAlarmService final : public AlarmSoundService {
public:
    explicit ScriptedAlarmService(std::optional<bool> answer)
        : answer_(answer)
    {
    }
    // The count goes up before the throw, so a failed query counts too. As this is a coroutine,
    // the exception is kept in the task and comes out where the task is awaited, not at the call.
    QCoro::Task<bool> queryAlarmStatus() override
    {
        ++queries;
        if (!answer_)
            throw std::runtime_error("platform call failed");
        co_return *answer_;
    }
    int queries = 0;

private:
    std::optional<bool> answer_; // none: the query throws
};

// The settled value, and whether the watcher ever saw an error.
std::pair<std::optional<bool>, bool> settled(ProviderContainer& scope)
{
    // Loading states are skipped, so the value is the last one that settled. An error ends the
    // wait as well, so a failure that gets through is reported through the second member.
    std::optional<bool> value;
    bool sawError = false;
    ProviderSubscription watching = scope.listen(
        alarmStatusProvider,
        [&](const auto&, const AsyncValue<bool>& next) {
            sawError = sawError || next.hasError();
            if (!next.isLoading())
                value = next.valueOrNull();
        },
        true);
    spinUntil([&] { return value.has_value() || sawError; });
    return {value, sawError};
}

TEST(AlarmStatus, RelaysTheAnswerAndReadsAFailureAsYes)
{
    // Each pair is the service's answer and the value expected from the provider. The empty answer
    // makes the query throw, and true is still expected.
    const std::pair<std::optional<bool>, bool> cases[] = {{false, false}, {true, true}, {std::nullopt, true}};
    for (const auto& [answer, expected] : cases) {
        auto service = std::make_shared<ScriptedAlarmService>(answer);
        ProviderContainer scope(
            {alarmSoundServiceProvider.overrideWithValue(std::shared_ptr<AlarmSoundService>(service))});
        const auto [value, sawError] = settled(scope);
        EXPECT_EQ(value, expected) << (answer ? (*answer ? "true" : "false") : "throws");
        EXPECT_FALSE(sawError);
        // A failing service is also asked just once, so a failure must not lead to a retry.
        EXPECT_EQ(service->queries, 1);
    }
}

TEST(AlarmStatus, TheDesktopServiceSaysYes)
{
    ProviderContainer scope;
    EXPECT_EQ(settled(scope).first, true);
}

TEST(AlarmStatus, ANewServiceIsAskedOnlyAfterARefresh)
{
    auto first = std::make_shared<ScriptedAlarmService>(true);
    auto second = std::make_shared<ScriptedAlarmService>(false);
    std::shared_ptr<AlarmSoundService> current = first;
    // The override captures the variable by reference, so running it again after an invalidation
    // returns whichever service is current by then.
    ProviderContainer scope({alarmSoundServiceProvider.overrideWith([&current](Ref&) { return current; })});
    std::optional<bool> value;
    ProviderSubscription watching = scope.listen(
        alarmStatusProvider,
        [&](const auto&, const AsyncValue<bool>& next) {
            if (!next.isLoading())
                value = next.valueOrNull();
        },
        true);
    ASSERT_TRUE(spinUntil([&] { return value == true; }));

    current = second;
    scope.invalidate(alarmSoundServiceProvider);
    // Draining gives a query that should not happen the chance to run before the counts are
    // checked.
    testing::drainEvents();
    EXPECT_EQ(value, true);
    EXPECT_EQ(second->queries, 0);

    // Only now is the answer worked out again, this time from the second service, so true turns to
    // false.
    scope.invalidate(alarmStatusProvider);
    ASSERT_TRUE(spinUntil([&] { return value == false; }));
    EXPECT_EQ(second->queries, 1);
    EXPECT_EQ(first->queries, 1);
}

} // namespace
} // namespace brivane
