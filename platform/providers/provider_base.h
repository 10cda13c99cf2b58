#pragma once

// What every provider kind shares: the descriptor base (its address is its identity), the
// override entries a container is built with, and the errors of the container.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace brivane {

class ProviderContainer;
class Ref;
namespace detail {
class ElementBase;
}

// Whether a value stays when nothing listens to it any more (yes: until the container goes).
enum class KeepAlive { no, yes };

// A body read its own provider, directly or through others.
class ProviderCycleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A Ref or a container was used after the value or the container it belongs to went away.
class ProviderDisposedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Called with the previous value (none on the first call of fireImmediately) and the new one.
template <class T>
using ProviderListener = std::function<void(const std::optional<T>& previous, const T& next)>;

// Base of Family<...>; members of a family point to it so that family overrides find them.
class FamilyBase {
public:
    FamilyBase() = default;
    FamilyBase(const FamilyBase&) = delete;
    FamilyBase& operator=(const FamilyBase&) = delete;

protected:
    ~FamilyBase() = default;
};

// A provider descriptor: immutable, usually a global constant. Never copied: the container keys
// values by the descriptor's address.
class ProviderBase {
public:
    ProviderBase(KeepAlive keepAlive, const char* name)
        : keepAlive_(keepAlive)
        , name_(name)
    {
    }
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;
    virtual ~ProviderBase() = default;

    KeepAlive keepAlive() const { return keepAlive_; }
    const char* name() const { return name_; }
    // The name, or the address when the provider has none: for error messages.
    QString debugName() const;
    const FamilyBase* family() const { return family_; }

    // A new, unbuilt element holding this provider's value in one container.
    virtual std::shared_ptr<detail::ElementBase> createElement() const = 0;

protected:
    void joinFamily(const FamilyBase* family) { family_ = family; }

private:
    KeepAlive keepAlive_;
    const char* name_;
    const FamilyBase* family_ = nullptr;
};

// A provider whose value (what watch/read give) is T.
template <class T>
class TypedProvider : public ProviderBase {
public:
    using Value = T;
    using ProviderBase::ProviderBase;
};

// One entry of the override list a container is built with. Made by the providers'
// overrideWith... functions, not by hand. A later entry for the same provider wins.
class Override {
public:
    using FamilySubstitute = std::function<std::shared_ptr<const ProviderBase>(const ProviderBase& member)>;

    // `target` is built in the container by `substitute` (a provider of the same kind).
    static Override forProvider(const ProviderBase& target, std::shared_ptr<const ProviderBase> substitute)
    {
        Override o;
        o.provider_ = &target;
        o.substitute_ = std::move(substitute);
        return o;
    }
    // Every member of `target` is built by the provider `substitute` makes for it.
    static Override forFamily(const FamilyBase& target, FamilySubstitute substitute)
    {
        Override o;
        o.family_ = &target;
        o.familySubstitute_ = std::move(substitute);
        return o;
    }

private:
    friend class ProviderContainer;
    Override() = default;
    const ProviderBase* provider_ = nullptr;
    const FamilyBase* family_ = nullptr;
    std::shared_ptr<const ProviderBase> substitute_;
    FamilySubstitute familySubstitute_;
};

} // namespace brivane
