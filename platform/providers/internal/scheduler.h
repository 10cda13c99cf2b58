#pragma once

// Shared by a container and its child scopes: the queue of stale values to run again and the
// auto-dispose check. Re-runs wait while any body runs, then go shallowest first.

#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace brivane::detail {

class ElementBase;

class Scheduler {
public:
    Scheduler();

    std::uint64_t nextSeq() { return ++seq_; }

    void addPending(ElementBase& element);
    void removePending(ElementBase& element);
    // Runs the stale values again until none is left.
    void flush();

    void enterBuild() { ++buildDepth_; }
    void leaveBuild();

    void scheduleDisposeCheck(ElementBase& element);
    void flushAutoDispose();

private:
    std::map<std::pair<int, std::uint64_t>, ElementBase*> pending_;
    std::vector<std::weak_ptr<ElementBase>> candidates_;
    QTimer timer_;
    std::uint64_t seq_ = 0;
    int buildDepth_ = 0;
    bool flushing_ = false;
};

} // namespace brivane::detail
