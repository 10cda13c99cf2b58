#pragma once

// The container that holds provider values. A value is created on first read, watch or listen,
// from the provider's override when the container has one, else from the provider's own body.
//
// Change: when a value changes (== for comparable types, always otherwise), its listeners are
// called with (previous, next), then what watches it runs again, synchronously, shallowest
// first, so a value reached through two paths runs once per change.
//
// Lifetime: an auto-dispose value (KeepAlive::no) goes when its last listener and dependent
// went; the check runs on the event loop (zero timer), so a read followed by a listen in the
// same turn keeps it; flushAutoDispose() runs the check now. Keep-alive values stay until the
// container goes. The container disposes its values in reverse order of creation (a value is
// created when its first build completes, so a dependency goes after what depends on it).
//
// Scopes: a child container is built on a parent with its own overrides. A provider (or a
// family member) overridden in the child lives in the child; every other provider is resolved
// in the nearest ancestor that overrides it, else in the root — even when its body watches
// something the child overrides. Destroy children before their parent. One thread only.

#include "platform/providers/provider_subscription.h"
#include "platform/providers/typed_element.h"

#include <unordered_map>
#include <vector>

namespace brivane {

template <class N>
class NotifierProvider;

class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ProviderContainer(ProviderContainer& parent, std::vector<Override> overrides);
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The value; a plain provider's body exception is rethrown here.
    template <class T>
    T read(const TypedProvider<T>& provider)
    {
        return static_cast<detail::Element<T>&>(elementFor(provider)).get();
    }
    template <class N>
    std::shared_ptr<N> read(const NotifierOf<N>& notifier);
    template <class N>
    std::shared_ptr<N> readNotifier(const NotifierProvider<N>& provider);

    // Registers `listener` for changes; with fireImmediately it is also called now with no
    // previous value (when there is a value). Listener exceptions are reported and dropped.
    template <class T>
    [[nodiscard]] ProviderSubscription listen(const TypedProvider<T>& provider,
                                              std::type_identity_t<ProviderListener<T>> listener,
                                              bool fireImmediately = false)
    {
        auto& element = static_cast<detail::Element<T>&>(elementFor(provider));
        auto keep = element.shared_from_this();
        auto registered = element.addTypedListener(std::move(listener));
        ProviderSubscription subscription(keep, registered);
        if (fireImmediately)
            element.fireNow(*registered);
        return subscription;
    }

    // Ends the current run of the provider's body (its onDispose callbacks run) and runs it
    // again. Nothing happens when the provider has no value here.
    void invalidate(const ProviderBase& provider);
    // Disposes now the auto-dispose values nobody uses, instead of on the event loop.
    void flushAutoDispose();
    // Whether the provider currently has a value (in the container it resolves to).
    bool exists(const ProviderBase& provider) const;
    ProviderContainer* parent() const { return parent_; }

    // The provider's element, created and built when missing (for the provider kinds).
    detail::ElementBase& elementFor(const ProviderBase& provider);

private:
    friend class detail::ElementBase;
    ProviderContainer& ownerOf(const ProviderBase& provider) const;
    bool overridesHere(const ProviderBase& provider) const;
    detail::ElementBase& localElement(const ProviderBase& provider);
    void forget(const detail::ElementBase& element) { elements_.erase(&element.provider()); }

    ProviderContainer* parent_ = nullptr;
    std::shared_ptr<detail::Scheduler> scheduler_;
    std::unordered_map<const ProviderBase*, std::shared_ptr<const ProviderBase>> overrides_;
    std::unordered_map<const FamilyBase*, Override::FamilySubstitute> familyOverrides_;
    std::unordered_map<const ProviderBase*, std::shared_ptr<detail::ElementBase>> elements_;
    int children_ = 0;
    bool closing_ = false;
};

// Ref's templates need the container.

template <class T>
T Ref::watch(const TypedProvider<T>& provider)
{
    auto self = current("watch", true);
    auto& target = self->container().elementFor(provider);
    self->addDependency(target);
    return static_cast<detail::Element<T>&>(target).get();
}

template <class T>
T Ref::read(const TypedProvider<T>& provider)
{
    return alive()->container().read(provider);
}

template <class T>
void Ref::listen(const TypedProvider<T>& provider, std::type_identity_t<ProviderListener<T>> listener,
                 bool fireImmediately)
{
    auto self = current("listen", false);
    auto subscription = std::make_shared<ProviderSubscription>(
        self->container().listen(provider, std::move(listener), fireImmediately));
    self->addDisposer([subscription] { subscription->close(); });
}

} // namespace brivane
