#pragma once

// A small push stream. `Stream<T>` is cold: every listen() runs its producer anew, and the
// producer pushes events into a `StreamSink<T>` until it closes or the subscription ends.
// `StreamController<T>` is broadcast: it delivers each event to the listeners it has right now.
// Delivery is synchronous, on the thread that adds the event. An error does not end a stream;
// close() does. The producer's teardown runs exactly once: on cancel or after close.

#include <QtGlobal>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace brivane {

// Ends a listen() when cancelled or destroyed. Move-only; an empty one does nothing.
class StreamSubscription {
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::function<void()> cancel)
        : cancel_(std::move(cancel))
    {
    }
    StreamSubscription(StreamSubscription&& other) noexcept
        : cancel_(std::exchange(other.cancel_, {}))
    {
    }
    StreamSubscription& operator=(StreamSubscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    ~StreamSubscription() { cancel(); }

    void cancel()
    {
        if (auto f = std::exchange(cancel_, {}))
            f();
    }
    bool active() const { return bool(cancel_); }

private:
    std::function<void()> cancel_;
};

namespace detail {

template <class T>
struct StreamListenerState {
    std::function<void(const T&)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
    std::function<void()> teardown;
    bool active = true;
    int delivering = 0;

    // Runs one callback; a listener's exception is reported, never thrown into the producer.
    template <class F>
    void deliver(F&& call)
    {
        ++delivering;
        try {
            call();
        } catch (const std::exception& e) {
            qWarning("stream listener threw: %s", e.what());
        } catch (...) {
            qWarning("stream listener threw");
        }
        if (--delivering == 0 && !active)
            onData = {}, onError = {}, onDone = {};
    }
    void finish()
    {
        if (!active)
            return;
        active = false;
        if (delivering == 0)
            onData = {}, onError = {}, onDone = {};
        if (auto t = std::exchange(teardown, {}))
            t();
    }
};

} // namespace detail

// The producer's end of one subscription. Copyable; events after the end are dropped.
template <class T>
class StreamSink {
public:
    void add(const T& value) const
    {
        if (state_->active && state_->onData)
            state_->deliver([&] { state_->onData(value); });
    }
    void addError(std::exception_ptr error) const
    {
        if (state_->active && state_->onError)
            state_->deliver([&] { state_->onError(error); });
    }
    void close() const
    {
        if (!state_->active)
            return;
        if (state_->onDone)
            state_->deliver([&] { state_->onDone(); });
        state_->finish();
    }
    bool isActive() const { return state_->active; }

private:
    template <class U>
    friend class Stream;
    explicit StreamSink(std::shared_ptr<detail::StreamListenerState<T>> state)
        : state_(std::move(state))
    {
    }
    std::shared_ptr<detail::StreamListenerState<T>> state_;
};

template <class T>
class Stream {
public:
    using value_type = T;
    // Starts producing into the sink; returns the teardown (may be empty).
    using Producer = std::function<std::function<void()>(StreamSink<T>)>;

    // A stream that ends at once.
    Stream() = default;
    explicit Stream(Producer producer)
        : producer_(std::make_shared<Producer>(std::move(producer)))
    {
    }

    static Stream value(T v)
    {
        return Stream([v = std::move(v)](StreamSink<T> sink) {
            sink.add(v);
            sink.close();
            return std::function<void()>{};
        });
    }
    static Stream error(std::exception_ptr e)
    {
        return Stream([e](StreamSink<T> sink) {
            sink.addError(e);
            sink.close();
            return std::function<void()>{};
        });
    }

    StreamSubscription listen(std::function<void(const T&)> onData,
                              std::function<void(std::exception_ptr)> onError = {},
                              std::function<void()> onDone = {}) const
    {
        auto state = std::make_shared<detail::StreamListenerState<T>>();
        state->onData = std::move(onData);
        state->onError = std::move(onError);
        state->onDone = std::move(onDone);
        StreamSink<T> sink(state);
        if (!producer_) {
            sink.close();
            return {};
        }
        auto teardown = (*producer_)(sink);
        if (state->active)
            state->teardown = std::move(teardown);
        else if (teardown)
            teardown(); // closed while starting
        if (!state->active)
            return {};
        return StreamSubscription([state] { state->finish(); });
    }

    // Each event passed through f; an exception from f arrives as an error event.
    template <class F>
    auto map(F f) const -> Stream<std::decay_t<std::invoke_result_t<F&, const T&>>>
    {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        Stream source = *this;
        auto fn = std::make_shared<F>(std::move(f)); // outlives the mapped Stream object
        return Stream<U>([source, fn](StreamSink<U> sink) {
            auto sub = std::make_shared<StreamSubscription>(source.listen(
                [sink, fn](const T& v) {
                    std::exception_ptr failure;
                    try {
                        U mapped = (*fn)(v);
                        sink.add(mapped);
                        return;
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    sink.addError(failure);
                },
                [sink](std::exception_ptr e) { sink.addError(e); }, [sink] { sink.close(); }));
            return std::function<void()>([sub] { sub->cancel(); });
        });
    }

private:
    std::shared_ptr<Producer> producer_;
};

// A broadcast source: events go to the listeners present when they are added. Destroying the
// controller closes it, so no listener waits for events that cannot come.
template <class T>
class StreamController {
public:
    StreamController()
        : state_(std::make_shared<State>())
    {
    }
    StreamController(const StreamController&) = delete;
    StreamController& operator=(const StreamController&) = delete;
    ~StreamController() { close(); }

    void add(const T& value)
    {
        for (auto& sink : snapshot())
            sink.add(value);
    }
    void addError(std::exception_ptr error)
    {
        for (auto& sink : snapshot())
            sink.addError(error);
    }
    void close()
    {
        if (state_->closed)
            return;
        state_->closed = true;
        auto sinks = snapshot();
        state_->listeners.clear();
        for (auto& sink : sinks)
            sink.close();
    }
    bool isClosed() const { return state_->closed; }
    bool hasListener() const { return !state_->listeners.empty(); }

    // Listening after close() gets the end at once.
    Stream<T> stream() const
    {
        std::weak_ptr<State> weak = state_;
        return Stream<T>([weak](StreamSink<T> sink) -> std::function<void()> {
            auto state = weak.lock();
            if (!state || state->closed) {
                sink.close();
                return {};
            }
            const std::uint64_t id = ++state->nextId;
            state->listeners.emplace_back(id, sink);
            return [weak, id] {
                if (auto s = weak.lock())
                    std::erase_if(s->listeners, [id](const auto& entry) { return entry.first == id; });
            };
        });
    }

private:
    struct State {
        std::vector<std::pair<std::uint64_t, StreamSink<T>>> listeners;
        std::uint64_t nextId = 0;
        bool closed = false;
    };
    std::vector<StreamSink<T>> snapshot() const
    {
        std::vector<StreamSink<T>> sinks;
        sinks.reserve(state_->listeners.size());
        for (auto& entry : state_->listeners)
            sinks.push_back(entry.second);
        return sinks;
    }
    std::shared_ptr<State> state_;
};

} // namespace brivane
