/*
 * Makes Drive operations fail against two local HTTP servers and checks that neither the access
 * token nor the sign-in code shows up in the logs or the error texts. One server plays Drive and
 * refuses what it is asked, the other hands out the token. A message handler collects the log
 * lines while connect, list, download, remove and disconnect run. The last checks confirm that
 * both secrets were really sent, since otherwise their absence would prove nothing.
 */
#include "app/backup/drive/drive_access.h"
#include "app/backup/tests/backup_test_support.h"
#include "app/backup_ui/drive_backup_page.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using backup_testing::preferencesIn;
using testing::await;
using testing::FakeHttpServer;
using testing::HttpResponse;
using Served = testing::HttpRequest;

// Qt's message handler is a plain function without state, so the list it fills is reached through
// this pointer. Null means that lines are dropped.
QStringList* capturedLines = nullptr;

void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category is put before the message, so the later searches cover both. Nothing is passed
    // on to the previous handler.
    if (capturedLines)
        capturedLines->append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') +
                              message);
}

// Every log line of the test, with every category on.
struct LogCapture {
    QStringList lines;
    QtMessageHandler previous;
    LogCapture()
    {
        // Every category of the app; Qt's own are not the app's logs.
        QLoggingCategory::setFilterRules(QStringLiteral("*=true\nqt.*=false"));
        // The pointer is set before the handler goes in, so the first line already has a place to
        // go. It points into this object, which therefore must stay where it is.
        capturedLines = &lines;
        previous = qInstallMessageHandler(capture);
    }
    ~LogCapture()
    {
        // The old handler returns first; after that no new line is sent to the list that is about
        // to go.
        qInstallMessageHandler(previous);
        capturedLines = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
};

TEST(DriveLogs, FailingDriveOperationsLogNoTokenAndNoCode)
{
    // Both values contain the word SECRET, so one search finds either of them.
    const QString secretToken = QStringLiteral("ya29.SECRET-TOKEN");
    const QString secretCode = QStringLiteral("4/SECRET-CODE");
    FakeHttpServer drive;
    // The checks run in order: the account query gets 401, a path below files/ gets 403, and the
    // rest, including the bare files path, gets 503.
    drive.handler = [](const Served& request) {
        if (request.path() == QStringLiteral("/drive/v3/about"))
            return HttpResponse{401, {}, R"({"error":{"status":"UNAUTHENTICATED"}})", false};
        if (request.path().startsWith(QStringLiteral("/drive/v3/files/")))
            return HttpResponse{403, {}, R"({"error":{"errors":[{"reason":"appNotAuthorizedToFile"}]}})", false};
        return HttpResponse{503, {}, "{}", false};
    };
    FakeHttpServer server;
    // The same answer goes to each request, so a refreshed token is the same secret again, and the
    // revocation sent to this server succeeds too.
    server.handler = [&](const Served&) {
        return HttpResponse{200, {}, (R"({"accessToken":")" + secretToken + R"(","expiresIn":3600})").toUtf8(), false};
    };
    const QString serverBase = server.origin(QStringLiteral("127.0.0.1"));
    auto tokens = std::make_shared<LoopbackDriveTokenSource>(
        driveAppDataScope(),
        [secretCode](QString, std::optional<QString>,
                     std::optional<QString>) -> QCoro::Task<std::optional<DriveAuthCode>> {
            co_return DriveAuthCode{secretCode, QStringLiteral("verifier"), QStringLiteral("http://127.0.0.1:1/")};
        },
        [serverBase](DriveAuthCode code) {
            return exchangeDriveAuthCode(
                serverBase, []() -> QCoro::Task<QString> { co_return QStringLiteral("install:x"); }, std::move(code));
        },
        [serverBase](QString token) { return revokeGoogleToken(std::move(token), QUrl(serverBase)); });
    auto values = std::make_shared<QMap<QString, QString>>();
    // The client's wait function returns at once, so pauses between attempts take no time in the
    // test.
    auto service = std::make_shared<GoogleDriveBackupService>(
        tokens, preferencesIn(values),
        std::make_shared<DriveClient>(QUrl(drive.origin(QStringLiteral("127.0.0.1"))),
                                      [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; }));
    ProviderContainer scope(std::vector<Override>{
        driveBackupServiceProvider.overrideWithValue(std::shared_ptr<DriveBackupService>(service)),
        backupPreferencesProvider.overrideWithValue(preferencesIn(values)),
    });
    QWidget window;
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    new SnackBarHost(&window);
    window.show();

    // Capturing starts after the set-up and ends before the window, the service and the servers
    // are destroyed.
    LogCapture log;
    // Connecting: the token works for the exchange but Drive refuses it, also after a refresh.
    EXPECT_EQ(await(connectDriveFromSettings(&window, &scope)), std::nullopt);
    // Connected, then every operation fails.
    values->insert(QStringLiteral("backup.drive"), QStringLiteral(R"({"email":"s@example.org"})"));
    QTemporaryDir dir;
    QStringList failures;
    // Each step has a try block of its own, so one failure doesn't skip the others; all three must
    // throw for the count below.
    for (int step = 0; step < 3; ++step) {
        try {
            if (step == 0)
                await(service->list(true));
            else if (step == 1)
                await(service->download(QStringLiteral("id"), dir.filePath(QStringLiteral("in")), {}));
            else
                await(service->remove(QStringLiteral("id"), true));
        } catch (const std::exception& e) {
            // The error texts are kept because they are searched for the secrets along with the
            // log.
            failures.append(QString::fromUtf8(e.what()));
        }
    }
    await(service->disconnect());
    EXPECT_EQ(failures.size(), 3);

    EXPECT_TRUE(log.lines.join(u'\n').contains(QStringLiteral("drive"))) << "the failure was reported";
    for (const QString& line : log.lines + failures) {
        EXPECT_FALSE(line.contains(QStringLiteral("SECRET"))) << line.toStdString();
    }
    // The token did reach Drive and the code the server, so the secrets were in play.
    EXPECT_TRUE(drive.requests.first().header("authorization").contains("SECRET-TOKEN"));
    // The first request to this server is the code exchange, which carries the code in its body.
    EXPECT_TRUE(server.requests.first().body.contains("SECRET-CODE"));
}

} // namespace
} // namespace brivane
