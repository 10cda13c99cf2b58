/*
 * Drives the account sign-in form through its widgets against a fake server and checks what the
 * form shows, which requests leave it and which step it ends on. The fixture holds the container,
 * the window, the server whose handler a test sets before it clicks, and the stored preferences
 * and error labels. Replies come in through the event loop, so a test triggers an action, spins
 * until a condition holds and then reads the form. Widgets are found by object name, so those
 * names are part of what the tests rely on. The last two tests cover the text lookups and Google
 * sign-in with a service released by hand.
 */
#include "app/account/sign_in_form.h"
#include "app/account/tests/account_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <nlohmann/json.hpp>

using namespace brivane;
using namespace brivane::testing;
using Json = nlohmann::ordered_json;
// What the fake server received; the platform's HttpRequest is what a client sends.
using ServedRequest = brivane::testing::HttpRequest;

namespace {

// Reply to a successful sign-in, shared by the device-limit and Google tests: a session, the
// account and one device marked as current.
const QByteArray kSignedInReply =
    R"({"session":"s-1","account":{"email":"ana@example.org","google":false,"password":true},)"
    R"("devices":[{"id":"d9","platform":"linux","addedAt":1,"seenAt":1700000000000,"current":true}]})";

// GoogleTest builds a new object of this class for each test, so no step, text or recorded request
// carries over from one test to the next.
class SignInFormTest : public ::testing::Test {
protected:
    SignInFormTest()
    {
        form = new SignInForm(*fixture.container, &fixture.window);
        // Qt reports a child as visible only while its ancestors are shown, so the isVisible()
        // checks need the window shown first.
        fixture.window.show();
    }

    // Searches all levels below the form. Both name and type must match, otherwise the result is
    // null: a label needs child<QLabel>, since the default finds line edits only.
    template <class T = QLineEdit>
    T* child(const char* name) const
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    // Expected messages are taken from the form's own texts, so the comparisons do not depend on
    // the wording.
    const AppLocalizations& texts() const { return appTextsOf(form); }

    // The null pointer stands for a missing Google service, which keeps the Google button hidden
    // in these tests.
    AccountFixture fixture{{googleSignInProvider.overrideWithValue(std::shared_ptr<GoogleSignInService>())}};
    SignInForm* form;
};

} // namespace

TEST_F(SignInFormTest, AnEmailOfSpacesIsToldAndNothingIsSent)
{
    for (const SignInStep step : {SignInStep::signIn, SignInStep::register_, SignInStep::forgot}) {
        form->setSignInStep(step);
        child("account-email")->setText(QStringLiteral("   "));
        // The password is filled in so that the email of spaces is the only thing to object to.
        child("account-password")->setText(QStringLiteral("secret-123"));
        child<QPushButton>("account-submit")->click();
        EXPECT_EQ(form->message(), texts().accountSignInEmailInvalid()) << signInStepName(step).toStdString();
        EXPECT_TRUE(child<QLabel>("account-error")->isVisible());
    }
    // Gives a request that was started by mistake the time to reach the server; without this the
    // list could be empty merely because nothing had been delivered yet.
    drainEvents();
    EXPECT_TRUE(fixture.server.requests.isEmpty());
}

TEST_F(SignInFormTest, EnterInTheCodeSubmitsWhenVerifyingButNotWhenResetting)
{
    // Every request is refused, so the verify call has to end in a message and not in a change of
    // step.
    fixture.server.handler = [](const ServedRequest&) { return jsonReply(400, R"({"error":{"status":"BAD_CODE"}})"); };
    // The surrounding spaces are deliberate: the request body below must carry the trimmed
    // address.
    child("account-email")->setText(QStringLiteral(" ana@example.org "));

    form->setSignInStep(SignInStep::reset);
    QLineEdit* code = child("account-code");
    QTest::keyClicks(code, QStringLiteral("1234567"));
    // Seven digits are typed and six stay, so the seventh is dropped by the field itself.
    EXPECT_EQ(code->text(), QStringLiteral("123456"));
    // The reset step also has a password to fill in, so Enter in the code must not send anything
    // yet.
    QTest::keyClick(code, Qt::Key_Return);
    drainEvents();
    EXPECT_TRUE(fixture.server.requests.isEmpty());
    EXPECT_FALSE(form->busy());

    form->setSignInStep(SignInStep::verify);
    // Changing the step empties the code, so the 123456 typed for the reset cannot end up in the
    // verify request.
    EXPECT_TRUE(code->text().isEmpty());
    QTest::keyClicks(code, QStringLiteral("654321"));
    QTest::keyClick(code, Qt::Key_Return);
    // Both conditions are needed: the request is counted when the server gets it, while the
    // message and step are settled only once the form is no longer busy.
    ASSERT_TRUE(spinUntil([&] { return fixture.requestsTo("/v1/account/verify") == 1 && !form->busy(); }));
    const Json body = Json::parse(fixture.server.requests.last().body.toStdString());
    EXPECT_EQ(body["email"], "ana@example.org");
    EXPECT_EQ(body["code"], "654321");
    EXPECT_EQ(form->message(), texts().accountCodeWrongOrExpired());
    EXPECT_EQ(form->step(), SignInStep::verify);
}

TEST_F(SignInFormTest, ADeviceLimitLetsTheStudentPickADeviceToReplace)
{
    fixture.server.handler = [](const ServedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
        // The body decides the answer: the first login has no "replace" and gets the 409 with two
        // devices, the second one names a device and is signed in.
        if (!body.contains("replace"))
            return jsonReply(409,
                             R"({"error":{"status":"DEVICE_LIMIT","devices":[)"
                             R"({"id":"d1","platform":"windows","addedAt":1,"seenAt":1700000000000},)"
                             R"({"id":"d2","platform":"macos","addedAt":2,"seenAt":1700000001000,"name":"Mac"}]}})");
        return jsonReply(200, kSignedInReply);
    };
    child("account-email")->setText(QStringLiteral("ana@example.org"));
    child("account-password")->setText(QStringLiteral("secret-123"));
    child<QPushButton>("account-submit")->click();

    DeviceLimitDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // Looked up again on each turn because the dialog does not exist until the 409 has been
        // handled.
        dialog = fixture.window.findChild<DeviceLimitDialog*>();
        return dialog && dialog->isVisible();
    }));
    // The form waits for the choice without being busy.
    EXPECT_FALSE(form->busy());
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("account-limit-device-d1")));
    // Asserted, unlike d1, because the next line dereferences this button.
    ASSERT_TRUE(dialog->findChild<QAbstractButton*>(QStringLiteral("account-limit-device-d2")));
    dialog->findChild<QAbstractButton*>(QStringLiteral("account-limit-device-d2"))->click();

    // Choosing d2 makes the form repeat the login by itself, which brings the count from 1 to 2
    // without another press of submit.
    ASSERT_TRUE(spinUntil([&] { return fixture.requestsTo("/v1/account/login") == 2 && !form->busy(); }));
    const Json second = Json::parse(fixture.server.requests.last().body.toStdString());
    EXPECT_EQ(second["replace"], "d2");
    EXPECT_EQ(second["email"], "ana@example.org");
    EXPECT_EQ(form->message(), std::nullopt);
    // Polled because the session may still be on its way to the preferences when the form stops
    // being busy.
    ASSERT_TRUE(spinUntil([&] {
        return await(fixture.preferences->readPreference(QString::fromLatin1(kAccountSessionKey))).has_value();
    }));
}

TEST_F(SignInFormTest, CancellingTheDeviceChoiceLeavesTheFormAsItWas)
{
    fixture.server.handler = [](const ServedRequest&) {
        // There is no "status" in this error: the 409 with its device list is enough to open the
        // dialog.
        return jsonReply(409,
                         R"({"error":{"devices":[{"id":"d1","platform":"ios","addedAt":1,"seenAt":1700000000000}]}})");
    };
    child("account-email")->setText(QStringLiteral("ana@example.org"));
    child<QPushButton>("account-submit")->click();
    DeviceLimitDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        dialog = fixture.window.findChild<DeviceLimitDialog*>();
        return dialog && dialog->isVisible();
    }));
    dialog->reject();
    ASSERT_TRUE(spinUntil([&] { return !form->busy(); }));
    // A second login sent after the cancel would arrive here and raise the count checked next.
    drainEvents();
    EXPECT_EQ(fixture.requestsTo("/v1/account/login"), 1);
    EXPECT_EQ(form->message(), std::nullopt);
    EXPECT_EQ(form->step(), SignInStep::signIn);
}

TEST_F(SignInFormTest, AnErrorThrownByAnActionIsReportedWithTheStepAndToldPlainly)
{
    // Not UTF-8: the client throws rather than answering with a failure.
    fixture.server.handler = [](const ServedRequest&) { return jsonReply(200, QByteArray("{\"x\":\"\xff\xfe\"}")); };
    form->setSignInStep(SignInStep::register_);
    child("account-email")->setText(QStringLiteral("ana@example.org"));
    child("account-password")->setText(QStringLiteral("secret-123"));
    child<QPushButton>("account-submit")->click();
    ASSERT_TRUE(spinUntil([&] { return !fixture.reporter->labels->isEmpty() && !form->busy(); }));
    // The label carries the step in which the action failed, here the register step.
    EXPECT_EQ(*fixture.reporter->labels, QStringList{QStringLiteral("account_register")});
    EXPECT_EQ(form->message(), texts().accountNotPossibleNow());
    EXPECT_EQ(form->step(), SignInStep::register_);
    // The form must be usable again after the error, so that the user can simply retry.
    EXPECT_TRUE(child<QPushButton>("account-submit")->isEnabled());
}

TEST_F(SignInFormTest, NotVerifiedSendsANewCodeAndMovesToTheCodeStep)
{
    fixture.server.handler = [](const ServedRequest& request) {
        // Only the login is refused. Other paths, including the resend the form makes on its own,
        // succeed with an empty object.
        if (request.path() == u"/v1/account/login")
            return jsonReply(403, R"({"error":{"status":"NOT_VERIFIED"}})");
        return jsonReply(200, "{}");
    };
    child("account-email")->setText(QStringLiteral("ana@example.org"));
    child("account-password")->setText(QStringLiteral("secret-123"));
    // Enter in the password field has to submit just as the button does.
    QTest::keyClick(child("account-password"), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return form->step() == SignInStep::verify && !form->busy(); }));
    EXPECT_EQ(fixture.requestsTo("/v1/account/resend"), 1);
    EXPECT_EQ(form->message(), texts().accountEmailNotConfirmed());
    // The password stays for the verify call; the code field starts empty.
    EXPECT_EQ(child("account-password")->text(), QStringLiteral("secret-123"));
    EXPECT_FALSE(child("account-email")->isVisible());
    EXPECT_TRUE(child("account-code")->isVisible());
}

TEST_F(SignInFormTest, TheStepsShowTheirFieldsAndTheSwitchClearsWhatBelongsToTheOldOne)
{
    // One row per step, with the fields expected to be visible; legal stands for the terms. The
    // reset row, for example, wants the code and password but neither email nor terms.
    const struct {
        SignInStep step;
        bool email, code, password, legal;
    } steps[] = {
        {SignInStep::signIn, true, false, true, true},   {SignInStep::register_, true, false, true, true},
        {SignInStep::verify, false, true, false, false}, {SignInStep::forgot, true, false, false, false},
        {SignInStep::reset, false, true, true, false},
    };
    // The form is not rebuilt between rows, so each step is entered from the one in the row above,
    // for example reset from forgot.
    for (const auto& s : steps) {
        // Filled in again before each switch, so that every row shows whether its own step clears
        // the password.
        child("account-password")->setText(QStringLiteral("kept"));
        form->setSignInStep(s.step);
        const std::string name = signInStepName(s.step).toStdString();
        EXPECT_EQ(child("account-email")->isVisible(), s.email) << name;
        EXPECT_EQ(child("account-code")->isVisible(), s.code) << name;
        EXPECT_EQ(child("account-password")->isVisible(), s.password) << name;
        EXPECT_EQ(child<QWidget>("account-terms")->isVisible(), s.legal) << name;
        // No Google without a service.
        EXPECT_FALSE(child<QWidget>("account-google")->isVisible()) << name;
        // Only reset drops the text, since it asks for a new password. Verify and forgot merely
        // hide the field and must still hold "kept".
        EXPECT_EQ(child("account-password")->text().isEmpty(), s.step == SignInStep::reset) << name;
    }
}

TEST(SignInTextsTest, PlatformLabelsAndFailureMessages)
{
    const std::unique_ptr<AppLocalizations> texts = lookupAppTexts(u"en");
    EXPECT_EQ(accountPlatformLabel(*texts, "android"), texts->accountPlatformAndroid());
    EXPECT_EQ(accountPlatformLabel(*texts, "ios"), texts->accountPlatformApple());
    EXPECT_EQ(accountPlatformLabel(*texts, "windows"), texts->accountPlatformWindows());
    EXPECT_EQ(accountPlatformLabel(*texts, "macos"), texts->accountPlatformMac());
    // An unknown platform falls back to the Linux label.
    EXPECT_EQ(accountPlatformLabel(*texts, "haiku"), texts->accountPlatformLinux());
    QSet<QString> messages;
    for (const AccountFailure failure :
         {AccountFailure::badLogin, AccountFailure::notVerified, AccountFailure::badCode, AccountFailure::weakPassword,
          AccountFailure::tooManyAttempts, AccountFailure::invalidEmail, AccountFailure::unavailable,
          AccountFailure::offline})
        messages.insert(signInErrorText(*texts, failure));
    // The set merges equal texts, so two failures sharing one message would give 7 here.
    EXPECT_EQ(messages.size(), 8);
}

namespace {

// Google sign-in that the test finishes by hand, as the browser would.
class HeldGoogleSignIn final : public GoogleSignInService {
public:
    // A QCoro task runs at once up to its first suspension, so calls has gone up by the time the
    // click returns. The answer is read only after release fires and must therefore be set before
    // the trigger.
    QCoro::Task<std::optional<GoogleAuthCode>> signIn() override
    {
        ++calls;
        co_await qCoro(&release, &QAction::triggered);
        co_return answer;
    }
    bool waitsForBrowser() const override { return true; }

    QAction release; // triggered: the browser coming back
    std::optional<GoogleAuthCode> answer;
    int calls = 0;
};

} // namespace

TEST(SignInFormGoogleTest, TheButtonWaitsForTheBrowserThenHandsTheCodeToTheServer)
{
    auto google = std::make_shared<HeldGoogleSignIn>();
    // A fixture of its own, because SignInFormTest overrides the service with null.
    AccountFixture fixture(
        {googleSignInProvider.overrideWithValue(std::static_pointer_cast<GoogleSignInService>(google))});
    fixture.server.handler = [](const ServedRequest&) { return jsonReply(200, kSignedInReply); };
    auto* form = new SignInForm(*fixture.container, &fixture.window);
    fixture.window.show();
    auto* button = form->findChild<QPushButton*>(QStringLiteral("account-google"));
    auto* hint = form->findChild<QLabel*>(QStringLiteral("account-google-waiting"));
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_FALSE(hint->isVisible());

    button->click();
    // Checked without spinning: the waiting state has to be in place as soon as click() returns.
    EXPECT_TRUE(form->waitingForBrowser());
    EXPECT_TRUE(hint->isVisible());
    // A disabled button ignores click(), so the second press below calls the form's method
    // directly to reach its own guard.
    EXPECT_FALSE(button->isEnabled());
    // A second press while the browser is open starts nothing.
    form->signInWithGoogleButton();
    EXPECT_EQ(google->calls, 1);

    google->answer =
        GoogleAuthCode{QStringLiteral("c-1"), QStringLiteral("v-1"), QStringLiteral("http://127.0.0.1:5/")};
    google->release.trigger();
    ASSERT_TRUE(spinUntil([&] { return fixture.requestsTo("/v1/account/google/desktop") == 1 && !form->busy(); }));
    EXPECT_FALSE(form->waitingForBrowser());
    EXPECT_FALSE(hint->isVisible());
    const Json body = Json::parse(fixture.server.requests.last().body.toStdString());
    EXPECT_EQ(body["code"], "c-1");
    EXPECT_EQ(body["verifier"], "v-1");
    EXPECT_EQ(body["redirectUri"], "http://127.0.0.1:5/");
    EXPECT_EQ(form->message(), std::nullopt);

    // The browser not opened, the user refusing or the time running out: nothing more, no message.
    google->answer.reset();
    button->click();
    google->release.trigger();
    ASSERT_TRUE(spinUntil([&] { return !form->busy(); }));
    // Still the one request from the first round: without a code there is nothing to hand to the
    // server.
    EXPECT_EQ(fixture.requestsTo("/v1/account/google/desktop"), 1);
    EXPECT_EQ(form->message(), std::nullopt);
}
