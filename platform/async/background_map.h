#pragma once

// Stream events converted on the global thread pool, for conversions too long for the UI thread
// (parsing a table's worth of JSON). Results come back to the listening thread, which must run an
// event loop; only the newest event's result is delivered, so a result a later event overtook is
// dropped, and nothing arrives after the subscription ends. The conversion is told through its
// stop token when its result can no longer be wanted, so that it may give up early (a quit waits
// for the thread pool).
//
//   Stream<QList<Doc>> docs = mapInBackground(database.watchRows(sql, {}, {"docs"}),
//                                             [](const SqlRows& rows, std::stop_token stop) { ... });

#include "platform/async/stream.h"

#include <QFuture>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdint>
#include <exception>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace brivane {

// `f(event, stop)` runs on a worker with its own copy of the event; it must not touch the
// listener's objects. An event `convertHere` accepts is converted at once on the adding thread
// instead, so that a small one is not handed a turn of the event loop later. An exception from `f`
// arrives as an error event. The end follows the last pending result.
template <class T, class F, class Here>
auto mapInBackground(Stream<T> source, F f, Here convertHere)
    -> Stream<std::decay_t<std::invoke_result_t<F&, const T&, std::stop_token>>>
{
    using U = std::decay_t<std::invoke_result_t<F&, const T&, std::stop_token>>;
    auto fn = std::make_shared<const F>(std::move(f));
    auto here = std::make_shared<const Here>(std::move(convertHere));
    return Stream<U>([source, fn, here](StreamSink<U> sink) {
        struct State {
            // Lives on the listening thread; once it is gone the continuations still queued are
            // cancelled. Deleted later, as the last continuation may be what ends the stream.
            QObject* context = new QObject;
            std::uint64_t latest = 0;
            std::stop_source running; // the newest conversion on a worker
            int pending = 0;
            bool sourceDone = false;
        };
        auto state = std::make_shared<State>();
        const auto closeWhenIdle = [sink, state] {
            if (state->sourceDone && state->pending == 0)
                sink.close();
        };
        // Called with the result of the newest event only.
        const auto deliver = [sink](const auto& convert) {
            std::exception_ptr failure;
            try {
                U result = convert();
                sink.add(result);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                sink.addError(failure);
        };
        auto sub = std::make_shared<StreamSubscription>(source.listen(
            [fn, here, state, closeWhenIdle, deliver](const T& value) {
                const std::uint64_t id = ++state->latest;
                state->running.request_stop();
                if ((*here)(value)) {
                    deliver([&] { return (*fn)(value, std::stop_token()); });
                    return;
                }
                state->running = std::stop_source();
                ++state->pending;
                QtConcurrent::run([fn, value, stop = state->running.get_token()]() -> U {
                    return (*fn)(value, stop);
                }).then(state->context, [state, id, closeWhenIdle, deliver](QFuture<U> done) {
                    --state->pending;
                    if (id == state->latest)
                        deliver([&] { return done.result(); });
                    closeWhenIdle();
                });
            },
            [sink](std::exception_ptr e) { sink.addError(e); },
            [state, closeWhenIdle] {
                state->sourceDone = true;
                closeWhenIdle();
            }));
        return std::function<void()>([sub, state] {
            sub->cancel();
            state->running.request_stop();
            state->context->deleteLater();
        });
    });
}

template <class T, class F>
auto mapInBackground(Stream<T> source, F f)
{
    return mapInBackground(std::move(source), std::move(f), [](const T&) { return false; });
}

} // namespace brivane
