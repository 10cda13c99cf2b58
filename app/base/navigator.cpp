#include "app/base/navigator.h"

#include "platform/async/task_chain.h"

namespace brivane {

void pushDetached(std::shared_ptr<Router> navigator, QString location)
{
    if (!navigator)
        return;
    runDetached([](std::shared_ptr<Router> router, QString target) -> QCoro::Task<> {
        auto push = router->push(target);
        co_await push;
    }(std::move(navigator), std::move(location)));
}

} // namespace brivane
