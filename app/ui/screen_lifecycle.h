#pragma once

// Small pieces for the one lifecycle every stateful screen follows:
//
// 1. Start: a state subscribes to the notifiers it is handed once, when it is created, and
//    creates its controllers then or on first use.
// 2. Update: when the parent hands in a new configuration, a listened notifier is compared by
//    identity and the listener moves only when the instance changed (NotifierListener); inputs
//    that carry content (page, size, item count, reset counter) are compared by value, and a
//    change drops the derived caches.
// 3. Background results: a state that renders or decodes in the background keeps a generation
//    counter (RenderGeneration); a job takes a ticket when it starts, and its result is used
//    only while the state lives and the ticket is still current, otherwise it is freed at once.
//    Dropping the cache advances the generation, so late results of old jobs are ignored.
// 4. Release: disposal removes every listener the state added, cancels its timers and
//    subscriptions, disposes what it created and clears its caches, in the owner's order; it
//    never disposes a notifier it did not create.
// 5. Still frames: animated parts stop on a fixed frame when reduced motion is asked for.
// 6. Provider values: a screen that shows what a provider holds keeps a copy of it and builds
//    again after each change (keepValueIn), subscribed for as long as the screen lives.

#include "platform/providers/async_value.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace brivane {

// A listener on a notifier's change signal that moves only when the notifier instance changes.
// It disconnects when it is destroyed, and never deletes the notifier.
template <class N>
class NotifierListener {
public:
    using Signal = void (N::*)();

    NotifierListener(QObject* context, Signal signal, std::function<void()> onChange)
        : context_(context)
        , signal_(signal)
        , onChange_(std::move(onChange))
    {
    }
    ~NotifierListener() { QObject::disconnect(connection_); }
    NotifierListener(const NotifierListener&) = delete;
    NotifierListener& operator=(const NotifierListener&) = delete;

    // Listens to `notifier` (none: stops listening). The same instance keeps its one listener.
    void listenTo(N* notifier)
    {
        if (notifier == notifier_.data() && (notifier == nullptr || connection_))
            return;
        QObject::disconnect(connection_);
        connection_ = {};
        notifier_ = notifier;
        if (notifier)
            connection_ = QObject::connect(notifier, signal_, context_, [this] { onChange_(); });
    }
    N* notifier() const { return notifier_.data(); }

private:
    QObject* context_;
    Signal signal_;
    std::function<void()> onChange_;
    QPointer<N> notifier_;
    QMetaObject::Connection connection_;
};

// The generation counter of rule 3. Tickets outlive the counter safely: once the owner is gone,
// no ticket is current.
class RenderGeneration {
public:
    class Ticket {
    public:
        Ticket() = default;
        // Whether the owner still lives and no newer job or drop happened since this started.
        bool current() const
        {
            const auto counter = counter_.lock();
            return counter && *counter == value_;
        }

    private:
        friend class RenderGeneration;
        Ticket(std::weak_ptr<quint64> counter, quint64 value)
            : counter_(std::move(counter))
            , value_(value)
        {
        }
        std::weak_ptr<quint64> counter_;
        quint64 value_ = 0;
    };

    // A new job starts: earlier tickets stop being current.
    Ticket begin() { return Ticket(counter_, ++*counter_); }
    // The cache is dropped: every outstanding ticket stops being current.
    void drop() { ++*counter_; }
    quint64 value() const { return *counter_; }

private:
    std::shared_ptr<quint64> counter_ = std::make_shared<quint64>(0);
};

// Keeps `storage` at the provider's value while `owner` lives (an empty T while it loads or has
// failed) and calls `changed` after each new value; the current value comes at once. `storage`
// belongs to `owner`, so it outlives the subscription.
template <class T>
void keepValueIn(QObject* owner, ProviderContainer& scope, const TypedProvider<AsyncValue<T>>& provider,
                 std::type_identity_t<T>& storage, std::function<void()> changed)
{
    keepWhileAlive(owner,
                   scope.listen(
                       provider,
                       [&storage, changed = std::move(changed)](const auto&, const AsyncValue<T>& next) {
                           storage = next.valueOr(T{});
                           changed();
                       },
                       true));
}

} // namespace brivane
