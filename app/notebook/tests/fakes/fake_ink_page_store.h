#pragma once

// A page store that records every write in the order it started and finished, can hold a
// chosen save back for a while, and can fail saves on demand.

#include "app/notebook/ink_page_store.h"

#include <QCoro/QCoroTimer>
#include <QStringList>

#include <chrono>
#include <stdexcept>

namespace brivane::testing {

// A short description of an edit: "+id" per added and "-id" per removed element.
inline QString describeEdit(const InkEdit& edit)
{
    QStringList parts;
    for (const auto& s : edit.strokesAdded)
        parts << "+" + s->id;
    for (const auto& s : edit.strokesRemoved)
        parts << "-" + s->id;
    for (const auto& b : edit.textBoxesAdded)
        parts << "+" + b->id;
    for (const auto& b : edit.textBoxesRemoved)
        parts << "-" + b->id;
    for (const auto& i : edit.imagesAdded)
        parts << "+" + i->id;
    for (const auto& i : edit.imagesRemoved)
        parts << "-" + i->id;
    return parts.join(' ');
}

class FakeInkPageStore : public InkPageStore {
public:
    QStringList started;
    QStringList finished;
    int slowCall = -1; // the index of the call that takes slowMs
    int slowMs = 80;
    int failuresLeft = 0; // the next calls that fail
    int running = 0;
    int maxRunning = 0;

    QCoro::Task<> persistPageChanges(QString pageId, InkEdit edit) override
    {
        const int call = int(started.size());
        const QString description = describeEdit(edit);
        started << description;
        ++running;
        maxRunning = std::max(maxRunning, running);
        if (call == slowCall)
            co_await QCoro::sleepFor(std::chrono::milliseconds(slowMs));
        else
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        --running;
        if (failuresLeft > 0) {
            --failuresLeft;
            throw std::runtime_error("disk full");
        }
        finished << pageId + ":" + description;
    }
};

} // namespace brivane::testing
