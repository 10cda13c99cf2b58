#pragma once

// The typed part of an element (internal to the provider layer): the value or the body's
// exception, and telling listeners and dependents when it changes.

#include "platform/providers/async_value.h"
#include "platform/providers/element.h"

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

namespace brivane::detail {

template <class T>
struct TypedListener final : ListenerBase {
    explicit TypedListener(ProviderListener<T> f)
        : call(std::move(f))
    {
    }
    ProviderListener<T> call;
};

// An element whose value is T. Kinds implement buildValue(); a body's exception is kept and
// rethrown by get().
template <class T>
class Element : public ElementBase {
public:
    T get()
    {
        ensureFresh();
        if (error_)
            std::rethrow_exception(error_);
        return *value_;
    }
    // Like get(), without a copy: valid until the value next changes.
    const T& currentOrBuild()
    {
        ensureFresh();
        if (error_)
            std::rethrow_exception(error_);
        return *value_;
    }
    const std::optional<T>& current() const { return value_; }

    // Sets the value from outside the body (notifier state, a finished future, a stream event).
    void setValue(T value)
    {
        if (!mounted())
            return;
        if (building_) {
            value_ = std::move(value);
            error_ = nullptr;
            return;
        }
        std::optional<T> previous = std::exchange(value_, std::move(value));
        std::exception_ptr previousError = std::exchange(error_, nullptr);
        publish(previous, previousError);
    }

    std::shared_ptr<ListenerBase> addTypedListener(ProviderListener<T> f)
    {
        auto listener = std::make_shared<TypedListener<T>>(std::move(f));
        addListener(listener);
        return listener;
    }
    void fireNow(const ListenerBase& listener)
    {
        ensureFresh();
        if (value_)
            call(static_cast<const TypedListener<T>&>(listener), std::nullopt, *value_);
    }

protected:
    virtual T buildValue(Ref& ref) = 0;

    void build() override
    {
        const bool first = !builtBefore();
        std::optional<T> previous = value_;
        std::exception_ptr previousError = error_;
        beginBuild();
        Ref ref = makeRef();
        try {
            value_.emplace(buildValue(ref));
            error_ = nullptr;
        } catch (...) {
            value_.reset();
            error_ = std::current_exception();
        }
        endBuild();
        if (!first)
            publish(previous, previousError);
    }

private:
    static bool same(const T& a, const T& b)
    {
        if constexpr (brivane::ComparableValue<T>)
            return a == b;
        else
            return false;
    }
    void call(const TypedListener<T>& listener, const std::optional<T>& previous, const T& next)
    {
        try {
            listener.call(previous, next);
        } catch (...) {
            reportListenerFailure(provider(), std::current_exception());
        }
    }
    void publish(const std::optional<T>& previous, const std::exception_ptr& previousError)
    {
        if (!error_ && !previousError && previous && same(*previous, *value_))
            return;
        if (value_) {
            markDependentsDirty();
            const T next = *value_; // a listener may change the value again
            const auto listeners = listeners_;
            for (const auto& l : listeners) {
                if (l->active)
                    call(static_cast<const TypedListener<T>&>(*l), previous, next);
            }
        }
        propagateChange();
    }

    std::optional<T> value_;
    std::exception_ptr error_;
};

} // namespace brivane::detail
