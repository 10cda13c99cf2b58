/*
 * Joins both ends of one Messenger in a single process, with a channel of the same name on each,
 * and checks what a call from one end gets back from the other. The awaited calls cover how
 * answers turn into values and exceptions, the callback calls when and how often an answer
 * arrives. Answers come later than the call, so the callback tests run spinUntil or drainEvents
 * before they check one.
 */
#include "platform/channels/method_channel.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

using namespace brivane;
using brivane::testing::await;

namespace {

class ChannelsTest : public ::testing::Test {
protected:
    // Declared before the channels because they take their ends from it; it is also destroyed
    // after them.
    Messenger messenger;
    MethodChannel appSide{messenger.appEnd(), QStringLiteral("varnelode/test")};
    MethodChannel hostSide{messenger.hostEnd(), QStringLiteral("varnelode/test")};
};

TEST_F(ChannelsTest, ValueErrorAndNotImplementedReachTheCaller)
{
    hostSide.setSyncMethodCallHandler([](const MethodCall& call) {
        if (call.method == u"echo")
            return MethodResult::success(call.arguments);
        if (call.method == u"fail")
            return MethodResult::error(QStringLiteral("args"), QStringLiteral("bad"), 7);
        return MethodResult::notImplemented();
    });

    // A map holding a nested list with mixed types, so that the comparison covers the structure as
    // well as the plain values.
    const QVariantMap args{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QVariantList{true, 2.5}}};
    EXPECT_EQ(await(appSide.invokeMethod(QStringLiteral("echo"), args)), QVariant(args));

    // A try block instead of EXPECT_THROW, since the fields of the exception are checked too: the
    // 7 passed as details has to come back as a QVariant of 7.
    try {
        await(appSide.invokeMethod(QStringLiteral("fail")));
        FAIL() << "error answer did not throw";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.error().code, u"args");
        EXPECT_EQ(e.error().message, u"bad");
        EXPECT_EQ(e.error().details, QVariant(7));
    }
    EXPECT_THROW(await(appSide.invokeMethod(QStringLiteral("other"))), MissingPluginException);
}

// Three ways to get no answer end in the same exception: no handler at all, a handler that drops
// its reply, and a handler on the wrong end.
TEST_F(ChannelsTest, CallsWithoutHandlerOrWithDroppedReplyFailAsMissing)
{
    EXPECT_THROW(await(appSide.invokeMethod(QStringLiteral("anything"))), MissingPluginException);

    // A handler that never answers and lets go of the reply.
    messenger.hostEnd().setMessageHandler(QStringLiteral("varnelode/test"), [](const MethodCall&, Reply) {});
    EXPECT_THROW(await(appSide.invokeMethod(QStringLiteral("anything"))), MissingPluginException);

    // A handler on the caller's own end does not answer the caller.
    appSide.setSyncMethodCallHandler([](const MethodCall&) { return MethodResult::success(1); });
    // Removes the reply-dropping handler installed above, so that this case has nothing on the
    // host end and a handler only on the app end.
    hostSide.setSyncMethodCallHandler({});
    EXPECT_THROW(await(appSide.invokeMethod(QStringLiteral("anything"))), MissingPluginException);
}

TEST_F(ChannelsTest, AnswersArriveLaterNeverInsideTheCall)
{
    hostSide.setSyncMethodCallHandler([](const MethodCall&) { return MethodResult::success(42); });
    std::optional<MethodResult> result;
    hostSide.invokeMethod(QStringLiteral("ping"), {}, [](const MethodResult&) {}); // no handler on app end
    appSide.invokeMethod(QStringLiteral("ping"), {}, [&](const MethodResult& r) { result = r; });
    // The handler is synchronous and its answer is ready at once, yet the callback must not have
    // run before invokeMethod returned.
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->value(), QVariant(42));
}

TEST_F(ChannelsTest, AsyncHandlerAndThrowingHandler)
{
    // The co_return makes this lambda a coroutine, so the throw is kept in its task and comes out
    // at the co_await in answerAsync. There "boom" becomes the message of an error answer, which
    // the caller sees as a PlatformException.
    hostSide.setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodResult> {
        if (call.method == u"throw")
            throw std::runtime_error("boom");
        co_return MethodResult::success(call.arguments.toInt() * 2);
    });
    // The handler doubles its argument: 21 * 2 = 42.
    EXPECT_EQ(await(appSide.invokeMethod(QStringLiteral("double"), 21)), QVariant(42));
    try {
        await(appSide.invokeMethod(QStringLiteral("throw")));
        FAIL();
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.error().message, u"boom");
    }
}

TEST_F(ChannelsTest, OnlyTheFirstAnswerCounts)
{
    messenger.hostEnd().setMessageHandler(QStringLiteral("varnelode/test"), [](const MethodCall&, Reply reply) {
        reply.success(1);
        reply.success(2);
        reply.error(QStringLiteral("late"));
    });
    int answers = 0;
    QVariant value;
    appSide.invokeMethod(QStringLiteral("x"), {}, [&](const MethodResult& r) {
        ++answers;
        value = r.value();
    });
    // Draining the events gives the second and third answers their chance to arrive; stopping at
    // the first one would prove nothing about the count.
    brivane::testing::drainEvents();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(value, QVariant(1));
}

} // namespace
