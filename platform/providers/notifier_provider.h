#pragma once

// A notifier provider: a state plus the methods that change it. The notifier object is created
// with the value and kept while it lives; build() gives the first state and runs again (on the
// same object) when what it watches changes. Watching the provider gives the state;
// ref.read(p.notifier()) or container.readNotifier(p) gives the object.
//
//   class Counter : public Notifier<int> {
//   public:
//       int build(Ref& ref) override { return ref.watch(initialCountProvider); }
//       void increment() { setState(state() + 1); }
//   };
//   inline const NotifierProvider<Counter> counterProvider{KeepAlive::yes};

#include "platform/providers/notifier.h"
#include "platform/providers/provider_container.h"

namespace brivane {

// The notifier object of a provider, for read: ref.read(counterProvider.notifier()).
template <class N>
class NotifierOf {
public:
    explicit NotifierOf(const NotifierProvider<N>& provider)
        : provider_(provider)
    {
    }
    const NotifierProvider<N>& provider() const { return provider_; }

private:
    const NotifierProvider<N>& provider_;
};

template <class N>
class NotifierProvider : public TypedProvider<typename N::StateType> {
public:
    using State = typename N::StateType;
    using Factory = std::function<std::shared_ptr<N>()>;
    // In a family, the factory gets the key (the notifier keeps it for build()).
    template <class Key>
    using FamilyBody = std::function<std::shared_ptr<N>(const Key&)>;
    template <class Key>
    static Factory bindKey(FamilyBody<Key> body, Key key)
    {
        return [body = std::move(body), key = std::move(key)] { return body(key); };
    }

    explicit NotifierProvider(KeepAlive keepAlive = KeepAlive::no, const char* name = nullptr)
        : NotifierProvider([] { return std::make_shared<N>(); }, keepAlive, name)
    {
    }
    explicit NotifierProvider(Factory factory, KeepAlive keepAlive = KeepAlive::no, const char* name = nullptr)
        : TypedProvider<State>(keepAlive, name)
        , factory_(std::move(factory))
    {
    }

    const NotifierOf<N>& notifier() const { return handle_; }

    // A different notifier object (a subclass of N, a fake).
    Override overrideWithNotifier(Factory factory) const
    {
        return Override::forProvider(
            *this, std::make_shared<NotifierProvider>(std::move(factory), this->keepAlive(), this->name()));
    }
    // The usual notifier, starting from `initial` instead of running build().
    Override overrideWithState(State initial) const
    {
        auto substitute = std::make_shared<NotifierProvider>(factory_, this->keepAlive(), this->name());
        substitute->initial_ = std::move(initial);
        return Override::forProvider(*this, std::move(substitute));
    }

    const Factory& factory() const { return factory_; }
    const std::optional<State>& initialState() const { return initial_; }
    std::shared_ptr<detail::ElementBase> createElement() const override
    {
        return std::make_shared<detail::NotifierElement<N>>(*this);
    }

private:
    Factory factory_;
    std::optional<State> initial_;
    NotifierOf<N> handle_{*this};
};

namespace detail {

template <class N>
class NotifierElement final : public Element<typename N::StateType> {
public:
    using State = typename N::StateType;
    explicit NotifierElement(const NotifierProvider<N>& source)
        : source_(source)
    {
    }

    std::shared_ptr<N> notifier()
    {
        this->ensureFresh();
        return notifier_;
    }

private:
    State buildValue(Ref& ref) override
    {
        if (!notifier_) {
            notifier_ = source_.factory()();
            static_cast<Notifier<State>&>(*notifier_).element_ = this;
        }
        static_cast<Notifier<State>&>(*notifier_).ref_ = ref;
        if (source_.initialState())
            return *source_.initialState();
        return notifier_->build(ref);
    }
    void unmount() override
    {
        if (notifier_) {
            static_cast<Notifier<State>&>(*notifier_).element_ = nullptr;
            static_cast<Notifier<State>&>(*notifier_).ref_.reset();
        }
    }

    const NotifierProvider<N>& source_;
    std::shared_ptr<N> notifier_;
};

} // namespace detail

template <class N>
std::shared_ptr<N> ProviderContainer::readNotifier(const NotifierProvider<N>& provider)
{
    return static_cast<detail::NotifierElement<N>&>(elementFor(provider)).notifier();
}

template <class N>
std::shared_ptr<N> ProviderContainer::read(const NotifierOf<N>& notifier)
{
    return readNotifier(notifier.provider());
}

template <class N>
std::shared_ptr<N> Ref::read(const NotifierOf<N>& notifier)
{
    return alive()->container().readNotifier(notifier.provider());
}

} // namespace brivane
