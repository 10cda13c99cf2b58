// SIGTERM and SIGINT reach the GUI thread as one call each run, and a second one finds the
// default disposition back.

#include "host/termination_signals.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace brivane;

namespace {

TEST(TerminationSignals, ASignalBecomesOneCallOnTheThreadAndThenTheDefaultIsBack)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        int calls = 0;
        {
            TerminationSignals handling([&] { ++calls; });
            ASSERT_TRUE(handling.installed());
            ASSERT_EQ(std::raise(signal), 0); // without the handler this ends the test program
            EXPECT_TRUE(brivane::testing::spinUntil([&] { return calls == 1; }));
            brivane::testing::drainEvents();
            EXPECT_EQ(calls, 1);
            struct sigaction now { };
            ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
            EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second signal ends a close that hangs";
        }
        // A later object installs again once the first has gone.
        TerminationSignals again([&] { ++calls; });
        EXPECT_TRUE(again.installed());
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(brivane::testing::spinUntil([&] { return calls == 2; }));
    }
}

} // namespace
