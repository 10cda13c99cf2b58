/*
 * Runs the life of one provider's value: stale, rebuilt, disposed. A change marks the dependents
 * dirty and queues them in the container's scheduler, while a read through ensureFresh rebuilds a
 * stale value on the spot. beginBuild drops the previous run's disposers and dependency edges, and
 * endBuild works out the new depth from the edges the body added. Both a new run and disposal
 * raise generation_, which a Ref compares with its own number to tell whether its run is still the
 * current one.
 */
#include "platform/providers/element.h"

#include "platform/providers/async_value.h"
#include "platform/providers/internal/scheduler.h"
#include "platform/providers/provider_container.h"

#include <QTimer>

#include <algorithm>

namespace brivane {

QString ProviderBase::debugName() const
{
    if (name_ && *name_)
        return QString::fromUtf8(name_);
    return QStringLiteral("provider@0x%1").arg(quintptr(this), 0, 16);
}

namespace detail {

namespace {

// Swallows the exception after logging it, so one failing callback does not keep the rest of a
// teardown from running.
template <class F>
void runReporting(const ProviderBase& provider, const char* what, F&& f)
{
    try {
        f();
    } catch (...) {
        qWarning("%s of %s threw: %s", what, qUtf8Printable(provider.debugName()),
                 qUtf8Printable(exceptionMessage(std::current_exception())));
    }
}

// Removing one entry is enough because addDependency never records the same edge twice.
void eraseOne(std::vector<ElementBase*>& list, const ElementBase* element)
{
    auto it = std::find(list.begin(), list.end(), element);
    if (it != list.end())
        list.erase(it);
}

} // namespace

void reportListenerFailure(const ProviderBase& provider, std::exception_ptr error)
{
    qWarning("a listener of %s threw: %s", qUtf8Printable(provider.debugName()),
             qUtf8Printable(exceptionMessage(error)));
}

Scheduler& ElementBase::scheduler() const
{
    return *container_->scheduler_;
}

void ElementBase::ensureFresh()
{
    // If A reads B and B reads A, the second read of A lands here with building_ still set.
    if (building_) {
        throw ProviderCycleError("provider " + provider_->debugName().toStdString() +
                                 " depends on itself (read while its body runs)");
    }
    if (dirty_)
        rebuild();
}

void ElementBase::rebuild()
{
    scheduler().removePending(*this);
    // Cleared before build(), so a dependency that changes during the run can mark this value
    // stale again and the mark survives.
    dirty_ = false;
    build();
}

void ElementBase::invalidate()
{
    if (!mounted_)
        return;
    if (building_) {
        // Asked from its own body or teardown: run again on the next turn, not in a loop.
        if (!invalidateAfterBuild_) {
            // The flag folds repeated requests into one timer shot. The weak pointer lets the
            // element go before the timer fires.
            invalidateAfterBuild_ = true;
            QTimer::singleShot(0, [weak = weak_from_this()] {
                if (auto self = weak.lock()) {
                    self->invalidateAfterBuild_ = false;
                    self->invalidate();
                }
            });
        }
        return;
    }
    dirty_ = true;
    scheduler().addPending(*this);
    scheduler().flush();
}

void ElementBase::addDependency(ElementBase& target)
{
    if (&target == this) {
        throw ProviderCycleError("provider " + provider_->debugName().toStdString() + " watches itself");
    }
    if (std::find(dependencies_.begin(), dependencies_.end(), &target) != dependencies_.end())
        return;
    dependencies_.push_back(&target);
    // Both ends hold raw pointers, so tearDownRun and dispose must cut both halves of an edge or
    // one side dangles.
    target.dependents_.push_back(this);
}

void ElementBase::addDisposer(std::function<void()> callback)
{
    disposers_.push_back(std::move(callback));
}

void ElementBase::removeListener(const ListenerBase* listener)
{
    auto it =
        std::find_if(listeners_.begin(), listeners_.end(), [listener](const auto& l) { return l.get() == listener; });
    if (it == listeners_.end())
        return;
    (*it)->active = false;
    listeners_.erase(it);
    if (unused())
        scheduler().scheduleDisposeCheck(*this);
}

void ElementBase::beginBuild()
{
    // Set before the teardown, so that an onDispose callback invalidating this value is deferred
    // instead of starting a nested rebuild.
    building_ = true;
    scheduler().enterBuild();
    tearDownRun();
    ++generation_;
}

void ElementBase::endBuild()
{
    building_ = false;
    // With dependencies at depths 0 and 2 the result is 3; with none it stays 0.
    depth_ = 0;
    for (const ElementBase* d : dependencies_)
        depth_ = std::max(depth_, d->depth_ + 1);
    // Numbered once, on completion: a dependency first built inside this body finishes earlier and
    // gets the lower number.
    if (!built_) {
        built_ = true;
        seq_ = scheduler().nextSeq();
    }
    scheduler().leaveBuild();
}

void ElementBase::markDependentsDirty()
{
    for (ElementBase* d : dependents_) {
        d->dirty_ = true;
        scheduler().addPending(*d);
    }
}

void ElementBase::propagateChange()
{
    markDependentsDirty();
    scheduler().flush();
}

void ElementBase::tearDownRun()
{
    // Moved to a local first, so a callback that registers another disposer does not change the
    // list being walked.
    auto disposers = std::move(disposers_);
    disposers_.clear();
    for (auto& f : disposers)
        runReporting(*provider_, "onDispose", f);
    auto dependencies = std::move(dependencies_);
    dependencies_.clear();
    for (ElementBase* d : dependencies) {
        eraseOne(d->dependents_, this);
        // Only a check is scheduled, so a dependency that the next run watches again is not lost
        // in between.
        if (d->unused())
            d->scheduler().scheduleDisposeCheck(*d);
    }
}

void ElementBase::dispose()
{
    if (!mounted_)
        return;
    // Holds the element until the function ends, even if forget() drops the last other reference.
    auto keep = shared_from_this();
    // From here on a nested dispose() or invalidate() returns at once, and Refs used in the
    // disposers count as dead.
    mounted_ = false;
    ++generation_;
    scheduler().removePending(*this);
    tearDownRun();
    for (auto& l : listeners_)
        l->active = false;
    listeners_.clear();
    // Only while the container goes can something still watch this value.
    for (ElementBase* d : dependents_)
        eraseOne(d->dependencies_, this);
    dependents_.clear();
    unmount();
    container_->forget(*this);
}

bool ElementBase::shouldAutoDispose() const
{
    return mounted_ && !building_ && provider_->keepAlive() == KeepAlive::no && unused();
}

} // namespace detail

// Ref

std::shared_ptr<detail::ElementBase> Ref::alive() const
{
    auto element = element_.lock();
    if (!element || !element->mounted())
        throw ProviderDisposedError("a Ref was used after its provider's value was disposed");
    return element;
}

// Stricter than alive(): a Ref from run 3 throws once run 4 has begun, though the value still
// exists.
std::shared_ptr<detail::ElementBase> Ref::current(const char* operation, bool building) const
{
    auto element = alive();
    if (!element->isCurrent(generation_)) {
        throw ProviderDisposedError(std::string("ref.") + operation + " of " +
                                    element->provider().debugName().toStdString() +
                                    " was called after the run it belongs to ended");
    }
    if (building && !element->isBuilding(generation_)) {
        throw std::logic_error(std::string("ref.") + operation + " of " +
                               element->provider().debugName().toStdString() +
                               " is only allowed while the body runs; use ref.read");
    }
    return element;
}

void Ref::onDispose(std::function<void()> callback)
{
    // When the run is already over the callback runs immediately, so something acquired late, say
    // after a co_await, is still released.
    auto element = element_.lock();
    if (element && element->isCurrent(generation_))
        element->addDisposer(std::move(callback));
    else if (callback)
        callback();
}

void Ref::invalidateSelf()
{
    // A Ref from an earlier run is ignored here, so leftover work cannot restart the newer run.
    if (auto element = element_.lock(); element && element->isCurrent(generation_))
        element->invalidate();
}

void Ref::invalidate(const ProviderBase& provider)
{
    alive()->container().invalidate(provider);
}

bool Ref::mounted() const
{
    auto element = element_.lock();
    return element && element->isCurrent(generation_);
}

} // namespace brivane
