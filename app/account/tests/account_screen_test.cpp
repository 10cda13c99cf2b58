/*
 * Drives the account screen, its dialogs and the settings tile against the fake server and checks
 * both what the user sees and what was sent. AccountScreenTest builds an AccountFixture with extra
 * overrides for Google sign-in, the temporary folder and the save dialog, and routes every request
 * through answer(). A typical test calls openSignedIn(), changes chosen or exportStatus, awaits
 * one flow, and then compares files, widgets and recorded requests. The settings tile tests build
 * what they need themselves.
 */
#include "app/account/account_screen.h"
#include "app/account/sign_in_form.h"
#include "app/account/tests/account_fixture.h"
#include "app/backup/export_file_service.h"
#include "app/core/temporary_directory.h"
#include "app/settings_page/settings_rows.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <nlohmann/json.hpp>

using namespace brivane;
using namespace brivane::testing;
using Json = nlohmann::ordered_json;
// What the fake server received; the platform's HttpRequest is what a client sends.
using ServedRequest = brivane::testing::HttpRequest;

namespace {

// Serves both as the stored session record and as the server's default reply. Device d1 is the
// current one; d2 has neither a name nor a current flag.
const QByteArray kAccount =
    R"({"session":"s-1","account":{"email":"ana@example.org","google":false,"password":true},)"
    R"("devices":[{"id":"d1","platform":"linux","addedAt":1,"seenAt":1700000000000,"current":true,"name":"Desk"},)"
    R"({"id":"d2","platform":"ios","addedAt":2,"seenAt":1700000001000}],"checked":5})";

// The null member is deliberate input: the saved file has to keep it, as the export test compares
// the whole text.
const QByteArray kExport = R"({"account":{"email":"ana@example.org"},"devices":[{"id":"d1"}],"planner":null})";

class AccountScreenTest : public ::testing::Test {
protected:
    explicit AccountScreenTest(std::vector<Override> extra = {}) { setUp(std::move(extra)); }

    // May be called again from a test body to replace the fixture with one built from other
    // overrides, because overrides are taken only when the container is constructed.
    void setUp(std::vector<Override> extra)
    {
        // A null service means Google sign-in is not offered, so no test here can open a browser.
        extra.push_back(googleSignInProvider.overrideWithValue(std::shared_ptr<GoogleSignInService>()));
        extra.push_back(temporaryDirectoryProvider.overrideWithValue(
            TemporaryDirectory([path = temporary.path()] { return path; })));
        extra.push_back(exportFileServiceProvider.overrideWithValue(
            std::static_pointer_cast<ExportFileService>(std::make_shared<DesktopExportFileService>(
                [this](QString name, QString type) -> QCoro::Task<std::optional<QString>> {
                    // Each question is logged as name, space, type, before the answer is given, so
                    // asked also counts dialogs that end up cancelled.
                    asked.append(name + u' ' + type);
                    const std::optional<QString> answer = chosen;
                    co_return answer;
                }))));
        // On a second call the new fixture is complete before the assignment destroys the old one.
        fixture = std::make_unique<AccountFixture>(std::move(extra));
        fixture->server.handler = [this](const ServedRequest& request) { return answer(request); };
    }

    // Stands in for the whole server: export follows exportStatus, delete is refused every time,
    // and other paths return the signed-in account.
    HttpResponse answer(const ServedRequest& request)
    {
        if (request.path() == u"/v1/account/export")
            return jsonReply(exportStatus, kExport);
        if (request.path() == u"/v1/account/delete")
            return jsonReply(401, R"({"error":{"status":"BAD_LOGIN"}})");
        return jsonReply(200, kAccount);
    }

    AccountScreen* openSignedIn()
    {
        // The record has to be stored before the screen is built, so that the screen finds a
        // session and goes to the details view.
        fixture->storeSignedInRecord(kAccount);
        auto* screen = new AccountScreen(*fixture->container, {}, &fixture->window);
        fixture->window.show();
        // An EXPECT, because ASSERT macros cannot be used in a function that returns a value.
        // After a timeout the caller still gets the screen, but details() is null.
        EXPECT_TRUE(spinUntil([&] { return screen->details() != nullptr; }));
        return screen;
    }

    // Matches files as well as folders, hidden ones included, so anything an export leaves under
    // its name prefix shows up.
    QStringList leftovers() const
    {
        return QDir(temporary.path()).entryList({QStringLiteral("brivane-account-*")}, QDir::AllEntries | QDir::Hidden);
    }

    QTemporaryDir temporary;
    QTemporaryDir saves;
    // The path the fake save dialog returns; empty stands for a cancelled dialog.
    std::optional<QString> chosen;
    QStringList asked;
    // Changes only the status of the export reply; its body stays kExport.
    int exportStatus = 200;
    // Declared last and so destroyed first, while the strings and folders its callbacks refer to
    // are still there.
    std::unique_ptr<AccountFixture> fixture;
};

} // namespace

// Follows one screen through signed out, signed in and signed out again without rebuilding it.
TEST_F(AccountScreenTest, TheFormWhileSignedOutAndTheAccountOnceSignedIn)
{
    auto* screen = new AccountScreen(*fixture->container, {}, &fixture->window);
    fixture->window.show();
    ASSERT_TRUE(spinUntil([&] { return screen->signInForm() != nullptr; }));
    // The refresh button exists from the start and is merely hidden, so the lookup result can be
    // used without a null check.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("account-refresh"))->isVisible());

    fixture->storeSignedInRecord(kAccount);
    await(fixture->client->storeAccountSession(Json::parse(kAccount.toStdString()), QStringLiteral("s-1")));
    // The screen was already open when the session arrived, so it has to switch views by itself.
    ASSERT_TRUE(spinUntil([&] { return screen->details() != nullptr; }));
    AccountDetails* details = screen->details();
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("account-refresh"))->isVisible());
    // The current device cannot be signed out from here; every other one can.
    QWidget* current = details->findChild<QWidget*>(QStringLiteral("account-device-d1"));
    QWidget* other = details->findChild<QWidget*>(QStringLiteral("account-device-d2"));
    // Stops here if either row is missing, since both pointers are dereferenced next.
    ASSERT_TRUE(current && other);
    EXPECT_FALSE(current->findChild<QWidget*>(QStringLiteral("account-device-release")));
    EXPECT_TRUE(other->findChild<QWidget*>(QStringLiteral("account-device-release")));
    // This test supplies no planner sync toggle, so the switch must be absent rather than
    // disabled.
    EXPECT_FALSE(details->findChild<QWidget*>(QStringLiteral("account-planner-sync")));

    await(fixture->client->signOutAccount());
    ASSERT_TRUE(spinUntil([&] { return screen->signInForm() != nullptr; }));
}

// Three exports in a row on one screen: saved, cancelled and failed. The later steps rely on
// mine.json from the first one still being there.
TEST_F(AccountScreenTest, ExportSavesTheServersObjectAndLeavesNoFolderBehind)
{
    AccountScreen* screen = openSignedIn();
    chosen = saves.filePath(QStringLiteral("mine.json"));
    await(exportAccountData(screen, fixture->container.get()));
    // Comparing the whole list also proves that the dialog was opened exactly once.
    EXPECT_EQ(asked, QStringList{QStringLiteral("brivane-account.json application/json")});
    QFile saved(*chosen);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file must be indented by two spaces and keep the server's key order, account, devices,
    // planner; ordered_json preserves that order on the expected side.
    EXPECT_EQ(saved.readAll().toStdString(), Json::parse(kExport.toStdString()).dump(2));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();

    // Cancelled: nothing anywhere.
    chosen.reset();
    asked.clear();
    await(exportAccountData(screen, fixture->container.get()));
    // The dialog did open; only its answer was empty.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(QDir(saves.path()).entryList(QDir::Files), QStringList{QStringLiteral("mine.json")});
    EXPECT_TRUE(leftovers().isEmpty());

    // The server gives nothing: no dialog, no folder.
    exportStatus = 500;
    asked.clear();
    // The 500 reply still carries a complete export body, so the status alone has to stop the
    // save.
    await(exportAccountData(screen, fixture->container.get()));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(AccountScreenTest, RenamingToBlanksOrTheSameNameSendsNothing)
{
    AccountScreen* screen = openSignedIn();
    AccountDevice device;
    device.id = QStringLiteral("d1");
    device.name = QStringLiteral("Desk");
    // Blanks and the same name send nothing; a new name (cut to 40 by the field) does.
    for (const QString& typed : {QStringLiteral("   "), QStringLiteral(" Desk "), QStringLiteral("Office")}) {
        // Started but not awaited yet: the flow cannot finish until the dialog it opens has been
        // answered below.
        auto flow = screen->details()->renameDeviceFlow(device);
        RenameDeviceDialog* dialog = nullptr;
        // Dialogs of earlier rounds may still be children of the window, so only a visible one
        // counts as this round's.
        ASSERT_TRUE(spinUntil([&] {
            for (RenameDeviceDialog* open : fixture->window.findChildren<RenameDeviceDialog*>())
                if (open->isVisible())
                    dialog = open;
            return dialog != nullptr;
        }));
        EXPECT_EQ(dialog->field()->maxLength(), 40);
        dialog->field()->setText(typed);
        dialog->findChild<QAbstractButton*>(QStringLiteral("dialogSave"))->click();
        // Once the flow has finished, any request it makes has been recorded.
        await(std::move(flow));
        drainEvents();
    }
    // Three rounds leave one request: the blanks trim to nothing, " Desk " trims to the current
    // name, and only "Office" is a change.
    ASSERT_EQ(fixture->requestsTo("/v1/account/devices/name"), 1);
    for (const ServedRequest& request : fixture->server.requests) {
        if (request.path() == u"/v1/account/devices/name") {
            EXPECT_EQ(Json::parse(request.body.toStdString())["name"], "Office");
        }
    }
}

// Every delete is answered with 401 BAD_LOGIN, so this covers the refusal and the two request
// bodies, not a completed deletion.
TEST_F(AccountScreenTest, AWrongPasswordKeepsTheDeleteDialogOpenWithItsOwnText)
{
    openSignedIn();
    // The flag says whether the account has a password, and with it whether the dialog has the
    // password field.
    auto* dialog = new DeleteAccountDialog(*fixture->container, true, &fixture->window);
    dialog->show();
    dialog->findChild<QLineEdit*>(QStringLiteral("account-delete-password"))->setText(QStringLiteral("nope"));
    // Awaited directly instead of clicking a button, so the reply has been handled before the
    // checks begin.
    await(dialog->deleteNow());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->busy());
    EXPECT_EQ(dialog->message(), appTextsOf(&fixture->window).accountWrongPassword());
    EXPECT_EQ(Json::parse(fixture->server.requests.last().body.toStdString())["password"], "nope");
    dialog->reject();

    // Without a password there is no field and the request carries nothing.
    auto* google = new DeleteAccountDialog(*fixture->container, false, &fixture->window);
    EXPECT_FALSE(google->findChild<QLineEdit*>(QStringLiteral("account-delete-password")));
    google->show();
    await(google->deleteNow());
    // An empty object is still sent as a body, without even an empty password member.
    EXPECT_EQ(fixture->server.requests.last().body, QByteArray("{}"));
    google->reject();
}

TEST_F(AccountScreenTest, ThePlannerSyncSwitchShowsAndChangesTheChoice)
{
    // Starts empty so that "never called" differs from "called with false"; an empty optional does
    // not compare equal to false.
    auto choice = std::make_shared<std::optional<bool>>();
    // Replaces the fixture the constructor made, as the toggle has to be among the overrides when
    // the container is built. Nothing may hold pointers into the old fixture at this point.
    setUp({plannerSyncToggleProvider.overrideWithValue(
        std::optional<PlannerSyncToggle>(PlannerSyncToggle{true, [choice](bool on) { *choice = on; }}))});
    AccountScreen* screen = openSignedIn();
    auto* sync = screen->details()->findChild<QAbstractButton*>(QStringLiteral("account-planner-sync"));
    ASSERT_TRUE(sync);
    EXPECT_TRUE(sync->isChecked());
    // The toggle starts as true, so one click must report false.
    sync->click();
    EXPECT_EQ(*choice, false);
}

TEST(AccountSettingsTileTest, TakesNoSpaceWithoutAServer)
{
    ProviderContainer container({accountClientProvider.overrideWithValue(
        std::static_pointer_cast<AccountService>(std::make_shared<DisabledAccountClient>()))});
    QWidget window;
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(u"en")));
    auto* tile = new AccountSettingsTile(container, &window);
    window.show();
    // The window is already shown, so the tile is invisible through its own doing and not because
    // of its parent.
    EXPECT_FALSE(tile->isVisible());
    EXPECT_EQ(tile->objectName(), QStringLiteral("settings-account"));
}

TEST(AccountSettingsTileTest, ShowsTheEmailOnceSignedIn)
{
    AccountFixture fixture;
    fixture.server.handler = [](const ServedRequest&) { return jsonReply(200, kAccount); };
    fixture.storeSignedInRecord(kAccount);
    auto* tile = new AccountSettingsTile(*fixture.container, &fixture.window);
    fixture.window.show();
    // The inner tile can be null at first, hence the check before its title is read.
    ASSERT_TRUE(spinUntil([&] { return tile->tile() && tile->tile()->title() == u"ana@example.org"; }));
    EXPECT_TRUE(tile->isVisible());
}

// The fixture's window has English texts and the new parent Italian ones, so the title reveals
// where the screen took its language from.
TEST_F(AccountScreenTest, AScreenBuiltBeforeItIsPlacedTakesTheWindowsLanguage)
{
    // The router builds pages before they go into the window.
    auto* screen = new AccountScreen(*fixture->container, {});
    QWidget italian;
    installAppTexts(&italian, std::shared_ptr<const AppLocalizations>(lookupAppTexts(u"it")));
    screen->setParent(&italian);
    italian.show();
    ASSERT_TRUE(spinUntil([&] { return screen->signInForm() != nullptr; }));
    auto* title = screen->signInForm()->findChild<QLabel*>(QStringLiteral("account-step-title"));
    EXPECT_EQ(title->text(), lookupAppTexts(u"it")->accountSignInTitle());
    // Deleting a child removes it from its parent, so italian does not delete it a second time.
    delete screen;
}
