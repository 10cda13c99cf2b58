/*
 * Drives a Router over the fixture's route table and checks the pages it holds after each
 * navigation, with no view attached. A test navigates, then reads the location, the page stack and
 * the page ids. A push hands back a task that ends later: with the popped value, or with a null
 * value when its page leaves another way. Tests therefore keep the task, act, and only then await
 * it. Most of them share a stored band that the redirect reads, which decides whether a navigation
 * gets through.
 */
#include "platform/router/router.h"
#include "platform/testing/test_support.h"

#include "fixture_routes.h"

#include <gtest/gtest.h>

using namespace brivane;
namespace fx = brivane::testing;
using brivane::testing::await;

namespace {

// Lists what the user has open, bottom page first, with the pages of the current branch standing
// in for their shell. An error page is listed as "error" instead of by a pattern.
QStringList visiblePatterns(const Router& router)
{
    QStringList patterns;
    for (const PageEntry* page : router.configuration().visiblePages())
        patterns.append(page->error ? QStringLiteral("error") : page->state.pattern);
    return patterns;
}

// Supplies routers on the fixture routes, with a band that lets navigation through until a test
// changes it.
class RouterTest : public ::testing::Test {
protected:
    // The redirect holds a pointer to this member and reads it at each call, so a test can change
    // the answer under a living router. As a fixture member it outlives the routers that tests
    // hold as locals.
    std::optional<QString> band = QStringLiteral("adult");

    // Constructing the router already sends the initial location through the redirect, so a test
    // that needs another band must set it before this call.
    std::unique_ptr<Router> makeRouter(QString initial = QStringLiteral("/home"))
    {
        RouterConfig config;
        config.routes = fx::fixtureRoutes();
        config.initialLocation = std::move(initial);
        config.redirect = fx::privacyRedirect(&band);
        return std::make_unique<Router>(std::move(config));
    }
};

TEST_F(RouterTest, PrivacyRedirectAppliesToInitialLocationAndEveryGo)
{
    // No band at all and a stored band outside the two accepted ones must both lead to the set-up
    // page.
    for (const std::optional<QString>& noBand :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("under14"))}) {
        band = noBand;
        auto router = makeRouter(QStringLiteral("/home"));
        EXPECT_EQ(router->location(), QStringLiteral("/privacy-setup"));
        router->go(QStringLiteral("/notebook/x"));
        EXPECT_EQ(router->location(), QStringLiteral("/privacy-setup"));
        // An unknown location is redirected too, rather than failing.
        router->go(QStringLiteral("/folder/f1"));
        EXPECT_EQ(router->location(), QStringLiteral("/privacy-setup"));
        // Only the path is compared.
        router->go(QStringLiteral("/privacy-setup?x=1"));
        EXPECT_EQ(router->location(), QStringLiteral("/privacy-setup?x=1"));
        EXPECT_FALSE(router->configuration().top()->error);
    }

    // The redirect is asked anew at each navigation.
    band.reset();
    // Built without a band, so "/welcome" is turned away. With "minor" stored, the same go on the
    // same router gets through.
    auto router = makeRouter(QStringLiteral("/welcome"));
    EXPECT_EQ(router->location(), QStringLiteral("/privacy-setup"));
    band = QStringLiteral("minor");
    router->go(QStringLiteral("/welcome"));
    EXPECT_EQ(router->location(), QStringLiteral("/welcome"));
    band.reset();
    // A push is redirected too, but stays a push: the set-up page is stacked on "/welcome" instead
    // of replacing it.
    auto pushed = router->push(QStringLiteral("/focus"));
    EXPECT_EQ(visiblePatterns(*router), (QStringList{QStringLiteral("/welcome"), QStringLiteral("/privacy-setup")}));
}

TEST_F(RouterTest, RedirectGetsTheMatchedState)
{
    // Declared before the router, whose redirect writes to it by reference, so that it is
    // destroyed after the router.
    std::vector<RouteState> asked;
    RouterConfig config;
    config.routes = fx::fixtureRoutes();
    config.initialLocation = QStringLiteral("/notebooks/folder/f1?x=1");
    config.redirect = [&](const RouteState& state) -> std::optional<QString> {
        asked.push_back(state);
        return std::nullopt;
    };
    Router router(std::move(config));
    ASSERT_EQ(asked.size(), 1u);
    // One call per navigation, given the innermost state: the folder page, not its "/notebooks"
    // parent.
    EXPECT_EQ(asked[0].pattern, QStringLiteral("/notebooks/folder/:folderId"));
    EXPECT_EQ(asked[0].pathParameter(QStringLiteral("folderId")), QStringLiteral("f1"));
    EXPECT_EQ(asked[0].queryParameter(u"x"), QStringLiteral("1"));
    router.go(QStringLiteral("/nowhere"));
    ASSERT_EQ(asked.size(), 2u);
    // With no route matched the pattern is empty, but the path is still there, so a redirect can
    // judge unknown locations as well.
    EXPECT_EQ(asked[1].pattern, QString());
    EXPECT_EQ(asked[1].path(), QStringLiteral("/nowhere"));
}

TEST(RouterRedirectLimitTest, FiveRedirectsInARowPassMoreFail)
{
    // "/r/<n>" redirects to "/r/<n+1>" until n reaches `steps`.
    int steps = 0;
    int calls = 0;
    RouterConfig config;
    config.routes = {fx::page(QStringLiteral("/r/:n")), fx::page(QStringLiteral("/a")), fx::page(QStringLiteral("/b"))};
    config.initialLocation = QStringLiteral("/r/0");
    // Holds two rules: "/a" and "/b" send to each other for the cycle case, and the numbered path
    // counts up to steps. Both counters are captured by reference, so changing them between
    // navigations changes the rule for the same router.
    config.redirect = [&](const RouteState& state) -> std::optional<QString> {
        ++calls;
        if (state.path() == u"/a")
            return QStringLiteral("/b");
        if (state.path() == u"/b")
            return QStringLiteral("/a");
        const auto n = state.pathParameter(QStringLiteral("n"));
        if (n && n->toInt() < steps)
            return QStringLiteral("/r/%1").arg(n->toInt() + 1);
        return std::nullopt;
    };
    // steps is still 0, so the initial "/r/0" settles without a redirect.
    Router router(std::move(config));

    // Redirects 0 to 1 up to 4 to 5 make five, which is within the limit. The sixth call, at
    // "/r/5", returns nullopt and the page opens.
    steps = 5;
    router.go(QStringLiteral("/r/0"));
    EXPECT_EQ(router.location(), QStringLiteral("/r/5"));
    EXPECT_FALSE(router.configuration().top()->error);

    // Now the sixth call, at "/r/5", asks for a sixth redirect and is refused. The number of calls
    // is the same as with five steps; only the last answer differs.
    steps = 6;
    calls = 0;
    router.go(QStringLiteral("/r/0"));
    const PageEntry* top = router.configuration().top();
    ASSERT_TRUE(top->error);
    EXPECT_EQ(top->error->kind, RouterErrorKind::redirectLoop);
    // The error names the location first asked for, not "/r/5", where the chain was cut.
    EXPECT_EQ(top->error->location, QStringLiteral("/r/0"));
    EXPECT_EQ(calls, 6);
    EXPECT_FALSE(router.canPop());

    // A redirect that never settles ends as an error instead of hanging.
    steps = 1'000'000;
    router.go(QStringLiteral("/r/0"));
    EXPECT_EQ(router.configuration().top()->error->kind, RouterErrorKind::redirectLoop);

    // A cycle is a loop as soon as it comes round.
    calls = 0;
    router.go(QStringLiteral("/a"));
    EXPECT_EQ(router.configuration().top()->error->kind, RouterErrorKind::redirectLoop);
    // "/a" gives "/b", and "/b" gives "/a", which was already visited. Two calls are enough, well
    // short of the limit.
    EXPECT_EQ(calls, 2);
}

TEST_F(RouterTest, UnknownLocationsGiveTheErrorPage)
{
    auto router = makeRouter();
    for (const char* text : {"/folder/f1", "/", "", "???", "http://example.org/x", "%%", "/notebooks/folder"}) {
        SCOPED_TRACE(text);
        router->go(QString::fromUtf8(text));
        const PageEntry* top = router->configuration().top();
        ASSERT_TRUE(top);
        ASSERT_TRUE(top->error);
        EXPECT_EQ(top->error->kind, RouterErrorKind::notFound);
        // The error keeps the text exactly as given: an empty string stays empty here, though as a
        // parsed location it would print as "/".
        EXPECT_EQ(top->error->location, QString::fromUtf8(text));
        // The error page replaces the whole stack, the shell included, so nothing is left under
        // it.
        EXPECT_EQ(router->configuration().pages.size(), 1u);
    }
    // The router goes on working after an error.
    router->go(QStringLiteral("/notebooks/folder/f1"));
    EXPECT_EQ(visiblePatterns(*router),
              (QStringList{QStringLiteral("/notebooks"), QStringLiteral("/notebooks/folder/:folderId")}));

    // A push of an unknown location covers the current page with the error, and pops away.
    auto pushed = router->push(QStringLiteral("/nope"));
    EXPECT_TRUE(router->configuration().top()->error);
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->location(), QStringLiteral("/notebooks/folder/f1"));
    // A pop without a value completes the push with a null QVariant, the same as a page that was
    // removed.
    EXPECT_TRUE(await(std::move(pushed)).isNull());
}

TEST_F(RouterTest, GoReplacesThePagesWithTheMatchedChain)
{
    auto router = makeRouter(QStringLiteral("/notebooks"));
    // Kept to show below that going deeper reuses this page instead of opening a second one for
    // "/notebooks".
    const quint64 libraryId = router->configuration().top()->id;
    router->go(QStringLiteral("/notebooks/folder/f1"));
    EXPECT_EQ(visiblePatterns(*router),
              (QStringList{QStringLiteral("/notebooks"), QStringLiteral("/notebooks/folder/:folderId")}));
    // The parent page was already open: it is the same page.
    EXPECT_EQ(router->configuration().visiblePages().front()->id, libraryId);
    EXPECT_TRUE(router->canPop());

    auto a = router->push(QStringLiteral("/settings"));
    auto b = router->push(QStringLiteral("/notebook/n1"));
    // In the fixture "/settings/auto-backup" is a route of its own, not a child of "/settings".
    // The go therefore leaves one page, and the open settings page does not stay under it.
    router->go(QStringLiteral("/settings/auto-backup"));
    EXPECT_EQ(visiblePatterns(*router), QStringList{QStringLiteral("/settings/auto-backup")});
    EXPECT_EQ(router->configuration().pages.size(), 1u);
    EXPECT_FALSE(router->canPop());
    // The last page cannot be popped: the call returns false, the value goes nowhere and the page
    // stays.
    EXPECT_FALSE(router->pop(1));
    EXPECT_EQ(router->location(), QStringLiteral("/settings/auto-backup"));
    // Pages a go removes complete their pushes with no result.
    EXPECT_TRUE(await(std::move(a)).isNull());
    EXPECT_TRUE(await(std::move(b)).isNull());

    // A nested chain pops to its parent.
    router->go(QStringLiteral("/planner/timetable"));
    // The go opened both pages of the chain, so there is a "/planner" to return to although the
    // user never visited it.
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->location(), QStringLiteral("/planner"));
    EXPECT_FALSE(router->canPop());
}

TEST_F(RouterTest, PushCompletesWithThePopResult)
{
    auto router = makeRouter();
    auto focus = router->push(QStringLiteral("/focus?subject=math"));
    EXPECT_EQ(visiblePatterns(*router), (QStringList{QStringLiteral("/home"), QStringLiteral("/focus")}));
    EXPECT_EQ(router->configuration().top()->state.queryParameter(u"subject"), QStringLiteral("math"));
    EXPECT_FALSE(focus.isReady());

    auto settings = router->push(QStringLiteral("/settings"));
    EXPECT_TRUE(router->pop(QStringLiteral("saved")));
    EXPECT_EQ(await(std::move(settings)), QVariant(QStringLiteral("saved")));
    // Only the popped page's push has ended; the page beneath is still waiting for its own pop.
    EXPECT_FALSE(focus.isReady());
    EXPECT_TRUE(router->pop(42));
    EXPECT_EQ(await(std::move(focus)), QVariant(42));
    EXPECT_EQ(router->location(), QStringLiteral("/home"));

    // Inside a branch the push stacks on that branch.
    router->go(QStringLiteral("/notebooks"));
    auto folder = router->push(QStringLiteral("/notebooks/folder/f2"));
    // Still one root page, the shell. The folder page lies in the notebooks branch, which is the
    // current one, so it goes on that branch's stack.
    EXPECT_EQ(router->configuration().pages.size(), 1u);
    EXPECT_EQ(visiblePatterns(*router),
              (QStringList{QStringLiteral("/notebooks"), QStringLiteral("/notebooks/folder/:folderId")}));
    EXPECT_TRUE(router->pop(QStringLiteral("picked")));
    EXPECT_EQ(await(std::move(folder)), QVariant(QStringLiteral("picked")));

    // Code after the push may navigate again once the result is in.
    auto flow = [](Router& r) -> QCoro::Task<QString> {
        const QVariant answer = co_await r.push(QStringLiteral("/search?q=x"));
        r.go(QStringLiteral("/notebook/") + answer.toString());
        co_return r.location();
    };
    // The coroutine runs at once up to its co_await, so the search page is already on top when the
    // pop below is made. The value "n7" becomes the answer, and the resumed code goes to
    // "/notebook/n7".
    auto done = flow(*router);
    router->pop(QStringLiteral("n7"));
    EXPECT_EQ(await(std::move(done)), QStringLiteral("/notebook/n7"));
}

TEST_F(RouterTest, ReplacingPushTakesThePlaceOfTheTopPage)
{
    auto router = makeRouter();
    auto focus = router->push(QStringLiteral("/focus"));
    // The new page takes the slot of "/focus", so the stack stays two pages high and the next pop
    // reaches "/home".
    auto settings = router->pushReplacement(QStringLiteral("/settings"));
    EXPECT_EQ(visiblePatterns(*router), (QStringList{QStringLiteral("/home"), QStringLiteral("/settings")}));
    // The replaced page's push ends as a page that went another way.
    EXPECT_EQ(await(std::move(focus)), QVariant());
    EXPECT_TRUE(router->pop(QStringLiteral("done")));
    EXPECT_EQ(await(std::move(settings)), QVariant(QStringLiteral("done")));
    EXPECT_EQ(router->location(), QStringLiteral("/home"));

    // Inside a branch only the branch's top is replaced.
    router->go(QStringLiteral("/notebooks"));
    auto folder = router->push(QStringLiteral("/notebooks/folder/f1"));
    auto other = router->pushReplacement(QStringLiteral("/notebooks/folder/f2"));
    // The shell and the branch's "/notebooks" page are untouched, which is what the pop below
    // returns to.
    EXPECT_EQ(router->configuration().pages.size(), 1u);
    EXPECT_EQ(router->location(), QStringLiteral("/notebooks/folder/f2"));
    EXPECT_EQ(await(std::move(folder)), QVariant());
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->location(), QStringLiteral("/notebooks"));
    EXPECT_EQ(await(std::move(other)), QVariant());

    // With nothing below, it stacks like a push.
    auto lone = router->pushReplacement(QStringLiteral("/focus"));
    // The shell is the only root page here, so it is kept under "/focus" instead of being swapped
    // out, and the pop has somewhere to go.
    EXPECT_EQ(visiblePatterns(*router), (QStringList{QStringLiteral("/notebooks"), QStringLiteral("/focus")}));
    router->pop(1);
    EXPECT_EQ(await(std::move(lone)), QVariant(1));
}

TEST_F(RouterTest, BackRequestsGoToTheShownPagesHandlerElsePop)
{
    auto router = makeRouter();
    auto focus = router->push(QStringLiteral("/focus"));
    int asked = 0;
    auto page = std::make_unique<QWidget>();
    // A widget is hidden until it is shown, so the handler is registered but not yet asked, and
    // the first request pops "/focus" instead.
    router->setBackRequestHandler(page.get(), [&] { ++asked; });
    // Hidden, the page does not take the request.
    EXPECT_TRUE(router->requestBack());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    EXPECT_EQ(await(std::move(focus)), QVariant());

    page->show();
    // Only "/home" is left and nothing can be popped, so a true here can come only from the
    // handler.
    EXPECT_TRUE(router->requestBack());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    // Gone with its widget; with nothing to pop the request does nothing.
    page.reset();
    EXPECT_FALSE(router->requestBack());
    EXPECT_EQ(asked, 1);
}

TEST_F(RouterTest, PushesOfTheSameLocationAreSeparatePages)
{
    auto router = makeRouter();
    auto first = router->push(QStringLiteral("/focus"));
    auto second = router->push(QStringLiteral("/focus"));
    const auto& pages = router->configuration().pages;
    ASSERT_EQ(pages.size(), 3u);
    // The path is the same, yet id and key both differ. RouterView keeps its widgets by page id,
    // so with equal ids the two pages would have to share one.
    EXPECT_NE(pages[1].id, pages[2].id);
    EXPECT_NE(pages[1].key, pages[2].key);
    // Pops run from the top down, so 2 belongs to the second push and 1 to the first.
    router->pop(2);
    router->pop(1);
    EXPECT_EQ(await(std::move(second)), QVariant(2));
    EXPECT_EQ(await(std::move(first)), QVariant(1));
}

TEST_F(RouterTest, PageIdentityIsThePathUnlessTheRouteAsksForTheLocation)
{
    auto router = makeRouter(QStringLiteral("/focus?subject=a"));
    const quint64 focusId = router->configuration().top()->id;
    router->go(QStringLiteral("/focus?subject=b"));
    // The page, and with it any widget held under its id, stays; only its state takes the new
    // query.
    EXPECT_EQ(router->configuration().top()->id, focusId);
    EXPECT_EQ(router->configuration().top()->key, QStringLiteral("/focus"));
    EXPECT_EQ(router->configuration().top()->state.queryParameter(u"subject"), QStringLiteral("b"));

    router->go(QStringLiteral("/home"));
    auto notebook = router->push(QStringLiteral("/notebook/abc?page=2"));
    // A copy, since the go below replaces the entry and its key and id are still needed for
    // comparison.
    const PageEntry pageTwo = *router->configuration().top();
    EXPECT_EQ(pageTwo.key, QStringLiteral("/notebook/abc?page=2"));
    router->go(QStringLiteral("/notebook/abc?page=3"));
    // The notebook route asks for PageIdentity::location, so page=3 is a new page although the
    // path has not changed.
    EXPECT_NE(router->configuration().top()->id, pageTwo.id);
    EXPECT_TRUE(await(std::move(notebook)).isNull());

    // The same location again is still the same page.
    const quint64 pageThree = router->configuration().top()->id;
    // The extra slash drops out in parsing, so the location is again "/notebook/abc?page=3" and
    // the page is kept.
    router->go(QStringLiteral("/notebook/abc/?page=3"));
    EXPECT_EQ(router->configuration().top()->id, pageThree);
}

TEST_F(RouterTest, BranchesKeepTheirStacks)
{
    auto router = makeRouter();
    EXPECT_EQ(router->currentBranch(), fx::home);
    router->go(QStringLiteral("/notebooks/folder/f1"));
    EXPECT_EQ(router->currentBranch(), fx::notebooks);
    // Remembered to show that coming back to the branch finds the same page, not a new one at the
    // same location.
    const quint64 folderId = router->configuration().top()->id;

    router->go(QStringLiteral("/planner"));
    EXPECT_EQ(router->currentBranch(), fx::planner);
    EXPECT_FALSE(router->canPop());
    // Left open on the planner branch through the switches below; its task must end only when the
    // shell itself goes.
    auto tasks = router->push(QStringLiteral("/planner/tasks"));

    router->goBranch(fx::notebooks);
    EXPECT_EQ(router->location(), QStringLiteral("/notebooks/folder/f1"));
    EXPECT_EQ(router->configuration().top()->id, folderId);
    EXPECT_FALSE(tasks.isReady()); // the planner's pushed page is only hidden

    router->goBranch(fx::planner);
    EXPECT_EQ(visiblePatterns(*router), (QStringList{QStringLiteral("/planner"), QStringLiteral("/planner/tasks")}));

    // A branch never visited opens at its first route; a reset goes back there.
    router->goBranch(fx::ai);
    EXPECT_EQ(router->location(), QStringLiteral("/ai"));
    router->goBranch(fx::notebooks, true);
    EXPECT_EQ(router->location(), QStringLiteral("/notebooks"));
    // The reset cleared only the notebooks branch; the planner keeps both of its pages while
    // hidden.
    EXPECT_EQ(router->configuration().pages.front().branches[fx::planner].size(), 2u);

    // A page pushed over the shell goes when the section changes, like with any go.
    auto settings = router->push(QStringLiteral("/settings"));
    router->goBranch(fx::planner);
    // Only the page over the shell was removed. The planner branch opens as it was left, with the
    // tasks page on top.
    EXPECT_EQ(router->location(), QStringLiteral("/planner/tasks"));
    EXPECT_TRUE(await(std::move(settings)).isNull());

    // Leaving the shell ends it, with every page in its branches.
    router->go(QStringLiteral("/settings"));
    EXPECT_TRUE(await(std::move(tasks)).isNull());
    // No shell is on the stack any more, so this has to bring in a new one, whose branch opens at
    // its first route.
    router->goBranch(fx::notebooks);
    EXPECT_EQ(router->location(), QStringLiteral("/notebooks"));
}

TEST_F(RouterTest, SwitchingBranchIsRedirected)
{
    auto router = makeRouter(QStringLiteral("/notebooks"));
    router->go(QStringLiteral("/planner"));
    band.reset();
    // The notebooks branch still holds its page, but returning to it asks the redirect again,
    // which now finds no band. Without that, kept branches would get round the rule.
    router->goBranch(fx::notebooks);
    EXPECT_EQ(router->location(), QStringLiteral("/privacy-setup"));
}

TEST_F(RouterTest, PushOfASectionOverAFullWindowPageComesInItsOwnFrame)
{
    auto router = makeRouter();
    auto settings = router->push(QStringLiteral("/settings"));
    // The top page is "/settings", which lies outside the shell. Stacking the folder in the first
    // shell's branch would leave it hidden underneath, so a second shell goes on top.
    auto folder = router->push(QStringLiteral("/notebooks/folder/f3"));
    const auto& pages = router->configuration().pages;
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[2].isShell());
    // Two shells are on the stack at once, so their keys must differ as well.
    EXPECT_NE(pages[0].key, pages[2].key);
    EXPECT_EQ(router->currentBranch(), fx::notebooks);
    EXPECT_EQ(router->location(), QStringLiteral("/notebooks/folder/f3"));

    // Its branch pops page by page, then the whole frame goes and the push completes.
    EXPECT_TRUE(router->pop(QStringLiteral("up")));
    // The push belongs to the folder page, so it completes as soon as that page pops, while the
    // "/notebooks" parent in the same frame stays open.
    EXPECT_EQ(await(std::move(folder)), QVariant(QStringLiteral("up")));
    EXPECT_EQ(router->location(), QStringLiteral("/notebooks"));
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->location(), QStringLiteral("/settings"));
    // With the second frame gone, the current branch is that of the shell under "/settings", which
    // never left home.
    EXPECT_EQ(router->currentBranch(), fx::home);
    router->pop(7);
    EXPECT_EQ(await(std::move(settings)), QVariant(7));
}

TEST_F(RouterTest, MainSectionsOpenByGoAndPush)
{
    // What a notification tap does: "/planner" and "/ai" go to their section, "/focus" covers
    // the current screen.
    auto router = makeRouter();
    router->go(QStringLiteral("/notebooks/folder/f1"));
    auto focus = router->push(QStringLiteral("/focus"));
    EXPECT_EQ(router->location(), QStringLiteral("/focus"));
    // "/focus" has no branch of its own; the shell beneath it still answers, with the section the
    // user came from.
    EXPECT_EQ(router->currentBranch(), fx::notebooks);
    router->go(QStringLiteral("/ai"));
    EXPECT_EQ(router->location(), QStringLiteral("/ai"));
    EXPECT_EQ(router->currentBranch(), fx::ai);
    EXPECT_TRUE(await(std::move(focus)).isNull());
    router->go(QStringLiteral("/planner"));
    EXPECT_EQ(router->currentBranch(), fx::planner);
    router->goBranch(fx::notebooks);
    // Going to "/ai" and "/planner" stayed within the same shell, so the folder page was kept on
    // its branch.
    EXPECT_EQ(router->location(), QStringLiteral("/notebooks/folder/f1"));
}

TEST_F(RouterTest, ChangedFiresAfterEachNavigationWithTheNewState)
{
    auto router = makeRouter();
    QStringList seen;
    // Connected after construction, so the initial navigation is not recorded. The slot reads the
    // location while the signal is being sent, so the entries are right only if the router has
    // already taken on its new state.
    QObject::connect(router.get(), &Router::changed, [&] { seen.append(router->location()); });
    router->go(QStringLiteral("/notebooks"));
    auto pushed = router->push(QStringLiteral("/notebooks/folder/f1"));
    router->pop();
    router->goBranch(fx::home);
    router->pop(); // nothing to pop: no change
    // Five calls give four entries, as the last pop finds only "/home" and changes nothing.
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("/notebooks"), QStringLiteral("/notebooks/folder/f1"),
                           QStringLiteral("/notebooks"), QStringLiteral("/home")}));
}

TEST_F(RouterTest, PendingPushesCompleteWhenTheRouterGoes)
{
    auto router = makeRouter();
    auto pushed = router->push(QStringLiteral("/focus"));
    // Destroying the router has to finish its open pushes, or code awaiting one would stay
    // suspended for good. The task is awaited after the router is gone, so its result must not
    // depend on the router.
    router.reset();
    EXPECT_TRUE(await(std::move(pushed)).isNull());
}

} // namespace
