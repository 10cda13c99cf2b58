#pragma once

// A future provider: a body that returns QCoro::Task<T>; the value is AsyncValue<T>. While the
// task runs the value is loading (keeping the previous data); its result or exception becomes
// data or error (keeping the previous data). A task that ends after its run was replaced or its
// value disposed is ignored. The body takes its Ref by value so that it may keep it across
// co_await; check ref.mounted() after each co_await before acting on the result.
//
//   inline const FutureProvider<QString> greetingProvider{[](Ref ref) -> QCoro::Task<QString> {
//       auto client = ref.watch(clientProvider);
//       co_return co_await client->greeting();
//   }};

#include "platform/providers/async_value.h"
#include "platform/providers/provider_container.h"

#include <QCoro/QCoroTask>

namespace brivane {

namespace detail {
template <class T>
class FutureElement;
}

template <class T>
class FutureProvider : public TypedProvider<AsyncValue<T>> {
public:
    using Body = std::function<QCoro::Task<T>(Ref)>;
    // By value, like the Ref: the coroutine keeps its own copy of the key.
    template <class Key>
    using FamilyBody = std::function<QCoro::Task<T>(Ref, Key)>;
    template <class Key>
    static Body bindKey(FamilyBody<Key> body, Key key)
    {
        return [body = std::move(body), key = std::move(key)](Ref ref) { return body(std::move(ref), key); };
    }

    explicit FutureProvider(Body body, KeepAlive keepAlive = KeepAlive::no, const char* name = nullptr)
        : TypedProvider<AsyncValue<T>>(keepAlive, name)
        , body_(std::move(body))
    {
    }

    // Data at once.
    Override overrideWithValue(T value) const
    {
        return overrideWith([value = std::move(value)](Ref) -> QCoro::Task<T> { co_return value; });
    }
    Override overrideWith(Body body) const
    {
        return Override::forProvider(
            *this, std::make_shared<FutureProvider>(std::move(body), this->keepAlive(), this->name()));
    }

    const Body& body() const { return body_; }
    std::shared_ptr<detail::ElementBase> createElement() const override
    {
        return std::make_shared<detail::FutureElement<T>>(*this);
    }

private:
    Body body_;
};

namespace detail {

template <class T>
class FutureElement final : public Element<AsyncValue<T>> {
public:
    explicit FutureElement(const FutureProvider<T>& source)
        : source_(source)
    {
    }

private:
    AsyncValue<T> buildValue(Ref& ref) override
    {
        const AsyncValue<T> previous = this->current().value_or(AsyncValue<T>{});
        syncResult_.reset();
        std::optional<QCoro::Task<T>> task;
        try {
            task.emplace(source_.body()(ref));
        } catch (...) {
            return previous.failed(std::current_exception());
        }
        drive(this->keepSource(), std::move(*task), this->weak_from_this(), this->generation());
        if (syncResult_) // the task finished without suspending
            return *std::exchange(syncResult_, std::nullopt);
        return previous.reloading();
    }

    // Runs on by itself; `keep` holds an override's body (and so the coroutine's captures).
    static QCoro::Task<> drive(std::shared_ptr<const ProviderBase> keep, QCoro::Task<T> task,
                               std::weak_ptr<ElementBase> weak, std::uint64_t generation)
    {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        keep.reset();
        auto element = weak.lock();
        if (!element || !element->isCurrent(generation))
            co_return; // disposed or rebuilt meanwhile
        try {
            static_cast<FutureElement&>(*element).complete(std::move(value), error);
        } catch (...) {
            reportListenerFailure(element->provider(), std::current_exception());
        }
    }

    void complete(std::optional<T> value, std::exception_ptr error)
    {
        const AsyncValue<T> base = this->current().value_or(AsyncValue<T>{});
        AsyncValue<T> next = value ? AsyncValue<T>::data(std::move(*value)) : base.failed(error);
        if (this->building_)
            syncResult_ = std::move(next);
        else
            this->setValue(std::move(next));
    }

    const FutureProvider<T>& source_;
    std::optional<AsyncValue<T>> syncResult_;
};

} // namespace detail

} // namespace brivane
