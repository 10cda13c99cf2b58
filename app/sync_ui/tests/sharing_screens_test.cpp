/*
 * Checks the sharing screens from their plain choice and text functions up to whole flows. The
 * first two tests only call functions; the others build real widgets in one window, over a test
 * database and a fake HTTP server. Such a test inserts its rows, sets the server's reply, opens a
 * screen or starts a flow, and then spins the event loop until the expected state shows, because
 * links, requests and dialogs all arrive asynchronously. Widgets are found by object name, so
 * renaming one in the screens breaks the lookups here.
 */
#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/base/text_helpers.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/sync/sync_providers.h"
#include "app/sync_ui/history_screen.h"
#include "app/sync_ui/page_comments.h"
#include "app/sync_ui/presence_avatars.h"
#include "app/sync_ui/sharing_flows.h"
#include "app/sync_ui/sharing_screen.h"
#include "app/sync_ui/sharing_state.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/press_when_shown.h"
#include "platform/widgets/snack_bar_host.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace brivane::testing {
namespace {

// Wraps a JSON text as a server answer; a status other than 200 plays a refusal.
HttpResponse jsonReply(const std::string& body, int status = 200)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body), false};
}

// The locale is fixed so that the expected sentences do not depend on the machine's language.
std::unique_ptr<AppLocalizations> english()
{
    return lookupAppTexts(QLocale(QStringLiteral("en")));
}

// An owner is offered the role the member does not have, so an editor's row offers viewer and the
// reverse. A row whose member is an owner offers no role change and no removal, and a student who
// is not the owner gets only report and block.
TEST(SharingChoices, TheMemberMenuFollowsTheStudentsAndTheMembersRoles)
{
    using C = MemberMenuChoice;
    const auto member = [](SharedRole role) { return SharedMember{"m", "M", role, false, false}; };
    struct Case {
        bool owner;
        SharedRole role;
        QList<C> choices;
    };
    const Case cases[] = {
        {true, SharedRole::editor, {C::viewer, C::remove, C::report, C::block}},
        {true, SharedRole::viewer, {C::editor, C::remove, C::report, C::block}},
        {true, SharedRole::owner, {C::report, C::block}},
        {false, SharedRole::viewer, {C::report, C::block}},
        {false, SharedRole::editor, {C::report, C::block}},
    };
    // The owner flag and the role number are printed on failure, as the loop would not otherwise
    // tell which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(memberMenuChoices(c.owner, member(c.role)), c.choices) << c.owner << int(c.role);

    using K = CommentMenuChoice;
    // With the first flag true the second makes no difference: removing is the only choice. With
    // it false, the second flag decides whether remove comes before report and block.
    EXPECT_EQ(commentMenuChoices(true, false), (QList<K>{K::remove}));
    EXPECT_EQ(commentMenuChoices(true, true), (QList<K>{K::remove}));
    EXPECT_EQ(commentMenuChoices(false, true), (QList<K>{K::remove, K::report, K::block}));
    EXPECT_EQ(commentMenuChoices(false, false), (QList<K>{K::report, K::block}));
}

TEST(SharingTexts, HistoryKindsUseTheCataloguesPluralsAndPresenceFoldsTheRest)
{
    const auto texts = english();
    const auto entry = [](const char* kind, qint64 count) {
        SharedHistoryEntry e;
        e.kind = QString::fromLatin1(kind);
        e.count = count;
        return e;
    };
    // The count picks singular or plural, except for a title: two title changes still read as
    // "title changed".
    EXPECT_EQ(historyKindText(*texts, entry("stroke", 1)), QStringLiteral("1 stroke"));
    EXPECT_EQ(historyKindText(*texts, entry("page", 4)), QStringLiteral("4 page changes"));
    EXPECT_EQ(historyKindText(*texts, entry("comment", 2)), QStringLiteral("2 comments"));
    EXPECT_EQ(historyKindText(*texts, entry("title", 2)), QStringLiteral("title changed"));
    // A role name the app does not know falls back to the label with the fewest rights instead of
    // failing.
    EXPECT_EQ(sharedRoleLabel(*texts, parseSharedRole(QStringLiteral("admin"))),
              QStringLiteral("Can view and comment"));

    // The limit changes at a width of 600. With three people, 599 leaves one circle and "+2",
    // while 600 leaves two circles and "+1". Initials are upper-cased, so "ada" gives "A".
    EXPECT_EQ(PresenceAvatars::circleTexts({"ada", "Bo", "Cy"}, 599), (QStringList{"A", "+2"}));
    EXPECT_EQ(PresenceAvatars::circleTexts({"ada", "Bo", "Cy"}, 600), (QStringList{"A", "B", "+1"}));
    // An empty name still takes a circle, shown as "?", and two people at 800 need no "+" circle.
    EXPECT_EQ(PresenceAvatars::circleTexts({"", "Bo"}, 800), (QStringList{"?", "B"}));
    EXPECT_TRUE(PresenceAvatars::circleTexts({}, 800).isEmpty());
}

// Gives each test its own server, client, container and window. The container's overrides put the
// test database, a fixed clock and the fake server's client in place of the real ones.
class SharingScreensTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The reply is looked up at each request, so a test may set or replace it after the client
        // exists. Until one is set, requests get an empty JSON object.
        server.handler = [this](const HttpRequest& request) { return reply ? reply(request) : jsonReply("{}"); };
        SharedClientSettings settings;
        settings.baseUrl = server.origin(QStringLiteral("127.0.0.1"));
        settings.accountToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:abc"); };
        settings.requestLimit = std::chrono::milliseconds(4000);
        client = std::make_shared<SharedNotebookClient>(settings);
        // The app clock and the repository's clock stand still at the same second, so times
        // written during a test do not vary between runs.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            appClockProvider.overrideWithValue(AppClock([] { return QDateTime::fromSecsSinceEpoch(1'767'225'600); })),
            sharedNotebookClientProvider.overrideWithValue(client),
            sharedNotebookRepositoryProvider.overrideWith([this](Ref&) {
                return std::make_shared<SharedNotebookRepository>(
                    db, [this] { return folder.path(); }, [] { return QDateTime::fromSecsSinceEpoch(1'767'225'600); });
            }),
            sharingNameProvider.overrideWithValue(QStringLiteral("Bo")),
        });
        window.resize(900, 700);
        // Texts and theme are installed on the window before any screen is created under it.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(english()));
        installAppTheme(&window, lightAppTheme());
        snacks = new SnackBarHost(&window);
        // Messages shown by the flows land in this window's host, where the tests read them
        // through snacks.
        container->read(scaffoldMessengerProvider)->host = snacks;
        window.show();
    }
    // The order matters: screens keep a plain reference to the container, and the window itself
    // lives until the fixture is destroyed. Its children therefore go first, then the container,
    // and the database last.
    void TearDown() override
    {
        // Only direct children are listed, because deleting one also deletes its descendants; a
        // recursive list would hold pointers to widgets already gone.
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
        container.reset();
        DatabaseTest::TearDown();
    }
    // Inserts notebook N with five pages and the student's link to it. Page indexes start at 0, so
    // p2 is shown as page 2 and p5 as page 5. Without a lastError the column is null. A second
    // call needs the first notebook deleted, as the ids are fixed.
    void addLink(const char* role, const char* lastError = nullptr)
    {
        exec("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('N', 'Physics', 0, 0)");
        exec("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p1', 'N', 0, 'ruled'), "
             "('p2', 'N', 1, 'ruled'), ('p3', 'N', 2, 'ruled'), ('p4', 'N', 3, 'ruled'), ('p5', 'N', 4, 'ruled')");
        // The last argument reports the insert on shared_links, so that live readers of the table
        // can notice it.
        exec(QStringLiteral("INSERT INTO shared_links (notebook_id, member_id, token, role, my_name, rev, last_error) "
                            "VALUES ('N', 'me', 'tok', ?, 'Ada', 3, ?)"),
             {QString::fromLatin1(role), lastError ? SqlValue(QString::fromLatin1(lastError)) : SqlValue()},
             {{QStringLiteral("shared_links"), UpdateKind::insert}});
    }
    // The window owns the screen. Going back only counts up backs, so the screen stays open and a
    // test can check how often it was asked to close.
    SharingScreen* openScreen()
    {
        auto* screen = new SharingScreen(
            *container, QStringLiteral("N"), [this] { ++backs; }, &window);
        screen->resize(window.size());
        screen->show();
        return screen;
    }
    // Collects the titles in the order the rows are found; a row without a title label is skipped.
    QStringList rowTitles(QWidget* root, const char* name) const
    {
        QStringList titles;
        for (QWidget* row : root->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (auto* title = row->findChild<QLabel*>(QStringLiteral("rowTitle")))
                titles.append(title->text());
        return titles;
    }
    // Picks from everything the server has received so far, with method and path both matching
    // exactly.
    QList<HttpRequest> requestsTo(const QByteArray& method, const QString& path) const
    {
        QList<HttpRequest> found;
        for (const HttpRequest& request : server.requests)
            if (request.method == method && request.path() == path)
                found.append(request);
        return found;
    }

    FakeHttpServer server;
    // Empty until a test sets it. Lambdas that capture a test's locals by reference are valid only
    // while that test runs.
    std::function<HttpResponse(const HttpRequest&)> reply;
    std::shared_ptr<SharedNotebookClient> client;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    // Owned by the window and deleted with its other children in TearDown.
    SnackBarHost* snacks = nullptr;
    int backs = 0;
};

// The second member sends "you" as the text "true", which must not mark the row as the student's.
// That member's role is also unknown, and the third has no "online" field at all.
TEST_F(SharingScreensTest, TheMembersShowTheirRolesAndOnlyARealTrueIsTheStudent)
{
    addLink("owner");
    reply = [](const HttpRequest& request) {
        if (request.path() == "/v1/shared/N/members")
            return jsonReply(R"({"members":[{"id":"me","name":"Ada","role":"owner","you":true,"online":true},
                {"id":"m2","name":"Bo","role":"admin","you":"true"},{"id":"m3","name":"Cy","role":"editor"}]})");
        return jsonReply(R"({"notebooks":[]})");
    };
    SharingScreen* screen = openScreen();
    // The rows exist only after the link is read and the request answered, so everything below
    // depends on this wait.
    ASSERT_TRUE(spinUntil([&] { return rowTitles(screen, "memberRow").size() == 3; }));
    EXPECT_EQ(rowTitles(screen, "memberRow"), (QStringList{"Ada (you)", "Bo", "Cy"}));
    QStringList subtitles;
    for (QWidget* row : screen->findChildren<QWidget*>(QStringLiteral("memberRow")))
        subtitles.append(row->findChild<QLabel*>(QStringLiteral("rowSubtitle"))->text());
    // Presence is put before the role only for the member reported online; a missing field adds
    // nothing.
    EXPECT_EQ(subtitles, (QStringList{"Online now · Created the notebook", "Can view and comment", "Can edit"}));
    // The student's own row has the rename button and the other two have the menu, which also
    // shows that the text "true" was not accepted.
    EXPECT_EQ(screen->findChildren<QToolButton*>(QStringLiteral("memberRename")).size(), 1);
    EXPECT_EQ(screen->findChildren<QToolButton*>(QStringLiteral("memberMenu")).size(), 2);
    // Member requests are signed with the link's notebook id and token, not with the account token
    // set in SetUp.
    EXPECT_EQ(requestsTo("GET", "/v1/shared/N/members").first().header("authorization"), "Bearer member:N:tok");
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("sharingInviteEditor")));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("sharingCancelInvites")));
}

// Of the three errors only "removed" means the notebook is gone: the screen then offers to keep a
// copy and hides the invites. The others leave the invites in place, and an error name without a
// text of its own gets the general sentence.
TEST_F(SharingScreensTest, AGoneNotebookOffersTheCopyAndNoInvitesAndAnUnknownErrorReadsAsTheServers)
{
    struct Case {
        const char* lastError;
        QString status;
        bool gone;
    };
    const Case cases[] = {
        {"removed", "You're no longer part of this shared notebook.", true},
        {"rateLimit", "Too many requests: try again in a few minutes.", false},
        {"whatever", "Something went wrong. Try again later.", false},
    };
    reply = [](const HttpRequest&) { return jsonReply(R"({"members":[]})"); };
    for (const Case& c : cases) {
        // Clears the previous case so that addLink can insert N again; in the first round there is
        // nothing to delete. The change is reported on shared_links, the table the screen's link
        // comes from.
        exec("DELETE FROM notebooks", {}, {{QStringLiteral("shared_links"), UpdateKind::delete_}});
        addLink("editor", c.lastError);
        SharingScreen* screen = openScreen();
        // Waits for the exact sentence and not just for any status row, as the status may still be
        // changing. On a timeout the titles found are printed.
        ASSERT_TRUE(spinUntil([&] { return rowTitles(screen, "sharingStatus") == QStringList{c.status}; }))
            << c.lastError << rowTitles(screen, "sharingStatus").join(',').toStdString();
        EXPECT_EQ(bool(screen->findChild<QWidget*>(QStringLiteral("sharingKeepCopy"))), c.gone);
        EXPECT_EQ(bool(screen->findChild<QWidget*>(QStringLiteral("sharingInviteEditor"))), !c.gone);
        // The exit row is there in every case, also when the notebook is already gone.
        EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("sharingExit")));
        // Removed before the next round deletes the rows it shows.
        delete screen;
    }
}

// Goes through the three outcomes in turn on one open screen: the question is cancelled, the
// server refuses, the server agrees. Only the last may touch the local rows or go back.
TEST_F(SharingScreensTest, LeavingAsksFirstAndARefusalChangesNothingLocal)
{
    addLink("editor");
    // A change still waiting to be sent, to show that a refusal keeps it and a successful leave
    // drops it.
    exec("INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES ('N', 'page', 'p1', 'p1', "
         "'upsert')");
    // Captured by reference in the reply, so assigning 200 further down turns the refusal into a
    // success without a new handler.
    int status = 403;
    reply = [&](const HttpRequest& request) {
        if (request.method == "DELETE")
            return jsonReply("{}", status);
        return jsonReply(R"({"members":[]})");
    };
    SharingScreen* screen = openScreen();
    QWidget* exit = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (exit = screen->findChild<QWidget*>(QStringLiteral("sharingExit"))); }));

    // The dialog is a top-level window of its own, so it is searched for among the application's
    // windows and not under the screen.
    const auto question = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == u"sharingLeaveDialog" && top->isVisible())
                return true;
        return false;
    };
    // Set up before the click, so that the button is pressed as soon as the dialog shows.
    pressWhenShown(QStringLiteral("sharingLeaveCancel"));
    // The row runs the leave flow when clicked.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(exit, &press);
    ASSERT_TRUE(spinUntil(question));
    ASSERT_TRUE(spinUntil([&] { return !question(); }));
    // Lets pending events run, so that a request sent in spite of the cancel would be seen by the
    // check that follows.
    drainEvents();
    EXPECT_TRUE(requestsTo("DELETE", "/v1/shared/N/members/me").isEmpty());

    pressWhenShown(QStringLiteral("sharingLeaveConfirm"));
    QCoreApplication::sendEvent(exit, &press);
    ASSERT_TRUE(spinUntil([&] { return !requestsTo("DELETE", "/v1/shared/N/members/me").isEmpty(); }));
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    // The refusal with 403 is shown as the permission text, while the link, the waiting change and
    // the open screen all stay as they were.
    EXPECT_EQ(snacks->currentMessage(), QStringLiteral("You don't have permission to do that."));
    EXPECT_EQ(count("shared_links"), 1);
    EXPECT_EQ(count("shared_outbox"), 1);
    EXPECT_EQ(backs, 0);

    status = 200;
    pressWhenShown(QStringLiteral("sharingLeaveConfirm"));
    QCoreApplication::sendEvent(exit, &press);
    // The flow goes back once the leave has succeeded, and the local rows are checked only after
    // that.
    ASSERT_TRUE(spinUntil([&] { return backs == 1; }));
    EXPECT_EQ(count("shared_links"), 0);
    EXPECT_EQ(count("shared_outbox"), 0);
    // Leaving ends the sharing but keeps the notebook's content: all five pages remain.
    EXPECT_EQ(count("pages"), 5);
}

// Answers each text prompt that shows with the next text, as typed.
void answerPrompts(QStringList answers, int attemptsLeft = 4000)
{
    // Looks again every 2 ms by starting a new single-shot timer, so 4000 attempts give at least 8
    // seconds. It ends early once all answers are used, and the limit stops it when a prompt never
    // shows.
    QTimer::singleShot(2, [answers, attemptsLeft]() mutable {
        if (answers.isEmpty() || attemptsLeft <= 0)
            return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TextPromptDialog*>(top);
            if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool())
                continue;
            // An answered dialog may still be visible on the next pass; the mark keeps it from
            // taking the text meant for the next prompt.
            dialog->setProperty("answered", true);
            dialog->field()->setText(answers.takeFirst());
            dialog->continueButton()->click();
            // At most one prompt is answered per pass, since the click may close the dialog and
            // change the set of windows.
            break;
        }
        answerPrompts(answers, attemptsLeft - 1);
    });
}

// An id from the server is checked before anything is stored. One with path parts, one of 65
// letters and one that is a number must all end in the general error text, with no notebook and no
// link written.
TEST_F(SharingScreensTest, AJoinAnswerWithABadIdShowsTheServersTextAndStoresNothing)
{
    // These are pieces of JSON, quotes included, so that the last one can be a bare number instead
    // of a string.
    const std::string badIds[] = {R"("../x")", '"' + std::string(65, 'a') + '"', "7"};
    for (const std::string& id : badIds) {
        reply = [&](const HttpRequest&) {
            return jsonReply(R"({"id":)" + id + R"(,"title":"T","memberId":"m1","token":"t","role":"editor"})");
        };
        // Started before the await, which runs the event loop until the join has ended. The first
        // answer is the code and the second the name.
        answerPrompts({QStringLiteral("abcd-efgh"), QStringLiteral("Bo")});
        const std::optional<QString> joined = await(joinSharedNotebookByCode(&window, container.get()));
        EXPECT_FALSE(joined) << id;
        ASSERT_EQ(server.requests.size(), 1);
        // The typed code is sent in upper case. Taking the request out of the list leaves it
        // empty, so that the next round can again expect exactly one.
        EXPECT_EQ(server.requests.takeFirst().body, R"({"code":"ABCD-EFGH","name":"Bo"})");
        ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
        EXPECT_EQ(snacks->currentMessage(), QStringLiteral("Something went wrong. Try again later.")) << id;
        // Without clearing, the next round's wait would be satisfied by this round's message.
        snacks->clear();
        EXPECT_EQ(count("notebooks"), 0);
        EXPECT_EQ(count("shared_links"), 0);
    }
}

// The sheet is opened on p3 while the unseen comments are on p5 and on a page that has no row, so
// all three belong under the heading for other pages.
TEST_F(SharingScreensTest, CommentsSendNothingBlankAndListOtherPagesUnseenUnderTheirOwnHeading)
{
    addLink("editor");
    const auto addComment = [this](const char* id, const char* page, int at) {
        exec(QStringLiteral("INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, "
                            "created_at, seen) VALUES (?, 'N', ?, 'm2', 'Bo', 'look', ?, 0)"),
             {QString::fromLatin1(id), QString::fromLatin1(page), SqlValue(qint64(at))},
             {{QStringLiteral("shared_comments"), UpdateKind::insert}});
    };
    addComment("c5a", "p5", 10);
    addComment("c5b", "p5", 20);
    addComment("gone", "p-deleted", 30);
    QStringList wentTo;
    auto* sheet = new PageCommentsSheet(
        *container, QStringLiteral("N"), QStringLiteral("p3"), [&](const QString& page) { wentTo.append(page); },
        &window);
    sheet->show();
    // The sheet remembers which comments were new before it marks them seen. The database then has
    // no unseen ones left, yet the three dots counted below are still shown.
    ASSERT_TRUE(spinUntil([&] { return sheet->freshOnOtherPages().size() == 3; }));
    ASSERT_TRUE(spinUntil([&] { return count("shared_comments", "seen = 0") == 0; }));
    drainEvents();
    EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("commentsOtherPages")));
    QStringList subtitles;
    for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("commentRow")))
        subtitles.append(
            row->findChild<QLabel*>(QStringLiteral("commentSubtitle"))->text().section(QStringLiteral(" · "), 0, 0));
    // A comment on p5 starts with its page number. The one on the missing page has none to show,
    // so its subtitle starts with the author instead.
    EXPECT_EQ(subtitles, (QStringList{"Page 5", "Page 5", "Bo"}));
    // Only the two comments whose page exists can be jumped to.
    EXPECT_EQ(sheet->findChildren<QToolButton*>(QStringLiteral("commentGoToPage")).size(), 2);
    EXPECT_EQ(sheet->findChildren<QLabel*>(QStringLiteral("commentNewDot")).size(), 3);
    // The page the sheet was opened on has no comments itself, and says so although others are
    // listed.
    EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("commentsNone")));

    sheet->field()->setText(QStringLiteral("   "));
    sheet->send();
    drainEvents();
    // A blank text is not sent and also not wiped from the field.
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("   "));
    EXPECT_EQ(count("shared_outbox"), 0);

    sheet->field()->setText(QStringLiteral("  Nice page "));
    sheet->send();
    ASSERT_TRUE(spinUntil([&] { return count("shared_outbox", "entity = 'comment'") == 1; }));
    // Blanks at both ends are cut before storing. The comment is saved on the sheet's own page, a
    // matching outbox entry is queued, and the field is emptied.
    EXPECT_EQ(scalar("SELECT body FROM shared_comments WHERE page_id = 'p3'").toText(), QStringLiteral("Nice page"));
    EXPECT_TRUE(sheet->field()->text().isEmpty());
}

// Opens the sheet through the same function the app calls, so that its real size and focus are
// tested, and then closes it by keyboard.
TEST_F(SharingScreensTest, TheOpenedSheetShowsEveryCommentItHasRoomForAndWaitsInTheField)
{
    addLink("editor");
    for (int i = 0; i < 4; ++i)
        exec(QStringLiteral("INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, "
                            "created_at, seen) VALUES (?, 'N', 'p1', 'm2', 'Bo', 'A remark', ?, 1)"),
             {QStringLiteral("c%1").arg(i), SqlValue(qint64(i))},
             {{QStringLiteral("shared_comments"), UpdateKind::insert}});
    // The task ends only when the sheet closes, so it is kept here and not awaited before the
    // checks.
    auto opening = openPageComments(&window, container.get(), QStringLiteral("N"), QStringLiteral("p1"));
    PageCommentsSheet* sheet = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        sheet = window.findChild<PageCommentsSheet*>();
        return sheet && sheet->findChildren<QWidget*>(QStringLiteral("commentRow")).size() == 4;
    }));
    auto* list = sheet->findChild<QScrollArea*>();
    ASSERT_TRUE(list);
    // The list once collapsed to a strip of about one comment, the rest behind a scroll bar.
    ASSERT_TRUE(spinUntil([&] { return list->verticalScrollBar()->maximum() == 0; }));
    // Four rows at 40 pixels or more each, so the list must be higher than 160.
    EXPECT_GT(list->height(), 4 * 40);
    // The window's own focus: no window is active offscreen.
    EXPECT_EQ(window.focusWidget(), sheet->field());
    QTest::keyClick(sheet->field(), Qt::Key_Escape);
    // Escape pressed in the field closes the sheet, which lets the waiting task finish.
    ASSERT_TRUE(spinUntil([&] { return opening.isReady(); }));
}

TEST_F(SharingScreensTest, OnANarrowWindowTheInvitesStackWithTheirWholeTexts)
{
    addLink("editor");
    // Set before the screen is opened, because openScreen copies the window's size.
    window.resize(400, 800);
    SharingScreen* screen = openScreen();
    QPushButton* editor = nullptr;
    QPushButton* viewer = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        editor = screen->findChild<QPushButton*>(QStringLiteral("sharingInviteEditor"));
        viewer = screen->findChild<QPushButton*>(QStringLiteral("sharingInviteViewer"));
        return editor && viewer;
    }));
    // The buttons can exist before the layout has placed them, so pending events run before any
    // size is read.
    drainEvents();
    // A button at least as wide as its size hint shows its text uncut, and the larger y puts the
    // second invite below the first.
    EXPECT_GE(editor->width(), editor->sizeHint().width());
    EXPECT_GE(viewer->width(), viewer->sizeHint().width());
    EXPECT_GT(viewer->y(), editor->y());
}

// The three entries cover a known page, an entry without a name and with an unknown page id, and
// an entry without a page. The link is a viewer's, so reading the history does not need a right to
// edit.
TEST_F(SharingScreensTest, TheHistoryNamesKindsPagesAndTheMembersWhoLeft)
{
    addLink("viewer");
    reply = [](const HttpRequest&) {
        return jsonReply(R"({"items":[{"name":"Ada","pageId":"p2","kind":"stroke","at":1767225600000,"count":1},
            {"pageId":"zzz","kind":"page","at":1767225600000,"count":4},
            {"name":"Bo","kind":"title","at":1767225600000,"count":2}]})");
    };
    auto* screen = new SharedHistoryScreen(
        *container, QStringLiteral("N"), [] {}, &window);
    screen->show();
    const auto titles = [&] {
        QStringList found;
        for (QLabel* label : screen->findChildren<QLabel*>(QStringLiteral("historyTitle")))
            found.append(label->text());
        return found;
    };
    ASSERT_TRUE(spinUntil([&] { return titles().size() == 3; }));
    // An entry without a name is put down to someone who left, and the title change hides its
    // count of 2.
    EXPECT_EQ(titles(), (QStringList{"Ada · 1 stroke", "Someone who left · 4 page changes", "Bo · title changed"}));
    QStringList subtitles;
    for (QLabel* label : screen->findChildren<QLabel*>(QStringLiteral("historySubtitle")))
        subtitles.append(label->text());
    // Stops the test here if a label is missing, as the lines below read by index.
    ASSERT_EQ(subtitles.size(), 3);
    // The id p2 has index 1 in this device's pages, which is shown as page 2; the id "zzz" matches
    // none and reads as deleted.
    EXPECT_TRUE(subtitles[0].endsWith(QStringLiteral(" · page 2"))) << subtitles[0].toStdString();
    EXPECT_TRUE(subtitles[1].endsWith(QStringLiteral(" · deleted page")));
    // The separator stands only before a page part, so an entry without a page must not contain
    // it.
    EXPECT_FALSE(subtitles[2].contains(u'·'));
    // "at" is milliseconds, shown in local time.
    const DateTexts dates(*english());
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1767225600000);
    // The expected text is made from the same moment with the app's own formatter, so the check
    // holds in any time zone.
    EXPECT_EQ(subtitles[2], dates.formatMediumDate(at) + QStringLiteral(", ") + dates.formatTimeOfDay(at));
}

} // namespace
} // namespace brivane::testing
