/*
 * Builds a Router from fixture routes, puts a RouterView on it and checks which page widget is
 * current, visible, alive or gone as the location changes. Navigation goes through the router, and
 * the result is read back from the view's currentPage(). Pages are held in QPointer, which turns
 * null when the widget is destroyed, so a check that a page is gone comes after flushDeletes().
 * The router is declared before its view, because the view refers to it and must be destroyed
 * first.
 */
#include "platform/router/router_view.h"
#include "platform/testing/test_support.h"

#include "fixture_routes.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brivane;
namespace fx = brivane::testing;
using brivane::testing::await;
using brivane::testing::drainEvents;

namespace {

// Widgets of gone pages are deleted later; run those deletions now.
void flushDeletes()
{
    drainEvents();
    // Without a running event loop, processing events leaves DeferredDelete events in the queue,
    // so they are sent by type; the null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The walk starts at the widget itself, so a widget bearing the name counts as inside; a null
// widget gives false.
bool inside(const QWidget* widget, const QString& ancestorName)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->objectName() == ancestorName)
            return true;
    }
    return false;
}

class RouterViewTest : public ::testing::Test {
protected:
    RouterConfig config(QString initial)
    {
        RouterConfig c;
        c.routes = fx::fixtureRoutes();
        c.initialLocation = std::move(initial);
        return c;
    }
};

TEST_F(RouterViewTest, ShowsThePageOnTopAndKeepsThoseUnderIt)
{
    Router router(config(QStringLiteral("/home")));
    RouterView view(router);
    view.resize(400, 300);
    view.show();

    QPointer<QWidget> home = view.currentPage();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->objectName(), QStringLiteral("/home"));
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(inside(home, QStringLiteral("sectionFrame")));

    // The result is kept and awaited at the end, since it completes only with the value given to
    // pop.
    auto pushed = router.push(QStringLiteral("/notebook/n1?page=4"));
    QPointer<QWidget> notebook = view.currentPage();
    ASSERT_TRUE(notebook);
    // The object name is the route's pattern, while the label's text is the concrete location with
    // its query.
    EXPECT_EQ(notebook->objectName(), QStringLiteral("/notebook/:notebookId"));
    EXPECT_EQ(qobject_cast<QLabel*>(notebook.data())->text(), QStringLiteral("/notebook/n1?page=4"));
    EXPECT_TRUE(notebook->isVisible());
    EXPECT_FALSE(inside(notebook, QStringLiteral("sectionFrame"))); // covers the whole window
    // The covered page is hidden, not destroyed, so pop can show the very same widget again.
    EXPECT_TRUE(home);
    EXPECT_FALSE(home->isVisible());

    router.pop(QStringLiteral("closed"));
    EXPECT_EQ(view.currentPage(), home.data());
    EXPECT_TRUE(home->isVisible());
    flushDeletes();
    EXPECT_FALSE(notebook); // its page is gone, so is its widget
    EXPECT_EQ(await(std::move(pushed)), QVariant(QStringLiteral("closed")));
}

TEST_F(RouterViewTest, BranchPagesStayAliveAcrossSectionSwitches)
{
    Router router(config(QStringLiteral("/notebooks/folder/f1")));
    RouterView view(router);
    view.show();
    QPointer<QWidget> folder = view.currentPage();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->objectName(), QStringLiteral("/notebooks/folder/:folderId"));
    EXPECT_TRUE(inside(folder, QStringLiteral("sectionFrame")));
    const QWidget* frameBefore = folder->window();

    // The baseline is taken after the folder page was built, so the later +1 leaves room for the
    // planner page alone: returning to the notebooks branch must build nothing.
    const int builtBefore = fx::builtPages();
    router.goBranch(fx::planner);
    EXPECT_EQ(view.currentPage()->objectName(), QStringLiteral("/planner"));
    EXPECT_TRUE(view.currentPage()->isVisible());
    // Running the pending deletions first makes the next check meaningful: a page merely waiting
    // for deletion would still look alive.
    flushDeletes();
    ASSERT_TRUE(folder);
    EXPECT_FALSE(folder->isVisible());

    router.goBranch(fx::notebooks);
    EXPECT_EQ(view.currentPage(), folder.data());
    EXPECT_TRUE(folder->isVisible());
    EXPECT_EQ(folder->window(), frameBefore);
    EXPECT_EQ(fx::builtPages(), builtBefore + 1); // only the planner page was new

    // A different location of a screen keyed by its location is a new widget.
    router.go(QStringLiteral("/notebook/a?page=1"));
    QPointer<QWidget> first = view.currentPage();
    router.go(QStringLiteral("/notebook/a?page=2"));
    EXPECT_NE(view.currentPage(), first.data());
    flushDeletes();
    EXPECT_FALSE(first);
    EXPECT_FALSE(folder); // leaving the shell ended its pages
}

TEST_F(RouterViewTest, ShowsTheErrorPage)
{
    Router router(config(QStringLiteral("/folder/f1")));
    RouterView view(router);
    view.show();
    // The cast gives null for any other widget type, which the assertion catches before the label
    // is used.
    auto* label = qobject_cast<QLabel*>(view.currentPage());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->objectName(), QStringLiteral("routerErrorPage"));
    EXPECT_TRUE(label->text().contains(QStringLiteral("/folder/f1")));
    EXPECT_TRUE(label->isVisible());

    RouterConfig custom = config(QStringLiteral("/nowhere"));
    custom.errorBuilder = [](const RouterError& error) -> QWidget* {
        auto* page = new QLabel(error.location);
        page->setObjectName(QStringLiteral("customError"));
        return page;
    };
    Router other(std::move(custom));
    // The page exists as soon as the view is constructed; show() matters only for visibility.
    RouterView otherView(other);
    EXPECT_EQ(otherView.currentPage()->objectName(), QStringLiteral("customError"));
}

TEST_F(RouterViewTest, APageMayNavigateFromItsOwnHandler)
{
    RouterConfig c;
    // The routes must be complete before the router is built from them, so the click handler
    // reaches the router through this pointer, set afterwards. The lambdas capture it by
    // reference, so it has to outlive the view's widgets.
    Router* routerRef = nullptr;
    c.routes = {
        Route{QStringLiteral("/start"),
              [&](const RouteState&) -> QWidget* {
                  auto* button = new QPushButton(QStringLiteral("go"));
                  QObject::connect(button, &QPushButton::clicked, [&] { routerRef->go(QStringLiteral("/next")); });
                  return button;
              }},
        fx::page(QStringLiteral("/next")),
    };
    c.initialLocation = QStringLiteral("/start");
    Router router(std::move(c));
    routerRef = &router;
    RouterView view(router);
    view.show();
    QPointer<QPushButton> button = qobject_cast<QPushButton*>(view.currentPage());
    ASSERT_TRUE(button);
    button->click(); // the page is removed while its own click runs
    EXPECT_EQ(view.currentPage()->objectName(), QStringLiteral("/next"));
    // The button has to exist until its click handler returns, so it disappears only with the
    // deferred deletions.
    flushDeletes();
    EXPECT_FALSE(button);
}

} // namespace
