#pragma once

// The base of a notifier: the object behind a NotifierProvider that holds a state and the
// methods that change it. build() gives the first state (and runs again when what it watches
// changes); setState() sets a new one. See notifier_provider.h.

#include "platform/providers/typed_element.h"

#include <optional>

namespace brivane {

namespace detail {
template <class N>
class NotifierElement;
}

template <class State>
class Notifier {
public:
    using StateType = State;
    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    virtual State build(Ref& ref) = 0;

    // The current state; throws ProviderDisposedError once the value went away.
    const State& state() const
    {
        if (!element_)
            throw ProviderDisposedError("a notifier's state was read after its provider's value was disposed");
        return element_->currentOrBuild();
    }
    // Whether the notifier still belongs to a living value (setState does nothing otherwise).
    bool mounted() const { return element_ != nullptr; }

protected:
    // Sets the state; listeners and dependents hear of it when it differs.
    void setState(State state)
    {
        if (element_)
            element_->setValue(std::move(state));
    }
    // The Ref of the current build: read, listen or invalidate other providers.
    Ref& ref()
    {
        if (!ref_)
            throw ProviderDisposedError("a notifier used its Ref after its provider's value was disposed");
        return *ref_;
    }

private:
    template <class N>
    friend class detail::NotifierElement;
    detail::Element<State>* element_ = nullptr;
    std::optional<Ref> ref_;
};

} // namespace brivane
