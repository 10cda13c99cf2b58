/*
 * Turns each navigation into a new set of page stacks. Operations that take a location first call
 * resolve, which follows redirects and matches the table; the stacks are then built as copies and
 * handed to commit, the one place that replaces the configuration. Page ids tie everything
 * together: a push files its Completion under the id of its page, and commit finishes those whose
 * id is no longer in any stack. Reusing a page with its id therefore keeps its push pending.
 */
#include "router.h"

#include <QTimer>

#include <coroutine>
#include <set>

namespace brivane {

// The pending result of one pushed page. The awaiting coroutine resumes from the event loop,
// never inside the pop or go that ended the page, so code after `co_await push(...)` may
// navigate again without re-entering a navigation half done.
struct Router::Completion {
    // Empty means still pending; a null QVariant inside it is a finished push without a value.
    std::optional<QVariant> result;
    std::coroutine_handle<> waiter;

    // The first result stands and later calls do nothing. The timer holds just the coroutine
    // handle, so resuming does not depend on the router still existing.
    void finish(QVariant value)
    {
        if (result)
            return;
        result = std::move(value);
        if (waiter)
            QTimer::singleShot(0, [handle = std::exchange(waiter, {})] { handle.resume(); });
    }

    // Holds no ownership: the awaiting coroutine's parameter keeps the completion alive.
    struct Awaiter {
        Completion* completion;
        // A page may end before anyone waits for it; the stored result is then returned without
        // suspending.
        bool await_ready() const noexcept { return completion->result.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { completion->waiter = handle; }
        QVariant await_resume() const { return *completion->result; }
    };
};

// What resolve hands back: exactly one of `match` and `error` is set.
struct Router::Resolution {
    Location location; // where the redirects ended
    std::optional<RouteMatch> match;
    std::optional<RouterError> error;
};

namespace {

// Goes into every branch, hidden ones included, so a push waiting in a branch that is not shown
// stays pending.
void collectIds(const std::vector<PageEntry>& stack, std::set<quint64>& ids)
{
    for (const PageEntry& page : stack) {
        ids.insert(page.id);
        for (const auto& branch : page.branches)
            collectIds(branch, ids);
    }
}

bool hasKey(const std::vector<PageEntry>& stack, const QString& key)
{
    return std::any_of(stack.begin(), stack.end(), [&](const PageEntry& p) { return p.key == key; });
}

// For /notebook/a?page=3 the key is "/notebook/a" by path and the full text by location. With the
// path key a change of query keeps the page.
QString identityKey(const Route& route, const RouteState& state)
{
    return route.identity == PageIdentity::location ? state.locationText() : state.matchedPath;
}

// The pointer leads into `pages` and is good until that vector is changed or replaced.
PageEntry* topShell(std::vector<PageEntry>& pages)
{
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        if (it->isShell())
            return &*it;
    }
    return nullptr;
}

} // namespace

// The pointers lead into this configuration, so they must not be kept across a navigation. A shell
// without a current branch stands for itself.
std::vector<const PageEntry*> RouterConfiguration::visiblePages() const
{
    std::vector<const PageEntry*> visible;
    for (const PageEntry& page : pages) {
        if (page.isShell() && page.currentBranch >= 0) {
            for (const PageEntry& inner : page.branches[page.currentBranch])
                visible.push_back(&inner);
        } else {
            visible.push_back(&page);
        }
    }
    return visible;
}

const PageEntry* RouterConfiguration::top() const
{
    const auto visible = visiblePages();
    return visible.empty() ? nullptr : visible.back();
}

int RouterConfiguration::currentBranch() const
{
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        if (it->isShell())
            return it->currentBranch;
    }
    return -1;
}

Router::Router(RouterConfig config, QObject* parent)
    : QObject(parent)
    , config_(std::move(config))
{
    // Runs the redirect and emits changed() before anyone can have connected, so a listener has to
    // read the first configuration itself.
    go(config_.initialLocation);
}

Router::~Router()
{
    // Waiting code does not run in here: finish queues its resumption for the event loop.
    auto pending = std::move(pending_);
    for (auto& [id, completion] : pending)
        completion->finish(QVariant());
}

Router::Resolution Router::resolve(const QString& text) const
{
    Resolution r{Location::parse(text), {}, {}};
    QStringList trail{r.location.toString()};
    int redirects = 0;
    for (;;) {
        // Matched again after every redirect, and before the redirect is asked, so that it sees
        // the path parameters of the current location.
        r.match = matchLocation(config_.routes, r.location);
        if (config_.redirect) {
            // A location without a route is still put to the redirect, with an empty pattern, so
            // it can be sent elsewhere before it counts as not found.
            const RouteState asked =
                r.match ? r.match->states.back() : RouteState{r.location, r.location.path(), {}, {}};
            if (const auto target = config_.redirect(asked)) {
                const Location next = Location::parse(*target);
                // A redirect to where we already are is no redirect at all.
                if (next != r.location) {
                    // Has to be looked up before the append, or every target would count as seen.
                    // /a to /b to /a fails at the second redirect; with a limit of 5, a run of new
                    // locations fails at the sixth.
                    const bool revisits = trail.contains(next.toString());
                    trail.append(next.toString());
                    if (++redirects > config_.redirectLimit || revisits) {
                        r.match.reset();
                        r.error = RouterError{RouterErrorKind::redirectLoop, text,
                                              QStringLiteral("redirect loop: ") + trail.join(QStringLiteral(" => "))};
                        return r;
                    }
                    r.location = next;
                    continue;
                }
            }
        }
        if (!r.match)
            r.error =
                RouterError{RouterErrorKind::notFound, text, QStringLiteral("no route for ") + r.location.toString()};
        return r;
    }
}

// `stack` must be the one the page will join, since the key is made unique against it. Pushing
// /notebook/a over itself gives "/notebook/a" and, with id 7, "/notebook/a#7".
PageEntry Router::makePage(const Route* route, const RouteState& state, const std::vector<PageEntry>& stack)
{
    PageEntry page;
    page.id = nextId_++;
    page.key = identityKey(*route, state);
    // The same page pushed twice is two pages; only the first keeps the plain key, which is
    // the one a later go finds again.
    if (hasKey(stack, page.key))
        page.key += u'#' + QString::number(page.id);
    page.route = route;
    page.state = state;
    return page;
}

PageEntry Router::makeShellPage(const ShellRoute* shell, const std::vector<PageEntry>& stack)
{
    PageEntry page;
    page.id = nextId_++;
    page.key = QStringLiteral("#shell");
    if (hasKey(stack, page.key))
        page.key += u'#' + QString::number(page.id);
    page.shell = shell;
    // Every branch gets its empty stack now, so branch numbers from the table can index it
    // directly. The caller still has to fill one and set currentBranch.
    page.branches.resize(shell->branches.size());
    return page;
}

PageEntry Router::makeErrorPage(const Resolution& resolution, const std::vector<PageEntry>& stack)
{
    PageEntry page;
    page.id = nextId_++;
    page.key = QStringLiteral("#error");
    if (hasKey(stack, page.key))
        page.key += u'#' + QString::number(page.id);
    // The state carries the failed location, so location() still tells where the user tried to go.
    page.state = RouteState{resolution.location, resolution.location.path(), {}, {}};
    page.error = resolution.error;
    return page;
}

// Builds the stack for a matched chain, taking over pages of `old` with the same route and key. A
// kept page brings its id, and with it its pending push, but gets the new state: going from
// /notebook/a?page=1 to ?page=2 under path identity changes just the state.
std::vector<PageEntry> Router::chainPages(const RouteMatch& match, const std::vector<PageEntry>& old)
{
    std::vector<PageEntry> pages;
    std::set<quint64> reused;
    for (size_t i = 0; i < match.chain.size(); ++i) {
        const Route* route = match.chain[i];
        const RouteState& state = match.states[i];
        const QString key = identityKey(*route, state);
        const auto kept = std::find_if(old.begin(), old.end(), [&](const PageEntry& p) {
            return p.route == route && p.key == key && !reused.count(p.id);
        });
        if (kept != old.end()) {
            reused.insert(kept->id);
            pages.push_back(*kept);
            pages.back().state = state;
        } else {
            pages.push_back(makePage(route, state, pages));
        }
    }
    return pages;
}

void Router::apply(const Resolution& r)
{
    if (r.error) {
        // A failed go replaces the whole root stack, so the stacks of all shell branches go too.
        commit({makeErrorPage(r, {})});
        return;
    }
    const RouteMatch& match = *r.match;
    if (!match.shell) {
        commit(chainPages(match, configuration_.pages));
        return;
    }
    PageEntry* existing = topShell(configuration_.pages);
    // Copying the open shell keeps its id and its other branches. It is then committed alone,
    // which closes root pages above and below it.
    PageEntry shell = existing && existing->shell == match.shell ? *existing : makeShellPage(match.shell, {});
    shell.branches[match.branch] = chainPages(match, shell.branches[match.branch]);
    shell.currentBranch = match.branch;
    commit({std::move(shell)});
}

void Router::go(const QString& location)
{
    apply(resolve(location));
}

QCoro::Task<QVariant> Router::push(const QString& location)
{
    return pushOnto(configuration_.pages, location);
}

QCoro::Task<QVariant> Router::pushReplacement(const QString& location)
{
    if (!canPop())
        return push(location);
    std::vector<PageEntry> pages = configuration_.pages;
    PageEntry& top = pages.back();
    // Drops the same page a pop would, but in the copy, so listeners see a single change. No
    // popped id is passed on, so a push waiting for that page gets null.
    if (top.isShell() && top.currentBranch >= 0 && top.branches[top.currentBranch].size() > 1)
        top.branches[top.currentBranch].pop_back();
    else
        pages.pop_back();
    return pushOnto(std::move(pages), location);
}

// Adds the page to the given stacks, which pushReplacement has already shortened, and commits
// once. `pushed` is the id of the page itself even when a shell is added around it, because pop
// reports that inner id.
QCoro::Task<QVariant> Router::pushOnto(std::vector<PageEntry> pages, const QString& location)
{
    const Resolution r = resolve(location);
    quint64 pushed = 0;
    if (r.error) {
        pages.push_back(makeErrorPage(r, pages));
        pushed = pages.back().id;
    } else if (const RouteMatch& match = *r.match; !match.shell) {
        // Just the last route of the chain is pushed; its parents are left out, so going back
        // returns to the page the push came from.
        pages.push_back(makePage(match.chain.back(), match.states.back(), pages));
        pushed = pages.back().id;
    } else if (!pages.empty() && pages.back().shell == match.shell) {
        PageEntry& shell = pages.back();
        auto& stack = shell.branches[match.branch];
        if (stack.empty())
            stack = chainPages(match, {}); // a branch never starts with a lone child page
        else
            stack.push_back(makePage(match.chain.back(), match.states.back(), stack));
        shell.currentBranch = match.branch;
        pushed = stack.back().id;
    } else {
        // The shell is covered (or absent): the page comes in a shell of its own on top.
        PageEntry shell = makeShellPage(match.shell, pages);
        shell.branches[match.branch] = chainPages(match, {});
        shell.currentBranch = match.branch;
        pushed = shell.branches[match.branch].back().id;
        pages.push_back(std::move(shell));
    }
    auto completion = std::make_shared<Completion>();
    // Filed before the commit, since a listener of changed() may pop the new page at once and its
    // result must find the completion.
    pending_[pushed] = completion;
    commit(std::move(pages));
    return awaitCompletion(std::move(completion));
}

QCoro::Task<QVariant> Router::awaitCompletion(std::shared_ptr<Completion> completion)
{
    // A named awaiter and result: GCC mishandles temporaries inside `co_return co_await`.
    Completion::Awaiter awaiter{completion.get()};
    QVariant result = co_await awaiter;
    co_return result;
}

bool Router::canPop() const
{
    const auto& pages = configuration_.pages;
    if (pages.size() > 1)
        return true;
    // Only the current branch counts: a lone shell showing a one-page branch cannot pop, however
    // deep its other branches are.
    return !pages.empty() && pages.back().isShell() && pages.back().currentBranch >= 0 &&
        pages.back().branches[pages.back().currentBranch].size() > 1;
}

bool Router::pop(QVariant result)
{
    if (!canPop())
        return false;
    std::vector<PageEntry> pages = configuration_.pages;
    PageEntry& top = pages.back();
    quint64 popped = top.id;
    if (top.isShell() && top.currentBranch >= 0) {
        auto& stack = top.branches[top.currentBranch];
        // The result belongs to the inner page even when the shell leaves with it: a push that
        // brought its own shell waits on the inner id. The current branch has a page here, as it
        // is filled before it is made current.
        popped = stack.back().id;
        if (stack.size() > 1) {
            stack.pop_back();
            commit(std::move(pages), popped, std::move(result));
            return true;
        }
    }
    pages.pop_back();
    commit(std::move(pages), popped, std::move(result));
    return true;
}

void Router::setBackRequestHandler(QWidget* page, std::function<void()> handler)
{
    // Removing the old entry and appending the new one moves the page to the end, which
    // requestBack asks first. An empty handler just unregisters.
    std::erase_if(backHandlers_, [page](const auto& entry) { return !entry.first || entry.first == page; });
    if (handler)
        backHandlers_.emplace_back(page, std::move(handler));
}

bool Router::requestBack()
{
    std::erase_if(backHandlers_, [](const auto& entry) { return !entry.first; });
    for (auto it = backHandlers_.rbegin(); it != backHandlers_.rend(); ++it) {
        if (it->first->isVisible()) {
            // Registering again erases the stored entry, which would destroy the function while it
            // runs; the copy outlives that.
            const std::function<void()> handler = it->second; // may replace itself
            handler();
            return true;
        }
    }
    return pop();
}

void Router::goBranch(int index, bool resetToInitial)
{
    PageEntry* shell = topShell(configuration_.pages);
    const ShellRoute* shellRoute = shell ? shell->shell : nullptr;
    if (!shellRoute) {
        // With no shell open, the first one in the table is meant.
        for (const RouteEntry& entry : config_.routes) {
            if ((shellRoute = std::get_if<ShellRoute>(&entry)))
                break;
        }
    }
    if (!shellRoute || index < 0 || index >= int(shellRoute->branches.size()))
        return;
    if (!shell || resetToInitial || shell->branches[index].empty()) {
        go(branchInitialLocation(shellRoute->branches[index]));
        return;
    }

    const PageEntry& branchTop = shell->branches[index].back();
    // The kept page is resolved again so that the redirect has its say about a branch left
    // earlier.
    const Resolution r = resolve(branchTop.state.locationText());
    if (r.error || r.location != branchTop.state.location) {
        apply(r);
        return;
    }
    // Not redirected: show the branch as it was left. Like any go, this closes what covers
    // the shell.
    std::vector<PageEntry> pages(configuration_.pages.begin(),
                                 configuration_.pages.begin() + (shell - configuration_.pages.data()) + 1);
    // The copy ends just after the shell: of [shell, detail], with the shell at 0, one page is
    // taken and the detail page closes.
    pages.back().currentBranch = index;
    commit(std::move(pages));
}

QString Router::location() const
{
    const PageEntry* top = configuration_.top();
    return top ? top->state.locationText() : QString();
}

void Router::commit(std::vector<PageEntry> pages, quint64 poppedId, QVariant popResult)
{
    // A shell page stands for the page on top of its current branch.
    for (PageEntry& page : pages) {
        if (page.isShell() && page.currentBranch >= 0 && !page.branches[page.currentBranch].empty())
            page.state = page.branches[page.currentBranch].back().state;
    }
    std::set<quint64> live;
    collectIds(pages, live);
    configuration_.pages = std::move(pages);

    // Collected first and finished after the signal, because a listener may navigate again and
    // change `pending_`. Ids start at 1, so the default poppedId of 0 matches no page and every
    // ended push gets null.
    std::vector<std::pair<std::shared_ptr<Completion>, QVariant>> ended;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        ended.emplace_back(it->second, it->first == poppedId ? popResult : QVariant());
        it = pending_.erase(it);
    }
    emit changed();
    for (auto& [completion, value] : ended)
        completion->finish(std::move(value));
}

} // namespace brivane
