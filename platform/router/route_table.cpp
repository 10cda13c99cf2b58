/*
 * Matches a location against the route table and reports the chain of routes that fits, with what
 * each page is told. matchLocation starts a fresh Walk for each top-level route, matchRoute goes
 * down the children and backs out of dead ends, and finish turns the surviving levels into a
 * RouteMatch. That match points into the table it was given, so the table must stay in place while
 * the match is used.
 */
#include "route_table.h"

namespace brivane {

std::optional<QString> RouteState::pathParameter(const QString& name) const
{
    const auto it = pathParameters.constFind(name);
    if (it == pathParameters.cend())
        return std::nullopt;
    return *it;
}

namespace {

struct Level {
    const Route* route;
    QString pattern;
    Location matched;
    QMap<QString, QString> parameters; // those captured down to this level
};

// State shared by one descent. `segments` is a reference, so the location must outlive the walk;
// `parameters` holds the captures of the levels now in `levels`.
struct Walk {
    const QStringList& segments;
    std::vector<Level> levels;
    QMap<QString, QString> parameters;
};

// Splitting drops empty parts, so stray slashes do not matter: "" with "/notebooks/" gives
// "/notebooks", and that with "folder/:folderId" gives "/notebooks/folder/:folderId".
QString joinPattern(const QString& parent, QStringView own)
{
    QString joined = parent;
    for (QStringView part : own.split(u'/', Qt::SkipEmptyParts))
        joined += u'/' + part.toString();
    return joined;
}

// Matches `route` against the segments from `offset`, then (when segments remain) its children;
// on success the levels from this route down are appended to `walk`.
bool matchRoute(const Route& route, Walk& walk, qsizetype offset, const QString& parentPattern)
{
    const QList<QStringView> own = QStringView(route.path).split(u'/', Qt::SkipEmptyParts);
    if (offset + own.size() > walk.segments.size())
        return false;

    // Captures are kept apart until the whole route fits, so a mismatch halfway leaves `walk`
    // untouched.
    QMap<QString, QString> captured;
    for (qsizetype i = 0; i < own.size(); ++i) {
        const QStringView part = own[i];
        const QString& segment = walk.segments[offset + i];
        if (part.startsWith(u':'))
            captured.insert(part.sliced(1).toString(), segment);
        else if (part != segment)
            return false;
    }

    const qsizetype end = offset + own.size();
    const QString pattern = joinPattern(parentPattern, route.path);
    const Location matched(walk.segments.first(end), {});
    // A child may capture a name its parent already used, so backing out restores the whole map
    // rather than removing keys.
    const auto savedParameters = walk.parameters;
    for (auto it = captured.cbegin(); it != captured.cend(); ++it)
        walk.parameters.insert(it.key(), it.value());
    // The root shows as "/", but children are handed the empty pattern, or theirs would begin with
    // two slashes.
    walk.levels.push_back({&route, pattern.isEmpty() ? QStringLiteral("/") : pattern, matched, walk.parameters});

    // For /notebooks/folder/f1, the route "/notebooks" ends at 1 of 3 segments, so its child
    // "folder/:folderId" is tried from offset 1 and ends at 3.
    if (end == walk.segments.size())
        return true;
    for (const Route& child : route.children) {
        if (matchRoute(child, walk, end, pattern))
            return true;
    }
    walk.levels.pop_back();
    walk.parameters = savedParameters;
    return false;
}

RouteMatch finish(Walk& walk, const Location& location, const ShellRoute* shell, int branch)
{
    RouteMatch match;
    match.shell = shell;
    match.branch = branch;
    // The page on top shows the whole location; a page under it in the chain is told only the
    // part it matched, which is where the user is once the pages above it pop.
    for (size_t i = 0; i < walk.levels.size(); ++i) {
        const Level& level = walk.levels[i];
        const bool last = i + 1 == walk.levels.size();
        match.chain.push_back(level.route);
        match.states.push_back(
            RouteState{last ? location : level.matched, level.matched.path(), level.pattern, level.parameters});
    }
    return match;
}

} // namespace

std::optional<RouteMatch> matchLocation(const std::vector<RouteEntry>& routes, const Location& location)
{
    for (const RouteEntry& entry : routes) {
        if (const Route* route = std::get_if<Route>(&entry)) {
            Walk walk{location.segments(), {}, {}};
            if (matchRoute(*route, walk, 0, QString()))
                return finish(walk, location, nullptr, -1);
            continue;
        }
        const ShellRoute& shell = std::get<ShellRoute>(entry);
        for (int b = 0; b < int(shell.branches.size()); ++b) {
            for (const Route& route : shell.branches[b].routes) {
                Walk walk{location.segments(), {}, {}};
                if (matchRoute(route, walk, 0, QString()))
                    return finish(walk, location, &shell, b);
            }
        }
    }
    return std::nullopt;
}

QString branchInitialLocation(const ShellBranch& branch)
{
    if (!branch.initialLocation.isEmpty())
        return branch.initialLocation;
    return branch.routes.empty() ? QStringLiteral("/") : branch.routes.front().path;
}

} // namespace brivane
