#include "app/base/navigator.h"

#include "platform/async/task_chain.h"

namespace brivane {

void pushDetached(std::shared_ptr<Router> navigator, QString location)
{
    if (!navigator)
        return;
    // The wait holds the push, not the router: a router kept by a page that is never popped
    // would outlive the app, with every page it holds. Destroyed, the router completes the push.
    runDetached(
        [](QCoro::Task<QVariant> push) -> QCoro::Task<> { co_await std::move(push); }(navigator->push(location)));
}

} // namespace brivane
