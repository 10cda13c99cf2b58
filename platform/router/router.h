#pragma once

// The navigation core: a root stack of pages, shell pages holding one stack per branch, and the
// go / push / pop operations with redirects. It makes no widgets; RouterView shows its state.

#include "route_table.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace brivane {

// One page of a stack. A shell page holds its branches' stacks; an error page holds the error.
struct PageEntry {
    quint64 id = 0; // unique for the router's lifetime; a kept page keeps it
    QString key;    // identity key, unique within its stack
    const Route* route = nullptr;
    const ShellRoute* shell = nullptr;
    RouteState state;
    std::optional<RouterError> error;
    int currentBranch = -1;                       // shell pages only
    std::vector<std::vector<PageEntry>> branches; // shell pages only; empty stack: not visited

    bool isShell() const { return shell != nullptr; }
};

struct RouterConfiguration {
    std::vector<PageEntry> pages; // the root stack, bottom first

    // The root stack with each shell page replaced by its current branch's stack: what the
    // user sees, bottom first. The last one is the page on top.
    std::vector<const PageEntry*> visiblePages() const;
    const PageEntry* top() const;
    // The current branch of the topmost shell page, or -1 without one.
    int currentBranch() const;
};

class Router : public QObject {
    Q_OBJECT
public:
    // Opens the initial location at once (through the redirect).
    explicit Router(RouterConfig config, QObject* parent = nullptr);
    // Pending pushes complete with a null result.
    ~Router() override;

    // Replaces the pages with the chain the location matched (parent page, then child). Inside
    // a shell only the matched branch's stack is replaced; the other branches keep theirs.
    // Pages with the same identity key are kept. A location matching nothing, or a run of
    // redirects longer than the limit, gives the error page.
    void go(const QString& location);

    // Puts the matched page on top and completes with the result it is popped with; null when
    // it goes some other way (a go, a pop of its shell, the router's end). Inside a shell that
    // is on top it stacks on the matched branch; over a full-window page a section comes in a
    // frame of its own. A failed location pushes the error page, which pops like any page.
    // The awaiting code resumes from the event loop, after the navigation that ended the page.
    QCoro::Task<QVariant> push(const QString& location);

    // Pushes the location in place of the page on top: going back skips the replaced page, and
    // a push awaiting that page completes with null. With nothing below the top it is a push.
    QCoro::Task<QVariant> pushReplacement(const QString& location);

    // Removes the page on top (inside a shell, the top of the current branch while it has
    // more than one page). False, doing nothing, when there is nothing below it.
    bool pop(QVariant result = {});
    bool canPop() const;

    // A page that leaves in its own way (asking first, stepping back inside itself) takes the
    // back requests while it is shown; the handler goes with the widget. A later handler wins.
    void setBackRequestHandler(QWidget* page, std::function<void()> handler);
    // Escape, Alt+Left, the mouse's back button or a page's back button: the shown page's
    // handler when it has one, else a pop. False when neither happened.
    bool requestBack();

    // Shows another branch of the topmost shell with the pages it kept; a branch not visited
    // yet, or `resetToInitial`, opens at the branch's initial location. Redirected like a go.
    void goBranch(int index, bool resetToInitial = false);

    const RouterConfiguration& configuration() const { return configuration_; }
    int currentBranch() const { return configuration_.currentBranch(); }
    // The location of the page on top.
    QString location() const;
    const RouterConfig& config() const { return config_; }

signals:
    // After every change of the configuration.
    void changed();

private:
    struct Completion;
    struct Resolution;

    Resolution resolve(const QString& location) const;
    QCoro::Task<QVariant> pushOnto(std::vector<PageEntry> pages, const QString& location);
    void apply(const Resolution& resolution);
    void commit(std::vector<PageEntry> pages, quint64 poppedId = 0, QVariant popResult = {});
    PageEntry makePage(const Route* route, const RouteState& state, const std::vector<PageEntry>& stack);
    PageEntry makeShellPage(const ShellRoute* shell, const std::vector<PageEntry>& stack);
    PageEntry makeErrorPage(const Resolution& resolution, const std::vector<PageEntry>& stack);
    std::vector<PageEntry> chainPages(const RouteMatch& match, const std::vector<PageEntry>& old);
    static QCoro::Task<QVariant> awaitCompletion(std::shared_ptr<Completion> completion);

    RouterConfig config_;
    RouterConfiguration configuration_;
    quint64 nextId_ = 1;
    std::map<quint64, std::shared_ptr<Completion>> pending_;
    std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> backHandlers_;
};

} // namespace brivane
