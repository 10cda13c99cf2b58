#pragma once

// A listener registered with ProviderContainer::listen. Destroying or closing it unregisters
// the callback; once the value or its container is gone it does nothing. keepWhileAlive ties
// one to a widget (or any QObject), so that no callback outlives its screen.

#include <memory>

class QObject;

namespace brivane {

namespace detail {
class ElementBase;
struct ListenerBase;
} // namespace detail

class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderSubscription&& other) noexcept = default;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ~ProviderSubscription() { close(); }

    void close();
    // Whether the callback is still registered with a living value.
    bool active() const;

private:
    friend class ProviderContainer;
    ProviderSubscription(std::weak_ptr<detail::ElementBase> element, std::weak_ptr<detail::ListenerBase> listener)
        : element_(std::move(element))
        , listener_(std::move(listener))
    {
    }

    std::weak_ptr<detail::ElementBase> element_;
    std::weak_ptr<detail::ListenerBase> listener_;
};

// Keeps `subscription` until `owner` is destroyed (it goes with owner's children). Declare the
// subscription of a screen this way, or as the screen's last member, never as a global.
void keepWhileAlive(QObject* owner, ProviderSubscription subscription);

} // namespace brivane
