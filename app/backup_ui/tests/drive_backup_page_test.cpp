/*
 * Runs the Drive backup page and its save, restore, delete and disconnect flows against a Drive
 * held in memory. The fixture puts that fake, the password service and a shared map of preferences
 * into one provider container, which the page and the flows read. A test sets the fake's state,
 * opens the page, arms the answer to the coming dialog and then awaits the flow. The arming has to
 * come first, because the flow waits for its dialog. Results are read from the page's named parts,
 * the collected snack-bar messages and what the fake recorded.
 */
#include "app/backup/auto_backup.h"
#include "app/backup/backup_archive.h"
#include "app/backup/backup_now.h"
#include "app/backup/backup_password.h"
#include "app/backup/backup_paths.h"
#include "app/backup/backup_service.h"
#include "app/backup/drive/drive_access.h"
#include "app/backup/recording_flag.h"
#include "app/backup/tests/backup_test_support.h"
#include "app/backup_ui/backup_flows.h"
#include "app/backup_ui/backup_password_dialogs.h"
#include "app/backup_ui/backup_section.h"
#include "app/backup_ui/backup_texts.h"
#include "app/backup_ui/drive_backup_page.h"
#include "app/backup_ui/tests/backup_service_fixture.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings_page/settings_rows.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/press_when_shown.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <zip.h>

namespace brivane {
namespace {

using backup_testing::backupServiceOver;
using backup_testing::passwordServiceOver;
using backup_testing::preferencesIn;
using backup_testing::writeBytes;
using testing::await;
using testing::pressWhenShown;
using testing::spinUntil;

// A file that can't be opened gives the same empty array as an empty file, so callers can't tell
// the two apart.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of the progress card's label while one is shown.
QString progressLabelShown()
{
    // The card is a top-level dialog, not a part of the page, so it is looked for among the
    // application's windows; a hidden one doesn't count.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<BackupProgressDialog*>(top); dialog && dialog->isVisible())
            return dialog->progressLabel()->text();
    // Empty also stands for "no card on screen", which the saving test uses to see that the card
    // has closed.
    return QString();
}

// Drive in memory: files by id with their bytes, and what was asked of it.
class MemoryDrive final : public DriveBackupService {
public:
    // None means not connected, while a DriveAccount without an email means connected with no
    // address to show. The tests use both.
    std::optional<DriveAccount> stored;
    std::optional<DriveAccount> connectGives = DriveAccount{QStringLiteral("student@example.org")};
    QList<DriveBackupEntry> entries;
    QMap<QString, QByteArray> bytes;
    // A set failure is thrown on each call until the test resets it, so one setting covers
    // repeated attempts.
    std::optional<BackupFailure> listFails;
    std::optional<BackupFailure> deleteFails;
    QStringList uploaded;
    QStringList deleted;
    QStringList labelsSeen; // the progress card's label halfway through each transfer
    int disconnects = 0;

    bool offersDrive() const override { return true; }
    QCoro::Task<std::optional<DriveAccount>> account() override { co_return std::optional<DriveAccount>(stored); }
    QCoro::Task<std::optional<DriveAccount>> connect() override
    {
        // Connecting copies the prepared account into the stored one, so later account() calls
        // agree with what was returned here.
        stored = connectGives;
        co_return std::optional<DriveAccount>(stored);
    }
    QCoro::Task<> disconnect() override
    {
        ++disconnects;
        stored.reset();
        co_return;
    }
    QCoro::Task<QList<DriveBackupEntry>> list(bool) override
    {
        if (listFails)
            throw BackupException(*listFails);
        co_return QList<DriveBackupEntry>(entries);
    }
    QCoro::Task<> upload(QString name, QString path, bool isAuto, DriveProgress progress, bool) override
    {
        // The progress is reported before the label is read, so the label shows this transfer's
        // figure: 0.5 becomes "50%".
        progress(0.5);
        labelsSeen.append(progressLabelShown());
        uploaded.append(name);
        // The name serves as the id as well, so a download of the uploaded entry finds its bytes
        // under the same key.
        bytes.insert(name, readAll(path));
        // A new upload goes to the front of the list, whereas offer() appends. Its date is fixed
        // so that the result doesn't depend on the real clock.
        entries.prepend({name, name, readAll(path).size(), QDateTime(QDate(2026, 3, 7), QTime(9, 5)), isAuto});
        co_return;
    }
    QCoro::Task<> download(QString id, QString target, DriveProgress progress) override
    {
        progress(0.25);
        labelsSeen.append(progressLabelShown());
        // An id without stored bytes yields an empty array here rather than an error.
        writeBytes(target, bytes.value(id));
        co_return;
    }
    QCoro::Task<> remove(QString id, bool) override
    {
        // The failure is thrown before anything changes, so a refused delete leaves the entry
        // listed and the same entry can be deleted again.
        if (deleteFails)
            throw BackupException(*deleteFails);
        deleted.append(id);
        entries.removeIf([&](const DriveBackupEntry& e) { return e.id == id; });
        co_return;
    }
};

// Builds a zip with exactly the entry names given, which lets a test make an archive that the
// app's own writer would not be asked for. A failed ASSERT leaves this helper, not the calling
// test.
void writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, content] : entries) {
        // With the last argument 0, libzip neither copies nor frees the buffer and reads it when
        // the archive is closed. The contents must therefore live until zip_close, which the
        // caller's vector ensures.
        zip_source_t* source =
            zip_source_buffer(zip, content.constData(), static_cast<zip_uint64_t>(content.size()), 0);
        ASSERT_GE(zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive is written to disk at this point, so an error in an earlier entry can also
    // surface here.
    ASSERT_EQ(zip_close(zip), 0);
}

class DriveBackupScreen : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base opens the database first, since the insert and the backup service below both
        // need it.
        DatabaseTest::SetUp();
        exec(
            QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Algebra', 0, 0)"));
        // The service gets the address of the counter, so a test sees a requested restart as a
        // number instead of a real restart.
        service = backupServiceOver(db, values, folder.path(), &restarts);
        passwords = passwordServiceOver(values);
        // The service, the passwords and the preferences all use the same values map, so what a
        // flow stores can be checked in the map directly. The recording override reads the member
        // when the provider builds, not when the test changes it.
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            backupServiceProvider.overrideWithValue(service),
            backupPasswordServiceProvider.overrideWithValue(passwords),
            backupPreferencesProvider.overrideWithValue(preferencesIn(values)),
            driveBackupServiceProvider.overrideWithValue(std::shared_ptr<DriveBackupService>(drive)),
            recordingInProgressProvider.overrideWith([this](Ref&) { return recording; }),
        });
        installAppTexts(&window, english);
        window.resize(800, 700);
        // The window is the parent and deletes the host, so the raw pointer needs no clean-up.
        host = new SnackBarHost(&window);
        window.show();
        // Texts are collected when they appear, not when they are requested. A message that waits
        // behind another is missing until its turn, which is why some checks spin.
        QObject::connect(host, &SnackBarHost::snackBarShown, host, [this](const QString& text) { messages << text; });
    }
    void TearDown() override
    {
        // The page was built on the container, so it goes first, then the container, and the
        // database last. Deleting the page also takes it off its parent window, so it isn't
        // deleted twice.
        page.reset();
        scope.reset();
        DatabaseTest::TearDown();
    }
    DriveBackupPage* openPage()
    {
        page = std::make_unique<DriveBackupPage>(
            *scope, [] {}, &window);
        page->resize(800, 700);
        page->show();
        // The outer optional says whether the account has loaded, the inner one whether there is
        // an account. Without an account the wait ends there; with one it goes on until the list
        // or its error is in place.
        spinUntil([&] {
            return page->account().has_value() &&
                (!*page->account() || page->backups() || page->part("driveListError"));
        });
        return page.get();
    }
    // Answers the next password dialog with the password, or cancels it.
    void typePassword(std::optional<QString> password, int attemptsLeft = 3000)
    {
        // Returns at once and looks for the dialog from a timer, so call it before awaiting the
        // flow. Each miss sets a new 1 ms timer with one attempt fewer, from 3000 down to 0. With
        // the window as context, a pending timer dies with it.
        QTimer::singleShot(1, &window, [this, password, attemptsLeft] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<EnterBackupPasswordDialog*>(top);
                // A dialog that is still busy is passed over, and a later attempt answers it.
                if (!dialog || !dialog->isVisible() || dialog->isBusy())
                    continue;
                if (!password) {
                    dialog->findChild<QPushButton*>(QStringLiteral("backupPasswordCancel"))->click();
                    return;
                }
                dialog->field()->line()->setText(*password);
                dialog->confirm();
                return;
            }
            if (attemptsLeft > 0)
                typePassword(password, attemptsLeft - 1);
        });
    }
    // Must run before a save that should reach the password prompt; without a stored password the
    // flow shows the "needs password" dialog instead.
    void setPassword() { await(setBackupPassword(passwords, QStringLiteral("correct horse"))); }
    // A backup of this database as the app writes it, under the name on Drive.
    QByteArray realArchive()
    {
        // The archive is made in a folder of its own, read into memory and removed with that
        // folder, so the later checks for staged files don't meet leftovers. No password is
        // passed, and the restore tests answer no password prompt.
        const QString zip =
            await(createBackupArchive(service, folder.path() + QStringLiteral("/made"), service->clock()));
        const QByteArray content = readAll(zip);
        QDir(folder.path() + QStringLiteral("/made")).removeRecursively();
        return content;
    }
    void offer(const QString& id, const QByteArray& content)
    {
        // The id doubles as the name. Entries are appended, so entries.last() is the one offered
        // most recently.
        drive->bytes.insert(id, content);
        drive->entries.append({id, id, content.size(), QDateTime(QDate(2026, 3, 1), QTime(8, 0)), false});
    }
    // A missing part reads as an empty text, so a comparison with the expected words fails instead
    // of crashing.
    QString label(const char* name) const
    {
        auto* found = page->part(QString::fromLatin1(name));
        return found ? qobject_cast<QLabel*>(found)->text() : QString();
    }

    std::shared_ptr<const AppLocalizations> english{lookupAppTexts(QStringLiteral("en"))};
    std::shared_ptr<QMap<QString, QString>> values = std::make_shared<QMap<QString, QString>>();
    std::shared_ptr<BackupService> service;
    std::shared_ptr<BackupPasswordService> passwords;
    std::shared_ptr<MemoryDrive> drive = std::make_shared<MemoryDrive>();
    std::unique_ptr<ProviderContainer> scope;
    std::unique_ptr<DriveBackupPage> page;
    QWidget window;
    SnackBarHost* host = nullptr;
    QStringList messages;
    bool recording = false;
    int restarts = 0;
};

TEST_F(DriveBackupScreen, ConnectingShowsTheAccountAndItsBackups)
{
    // No account is stored yet, so opening stops at the connect button and no list is loaded.
    openPage();
    ASSERT_NE(page->part(QStringLiteral("driveConnect")), nullptr);
    EXPECT_EQ(page->part(QStringLiteral("driveSaveNow")), nullptr);
    // 2,600,000 bytes should read "3 MB", and the 10 bytes of the second entry "1 MB" rather than
    // 0.
    offer(QStringLiteral("b1"), QByteArray(2'600'000, 'x'));
    drive->entries.append(
        {QStringLiteral("a1"), QStringLiteral("auto"), 10, QDateTime(QDate(2026, 2, 1), QTime(3, 0)), true});
    qobject_cast<QPushButton*>(page->part(QStringLiteral("driveConnect")))->click();
    // The click only starts the work. Waiting for the second row means that the account and both
    // entries have arrived.
    ASSERT_TRUE(spinUntil([&] { return page->part(QStringLiteral("driveBackupRow1")) != nullptr; }));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Google Drive connected")});
    auto* account = qobject_cast<SettingsTile*>(page->part(QStringLiteral("driveAccountRow")));
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->title(), QStringLiteral("Connected"));
    EXPECT_EQ(account->subtitle(), QStringLiteral("student@example.org"));
    auto* row = qobject_cast<SettingsTile*>(page->part(QStringLiteral("driveBackupRow0")));
    // The space before AM is U+202F, a narrow no-break space; an ordinary space would not compare
    // equal.
    EXPECT_EQ(row->title(), QStringLiteral("Mar 1, 2026, 8:00\u202fAM"));
    EXPECT_EQ(row->subtitle(), QStringLiteral("Manual · 3 MB"));
    EXPECT_EQ(qobject_cast<SettingsTile*>(page->part(QStringLiteral("driveBackupRow1")))->subtitle(),
              QStringLiteral("Automatic · 1 MB"));
    EXPECT_TRUE(label("driveRetention").contains(QStringLiteral("latest 5 manual backups")));
}

TEST_F(DriveBackupScreen, AnAccountWithoutEmailAndTheListStates)
{
    drive->stored = DriveAccount{};
    openPage();
    EXPECT_EQ(qobject_cast<SettingsTile*>(page->part(QStringLiteral("driveAccountRow")))->subtitle(), QString());
    EXPECT_EQ(label("driveListEmpty"), QStringLiteral("No backups on Drive yet."));

    // Both failures use the same button part; what differs is its text, which is Reconnect for a
    // lost connection and Try again for an outage.
    const struct {
        BackupFailure failure;
        const char* button;
    } cases[] = {{BackupFailure::cloudDisconnected, "Reconnect"}, {BackupFailure::cloudUnavailable, "Try again"}};
    for (const auto& c : cases) {
        drive->listFails = c.failure;
        await(page->reloadList());
        auto* retry = qobject_cast<QPushButton*>(page->part(QStringLiteral("driveListRetry")));
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->text(), QString::fromLatin1(c.button));
        EXPECT_EQ(label("driveListErrorText"), backupFailureText(*english, c.failure));
    }
    drive->listFails.reset();
    // The last case left the "Try again" button, so this click loads the list again. The failure
    // has to be cleared first, or the error would come back.
    qobject_cast<QPushButton*>(page->part(QStringLiteral("driveListRetry")))->click();
    EXPECT_TRUE(spinUntil([&] { return page->part(QStringLiteral("driveListEmpty")) != nullptr; }));
}

TEST_F(DriveBackupScreen, SavingAsksThePasswordShowsProgressAndListsTheBackup)
{
    drive->stored = DriveAccount{QStringLiteral("s@example.org")};
    setPassword();
    openPage();
    typePassword(QStringLiteral("correct horse"));
    EXPECT_TRUE(await(saveToDriveNow(page.get(), scope.get())));
    // The name carries the service clock's minute: 2026-03-07 at 09:05 becomes 2026-03-07-0905.
    EXPECT_EQ(drive->uploaded, QStringList{QStringLiteral("Brivane-backup-2026-03-07-0905.brivane")});
    EXPECT_EQ(drive->labelsSeen, QStringList{QStringLiteral("Saving to Google Drive: 50%")});
    // The leading seven bytes show that the sealed form was uploaded, not the plain archive.
    EXPECT_TRUE(drive->bytes.first().startsWith(QByteArray(kSealedMagic, 7)));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Backup saved to Google Drive")});
    EXPECT_EQ(progressLabelShown(), QString());

    // The prompt dismissed: nothing uploaded, nothing said.
    messages.clear();
    typePassword(std::nullopt);
    EXPECT_FALSE(await(saveToDriveNow(page.get(), scope.get())));
    // Still the one upload from the first half of the test.
    EXPECT_EQ(drive->uploaded.size(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DriveBackupScreen, SavingWithoutPasswordOrWhileRecordingDoesNothing)
{
    drive->stored = DriveAccount{};
    openPage();
    pressWhenShown(QStringLiteral("backupNeedsPasswordCancel"));
    EXPECT_FALSE(await(saveToDriveNow(page.get(), scope.get())));
    EXPECT_TRUE(messages.isEmpty());
    recording = true;
    // Changing the member alone would not reach a value that is already built; invalidating makes
    // the override read it again.
    scope->invalidate(recordingInProgressProvider);
    // No dialog answer is armed this time, so the recording has to stop the flow before it asks
    // for anything.
    EXPECT_FALSE(await(saveToDriveNow(page.get(), scope.get())));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Stop the lecture recording, then try again.")});
    EXPECT_TRUE(drive->uploaded.isEmpty());
}

TEST_F(DriveBackupScreen, ARestoreFromDriveStagesItAndRestarts)
{
    drive->stored = DriveAccount{};
    offer(QStringLiteral("good"), realArchive());
    openPage();
    pressWhenShown(QStringLiteral("restoreConfirmReplace"));
    await(restoreFromDrive(page.get(), scope.get(), drive->entries.first()));
    EXPECT_EQ(drive->labelsSeen, QStringList{QStringLiteral("Downloading from Google Drive: 25%")});
    // The restore leaves a pending file and asks for one restart; the restored data is not looked
    // for in the open database.
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(QFile::exists(backupPathsIn(folder.path()).pendingRestoreFile()));
}

TEST_F(DriveBackupScreen, ABadDriveFileShowsItsFailureAndStagesNothing)
{
    drive->stored = DriveAccount{};
    const QByteArray good = realArchive();
    QByteArray tampered = good;
    // XOR with a non-zero value is certain to change the byte, while the size stays the same. That
    // separates this case from the truncated one.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x5a);
    const QString dotDot = folder.path() + QStringLiteral("/dotdot.zip");
    // The two ".." steps cancel "files/assets", so the entry resolves to "escape", outside the
    // folder it claims to be in.
    writeZip(dotDot,
             {{QStringLiteral("manifest.json"),
               R"({"format":"brivane-backup","version":1,"createdAt":"2026-03-07T09:05:00.000Z","schemaVersion":18})"},
              {QStringLiteral("files/assets/../../escape"), "x"}});
    const struct {
        const char* id;
        QByteArray bytes;
    } cases[] = {{"truncated", good.left(good.size() / 2)}, {"tampered", tampered}, {"dot-dot", readAll(dotDot)}};
    openPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        messages.clear();
        offer(QString::fromLatin1(c.id), c.bytes);
        // No confirm press is armed, so each bad file has to be refused before the question
        // whether to replace the data.
        await(restoreFromDrive(page.get(), scope.get(), drive->entries.last()));
        ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }));
        // Either text is accepted, because the cases break the file in different places and the
        // test doesn't fix which check notices first.
        EXPECT_TRUE(messages.first() == backupFailureText(*english, BackupFailure::damaged) ||
                    messages.first() == backupFailureText(*english, BackupFailure::notABackup))
            << messages.first().toStdString();
        // A refusal must leave no trace: no staging folder, no pending restore, no escaped file,
        // no restart and the notebook as it was.
        EXPECT_FALSE(QDir(backupPathsIn(folder.path()).stagingDir()).exists());
        EXPECT_FALSE(QFile::exists(backupPathsIn(folder.path()).pendingRestoreFile()));
        EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/escape")));
        EXPECT_EQ(restarts, 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT title FROM notebooks")).toText(), QStringLiteral("Algebra"));
    }
}

TEST_F(DriveBackupScreen, DeletingAndDisconnecting)
{
    drive->stored = DriveAccount{QStringLiteral("s@example.org")};
    offer(QStringLiteral("b1"), "x");
    openPage();
    drive->deleteFails = BackupFailure::cloudUnavailable;
    pressWhenShown(QStringLiteral("driveDeleteBackupConfirm"));
    // The entry is still in the list after this failure, so the second attempt below can use
    // entries.first() again.
    EXPECT_FALSE(await(confirmDeleteDriveBackup(page.get(), scope.get(), drive->entries.first())));
    EXPECT_EQ(messages, QStringList{backupFailureText(*english, BackupFailure::cloudUnavailable)});
    drive->deleteFails.reset();
    messages.clear();
    pressWhenShown(QStringLiteral("driveDeleteBackupConfirm"));
    EXPECT_TRUE(await(confirmDeleteDriveBackup(page.get(), scope.get(), drive->entries.first())));
    EXPECT_EQ(drive->deleted, QStringList{QStringLiteral("b1")});
    // Shown once the failure's note has had its time.
    EXPECT_TRUE(spinUntil([&] { return messages == QStringList{QStringLiteral("Backup deleted")}; }, 10000));

    // Automatic backups to Drive go off with it; to a folder they stay on.
    for (const AutoBackupDestination destination : {AutoBackupDestination::drive, AutoBackupDestination::folder}) {
        AutoBackupSettings settings;
        settings.enabled = true;
        settings.folder = QStringLiteral("content://f");
        settings.destination = destination;
        // The settings go in as stored text, in the same map that the flow reads and rewrites
        // through the preferences.
        values->insert(QString::fromLatin1(kAutoBackupKey), encodeAutoBackupSettings(settings));
        // The previous pass cleared the account, so each pass connects again before it
        // disconnects.
        drive->stored = DriveAccount{};
        pressWhenShown(QStringLiteral("driveDisconnectConfirm"));
        EXPECT_TRUE(await(confirmDisconnectDrive(page.get(), scope.get())));
        EXPECT_EQ(drive->stored, std::nullopt);
        EXPECT_EQ(autoBackupSettingsFromText(values->value(QString::fromLatin1(kAutoBackupKey))).enabled,
                  destination == AutoBackupDestination::folder);
    }
    EXPECT_EQ(drive->disconnects, 2);
}

TEST_F(DriveBackupScreen, TheSectionOffersDriveOnlyWithTheGoogleService)
{
    drive->stored = DriveAccount{QStringLiteral("s@example.org")};
    // The disabled service of a build without a server offers no tile.
    ProviderContainer disabled(std::vector<Override>{
        backupFilesProvider.overrideWithValue(
            BackupFiles{std::make_shared<DesktopExportFileService>(
                            [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }),
                        [](QString) -> QCoro::Task<bool> { co_return false; }}),
        backupPreferencesProvider.overrideWithValue(preferencesIn(values)),
    });
    // Differs from the container above by the password service and the Drive service, and the
    // Drive service is what brings the tile.
    ProviderContainer google(std::vector<Override>{
        backupFilesProvider.overrideWithValue(
            BackupFiles{std::make_shared<DesktopExportFileService>(
                            [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }),
                        [](QString) -> QCoro::Task<bool> { co_return false; }}),
        backupPreferencesProvider.overrideWithValue(preferencesIn(values)),
        backupPasswordServiceProvider.overrideWithValue(passwords),
        driveBackupServiceProvider.overrideWithValue(std::shared_ptr<DriveBackupService>(drive)),
    });
    auto* off = new LocalBackupSection(disabled, &window);
    EXPECT_EQ(off->driveTile(), nullptr);
    auto* on = new LocalBackupSection(google, &window);
    ASSERT_NE(on->driveTile(), nullptr);
    EXPECT_TRUE(spinUntil([&] { return on->driveTile()->subtitle() == QStringLiteral("Connected · s@example.org"); }));
    // Both sections use containers that are local to this test, while their parent window outlives
    // it. They are deleted here so that they go before their containers.
    delete on;
    delete off;
}

} // namespace
} // namespace brivane
