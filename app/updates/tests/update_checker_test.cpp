/*
 * Drives the update checker end to end: real HTTP requests to a loopback server, a real
 * DesktopUpdatePlatform, and timers that run only when a test fires them. A test calls start() to
 * build the platform, the container and the checker for a given running build, calls offer() to
 * publish a signed manifest with its package, then awaits a check or fires a timer and reads
 * state(). Preferences, clock and server outlive a start(), so a test can restart as another build
 * and find what the earlier run left.
 */
#include "app/updates/tests/update_fixtures.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

namespace brivane {
namespace {

using testing::await;
using testing::FakeUpdateClock;
using testing::FakeUpdateServer;

// The checker against the fake server, with an archive installation (or none) and a build.
class CheckerFixture : public ::testing::Test {
protected:
    // The preferences, the store and the clock are made here and not in start(), so a second
    // start() in one test sees the values stored by the first.
    void SetUp() override
    {
        ASSERT_TRUE(server.server.listening());
        preferences = std::make_shared<testing::MemoryPreferences>();
        store = std::make_shared<PreferenceStore>(preferences);
        clock = std::make_shared<FakeUpdateClock>();
    }

    // kind: whether this installation can update itself as an archive.
    void start(int build, bool archive = true)
    {
        DesktopUpdateConfig config;
        config.base = resolveUpdateBaseUrl(server.base());
        // A failed assertion here leaves start() only; the test body would go on, with no checker
        // if this was the first start.
        ASSERT_FALSE(config.base.isEmpty());
        config.publicKey = server.key.publicKeyBase64();
        config.updatesFolder = root.filePath(QStringLiteral("support/updates"));
        QDir().mkpath(root.filePath(QStringLiteral("apps/brivane")));
        config.executablePath = root.filePath(QStringLiteral("apps/brivane/Brivane"));
        // The marker, in a folder whose parent is writable, is what makes the platform choose
        // linuxArchive. It stays in the temporary tree, so a later start() in the same test finds
        // it whatever its argument.
        if (archive) {
            QFile marker(root.filePath(QStringLiteral("apps/brivane/.brivane-archive")));
            marker.open(QIODevice::WriteOnly);
        }
        config.processId = 4242;
        config.clock = clock;
        config.build = [build]() -> QCoro::Task<int> { co_return build; };
        platform = std::make_shared<DesktopUpdatePlatform>(config);
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            updatePlatformProvider.overrideWithValue(std::shared_ptr<UpdatePlatform>(platform)),
            preferenceStoreProvider.overrideWithValue(store),
            updateClockProvider.overrideWithValue(std::shared_ptr<UpdateClock>(clock)),
            updatesSupportedProvider.overrideWithValue(true),
        });
        // Reading the notifier creates the checker, and its first timer is already armed when
        // start() returns.
        checker = container->readNotifier(updateCheckerProvider);
    }

    UpdateState state() { return container->read(updateCheckerProvider); }

    // Size and digest are computed from the same bytes that are served, so an offer is valid
    // unless the test alters it. A new offer replaces the manifest, while earlier package files
    // stay on the server.
    void offer(int build, const QByteArray& bytes = QByteArray(1000, 'x'), std::optional<int> minBuild = std::nullopt)
    {
        server.files[QStringLiteral("/download/brivane-%1.tar.gz").arg(build)] = bytes;
        server.publish(server.manifestFor(build, QStringLiteral("linux-tar"),
                                          QStringLiteral("brivane-%1.tar.gz").arg(build), bytes, minBuild));
    }

    // Members are destroyed from the last to the first: the checker, container and platform go
    // before the clock and server they use, and the folder goes last.
    QTemporaryDir root;
    FakeUpdateServer server;
    std::shared_ptr<testing::MemoryPreferences> preferences;
    std::shared_ptr<PreferenceStore> store;
    std::shared_ptr<FakeUpdateClock> clock;
    std::shared_ptr<DesktopUpdatePlatform> platform;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<UpdateChecker> checker;
};

TEST_F(CheckerFixture, ManifestByteLimit)
{
    // The empty kind gives a manifest without packages, so a manifest that is accepted ends in
    // manual, which tells it apart from one that is refused. The text is 45 bytes long, so the
    // first round adds 65,491 spaces and the second 65,492.
    start(57);
    // Padded with spaces after the object: JSON still, signed as a whole.
    QByteArray text = server.manifestFor(58, QString(), QString(), {});
    server.publish(text + QByteArray(65536 - text.size(), ' '));
    await(checker->checkForUpdates());
    EXPECT_EQ(state().phase, UpdatePhase::manual) << "exactly 65,536 bytes are read";

    server.publish(text + QByteArray(65537 - text.size(), ' '));
    await(checker->checkForUpdates());
    EXPECT_EQ(state().phase, UpdatePhase::failed) << "one byte more is refused";
}

TEST_F(CheckerFixture, SignatureMissingBadOrForeignGivesFailedAndNoDownload)
{
    start(57);
    offer(58);
    const QByteArray good = *server.signature;
    const testing::UpdateSigningKey other;
    // In order: no signature (the server answers 404), one far too short, one by another key over
    // the same manifest, and the good one with its last four characters replaced. They are set
    // directly, not through publish(), which would sign again.
    const std::optional<QByteArray> signatures[] = {std::nullopt, QByteArray("AAAA"), other.sign(server.manifest),
                                                    good.left(good.size() - 4) + "AAA="};
    for (const std::optional<QByteArray>& signature : signatures) {
        server.signature = signature;
        await(checker->checkForUpdates());
        EXPECT_EQ(state().phase, UpdatePhase::failed);
    }
    EXPECT_EQ(server.downloads(QStringLiteral("brivane-58.tar.gz")), 0);
    server.signature = good;
    // The same offer passes once the good signature is back, which shows that the four failures
    // came from the signature alone.
    await(checker->checkForUpdates());
    EXPECT_EQ(state().phase, UpdatePhase::ready);
    EXPECT_EQ(server.downloads(QStringLiteral("brivane-58.tar.gz")), 1);
    // Each ask carries a fresh "t" so no cache answers it.
    EXPECT_EQ(server.server.requests.first().query().queryItemValue(QStringLiteral("t")), u"1700000000000");
}

TEST_F(CheckerFixture, MinBuildDecidesRequired)
{
    struct Case {
        int build;
        int offered;
        std::optional<int> minBuild;
        UpdatePhase phase;
        bool required;
    };
    // Required means the running build is below minBuild: 100 < 120 is, 120 < 120 is not. With 100
    // running and 100 offered there is nothing newer to install, so minBuild 120 has no effect.
    const Case cases[] = {
        {100, 130, std::nullopt, UpdatePhase::ready, false},
        {100, 130, 120, UpdatePhase::ready, true},
        {100, 100, 120, UpdatePhase::upToDate, false},
        {120, 130, 120, UpdatePhase::ready, false},
    };
    for (const Case& c : cases) {
        // The container of the previous case goes before start() builds the next; in the first
        // round there is none and this does nothing.
        container.reset();
        start(c.build);
        offer(c.offered, QByteArray(100, 'y'), c.minBuild);
        await(checker->checkForUpdates());
        EXPECT_EQ(state().phase, c.phase) << c.build << " " << c.offered;
        EXPECT_EQ(state().required, c.required) << c.build << " " << c.offered;
    }
}

TEST_F(CheckerFixture, RequiredOnlyCheckLeavesTheStateUnlessRequired)
{
    start(57);
    offer(58);
    preferences->values.insert(QStringLiteral("updates.auto"), QStringLiteral("false"));
    ASSERT_TRUE(clock->fireNext()); // the first check, 3 s after start
    // fireNext() has taken the fired timer off the list, so a newly armed one shows that the check
    // has ended. Waiting on the phase would prove nothing, since it is expected not to change.
    ASSERT_TRUE(testing::spinUntil([&] { return !clock->armed().empty(); }));
    EXPECT_EQ(state().phase, UpdatePhase::idle);
    EXPECT_EQ(server.downloads(QStringLiteral("brivane-58.tar.gz")), 0);

    // Build 57 is below minBuild 59, so this offer is downloaded although automatic updates are
    // off.
    offer(59, QByteArray(10, 'z'), 59);
    ASSERT_TRUE(clock->fireNext());
    ASSERT_TRUE(testing::spinUntil([&] { return state().phase == UpdatePhase::ready; }));
    EXPECT_TRUE(state().required);
}

TEST_F(CheckerFixture, HostileOrMalformedPackagesGiveManual)
{
    const QByteArray bytes(10, 'q');
    const QString digest = testing::sha256Hex(bytes);
    struct Case {
        const char* what;
        QString url;
        QString sha;
    };
    start(57);
    const QString origin = server.server.origin(QStringLiteral("127.0.0.1"));
    // Each manifest carries a valid signature, so the package entry alone is at fault: the result
    // is manual, not failed.
    const Case cases[] = {
        {"upper-case digest", server.base() + "p.tar.gz", digest.toUpper()},
        {"another host", server.server.origin(QStringLiteral("127.0.0.2")) + "/download/p.tar.gz", digest},
        {"https instead of http",
         QString(origin).replace(QStringLiteral("http:"), QStringLiteral("https:")) + "/download/p.tar.gz", digest},
        {"dot dot", server.base() + "../p.tar.gz", digest},
        {"encoded dot dot", server.base() + "%2e%2e/p.tar.gz", digest},
        {"slash in the name", server.base() + "a%2Fp.tar.gz", digest},
    };
    for (const Case& c : cases) {
        server.files[QStringLiteral("/download/p.tar.gz")] = bytes;
        server.publish(server.manifestFor(58, QStringLiteral("linux-tar"), QStringLiteral("p.tar.gz"), bytes,
                                          std::nullopt, c.sha, c.url));
        await(checker->checkForUpdates());
        EXPECT_EQ(state().phase, UpdatePhase::manual) << c.what;
    }
    EXPECT_TRUE(server.downloads(QStringLiteral("p.tar.gz")) == 0);
}

TEST_F(CheckerFixture, AnAttemptThatDidNotTakeEffectIsOfferedAsManual)
{
    // The recorded attempt equals the running build 57, so that installation did not change the
    // build: the update is offered by hand, nothing is downloaded, and the record stays. Running
    // as 58 below no longer matches it, so the record is removed and 59 downloads as usual.
    preferences->values.insert(QStringLiteral("updates.attempt"), QStringLiteral("57"));
    start(57);
    offer(58);
    await(checker->checkForUpdates());
    EXPECT_EQ(state().phase, UpdatePhase::manual);
    EXPECT_EQ(server.downloads(QStringLiteral("brivane-58.tar.gz")), 0);
    EXPECT_TRUE(preferences->values.contains(QStringLiteral("updates.attempt")));

    container.reset();
    start(58);
    offer(59);
    await(checker->checkForUpdates());
    EXPECT_FALSE(preferences->values.contains(QStringLiteral("updates.attempt")));
    EXPECT_EQ(state().phase, UpdatePhase::ready);
}

TEST_F(CheckerFixture, NextCheckSixHoursAfterTheLastEnds)
{
    start(57);
    offer(57);
    EXPECT_EQ(clock->armed(), std::vector<std::chrono::milliseconds>{kFirstUpdateCheckDelay});
    // Wraps the server's own handler so that its answer is held back, which keeps the check in
    // progress while the timers are inspected.
    server.server.handler = [inner = server.server.handler](const testing::HttpRequest& request) {
        testing::HttpResponse response = inner(request);
        response.hold = true;
        return response;
    };
    ASSERT_TRUE(clock->fireNext());
    ASSERT_TRUE(testing::spinUntil([&] { return server.server.heldCount() == 1; }));
    EXPECT_TRUE(clock->armed().empty()) << "no timer while the check runs";
    server.server.handler = nullptr;
    // This handler must be in place before the held answer is released: a later request of the
    // same check would otherwise be held too, and the check would never end.
    server.server.handler = [this](const testing::HttpRequest& request) -> testing::HttpResponse {
        if (request.path().endsWith(u".sig"))
            return {200, {}, *server.signature};
        return {200, {}, server.manifest};
    };
    server.server.releaseHeld();
    ASSERT_TRUE(testing::spinUntil([&] { return !clock->armed().empty(); }));
    EXPECT_EQ(state().phase, UpdatePhase::upToDate);
    // The interval is armed only once the check is over, so a slow check pushes the next one back
    // and two timed checks cannot overlap.
    EXPECT_EQ(clock->armed(), std::vector<std::chrono::milliseconds>{kUpdateCheckInterval});
    EXPECT_EQ(kUpdateCheckInterval, std::chrono::hours(6));
}

TEST_F(CheckerFixture, ReadyStaysReadyAndProgressStepsByWholePercent)
{
    start(57);
    std::vector<double> progress;
    ProviderSubscription watching =
        container->listen(updateCheckerProvider, [&](const std::optional<UpdateState>&, const UpdateState& now) {
            if (now.phase == UpdatePhase::downloading)
                progress.push_back(now.progress);
        });
    offer(58, QByteArray(300'000, 'r'));
    await(checker->checkForUpdates());
    ASSERT_EQ(state().phase, UpdatePhase::ready);
    EXPECT_EQ(state().kind, UpdatePackageKind::linuxArchive);
    // Compared as whole percents: 0.121 followed by 0.129 would both give 12 and fail, so
    // listeners hear at most one step for each percent.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(int(progress[i - 1] * 100), int(progress[i] * 100));
    const int requests = int(server.server.requests.size());
    // Once ready, another check sends no request at all, neither for the manifest nor for the
    // package.
    await(checker->checkForUpdates());
    EXPECT_EQ(state().phase, UpdatePhase::ready);
    EXPECT_EQ(int(server.server.requests.size()), requests);
}

} // namespace
} // namespace brivane
