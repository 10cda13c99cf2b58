/*
 * Checks how the app is torn down and started again in place. An AppRestartHook holds the function
 * that builds a new scope and knows the mounted RestartableRoot; restartApp drops the old scope,
 * shows a placeholder while the new one is built, then shows either that scope or an error view.
 * With no root mounted the build function is not called.
 */
#include "app/shell/tests/shell_fixtures.h"

#include "app/shell/app_root.h"
#include "app/shell/placeholder_root.h"
#include "app/shell/restartable_root.h"
#include "app/shell/routes.h"
#include "platform/testing/test_support.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

TEST(Restart, WithoutAMountedRootNothingHappens)
{
    int built = 0;
    AppRestartHook hook([&built]() -> QCoro::Task<std::unique_ptr<AppScope>> {
        ++built;
        co_return std::unique_ptr<AppScope>();
    });
    brivane::testing::await(hook.restartApp());
    EXPECT_EQ(built, 0);
}

TEST(Restart, TheOldScopeGoesBeforeTheNewOneIsBuiltUnderANewKey)
{
    FakeStore fake;
    bool oldGoneWhenBuilding = false;
    // Watches the old scope without owning it: a QPointer turns null when its object is destroyed,
    // which lets the build function see whether the old scope is already gone.
    QPointer<AppScope> first = nullptr;
    auto hook = std::make_shared<AppRestartHook>([&]() -> QCoro::Task<std::unique_ptr<AppScope>> {
        oldGoneWhenBuilding = first.isNull();
        auto building =
            bootstrapApp(std::make_shared<SilentNotificationService>(), noRestart(), fake.store, quietSteps());
        co_return co_await std::move(building);
    });
    auto initial = scopeFor(settledStudent(), fake.store);
    first = initial.get();
    // The root takes over the scope, so from here on only `first` can be used to reach it.
    RestartableRoot root(hook, std::move(initial));
    root.resize(800, 600);
    root.show();
    EXPECT_EQ(hook->mountedRoot(), &root);
    const quint64 firstKey = root.scopeKey();
    // Leaves the old scope on another route, so the location read at the end cannot be one carried
    // over from it.
    static_cast<AppRoot*>(first->root())->router().go(QStringLiteral("/planner/tasks"));

    // The spinner behind the app turns only while it shows.
    auto* spinner = root.findChild<PlaceholderRoot*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isTurning());
    bool placeholderSeen = false;
    // A QCoro task starts running when it is called and returns at its first suspension. The
    // placeholder and spinner must be read in that gap, before the await lets the restart finish.
    auto restarting = hook->restartApp();
    placeholderSeen = root.showsPlaceholder();
    const bool turnedWhileShown = spinner->isTurning();
    brivane::testing::await(std::move(restarting));

    EXPECT_TRUE(placeholderSeen);
    EXPECT_TRUE(turnedWhileShown);
    EXPECT_FALSE(spinner->isTurning());
    EXPECT_TRUE(oldGoneWhenBuilding) << "the old container is disposed before start-up runs again";
    ASSERT_NE(root.currentScope(), nullptr);
    EXPECT_NE(root.scopeKey(), firstKey);
    EXPECT_FALSE(root.showsPlaceholder());
    // The new scope starts from the stored preferences: nothing stored, so the privacy set-up.
    EXPECT_EQ(static_cast<AppRoot*>(root.currentScope()->root())->router().location(), u"/privacy-setup");
}

TEST(Restart, AFailingStartUpShowsTheErrorViewInsteadOfASpinner)
{
    FakeStore fake;
    auto hook = std::make_shared<AppRestartHook>([]() -> QCoro::Task<std::unique_ptr<AppScope>> {
        // The co_return after this is never reached, but it makes the lambda a coroutine: the
        // exception is kept in the task and comes out where the task is awaited, not at the call.
        throw std::runtime_error("disk full");
        co_return std::unique_ptr<AppScope>();
    });
    RestartableRoot root(hook, scopeFor(settledStudent(), fake.store));
    root.show();
    brivane::testing::await(hook->restartApp());
    EXPECT_TRUE(root.showsError());
    EXPECT_FALSE(root.showsPlaceholder());
    auto* quit = root.findChild<QPushButton*>(QStringLiteral("startup-error-quit"));
    ASSERT_NE(quit, nullptr);
    bool quitAsked = false;
    QObject::connect(&root, &RestartableRoot::quitRequested, [&] { quitAsked = true; });
    // The real connection quits the application; keep the test's own running.
    QObject::disconnect(&root, &RestartableRoot::quitRequested, qApp, nullptr);
    quit->click();
    EXPECT_TRUE(quitAsked);
}

TEST(Restart, TheRootLeavesTheHookOnlyWhenItIsStillTheMountedOne)
{
    FakeStore fake;
    auto hook = std::make_shared<AppRestartHook>(
        []() -> QCoro::Task<std::unique_ptr<AppScope>> { co_return std::unique_ptr<AppScope>(); });
    // Held by pointer so that it can be destroyed while the second root lives.
    auto first = std::make_unique<RestartableRoot>(hook, scopeFor(settledStudent(), fake.store));
    RestartableRoot second(hook, scopeFor(settledStudent(), fake.store));
    // The second root was mounted later and has taken over the hook. If the first cleared the hook
    // regardless, a later restart would find no root and do nothing.
    first.reset();
    EXPECT_EQ(hook->mountedRoot(), &second);
}

} // namespace
