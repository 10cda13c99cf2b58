// The executable's stand-in for pthread_create, linked into this test as into Brivane: a new
// thread starts on a CPU other than its creator's and then runs with the creator's whole set; a
// thread whose CPUs the caller chose, and the caller's attribute object, are left as they were.

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {

cpu_set_t allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    return set;
}

// Holds the calling thread on two CPUs of the allowed set for the test's length.
class TwoCpus {
public:
    TwoCpus()
        : before_(allowedCpus())
    {
        CPU_ZERO(&pair_);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&pair_) < 2; ++cpu) {
            if (CPU_ISSET(cpu, &before_))
                CPU_SET(cpu, &pair_);
        }
        available_ = CPU_COUNT(&pair_) == 2 && ::sched_setaffinity(0, sizeof pair_, &pair_) == 0;
    }
    ~TwoCpus() { ::sched_setaffinity(0, sizeof before_, &before_); }
    bool available() const { return available_; }
    const cpu_set_t& pair() const { return pair_; }

private:
    cpu_set_t before_;
    cpu_set_t pair_;
    bool available_ = false;
};

struct Seen {
    int firstCpu = -1;
    cpu_set_t allowed;
};

void* look(void* data)
{
    auto* seen = static_cast<Seen*>(data);
    seen->firstCpu = ::sched_getcpu();
    CPU_ZERO(&seen->allowed);
    ::sched_getaffinity(0, sizeof seen->allowed, &seen->allowed);
    return nullptr;
}

Seen startAndJoin(const pthread_attr_t* attributes)
{
    Seen seen;
    pthread_t thread;
    EXPECT_EQ(::pthread_create(&thread, attributes, look, &seen), 0);
    ::pthread_join(thread, nullptr);
    return seen;
}

TEST(ThreadStartHooks, NewThreadsStartAwayFromTheirCreatorAndThenRunAnywhereItMay)
{
    const TwoCpus cpus;
    if (!cpus.available())
        GTEST_SKIP() << "needs two CPUs";
    pthread_attr_t sized;
    ASSERT_EQ(::pthread_attr_init(&sized), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&sized, 1 << 20), 0);
    const pthread_attr_t* const kinds[] = {nullptr, &sized};
    for (const pthread_attr_t* attributes : kinds) {
        int compared = 0;
        for (int round = 0; round < 20; ++round) {
            const int creator = ::sched_getcpu();
            const Seen seen = startAndJoin(attributes);
            EXPECT_TRUE(CPU_EQUAL(&seen.allowed, &cpus.pair()));
            // A round in which the creator itself moved says nothing of where it was at the call.
            if (::sched_getcpu() != creator)
                continue;
            ++compared;
            EXPECT_NE(seen.firstCpu, creator);
        }
        EXPECT_GT(compared, 0);
    }
    // The caller's object comes back without a CPU set of its own, and keeps what it had.
    cpu_set_t lent;
    ASSERT_EQ(::pthread_attr_getaffinity_np(&sized, sizeof lent, &lent), 0);
    EXPECT_EQ(CPU_COUNT(&lent), CPU_SETSIZE);
    size_t stack = 0;
    ::pthread_attr_getstacksize(&sized, &stack);
    EXPECT_EQ(stack, size_t(1) << 20);
    ::pthread_attr_destroy(&sized);
}

TEST(ThreadStartHooks, ChosenCpusAndASingleCpuAreKept)
{
    const TwoCpus cpus;
    if (!cpus.available())
        GTEST_SKIP() << "needs two CPUs";
    // The caller's choice: the creator's own CPU.
    const int creator = ::sched_getcpu();
    cpu_set_t own;
    CPU_ZERO(&own);
    CPU_SET(creator, &own);
    pthread_attr_t pinned;
    ASSERT_EQ(::pthread_attr_init(&pinned), 0);
    ASSERT_EQ(::pthread_attr_setaffinity_np(&pinned, sizeof own, &own), 0);
    const Seen chosen = startAndJoin(&pinned);
    EXPECT_EQ(chosen.firstCpu, creator);
    EXPECT_TRUE(CPU_EQUAL(&chosen.allowed, &own));
    ::pthread_attr_destroy(&pinned);

    // A process held on one CPU starts its threads there.
    ASSERT_EQ(::sched_setaffinity(0, sizeof own, &own), 0);
    const Seen single = startAndJoin(nullptr);
    EXPECT_EQ(single.firstCpu, creator);
    EXPECT_TRUE(CPU_EQUAL(&single.allowed, &own));
}

TEST(ThreadStartHooks, StandardThreadsRunTheirFunction)
{
    int ran = 0;
    std::thread([&ran] { ran = 42; }).join();
    EXPECT_EQ(ran, 42);
}

} // namespace
