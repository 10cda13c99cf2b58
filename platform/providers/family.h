#pragma once

// A family: one provider per key, made on first use and the same object for equal keys, so a
// key names one value in a container. Works with every provider kind: the body of a Provider or
// StreamProvider family gets (Ref&, const Key&), a FutureProvider family (Ref, Key) by value,
// and a NotifierProvider family is a factory of the notifier from the key. Keys need
// operator<. Member descriptors live as long as the family (a few bytes each).
//
//   inline const Family<StreamProvider<QString>, QString> notebookTitleProvider{
//       [](Ref& ref, const QString& id) { return ref.watch(libraryProvider)->titleChanges(id); }};
//   ref.watch(notebookTitleProvider(id));

#include "platform/providers/provider_base.h"

#include <map>
#include <mutex>

namespace brivane {

template <class P, class Key>
class Family : public FamilyBase {
public:
    using Body = typename P::template FamilyBody<Key>;

    explicit Family(Body body, KeepAlive keepAlive = KeepAlive::no, const char* name = nullptr)
        : body_(std::move(body))
        , keepAlive_(keepAlive)
        , name_(name)
    {
    }

    const P& operator()(const Key& key) const
    {
        std::lock_guard lock(mutex_);
        auto it = members_.find(key);
        if (it == members_.end())
            it = members_.emplace(key, std::make_unique<Member>(*this, key)).first;
        return *it->second;
    }

    // Every member built by `body` with its key instead.
    Override overrideWith(Body body) const
    {
        return Override::forFamily(*this, [body = std::move(body)](const ProviderBase& member) {
            const auto& m = static_cast<const Member&>(member);
            return std::shared_ptr<const ProviderBase>(
                std::make_shared<P>(P::bindKey(body, m.key), m.keepAlive(), m.name()));
        });
    }

private:
    struct Member : P {
        Member(const Family& family, const Key& k)
            : P(P::bindKey(family.body_, k), family.keepAlive_, family.name_)
            , key(k)
        {
            this->joinFamily(&family);
        }
        Key key;
    };

    Body body_;
    KeepAlive keepAlive_;
    const char* name_;
    mutable std::mutex mutex_;
    mutable std::map<Key, std::unique_ptr<Member>> members_;
};

} // namespace brivane
