/*
 * Shows the router's stacks as nested QStackedWidgets, one for the root and one per shell branch.
 * sync runs at construction and after every changed signal: it makes the missing widgets, brings
 * the top of each stack to the front, then drops the widgets of pages that are gone. `shown_` maps
 * page ids to widgets, so a page the router keeps also keeps its widget.
 */
#include "router_view.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <set>

namespace brivane {

namespace {

QWidget* builtInErrorPage(const RouterError& error)
{
    auto* label = new QLabel(error.message);
    label->setObjectName(QStringLiteral("routerErrorPage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

RouterView::RouterView(Router& router, QWidget* parent)
    : QWidget(parent)
    , router_(router)
    , root_(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root_);
    connect(&router_, &Router::changed, this, &RouterView::sync);
    // The router opened its initial location in its own constructor, before this connection
    // existed, so that first state has to be fetched here.
    sync();
}

RouterView::~RouterView() = default;

QWidget* RouterView::widgetFor(quint64 pageId) const
{
    const auto it = shown_.find(pageId);
    return it == shown_.end() ? nullptr : it->second.widget.data();
}

QWidget* RouterView::currentPage() const
{
    const PageEntry* top = router_.configuration().top();
    return top ? widgetFor(top->id) : nullptr;
}

QWidget* RouterView::build(const PageEntry& page, Shown& shown)
{
    // Errors come first because an error page has neither route nor shell, and the code at the end
    // relies on a shell.
    if (page.error) {
        const ErrorBuilder& custom = router_.config().errorBuilder;
        QWidget* widget = custom ? custom(*page.error) : nullptr;
        return widget ? widget : builtInErrorPage(*page.error);
    }
    if (page.route) {
        QWidget* widget = page.route->build ? page.route->build(page.state) : nullptr;
        return widget ? widget : new QWidget;
    }
    // A shell page: one stack per branch inside a switcher, which the frame places.
    auto* content = new QStackedWidget;
    shown.content = content;
    // Stacks are added in table order, so the router's branch number is also the index in the
    // switcher.
    for (size_t b = 0; b < page.branches.size(); ++b) {
        auto* branch = new QStackedWidget(content);
        content->addWidget(branch);
        shown.branches.emplace_back(branch);
    }
    QWidget* frame = page.shell->build ? page.shell->build(router_, content) : nullptr;
    if (!frame)
        return content;
    // A frame that did not place the content still becomes its parent, so the two are deleted
    // together.
    if (!content->parent())
        content->setParent(frame);
    return frame;
}

QWidget* RouterView::ensure(const PageEntry& page, QStackedWidget* into)
{
    // A kept page gets its widget back as it is; its builder is not called again, even when the
    // page's state has changed.
    if (const auto it = shown_.find(page.id); it != shown_.end() && it->second.widget)
        return it->second.widget;
    Shown shown;
    shown.widget = build(page, shown);
    shown.container = into;
    into->addWidget(shown.widget);
    return (shown_[page.id] = std::move(shown)).widget;
}

void RouterView::sync()
{
    std::set<quint64> live;
    QWidget* rootTop = nullptr;
    for (const PageEntry& page : router_.configuration().pages) {
        live.insert(page.id);
        // Pages come bottom first, so the last assignment leaves the top one.
        rootTop = ensure(page, root_);
        if (!page.isShell())
            continue;
        Shown& shell = shown_[page.id];
        // Covers hidden branches as well, so switching back finds their widgets and front pages
        // ready.
        for (size_t b = 0; b < page.branches.size() && b < shell.branches.size(); ++b) {
            QStackedWidget* branch = shell.branches[b];
            if (!branch)
                continue;
            QWidget* branchTop = nullptr;
            for (const PageEntry& inner : page.branches[b]) {
                live.insert(inner.id);
                branchTop = ensure(inner, branch);
            }
            if (branchTop)
                branch->setCurrentWidget(branchTop);
        }
        if (shell.content && page.currentBranch >= 0 && page.currentBranch < shell.content->count())
            shell.content->setCurrentIndex(page.currentBranch);
    }
    if (rootTop)
        root_->setCurrentWidget(rootTop);

    // Gone pages lose their widgets later: the navigation may have started inside one of them.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        // The new tops are already in front, so taking out an old page does not decide what is
        // shown. removeWidget does not delete, hence the deleteLater.
        if (QWidget* widget = it->second.widget) {
            if (it->second.container)
                it->second.container->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
        it = shown_.erase(it);
    }
}

} // namespace brivane
