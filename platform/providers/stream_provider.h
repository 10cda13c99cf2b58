#pragma once

// A stream provider: a body that returns a Stream<T>; the value is AsyncValue<T> holding the
// latest event. Loading (keeping the previous data) until the first event; an error event
// becomes an error keeping the last data; the end of the stream keeps the last value. The
// subscription ends with the run: when the body runs again or the value is disposed.
//
//   inline const StreamProvider<bool> onlineProvider{
//       [](Ref& ref) { return ref.watch(connectivityServiceProvider)->onlineChanges(); }};

#include "platform/async/stream.h"
#include "platform/providers/async_value.h"
#include "platform/providers/provider_container.h"

namespace brivane {

namespace detail {
template <class T>
class StreamElement;
}

template <class T>
class StreamProvider : public TypedProvider<AsyncValue<T>> {
public:
    using Body = std::function<Stream<T>(Ref&)>;
    template <class Key>
    using FamilyBody = std::function<Stream<T>(Ref&, const Key&)>;
    template <class Key>
    static Body bindKey(FamilyBody<Key> body, Key key)
    {
        return [body = std::move(body), key = std::move(key)](Ref& ref) { return body(ref, key); };
    }

    explicit StreamProvider(Body body, KeepAlive keepAlive = KeepAlive::no, const char* name = nullptr)
        : TypedProvider<AsyncValue<T>>(keepAlive, name)
        , body_(std::move(body))
    {
    }

    // A stream of the single event `value`.
    Override overrideWithValue(T value) const
    {
        return overrideWith([value = std::move(value)](Ref&) { return Stream<T>::value(value); });
    }
    Override overrideWith(Body body) const
    {
        return Override::forProvider(
            *this, std::make_shared<StreamProvider>(std::move(body), this->keepAlive(), this->name()));
    }

    const Body& body() const { return body_; }
    std::shared_ptr<detail::ElementBase> createElement() const override
    {
        return std::make_shared<detail::StreamElement<T>>(*this);
    }

private:
    Body body_;
};

namespace detail {

template <class T>
class StreamElement final : public Element<AsyncValue<T>> {
public:
    explicit StreamElement(const StreamProvider<T>& source)
        : source_(source)
    {
    }

private:
    AsyncValue<T> buildValue(Ref& ref) override
    {
        const AsyncValue<T> previous = this->current().value_or(AsyncValue<T>{});
        syncResult_.reset();
        std::optional<Stream<T>> stream;
        try {
            stream.emplace(source_.body()(ref));
        } catch (...) {
            return previous.failed(std::current_exception());
        }
        std::weak_ptr<ElementBase> weak = this->weak_from_this();
        const std::uint64_t generation = this->generation();
        auto receiver = [weak, generation](auto make) {
            auto element = weak.lock();
            if (element && element->isCurrent(generation))
                static_cast<StreamElement&>(*element).receive(make);
        };
        auto subscription = std::make_shared<StreamSubscription>(stream->listen(
            [receiver](const T& v) { receiver([&](const AsyncValue<T>&) { return AsyncValue<T>::data(v); }); },
            [receiver](std::exception_ptr e) { receiver([&](const AsyncValue<T>& base) { return base.failed(e); }); }));
        ref.onDispose([subscription] { subscription->cancel(); });
        if (syncResult_) // events delivered while listening
            return *std::exchange(syncResult_, std::nullopt);
        return previous.reloading();
    }

    template <class Make>
    void receive(const Make& make)
    {
        if (this->building_) {
            const AsyncValue<T> base = syncResult_ ? *syncResult_ : this->current().value_or(AsyncValue<T>{});
            syncResult_ = make(base);
        } else {
            this->setValue(make(this->current().value_or(AsyncValue<T>{})));
        }
    }

    const StreamProvider<T>& source_;
    std::optional<AsyncValue<T>> syncResult_;
};

} // namespace detail

} // namespace brivane
