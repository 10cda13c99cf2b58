#pragma once

// A plain provider: a value computed by a body. An exception from the body is kept and
// rethrown to whoever reads the value.
//
//   inline const Provider<std::shared_ptr<Clock>> clockProvider{
//       [](Ref&) { return std::make_shared<SystemClock>(); }, KeepAlive::yes};

#include "platform/providers/provider_container.h"

namespace brivane {

namespace detail {
template <class T>
class ValueElement;
}

template <class T>
class Provider : public TypedProvider<T> {
public:
    using Body = std::function<T(Ref&)>;
    template <class Key>
    using FamilyBody = std::function<T(Ref&, const Key&)>;
    template <class Key>
    static Body bindKey(FamilyBody<Key> body, Key key)
    {
        return [body = std::move(body), key = std::move(key)](Ref& ref) { return body(ref, key); };
    }

    explicit Provider(Body body, KeepAlive keepAlive = KeepAlive::no, const char* name = nullptr)
        : TypedProvider<T>(keepAlive, name)
        , body_(std::move(body))
    {
    }

    Override overrideWithValue(T value) const
    {
        return overrideWith([value = std::move(value)](Ref&) { return value; });
    }
    Override overrideWith(Body body) const
    {
        return Override::forProvider(*this,
                                     std::make_shared<Provider>(std::move(body), this->keepAlive(), this->name()));
    }

    const Body& body() const { return body_; }
    std::shared_ptr<detail::ElementBase> createElement() const override
    {
        return std::make_shared<detail::ValueElement<T>>(*this);
    }

private:
    Body body_;
};

namespace detail {

template <class T>
class ValueElement final : public Element<T> {
public:
    explicit ValueElement(const Provider<T>& source)
        : source_(source)
    {
    }

private:
    T buildValue(Ref& ref) override { return source_.body()(ref); }
    const Provider<T>& source_;
};

} // namespace detail

} // namespace brivane
