/*
 * Follows a report on AI content from its context line to its delivery, by server or by mail link.
 * The first tests call the building blocks directly; the flow tests run openAiContentReport with a
 * scripted dialog in place of the real one. A local fake server records what is posted, and a
 * recording opener collects mail links without launching anything. Success shows as an empty error
 * text, and failures travel as ContentReportException.
 */
#include "app/ai/ai_providers.h"
#include "app/ai/content_report.h"
#include "app/ai/tests/server_fixture.h"
#include "app/base/app_state.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

const QString kAddress = QStringLiteral("help@brivane.test");
const QString kSubject = QStringLiteral("Brivane: report on AI content");

// The real client with a constant token: the report travels over HTTP to the local server, so
// cutting and status handling are exercised as well.
std::shared_ptr<AiReportClient> serverClient(const FakeHttpServer& server)
{
    return std::make_shared<ServerAiReportClient>(
        server.origin(QStringLiteral("127.0.0.1")),
        []() -> QCoro::Task<QString> { co_return QStringLiteral("install:t"); },
        [](QString url, QString token, QString json) { return postJsonWithBearer(url, token, json); });
}

// An opener that records the links it is handed and answers `opens`.
struct RecordingOpener {
    // Copied into the opener when opener() is called; a later change affects only openers made
    // after it.
    bool opens = true;
    // Shared with every opener made from this recorder, so links show up here even after the
    // opener has been copied into a delivery or a provider.
    std::shared_ptr<QList<QUrl>> links = std::make_shared<QList<QUrl>>();
    UrlOpener opener() const
    {
        return [links = links, opens = opens](QUrl url) -> QCoro::Task<bool> {
            links->append(url);
            co_return opens;
        };
    }
};

// Gives the message of a failed delivery and an empty string for a successful one. Other exception
// types pass through and fail the test.
QString deliveryError(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (const ContentReportException& error) {
        return error.message();
    }
    return QString();
}

QString mailBody(const QUrl& link)
{
    // The query is split while still encoded and decoded only afterwards. Decoding first would
    // turn an escaped & in the content into a separator and end the body early.
    return QUrlQuery(link.query(QUrl::FullyEncoded)).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
}

ContentReport report(QString content, QString comment = QStringLiteral("made up"))
{
    return ContentReport{ReportReason::harmful, std::move(content), QStringLiteral("answer · it"), std::move(comment)};
}

} // namespace

TEST(ContentReport, ContextLineNamesKindVersionWhenKnownAndLanguageTag)
{
    // Kind, version and language are joined by dots. An unknown version leaves its part out
    // altogether, the system name is not included, and an underscore in the locale becomes a
    // hyphen.
    const struct {
        QString kind;
        std::optional<AppVersionInfo> version;
        QString locale;
        QString line;
    } cases[] = {
        {"answer", std::nullopt, "it", QStringLiteral("answer · it")},
        {"oral", AppVersionInfo{"1.4.2", 57, QStringLiteral("macOS 14.5")}, "it_IT",
         "oral · Brivane 1.4.2 (57) · it-IT"},
        {"doc:quiz", AppVersionInfo{"dev", 0, {}}, "pt-BR", "doc:quiz · Brivane dev (0) · pt-BR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contentReportContextLine(c.kind, c.version, c.locale), c.line) << c.line.toStdString();
}

// With a server the report goes there, through its cut and status rules.
TEST(ContentReport, ServerDeliveryPassesTheServersAnswerOn)
{
    // Content is cut above 6000 units. 6001 units become 6000 plus the ellipsis, which is 6001
    // again, so the size alone can't show the cut; the check on the last character does.
    const struct {
        int status;
        int length;
        QString error;
        qsizetype sentLength;
    } cases[] = {
        {201, 6000, QString(), 6000},
        {200, 6001, QString(), 6001}, // 6000 units and the ellipsis
        {302, 10, QStringLiteral("HTTP 302"), 10},
    };
    for (const auto& c : cases) {
        // A fresh server per row, so the request count below belongs to this report alone. A
        // followed redirect would come back to the same server and make it two.
        FakeHttpServer server;
        server.handler = [&c](const brivane::testing::HttpRequest&) {
            return HttpResponse{c.status, {{"location", "/elsewhere"}}, "{}", false};
        };
        RecordingOpener mail;
        const ContentReportDelivery delivery{serverClient(server), mail.opener(), kSubject, kAddress};
        EXPECT_EQ(deliveryError(deliverContentReport(report(QString(c.length, 'a')), delivery)), c.error) << c.status;
        ASSERT_EQ(server.requests.size(), 1) << c.status;
        const Json sent = Json::parse(server.requests.front().body.toStdString());
        const QString content = QString::fromStdString(sent["content"].get<std::string>());
        EXPECT_EQ(content.size(), c.sentLength);
        EXPECT_EQ(content.endsWith(QChar(0x2026)), c.length > 6000);
        EXPECT_TRUE(mail.links->isEmpty()) << "no e-mail while a server is configured";
    }
}

TEST(ContentReport, WithoutServerTheWholeReportGoesIntoTheMailLink)
{
    RecordingOpener mail;
    // Longer than the 6000 units a server report may hold, and ending in a line break, &, % and ?,
    // which would damage the link if they were not escaped.
    const QString content = QString(9000, 'q') + QStringLiteral("\nend & 100% ok?");
    const ContentReportDelivery delivery{std::make_shared<DisabledAiReportClient>(), mail.opener(), kSubject, kAddress};
    EXPECT_EQ(deliveryError(deliverContentReport(report(content, QStringLiteral(" as typed ")), delivery)), QString());
    ASSERT_EQ(mail.links->size(), 1);
    const QUrl link = mail.links->front();
    EXPECT_EQ(link.scheme(), u"mailto");
    EXPECT_EQ(link.path(), kAddress);
    EXPECT_EQ(QUrlQuery(link.query(QUrl::FullyEncoded)).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              kSubject);
    // The comment keeps its outer spaces, and the content arrives uncut between the reason and the
    // context line.
    EXPECT_EQ(mailBody(link),
              QStringLiteral("harmful\n as typed \n\n") + content + QStringLiteral("\n\n— answer · it"));
}

// The opener hands the link to another process as one argument; only a link beyond what that
// argument may hold has its content cut.
TEST(ContentReport, OnlyALinkTooLongForTheOpenerHasItsContentCut)
{
    // The link with empty content measures everything except the content. What remains up to the
    // limit is the longest content that fits; one more character goes over.
    const qsizetype base = contentReportMailLink(report(QString()), kSubject, kAddress).toEncoded().size();
    const qsizetype fits = kMailLinkLimit - base; // 'x' is not percent-encoded: one byte each
    const struct {
        qsizetype length;
        bool cut;
    } cases[] = {{fits, false}, {fits + 1, true}, {300000, true}};
    for (const auto& c : cases) {
        const QUrl link = contentReportMailLink(report(QString(c.length, 'x')), kSubject, kAddress);
        const QString body = mailBody(link);
        EXPECT_LE(link.toEncoded().size(), kMailLinkLimit) << c.length;
        EXPECT_EQ(body.contains(QString(6000, 'x') + QChar(0x2026) + QLatin1Char('\n')), c.cut) << c.length;
        // Neither the reason, the comment nor the context line contains an x, so the count is
        // exactly the content that was kept. A cut goes down to 6000 characters, not just to what
        // would fit.
        EXPECT_EQ(body.count(QLatin1Char('x')), c.cut ? 6000 : c.length) << c.length;
    }
}

TEST(ContentReport, NoMailProgramIsAReportFailure)
{
    RecordingOpener refusing{false};
    // The co_return is never reached, but it makes the lambda a coroutine: the exception is held
    // by the task and surfaces when it is awaited.
    const UrlOpener throwing = [](QUrl) -> QCoro::Task<bool> {
        throw std::runtime_error("launcher gone");
        co_return true;
    };
    // An opener that answers no, one that throws and one that is empty must all end in the same
    // message.
    for (const UrlOpener& opener : {refusing.opener(), throwing, UrlOpener()}) {
        const ContentReportDelivery delivery{std::make_shared<DisabledAiReportClient>(), opener, kSubject, kAddress};
        EXPECT_EQ(deliveryError(deliverContentReport(report(QStringLiteral("x")), delivery)), u"no email app");
    }
}

// The window owns both the screen and the snack bar host. They are siblings, so a test can delete
// the screen alone while the host stays alive.
class ContentReportFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(u"en")));
        snacks = new SnackBarHost(&window);
        screen = new QWidget(&window);
        window.resize(600, 400);
        window.show();
    }
    // Builds the providers the flow reads. The version source can fail, and it can also wait one
    // turn of the event loop first, which leaves a test time to act while the flow is suspended.
    std::unique_ptr<ProviderContainer> scope(std::shared_ptr<AiReportClient> client, bool versionFails,
                                             bool versionLater = false)
    {
        AppVersionSource source = [versionFails, versionLater]() -> QCoro::Task<AppVersionInfo> {
            if (versionLater)
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (versionFails)
                throw std::runtime_error("no package information");
            co_return AppVersionInfo{QStringLiteral("2.0.1"), 12, {}};
        };
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            aiReportClientProvider.overrideWithValue(std::move(client)),
            appVersionSourceProvider.overrideWithValue(source),
            appLocaleProvider.overrideWithValue(QStringLiteral("it")),
            urlOpenerProvider.overrideWithValue(mail.opener()),
            reportMailAddressProvider.overrideWithValue(kAddress),
        });
    }
    // A dialog that sends one "wrong" report with a comment and answers whether it went out.
    ContentReportDialogFn sendingDialog()
    {
        return [this](QWidget*, const QString& content, const QString& about,
                      const ContentReportSend& send) -> QCoro::Task<bool> {
            shownAbout = about;
            shownContent = content;
            try {
                auto sending = send(ContentReport{ReportReason::wrong, content, about, QStringLiteral("no")});
                co_await std::move(sending);
            } catch (const ContentReportException& error) {
                failures.append(error.message());
                co_return false;
            }
            co_return true;
        };
    }

    QWidget window;
    QWidget* screen = nullptr;
    SnackBarHost* snacks = nullptr;
    RecordingOpener mail;
    QString shownAbout;
    QString shownContent;
    QStringList failures;
};

TEST_F(ContentReportFlowTest, AServerReportIsThankedAfterTheDialog)
{
    FakeHttpServer server;
    server.handler = [](const brivane::testing::HttpRequest&) { return HttpResponse{201, {}, "{}", false}; };
    // The version source answers at once here, so its number appears in the context line.
    auto container = scope(serverClient(server), false);
    await(openAiContentReport(screen, container.get(), QStringLiteral("Q\n\nA"), QStringLiteral("answer"),
                              sendingDialog()));
    EXPECT_EQ(shownContent, u"Q\n\nA");
    EXPECT_EQ(shownAbout, u"answer · Brivane 2.0.1 (12) · it");
    ASSERT_EQ(server.requests.size(), 1);
    // The line shown in the dialog is the same one that the server receives.
    EXPECT_EQ(Json::parse(server.requests.front().body.toStdString())["about"], "answer · Brivane 2.0.1 (12) · it");
    ASSERT_TRUE(snacks->isShowing());
    EXPECT_EQ(snacks->currentMessage(), u"Thank you! Your report has been received.");
}

TEST_F(ContentReportFlowTest, AMailedReportGoesWithoutThanksAndAFailedOneStaysWithTheDialog)
{
    // The version source throws here; the flow must go on without a version instead of giving up
    // the report.
    auto container = scope(std::make_shared<DisabledAiReportClient>(), true);
    await(openAiContentReport(screen, container.get(), QStringLiteral("text"), QStringLiteral("doc:quiz"),
                              sendingDialog()));
    EXPECT_EQ(shownAbout, u"doc:quiz · it") << "a failing version source leaves the version out";
    ASSERT_EQ(mail.links->size(), 1);
    EXPECT_EQ(mailBody(mail.links->front()), u"wrong\nno\n\ntext\n\n— doc:quiz · it");
    // Opening a mail link doesn't mean that the report was sent, so no thanks are shown.
    EXPECT_FALSE(snacks->isShowing());

    // Set before the new scope is built, because the opener copies this flag when it is made.
    mail.opens = false;
    container = scope(std::make_shared<DisabledAiReportClient>(), true);
    await(
        openAiContentReport(screen, container.get(), QStringLiteral("text"), QStringLiteral("oral"), sendingDialog()));
    EXPECT_EQ(failures, QStringList{QStringLiteral("no email app")});
    EXPECT_FALSE(snacks->isShowing());
}

TEST_F(ContentReportFlowTest, AScreenGoneBeforeTheDialogOpensNothing)
{
    auto container = scope(std::make_shared<DisabledAiReportClient>(), false, true);
    bool opened = false;
    const ContentReportDialogFn dialog = [&opened](QWidget*, const QString&, const QString&,
                                                   const ContentReportSend&) -> QCoro::Task<bool> {
        opened = true;
        co_return true;
    };
    // The version source answers on a later turn, after the screen went away.
    auto running = openAiContentReport(screen, container.get(), QStringLiteral("x"), QStringLiteral("answer"), dialog);
    // The flow is still waiting for the version, so the screen disappears between the request and
    // the dialog. When it resumes, it has to notice this and open nothing.
    delete screen;
    // Clears the fixture's pointer to the deleted widget. The window has already dropped it from
    // its children, so it isn't deleted twice.
    screen = nullptr;
    await(std::move(running));
    EXPECT_FALSE(opened);
}
