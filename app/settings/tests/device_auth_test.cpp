// The desktop's device authentication. The PAM cases run against pam_wrapper's pam_matrix with
// a password file of the test's own, never the computer's real password: without the wrapper
// preloaded they are skipped.

#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/pam_device_authenticator.h"
#include "platform/async/task_chain.h"
#include "platform/testing/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace brivane {
namespace {

using testing::spinUntil;

// Runs authenticate() while the test works the dialog; the result lands once it ends.
struct Prompt {
    // Empty for as long as the prompt is open, which lets a test tell "still asking" from any
    // answer.
    std::optional<DeviceAuthResult> result;

    void start(DeviceAuthenticator& authenticator, QString reason = QStringLiteral("Unlock your recordings"))
    {
        runDetached(run(authenticator, std::move(reason)));
    }
    // The coroutine writes into this object and uses the authenticator by reference, so both must
    // live until the result is there. The tests wait for it before they leave the scope. The
    // reason is taken by value because the caller's string may be gone by then.
    QCoro::Task<> run(DeviceAuthenticator& authenticator, QString reason)
    {
        result = co_await authenticator.authenticate(std::move(reason));
    }
};

// Runs the event loop until a dialog under the window is visible. Hidden ones are passed over, so
// a finished dialog that is not yet deleted is not mistaken for the new one. Gives null when none
// appears in time, so callers assert on the result before using it.
DeviceUnlockDialog* openDialog(QWidget& window)
{
    DeviceUnlockDialog* shown = nullptr;
    spinUntil([&] {
        for (DeviceUnlockDialog* dialog : window.findChildren<DeviceUnlockDialog*>())
            if (dialog->isVisible())
                shown = dialog;
        return shown != nullptr;
    });
    return shown;
}

// Enters the password and clicks the button, without waiting for the check. A failed assertion
// here leaves only this helper; the calling test goes on.
void typeAndUnlock(DeviceUnlockDialog* dialog, const QString& password)
{
    // QTest types ASCII keys only; other characters arrive as the input method would put them.
    bool ascii = true;
    // One character outside ASCII switches the whole text to insert: "secret" is typed key by key,
    // while "pässword" goes in at once because ä is 0xE4, above the 0x7F limit.
    for (QChar c : password)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(dialog->passwordField(), password);
    else
        dialog->passwordField()->insert(password);
    ASSERT_TRUE(dialog->unlockButton()->isEnabled());
    dialog->unlockButton()->click();
}

// Gives each test a shown top-level window for the dialog to open in; this base needs no PAM.
class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(900, 700);
        window.show();
    }
    // The getter captures the fixture and hands out the address of its window, so it must not be
    // called after the test has ended.
    PamDeviceAuthenticator::WindowGetter getter()
    {
        return [this] { return &window; };
    }
    QWidget window;
};

// The PAM stack with the service "brivane", whose pam_matrix reads the test's own password file.
class PamUnlock : public Window {
protected:
    // The base set-up comes first so that the window exists in any case. GoogleTest runs TearDown
    // even after a skip; passdb is still empty then, and removing an empty name does nothing.
    void SetUp() override
    {
        Window::SetUp();
        if (qEnvironmentVariable("PAM_WRAPPER") != u"1" || qEnvironmentVariableIsEmpty("BRIVANE_PAM_PASSDB"))
            GTEST_SKIP() << "needs pam_wrapper preloaded (the CTest run sets it up)";
        // The service "brivane" (written by the build) checks with pam_matrix against this file.
        passdb = qEnvironmentVariable("BRIVANE_PAM_PASSDB");
        ASSERT_TRUE(
            QFile::exists(QDir(qEnvironmentVariable("PAM_WRAPPER_SERVICE_DIR")).filePath(QStringLiteral("brivane"))));
        // The password row must carry the same login that the authenticator will pass to PAM, so
        // it is asked of the plug-in and not fixed in the test.
        login = plugin->loginName();
        ASSERT_FALSE(login.isEmpty());
        writePassdb();
    }
    void TearDown() override { QFile::remove(passdb); }
    // Writes the single row login:password:service. For a login "anna" that is
    // "anna:secret:brivane", so "secret" is the one password accepted. Truncating removes whatever
    // an earlier run left behind.
    void writePassdb()
    {
        QFile file(passdb);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((login + QStringLiteral(":secret:brivane\n")).toLocal8Bit());
    }

    std::shared_ptr<PamLocalAuthenticator> plugin = std::make_shared<PamLocalAuthenticator>();
    QString passdb;
    QString login;
};

TEST_F(PamUnlock, TheRightPasswordUnlocks)
{
    PamDeviceAuthenticator authenticator(plugin, getter());
    EXPECT_TRUE(authenticator.canAuthenticate());
    Prompt prompt;
    prompt.start(authenticator);
    DeviceUnlockDialog* dialog = openDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), u"Unlock your recordings");
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog->unlockButton()->isEnabled()) << "nothing typed yet";
    typeAndUnlock(dialog, QStringLiteral("secret"));
    // The answer arrives through the event loop, so the test has to spin and cannot read the
    // result right after the click.
    ASSERT_TRUE(spinUntil([&] { return prompt.result.has_value(); }));
    EXPECT_EQ(*prompt.result, DeviceAuthResult::ok);
}

TEST_F(PamUnlock, AWrongPasswordCanBeTypedAgainOrCancelled)
{
    PamDeviceAuthenticator authenticator(plugin, getter());
    Prompt prompt;
    prompt.start(authenticator);
    // A QPointer turns null when the dialog is deleted, so the wait and the assertion below can
    // notice a dialog that closed by mistake instead of reading freed memory.
    QPointer<DeviceUnlockDialog> dialog = openDialog(window);
    ASSERT_NE(dialog, nullptr);
    typeAndUnlock(dialog, QStringLiteral("nope"));
    ASSERT_TRUE(spinUntil([&] { return dialog && !dialog->checking(); }));
    ASSERT_TRUE(dialog) << "a wrong password keeps the dialog open";
    EXPECT_TRUE(dialog->errorLabel()->isVisible());
    EXPECT_EQ(dialog->errorLabel()->text(), u"Wrong password.");
    // The rejected text is cleared, so the next try starts from an empty field.
    EXPECT_TRUE(dialog->passwordField()->text().isEmpty());
    EXPECT_FALSE(prompt.result.has_value());

    // Typing again hides the note; Cancel ends the prompt as cancelled.
    QTest::keyClicks(dialog->passwordField(), QStringLiteral("s"));
    EXPECT_FALSE(dialog->errorLabel()->isVisible());
    dialog->findChild<QAbstractButton*>(QStringLiteral("dialogCancel"))->click();
    ASSERT_TRUE(spinUntil([&] { return prompt.result.has_value(); }));
    EXPECT_EQ(*prompt.result, DeviceAuthResult::cancelled);
}

TEST_F(PamUnlock, AStackThatCannotReadTheCredentialsIsUnavailable)
{
    // Removes the file that SetUp has just written. The password typed below is the right one, so
    // the answer must come from the unreadable file and not from a mismatch.
    QFile::remove(passdb);
    PamDeviceAuthenticator authenticator(plugin, getter());
    Prompt prompt;
    prompt.start(authenticator);
    DeviceUnlockDialog* dialog = openDialog(window);
    ASSERT_NE(dialog, nullptr);
    typeAndUnlock(dialog, QStringLiteral("secret"));
    ASSERT_TRUE(spinUntil([&] { return prompt.result.has_value(); }));
    EXPECT_EQ(*prompt.result, DeviceAuthResult::unavailable);
}

// The check's outcomes without PAM: what each means for the prompt.
class FakeLocalAuthenticator : public LocalAuthenticator {
public:
    QString loginName() const override { return login; }
    // Records what it was given and returns a future that is already finished. The future shares
    // its state with the promise, so it stays valid after the local promise is gone.
    QFuture<LocalAuthOutcome> authenticate(QString user, QByteArray password) override
    {
        seenLogin = user;
        seenPassword = password;
        QPromise<LocalAuthOutcome> promise;
        promise.start();
        promise.addResult(outcome);
        promise.finish();
        return promise.future();
    }
    QString login = QStringLiteral("anna");
    LocalAuthOutcome outcome = LocalAuthOutcome::success;
    QString seenLogin;
    QByteArray seenPassword;
};

// The table covers the outcomes that close the dialog. A wrong password is not among them, because
// it keeps the dialog open for another try.
TEST_F(Window, EachOutcomeOfTheCheckEndsThePromptAsTheStudentExpects)
{
    const struct {
        LocalAuthOutcome outcome;
        DeviceAuthResult expected;
    } cases[] = {
        {LocalAuthOutcome::success, DeviceAuthResult::ok},
        {LocalAuthOutcome::tooManyTries, DeviceAuthResult::cancelled},
        {LocalAuthOutcome::failed, DeviceAuthResult::cancelled},
        {LocalAuthOutcome::unavailable, DeviceAuthResult::unavailable},
    };
    for (const auto& c : cases) {
        // A new fake for each case keeps the recorded login and password of one case from
        // satisfying the checks of the next.
        auto plugin = std::make_shared<FakeLocalAuthenticator>();
        plugin->outcome = c.outcome;
        PamDeviceAuthenticator authenticator(plugin, getter());
        Prompt prompt;
        prompt.start(authenticator);
        DeviceUnlockDialog* dialog = openDialog(window);
        ASSERT_NE(dialog, nullptr);
        typeAndUnlock(dialog, QStringLiteral("pässword"));
        ASSERT_TRUE(spinUntil([&] { return prompt.result.has_value(); })) << int(c.outcome);
        EXPECT_EQ(*prompt.result, c.expected) << int(c.outcome);
        EXPECT_EQ(plugin->seenLogin, u"anna");
        // The ä takes two bytes in UTF-8, so the eight typed characters must arrive as nine bytes.
        EXPECT_EQ(plugin->seenPassword, QStringLiteral("pässword").toUtf8()) << "typed bytes as UTF-8";
        // Delivers pending deleteLater requests at once, so the lookup below finds nothing if the
        // dialog was scheduled for deletion, and the next case starts with a clean window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.findChild<DeviceUnlockDialog*>(), nullptr) << "the finished dialog goes";
    }
}

TEST_F(Window, ClosingTheDialogCancels)
{
    auto plugin = std::make_shared<FakeLocalAuthenticator>();
    PamDeviceAuthenticator authenticator(plugin, getter());
    Prompt prompt;
    prompt.start(authenticator);
    DeviceUnlockDialog* dialog = openDialog(window);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return prompt.result.has_value(); }));
    EXPECT_EQ(*prompt.result, DeviceAuthResult::cancelled);
    // The fake sets seenLogin only when authenticate is called, so an empty value proves that
    // Escape never reached the check.
    EXPECT_TRUE(plugin->seenLogin.isEmpty()) << "nothing was checked";
}

// A missing plug-in or login already shows in canAuthenticate. A missing window does not: that
// case still reports true, and only the attempt itself ends as unavailable.
TEST_F(Window, WithoutPlugInLoginOrWindowNoPromptIsShown)
{
    auto nameless = std::make_shared<FakeLocalAuthenticator>();
    nameless->login.clear();
    const struct {
        const char* what;
        std::shared_ptr<LocalAuthenticator> plugin;
        bool withWindow;
        bool canAuthenticate;
    } cases[] = {
        {"no plug-in", nullptr, true, false},
        {"no login", nameless, true, false},
        {"no window", std::make_shared<FakeLocalAuthenticator>(), false, true},
    };
    for (const auto& c : cases) {
        PamDeviceAuthenticator authenticator(
            c.plugin, c.withWindow ? getter() : [] { return (QWidget*)nullptr; });
        EXPECT_EQ(authenticator.canAuthenticate(), c.canAuthenticate) << c.what;
        Prompt prompt;
        prompt.start(authenticator);
        // There is no spinning here on purpose: the result must be set before start returns, which
        // rules out any wait for a dialog.
        ASSERT_TRUE(prompt.result.has_value()) << c.what << ": answered without a prompt";
        EXPECT_EQ(*prompt.result, DeviceAuthResult::unavailable) << c.what;
        EXPECT_EQ(window.findChild<DeviceUnlockDialog*>(), nullptr) << c.what;
    }
    EXPECT_FALSE(UnavailableDeviceAuthenticator().canAuthenticate());
}

TEST_F(Window, TheDialogSpeaksTheAppLanguageAndDrawsItsCard)
{
    // The Italian texts go onto the window before the prompt opens, so the dialog created under it
    // finds them.
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("it"))));
    auto plugin = std::make_shared<FakeLocalAuthenticator>();
    // This outcome leaves the dialog open after the check, so its error note, button texts and
    // drawing can all be examined.
    plugin->outcome = LocalAuthOutcome::wrongPassword;
    PamDeviceAuthenticator authenticator(plugin, getter());
    Prompt prompt;
    prompt.start(authenticator, QStringLiteral("Sblocca le tue registrazioni"));
    DeviceUnlockDialog* dialog = openDialog(window);
    ASSERT_NE(dialog, nullptr);
    typeAndUnlock(dialog, QStringLiteral("nope"));
    ASSERT_TRUE(spinUntil([&] { return dialog->errorLabel()->isVisible(); }));
    EXPECT_EQ(dialog->errorLabel()->text(), u"Password errata.");
    EXPECT_EQ(dialog->unlockButton()->text(), u"Sblocca");
    EXPECT_EQ(dialog->findChild<QAbstractButton*>(QStringLiteral("dialogCancel"))->text(), u"Annulla");

    const QImage shot = dialog->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Saving the picture is optional and has no effect on the result of the test.
    if (const QString folder = qEnvironmentVariable("BRIVANE_TEST_SHOTS"); !folder.isEmpty())
        shot.save(QDir(folder).filePath(QStringLiteral("device_unlock_dialog.png")));
    // The card is drawn: the title, the field and the buttons leave more than one colour.
    QSet<QRgb> colours;
    // Samples every fourth pixel in both directions. The set keeps each colour once, so a blank
    // card would give a size of 1 and miss the required minimum of 9.
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8);
    // Ends the prompt that is still open, so the coroutine finishes before prompt and
    // authenticator go out of scope.
    dialog->reject();
    ASSERT_TRUE(spinUntil([&] { return prompt.result.has_value(); }));
}

} // namespace
} // namespace brivane
