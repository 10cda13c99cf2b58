#pragma once

// The state of one provider in one container (internal to the provider layer): the current
// run's dependencies and disposers, who depends on it and who listens. typed_element.h adds
// the value.

#include "platform/providers/ref.h"

#include <QtGlobal>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace brivane::detail {

class Scheduler;

struct ListenerBase {
    virtual ~ListenerBase() = default;
    bool active = true;
};

void reportListenerFailure(const ProviderBase& provider, std::exception_ptr error);

class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    ElementBase() = default;
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;
    virtual ~ElementBase() = default;

    ProviderContainer& container() const { return *container_; }
    const ProviderBase& provider() const { return *provider_; }
    bool mounted() const { return mounted_; }
    bool isCurrent(std::uint64_t generation) const { return mounted_ && generation_ == generation; }
    bool isBuilding(std::uint64_t generation) const { return isCurrent(generation) && building_; }

    // Throws ProviderCycleError while the body runs; runs it again when the value is stale.
    void ensureFresh();
    // Runs the body again, now, or soon when asked while the body runs.
    void invalidate();
    void addDependency(ElementBase& target);
    void addDisposer(std::function<void()> callback);
    void addListener(std::shared_ptr<ListenerBase> listener) { listeners_.push_back(std::move(listener)); }
    void removeListener(const ListenerBase* listener);
    bool unused() const { return listeners_.empty() && dependents_.empty(); }

protected:
    virtual void build() = 0;
    virtual void unmount() { }
    void beginBuild();
    void endBuild();
    bool builtBefore() const { return built_; }
    Ref makeRef() { return Ref(weak_from_this(), generation_); }
    std::uint64_t generation() const { return generation_; }
    const std::shared_ptr<const ProviderBase>& keepSource() const { return keepSource_; }
    // Re-runs (synchronously) what watches this value.
    void propagateChange();
    // Marks what watches this value stale without running it yet, so that a listener told of
    // the change reads a dependent's new value, not the one from before the change.
    void markDependentsDirty();

    std::vector<std::shared_ptr<ListenerBase>> listeners_;
    bool building_ = false;

private:
    friend class ::brivane::ProviderContainer;
    friend class Scheduler;
    void rebuild();
    void tearDownRun();
    void dispose();
    bool shouldAutoDispose() const;
    Scheduler& scheduler() const;

    ProviderContainer* container_ = nullptr;
    const ProviderBase* provider_ = nullptr;
    std::shared_ptr<const ProviderBase> keepSource_; // the override that builds this value, if any
    std::vector<ElementBase*> dependencies_;
    std::vector<ElementBase*> dependents_;
    std::vector<std::function<void()>> disposers_;
    std::uint64_t generation_ = 0;
    std::uint64_t seq_ = 0; // order of first completed build; disposal runs backwards
    int depth_ = 0;         // longest watch chain below; dependents re-run shallow first
    bool mounted_ = true;
    bool dirty_ = false;
    bool built_ = false;
    bool pending_ = false;
    std::pair<int, std::uint64_t> pendingKey_;
    bool checkQueued_ = false;
    bool invalidateAfterBuild_ = false;
};

} // namespace brivane::detail
