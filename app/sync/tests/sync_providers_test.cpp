// The container entries of shared notebooks as the shell uses them: when the background sync
// exists at all, and what a new sharing name does to the links and the server.

#include "app/account/server_base.h"
#include "app/base/network_status.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/sync/sync_providers.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/fake_http_server.h"

namespace brivane::testing {
namespace {

// Every test starts from the same rows: notebook 'N' with one link, where the member is called
// 'Ada' and the revision is 10. The database and the fake server belong to the fixture, while a
// container is built for each case on top of them.
class SyncProviders : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('N', 'Shared', 0, 0)");
        exec("INSERT INTO shared_links (notebook_id, member_id, token, role, my_name, rev) VALUES "
             "('N', 'me', 'member-token', 'editor', 'Ada', 10)");
        // The changes answer repeats revision 10 from the link row and carries no items, so a pull
        // has nothing new to bring. Any other request gets an empty JSON object with status 200.
        server.handler = [](const HttpRequest& request) {
            if (request.method == "GET" && request.path().endsWith("/changes"))
                return HttpResponse{
                    200, {{"Content-Type", "application/json"}}, R"({"rev":10,"role":"editor","items":[]})", false};
            return HttpResponse{200, {{"Content-Type", "application/json"}}, "{}", false};
        };
    }

    // With `configured` false the base URL is an empty string, which stands for having no server.
    // The token is fixed and the foreground check answers false, so the cases differ only in the
    // three arguments.
    std::unique_ptr<ProviderContainer> containerWith(bool enabled, bool configured,
                                                     std::optional<QString> name = std::nullopt)
    {
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            serverBaseUrlProvider.overrideWithValue(configured ? server.origin(QStringLiteral("127.0.0.1"))
                                                               : QString()),
            sharingSyncEnabledProvider.overrideWithValue(enabled),
            sharingNameProvider.overrideWithValue(std::move(name)),
            sharingTokenGetterProvider.overrideWithValue(
                TokenGetter([]() -> QCoro::Task<QString> { co_return QStringLiteral("install:test"); })),
            appInForegroundProvider.overrideWithValue(std::function<bool()>([] { return false; })),
        });
    }

    // Reads the table rather than a provider, so the test sees what was really written.
    QString storedName() { return scalar("SELECT my_name FROM shared_links WHERE notebook_id = 'N'").toText(); }
    // Each comparison adds 0 or 1, so requests other than a GET on the changes path don't count.
    int pulls() const
    {
        int count = 0;
        for (const HttpRequest& request : server.requests)
            count += request.method == "GET" && request.path().endsWith("/changes");
        return count;
    }

    FakeHttpServer server;
};

TEST_F(SyncProviders, TheBackgroundSyncNeedsTheSwitchAndAServer)
{
    // All four combinations of the two conditions; only true with true expects non-null providers.
    const struct {
        bool enabled;
        bool configured;
        bool runs;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enabled " << c.enabled << ", configured " << c.configured);
        const auto container = containerWith(c.enabled, c.configured);
        EXPECT_EQ(container->read(sharedNotebookPollerProvider) != nullptr, c.runs);
        EXPECT_EQ(container->read(sharedRefreshDriverProvider) != nullptr, c.runs);
    }
}

TEST_F(SyncProviders, ANewSharingNameReachesEveryLinkAndTheServer)
{
    // `propagates` is the value the provider returns, not whether the name differs: giving 'Ada'
    // again returns true but causes no pull. "  Bea " is stored as "Bea" and does cause one.
    const struct {
        const char* name;
        std::optional<QString> given;
        bool propagates;
        QString stored;
        bool pulled;
    } cases[] = {
        {"none", std::nullopt, false, QStringLiteral("Ada"), false},
        {"blank", QStringLiteral("   "), false, QStringLiteral("Ada"), false},
        {"the same name", QStringLiteral("Ada"), true, QStringLiteral("Ada"), false},
        {"a new name, trimmed", QStringLiteral("  Bea "), true, QStringLiteral("Bea"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows and the recorded requests outlive a case, so both are reset before the next
        // container is built.
        exec("UPDATE shared_links SET my_name = 'Ada'");
        server.requests.clear();
        const auto container = containerWith(true, true, c.given);
        EXPECT_EQ(container->read(sharingNamePropagationProvider), c.propagates);
        // An expected pull arrives asynchronously and is waited for. Where none is expected,
        // pending events are run first, so that an unwanted request could still show up in the
        // count.
        if (c.pulled)
            EXPECT_TRUE(spinUntil([&] { return pulls() > 0; }));
        else
            drainEvents();
        EXPECT_EQ(storedName(), c.stored);
        EXPECT_EQ(pulls() > 0, c.pulled);
    }
}

} // namespace
} // namespace brivane::testing
