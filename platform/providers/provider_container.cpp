/*
 * Creates, keeps and ends the provider values of one scope, and orders the work a change causes. A
 * lookup climbs to the owning container, which finds the value or creates it, registers it and
 * runs its first build. Changed values wait in a scheduler that a child shares with its parent; it
 * rebuilds them when no body is running, and it checks unused auto-dispose values on a zero timer
 * or on request. Subscriptions hold weak pointers, so they may outlive both value and container.
 */
#include "platform/providers/provider_container.h"

#include "platform/providers/internal/scheduler.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>

namespace brivane {

namespace detail {

Scheduler::Scheduler()
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { flushAutoDispose(); });
}

void Scheduler::addPending(ElementBase& element)
{
    if (element.pending_)
        return;
    element.pending_ = true;
    // The key is kept on the element so that removal finds the entry even if depth_ has changed
    // since.
    element.pendingKey_ = {element.depth_, element.seq_};
    pending_.emplace(element.pendingKey_, &element);
}

void Scheduler::removePending(ElementBase& element)
{
    if (!element.pending_)
        return;
    element.pending_ = false;
    pending_.erase(element.pendingKey_);
}

void Scheduler::flush()
{
    // A nested call, or one made while a body runs, leaves the entries to the outer loop or to the
    // last leaveBuild().
    if (flushing_ || buildDepth_ > 0)
        return;
    flushing_ = true;
    // Clears the flag also when rebuild() throws; left set, it would block every later flush.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{flushing_};
    while (!pending_.empty()) {
        ElementBase* element = pending_.begin()->second;
        // Taken out before the rebuild, so that the element can be queued again during it.
        removePending(*element);
        // Keeps the element alive if its own rebuild makes the container drop it.
        auto keep = element->shared_from_this();
        if (element->mounted_ && element->dirty_)
            element->rebuild();
    }
}

void Scheduler::leaveBuild()
{
    if (--buildDepth_ == 0)
        flush();
}

void Scheduler::scheduleDisposeCheck(ElementBase& element)
{
    if (element.checkQueued_ || element.provider_->keepAlive() == KeepAlive::yes)
        return;
    element.checkQueued_ = true;
    candidates_.push_back(element.weak_from_this());
    // Without an application object no timer starts, and the candidates wait for an explicit
    // flushAutoDispose().
    if (!timer_.isActive() && QCoreApplication::instance())
        timer_.start();
}

void Scheduler::flushAutoDispose()
{
    timer_.stop();
    while (!candidates_.empty()) {
        // The list is moved out because dispose() may append to candidates_ while the batch is
        // walked; the outer loop takes those next.
        auto batch = std::move(candidates_);
        candidates_.clear();
        for (auto& weak : batch) {
            auto element = weak.lock();
            if (!element)
                continue;
            element->checkQueued_ = false;
            // Asked again now, since a listener may have arrived after the element was queued.
            if (element->shouldAutoDispose())
                element->dispose(); // may queue what it watched
        }
    }
}

} // namespace detail

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
    : scheduler_(std::make_shared<detail::Scheduler>())
{
    for (auto& o : overrides) {
        if (o.provider_)
            overrides_[o.provider_] = std::move(o.substitute_);
        else if (o.family_)
            familyOverrides_[o.family_] = std::move(o.familySubstitute_);
    }
}

ProviderContainer::ProviderContainer(ProviderContainer& parent, std::vector<Override> overrides)
    : ProviderContainer(std::move(overrides))
{
    parent_ = &parent;
    // Replaces the scheduler the delegated constructor made, so that one flush covers values of
    // both scopes.
    scheduler_ = parent.scheduler_;
    ++parent.children_;
}

ProviderContainer::~ProviderContainer()
{
    if (children_ != 0)
        qCritical("a ProviderContainer is destroyed before its %d child scope(s)", children_);
    // From here localElement() creates nothing new, though values already present can still be
    // found.
    closing_ = true;
    std::vector<std::shared_ptr<detail::ElementBase>> all;
    all.reserve(elements_.size());
    for (auto& [provider, element] : elements_)
        all.push_back(element);
    // Newest first; a value whose first build never completed counts as newest.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        // With built values of seq_ 1 and 2 and one unbuilt value, the order is unbuilt, 2, 1.
        const auto key = [](const detail::ElementBase& e) { return e.built_ ? e.seq_ : UINT64_MAX; };
        return key(*a) > key(*b);
    });
    for (auto& element : all)
        element->dispose();
    if (parent_)
        --parent_->children_;
}

bool ProviderContainer::overridesHere(const ProviderBase& provider) const
{
    return overrides_.contains(&provider) || (provider.family() && familyOverrides_.contains(provider.family()));
}

ProviderContainer& ProviderContainer::ownerOf(const ProviderBase& provider) const
{
    auto* owner = const_cast<ProviderContainer*>(this);
    while (owner->parent_ && !owner->overridesHere(provider))
        owner = owner->parent_;
    return *owner;
}

detail::ElementBase& ProviderContainer::elementFor(const ProviderBase& provider)
{
    return ownerOf(provider).localElement(provider);
}

detail::ElementBase& ProviderContainer::localElement(const ProviderBase& provider)
{
    if (auto it = elements_.find(&provider); it != elements_.end())
        return *it->second;
    if (closing_) {
        throw ProviderDisposedError("provider " + provider.debugName().toStdString() +
                                    " was read while its container was being disposed");
    }
    std::shared_ptr<const ProviderBase> substitute;
    // An override of the single provider beats an override of its family.
    if (auto it = overrides_.find(&provider); it != overrides_.end())
        substitute = it->second;
    else if (auto fit = provider.family() ? familyOverrides_.find(provider.family()) : familyOverrides_.end();
             fit != familyOverrides_.end())
        substitute = fit->second(provider);

    auto element = (substitute ? *substitute : provider).createElement();
    element->container_ = this;
    // The original is recorded, not the substitute: it is the key in elements_, and its
    // keepAlive() decides on auto-disposal.
    element->provider_ = &provider;
    // An element may refer to the provider that made it, as StreamElement does, so the substitute
    // must live as long.
    element->keepSource_ = std::move(substitute);
    // Registered before the first build, so a body that leads back to this provider meets the same
    // element instead of creating another.
    elements_.emplace(&provider, element);
    element->rebuild();
    if (element->mounted_ && element->unused())
        scheduler_->scheduleDisposeCheck(*element);
    return *element;
}

void ProviderContainer::invalidate(const ProviderBase& provider)
{
    auto& owner = ownerOf(provider);
    if (auto it = owner.elements_.find(&provider); it != owner.elements_.end())
        it->second->invalidate();
}

void ProviderContainer::flushAutoDispose()
{
    // The scheduler is shared, so this also checks values of parent and child scopes.
    scheduler_->flushAutoDispose();
}

bool ProviderContainer::exists(const ProviderBase& provider) const
{
    return ownerOf(provider).elements_.contains(&provider);
}

// ProviderSubscription

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept
{
    if (this != &other) {
        close();
        element_ = std::move(other.element_);
        listener_ = std::move(other.listener_);
    }
    return *this;
}

void ProviderSubscription::close()
{
    auto element = element_.lock();
    auto listener = listener_.lock();
    // Emptied before unregistering, so a second close() finds nothing to do.
    element_.reset();
    listener_.reset();
    if (element && listener && element->mounted())
        element->removeListener(listener.get());
}

bool ProviderSubscription::active() const
{
    auto element = element_.lock();
    auto listener = listener_.lock();
    return element && listener && element->mounted() && listener->active;
}

namespace {

// As a QObject child it is deleted with its owner, and its member's destructor then closes the
// subscription.
class SubscriptionHolder : public QObject {
public:
    SubscriptionHolder(QObject* owner, ProviderSubscription subscription)
        : QObject(owner)
        , subscription_(std::move(subscription))
    {
    }

private:
    ProviderSubscription subscription_;
};

} // namespace

void keepWhileAlive(QObject* owner, ProviderSubscription subscription)
{
    if (!owner)
        return; // nothing to tie it to: it ends here
    new SubscriptionHolder(owner, std::move(subscription));
}

} // namespace brivane
