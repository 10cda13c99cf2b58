// Scopes built by these tests open the app database when something watches it; its close is
// asynchronous, so once every test has run the closes still pending are awaited, as the app's
// own exit path does, before the process ends.

#include "app/core/database_closes.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

namespace {

class DatabaseClosesEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { brivane::testing::await(brivane::awaitPendingDatabaseCloses()); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new DatabaseClosesEnvironment);

} // namespace
