#pragma once

// A minimal change notifier for the ink models: listeners are told, in the order they were
// added, after every change. A listener may add or remove listeners while being told.

#include <functional>
#include <utility>
#include <vector>

namespace brivane {

class InkNotifier {
public:
    using Listener = std::function<void()>;

    int addListener(Listener listener)
    {
        listeners_.emplace_back(++lastId_, std::move(listener));
        return lastId_;
    }
    void removeListener(int id)
    {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }
    void notifyListeners()
    {
        const auto listeners = listeners_;
        for (const auto& [id, listener] : listeners)
            listener();
    }
    bool hasListeners() const { return !listeners_.empty(); }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int lastId_ = 0;
};

} // namespace brivane
