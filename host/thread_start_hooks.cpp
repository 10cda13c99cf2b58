// The executable's stand-in for pthread_create, which every thread of the process is started
// through: Qt's, the standard library's, SQLite's. The kernel often puts a new thread on the CPU
// of the thread that creates it, where it waits until its creator sleeps or the next balancing
// moves it; the start's workers (the fonts, the app library, the interface faces, the database)
// would then queue behind the GUI thread they exist to run beside. So a new thread is started
// on any of the allowed CPUs but its creator's, and takes the creator's whole set back as its
// first step, before the caller's function runs. A caller that chose the thread's CPUs itself,
// or a process allowed on one CPU, gets the plain call.

#include "host/next_definition.h"

#include <pthread.h>
#include <sched.h>

#include <new>

namespace {

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// Already looked up by the first thread the program starts, from its pre-initialisation.
constinit brivane::NextDefinition<CreateFunction> libcCreate("pthread_create", "the C library's pthread_create");
[[maybe_unused]] const bool libcCreateFound = libcCreate.lookUpAtStart();

struct Start {
    void* (*routine)(void*);
    void* argument;
    cpu_set_t allowed;
};

void* startWithAllowedCpus(void* data)
{
    const Start start = *static_cast<Start*>(data);
    delete static_cast<Start*>(data);
    // Only the first placement was steered; from here the scheduler moves it as it likes.
    ::sched_setaffinity(0, sizeof start.allowed, &start.allowed);
    return start.routine(start.argument);
}

bool choosesItsCpus(const pthread_attr_t* attributes)
{
    if (!attributes)
        return false;
    // An attribute object without a CPU set answers with every CPU.
    cpu_set_t chosen;
    if (::pthread_attr_getaffinity_np(attributes, sizeof chosen, &chosen) != 0)
        return true;
    return CPU_COUNT(&chosen) != CPU_SETSIZE;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument)
{
    const auto plain = [&] { return libcCreate.get()(thread, attributes, routine, argument); };
    cpu_set_t allowed;
    const int here = ::sched_getcpu();
    if (choosesItsCpus(attributes) || here < 0 || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return plain();
    cpu_set_t elsewhere = allowed;
    CPU_CLR(here, &elsewhere);
    if (CPU_COUNT(&elsewhere) == 0)
        return plain();
    // The caller's object is lent the CPU set for the call and given back without one, as it came.
    pthread_attr_t own;
    pthread_attr_t* used = const_cast<pthread_attr_t*>(attributes);
    if (!used) {
        if (::pthread_attr_init(&own) != 0)
            return plain();
        used = &own;
    }
    int result;
    Start* start = nullptr;
    if (::pthread_attr_setaffinity_np(used, sizeof elsewhere, &elsewhere) == 0) {
        start = new (std::nothrow) Start{routine, argument, allowed};
        if (start)
            result = libcCreate.get()(thread, used, startWithAllowedCpus, start);
        // A size of nought takes the set away again.
        ::pthread_attr_setaffinity_np(used, 0, &elsewhere);
        if (!start)
            result = plain();
    } else {
        result = plain();
    }
    if (result != 0)
        delete start;
    if (used == &own)
        ::pthread_attr_destroy(&own);
    return result;
}
