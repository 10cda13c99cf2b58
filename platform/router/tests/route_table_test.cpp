/*
 * Checks how a location is matched against the fixture's route table and what each matched page is
 * told. The table-driven test covers which route wins, the chain of patterns, the branch and the
 * path parameters. The others look closely at the states of a parent and its child, and at where a
 * branch opens. Routes are tried in the fixture's order, so moving an entry there can change the
 * results here.
 */
#include "platform/router/route_table.h"

#include "fixture_routes.h"

#include <gtest/gtest.h>

using namespace brivane;
namespace fx = brivane::testing;

namespace {

struct MatchCase {
    const char* location;
    QStringList patterns; // the chain, outermost first; empty: no match
    // Index of the shell branch, or -1 for a page outside the shell. Rows without patterns never
    // get as far as comparing it.
    int branch;
    // Compared with the innermost state only, with the values percent-decoded.
    QMap<QString, QString> parameters;
};

TEST(RouteTableTest, MatchesInTableOrderOnWholeSegments)
{
    const auto S = [](const char* t) { return QString::fromUtf8(t); };
    const std::vector<RouteEntry> routes = fx::fixtureRoutes();
    // "/study/new" stands before "/study/:docId" in the fixture, so "new" is not taken for a
    // document id, while "new-ideas" is a different whole segment and falls through to the
    // parameter. The match must use up the location exactly: "/notebooks/folder" lacks the segment
    // for ":folderId", and "/notebooks/folder/f1/more" has one too many. Case counts, so "/Home"
    // finds nothing.
    const std::vector<MatchCase> cases = {
        // Fixed paths listed first win over the parameter paths that would also take them.
        {"/recording/live", {S("/recording/live")}, -1, {}},
        {"/recording/r1?at=90000", {S("/recording/:recordingId")}, -1, {{S("recordingId"), S("r1")}}},
        {"/study/new", {S("/study/new")}, -1, {}},
        {"/study/oral?doc=d", {S("/study/oral")}, -1, {}},
        {"/study/new-ideas", {S("/study/:docId")}, -1, {{S("docId"), S("new-ideas")}}},
        {"/sharing/n1/history", {S("/sharing/:notebookId/history")}, -1, {{S("notebookId"), S("n1")}}},
        {"/sharing/n1", {S("/sharing/:notebookId")}, -1, {{S("notebookId"), S("n1")}}},
        {"/settings/auto-backup", {S("/settings/auto-backup")}, -1, {}},
        {"/settings/", {S("/settings")}, -1, {}},
        {"/notebook/a%2Fb", {S("/notebook/:notebookId")}, -1, {{S("notebookId"), S("a/b")}}},
        // Children are relative to their branch route and come after it in the chain.
        {"/notebooks", {S("/notebooks")}, fx::notebooks, {}},
        {"/notebooks/folder/f1",
         {S("/notebooks"), S("/notebooks/folder/:folderId")},
         fx::notebooks,
         {{S("folderId"), S("f1")}}},
        {"/planner/exams", {S("/planner"), S("/planner/exams")}, fx::planner, {}},
        {"/ai/all?select=x", {S("/ai"), S("/ai/all")}, fx::ai, {}},
        {"/home/", {S("/home")}, fx::home, {}},
        // No match.
        {"/folder/f1", {}, -1, {}},
        {"/notebooks/folder", {}, -1, {}},
        {"/notebooks/folder/f1/more", {}, -1, {}},
        {"/notebook", {}, -1, {}},
        {"/study/new/extra", {}, -1, {}},
        {"/Home", {}, -1, {}},
        {"/", {}, -1, {}},
        {"/planner/tasksx", {}, -1, {}},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.location);
        const auto match = matchLocation(routes, Location::parse(QString::fromUtf8(c.location)));
        // Rows that must not match stop here, as the checks below read through the optional.
        if (c.patterns.isEmpty()) {
            EXPECT_FALSE(match.has_value());
            continue;
        }
        ASSERT_TRUE(match.has_value());
        QStringList patterns;
        for (const RouteState& state : match->states)
            patterns.append(state.pattern);
        EXPECT_EQ(patterns, c.patterns);
        EXPECT_EQ(match->branch, c.branch);
        // The shell pointer and the branch index go together: the pointer is set exactly when the
        // branch is 0 or more.
        EXPECT_EQ(match->shell != nullptr, c.branch >= 0);
        EXPECT_EQ(match->states.back().pathParameters, c.parameters);
        // Both lists hold one entry per matched level, so "/planner/exams" gives two in each.
        EXPECT_EQ(match->chain.size(), match->states.size());
    }
}

TEST(RouteTableTest, StatesGiveMatchedPathParametersAndQuery)
{
    const std::vector<RouteEntry> routes = fx::fixtureRoutes();
    const auto match = matchLocation(routes, Location::parse(u"/notebooks/folder/f%201?sort=name&sort=date"));
    ASSERT_TRUE(match.has_value());
    ASSERT_EQ(match->states.size(), 2u);
    const RouteState& parent = match->states[0];
    const RouteState& child = match->states[1];
    EXPECT_EQ(parent.matchedPath, QStringLiteral("/notebooks"));
    // The parent is told its own part: where the user is once the child pops.
    EXPECT_EQ(parent.locationText(), QStringLiteral("/notebooks"));
    // A parameter is known from the level whose pattern holds it, so the parent sees neither the
    // child's folderId nor the query.
    EXPECT_EQ(parent.pathParameter(QStringLiteral("folderId")), std::nullopt);
    EXPECT_EQ(parent.queryParameter(u"sort"), std::nullopt);
    // The matched path stays escaped, "f%201", while the parameter taken from it below is decoded
    // to "f 1".
    EXPECT_EQ(child.matchedPath, QStringLiteral("/notebooks/folder/f%201"));
    EXPECT_EQ(child.locationText(), QStringLiteral("/notebooks/folder/f%201?sort=name&sort=date"));
    EXPECT_EQ(child.pathParameter(QStringLiteral("folderId")), QStringLiteral("f 1"));
    EXPECT_EQ(child.pathParameter(QStringLiteral("notebookId")), std::nullopt);
    // Of "sort=name&sort=date" the single lookup gives the last value; the list form keeps both.
    EXPECT_EQ(child.queryParameter(u"sort"), QStringLiteral("date"));
    EXPECT_EQ(child.queryParameterAll(u"sort").size(), 2);
    EXPECT_EQ(child.queryParameter(u"select"), std::nullopt);

    // Query values are given raw; reading them as numbers is the screen's business.
    const auto notebook = matchLocation(routes, Location::parse(u"/notebook/abc?page=x"));
    ASSERT_TRUE(notebook.has_value());
    EXPECT_EQ(notebook->states.back().queryParameter(u"page"), QStringLiteral("x"));
}

TEST(RouteTableTest, BranchInitialLocationDefaultsToFirstRoute)
{
    const std::vector<RouteEntry> routes = fx::fixtureRoutes();
    // The shell is the fourth entry of the fixture's list. std::get throws if an entry added
    // before it shifts it from index 3.
    const ShellRoute& shell = std::get<ShellRoute>(routes[3]);
    EXPECT_EQ(branchInitialLocation(shell.branches[fx::planner]), QStringLiteral("/planner"));
    // An initial location set on the branch wins over the path of its first route, here "/ai".
    ShellBranch custom{{fx::page(QStringLiteral("/ai"))}, QStringLiteral("/ai/all")};
    EXPECT_EQ(branchInitialLocation(custom), QStringLiteral("/ai/all"));
}

} // namespace
