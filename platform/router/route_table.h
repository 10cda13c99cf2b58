#pragma once

// The route table a Router runs on: plain routes with relative children, shell routes whose
// branches each keep a page stack, one redirect, and what a matched page is told (RouteState).
// Builders create widgets; only the view calls them, so the navigation core runs without any.

#include "location.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace brivane {

class Router;

// What a page is told about the location it shows.
// A page under another in a matched chain (the parent of a child route) is told only the part
// it matched, without the query.
struct RouteState {
    Location location;                     // the location this page shows
    QString matchedPath;                   // the part this page's route matched: "/notebooks/folder/f1"
    QString pattern;                       // the full pattern of that route: "/notebooks/folder/:folderId"
    QMap<QString, QString> pathParameters; // decoded, down to this page's route

    QString locationText() const { return location.toString(); }
    QString path() const { return location.path(); }
    std::optional<QString> pathParameter(const QString& name) const;
    // Last value when repeated; none when absent.
    std::optional<QString> queryParameter(QStringView name) const { return location.queryValue(name); }
    QStringList queryParameterAll(QStringView name) const { return location.queryValues(name); }
};

using PageBuilder = std::function<QWidget*(const RouteState&)>;

// Which pages count as the same page across navigations (a page kept keeps its widget and its
// pending push). `path`: the matched path; `location`: the whole location, so
// /notebook/a?page=1 and /notebook/a?page=2 are two pages.
enum class PageIdentity { path, location };

struct Route {
    // Absolute ("/notebook/:notebookId") at the top of a table or a branch; relative
    // ("folder/:folderId") for a child, joined to its parent with a slash.
    QString path;
    PageBuilder build;
    std::vector<Route> children = {};
    PageIdentity identity = PageIdentity::path;
};

struct ShellBranch {
    std::vector<Route> routes;
    QString initialLocation = {}; // empty: the path of the first route
};

// The shell frame is given the router (current branch, switching) and the widget that holds
// the branch pages, which it places inside itself.
using ShellBuilder = std::function<QWidget*(Router& router, QWidget* branchContent)>;

struct ShellRoute {
    std::vector<ShellBranch> branches;
    ShellBuilder build;
};

using RouteEntry = std::variant<Route, ShellRoute>;

enum class RouterErrorKind { notFound, redirectLoop };

struct RouterError {
    RouterErrorKind kind;
    QString location; // the location asked for (before redirects)
    QString message;
    bool operator==(const RouterError&) const = default;
};

using Redirect = std::function<std::optional<QString>(const RouteState&)>;
using ErrorBuilder = std::function<QWidget*(const RouterError&)>;

struct RouterConfig {
    std::vector<RouteEntry> routes; // tried in order; the first match wins
    QString initialLocation = QStringLiteral("/");
    Redirect redirect = {};         // asked on every go and push, the initial location included
    int redirectLimit = 5;          // redirects in a row before the navigation fails
    ErrorBuilder errorBuilder = {}; // empty: the view's built-in error page
};

// The routes a location matched, outermost first (a parent page, then its child).
struct RouteMatch {
    const ShellRoute* shell = nullptr; // set when the chain lies inside a shell branch
    int branch = -1;
    std::vector<const Route*> chain;
    std::vector<RouteState> states; // one per route of the chain
};

// Tries the table in order and gives the first match: segments match whole (":name" takes any
// one segment), so a literal path wins over a parameter path only by coming first. None when
// nothing matches.
std::optional<RouteMatch> matchLocation(const std::vector<RouteEntry>& routes, const Location& location);

// The location a branch opens at when it has no pages yet.
QString branchInitialLocation(const ShellBranch& branch);

} // namespace brivane
