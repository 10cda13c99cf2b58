#include "app/base/navigator.h"

#include "platform/router/router.h"
#include "platform/testing/test_support.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace brivane;

namespace {

// A page pushed and never popped, as at the app's end: the detached wait must not be what keeps
// the router, and with it every page it holds, alive.
TEST(Navigator, ADetachedPushLeavesTheRouterToItsOwners)
{
    RouterConfig config;
    const auto page = [](const RouteState&) -> QWidget* { return new QWidget; };
    config.routes = {Route{QStringLiteral("/home"), page}, Route{QStringLiteral("/notebook/:id"), page}};
    config.initialLocation = QStringLiteral("/home");
    auto router = std::make_shared<Router>(std::move(config));
    const std::weak_ptr<Router> watched = router;

    pushDetached(router, QStringLiteral("/notebook/n1"));
    brivane::testing::drainEvents();
    EXPECT_TRUE(router->canPop()) << "the page was pushed";
    router.reset();
    EXPECT_TRUE(watched.expired());
    brivane::testing::drainEvents(); // the router, gone, ended the wait with a null result
}

} // namespace
