#pragma once

// What a provider's body gets: access to other providers and to the life of its own value.
// A Ref belongs to one run of the body. It is a small copyable handle, so an asynchronous body
// can keep it (by value) across co_await: mounted() then says whether that run is still the
// current one, and use after the value went away throws ProviderDisposedError instead of
// touching freed memory. Its functions are not const, so a body cannot take `const Ref&`.

#include "platform/providers/provider_base.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace brivane {

template <class N>
class NotifierOf;

class Ref {
public:
    // The value of `provider`; this body runs again when it changes. Only while the body runs.
    template <class T>
    T watch(const TypedProvider<T>& provider);

    // The value of `provider`, without depending on it.
    template <class T>
    T read(const TypedProvider<T>& provider);
    // The notifier object of a notifier provider: ref.read(counterProvider.notifier()).
    template <class N>
    std::shared_ptr<N> read(const NotifierOf<N>& notifier);

    // Calls `listener` on each change of `provider` until this run ends.
    template <class T>
    void listen(const TypedProvider<T>& provider, std::type_identity_t<ProviderListener<T>> listener,
                bool fireImmediately = false);

    // Runs `callback` when this run ends: before the body runs again, or when the value goes.
    // Called at once when the run has already ended.
    void onDispose(std::function<void()> callback);

    // Runs the body again (soon, when asked while the body runs).
    void invalidateSelf();
    void invalidate(const ProviderBase& provider);

    // Whether this run is still the current one of a living value.
    bool mounted() const;

private:
    friend class detail::ElementBase;
    Ref(std::weak_ptr<detail::ElementBase> element, std::uint64_t generation)
        : element_(std::move(element))
        , generation_(generation)
    {
    }

    // The element while it exists; throws ProviderDisposedError after.
    std::shared_ptr<detail::ElementBase> alive() const;
    // The element while this run is current (and, with `building`, while its body runs).
    std::shared_ptr<detail::ElementBase> current(const char* operation, bool building) const;

    std::weak_ptr<detail::ElementBase> element_;
    std::uint64_t generation_ = 0;
};

} // namespace brivane
