/*
 * Runs the backup and restore actions from start to finish and checks what reaches the disk, the
 * preferences, the snack bar and the restart counter; the texts and the password dialogs are also
 * checked on their own. In BackupFlows the services, the files and the recording flag reach the
 * actions as provider overrides, and a test steers them through fixture members such as saves,
 * failWrites and recording. The dialogs open while await blocks on an action, so whatever answers
 * them must be put on a timer before that action starts. Snack bar texts are gathered by a signal,
 * and tests spin until the expected ones have come.
 */
#include "app/backup/backup_now.h"
#include "app/backup/backup_password.h"
#include "app/backup/backup_paths.h"
#include "app/backup/backup_service.h"
#include "app/backup/recording_flag.h"
#include "app/backup/tests/backup_test_support.h"
#include "app/backup_ui/backup_flows.h"
#include "app/backup_ui/backup_password_dialogs.h"
#include "app/backup_ui/backup_section.h"
#include "app/backup_ui/backup_texts.h"
#include "app/backup_ui/tests/backup_service_fixture.h"
#include "app/base/app_state.h"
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
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace brivane {
namespace {

using backup_testing::backupServiceOver;
using backup_testing::kFastParams;
using backup_testing::passwordServiceOver;
using backup_testing::writeBytes;
using testing::await;
using testing::spinUntil;

// The save dialog's stand-in: answers the next destination and records what it was offered.
struct SaveAnswers {
    // No value means that the dialog was cancelled. The answer stays set after use, so a second
    // backup gets the same one until the test changes it.
    std::optional<QString> next;
    QStringList offered;
    DesktopExportFileService::AskSaveLocation ask()
    {
        // The function keeps a pointer to this object, so the object must stay in place for as
        // long as the file service may ask.
        return [this](QString name, QString mime) -> QCoro::Task<std::optional<QString>> {
            offered << name + u' ' + mime;
            std::optional<QString> copy = next;
            co_return copy;
        };
    }
};

// The desktop service, whose copy can be made to fail: it then copies from a file that is gone.
class FailableFiles final : public ExportFileService {
public:
    // The flag is kept as a pointer and read at each write, so a test can switch failure on after
    // the service has been built and handed out.
    FailableFiles(std::shared_ptr<DesktopExportFileService> desktop, const bool* fail)
        : desktop_(std::move(desktop))
        , fail_(fail)
    {
    }
    bool available() const override { return true; }
    QCoro::Task<std::optional<QString>> create(QString name, QString mime) override
    {
        return desktop_->create(std::move(name), std::move(mime));
    }
    QCoro::Task<> write(QString destination, QString finished) override
    {
        // With ".gone" added the path names no file, so the failure arises inside the desktop
        // service's own copy and takes its real error path.
        return desktop_->write(std::move(destination), *fail_ ? finished + QStringLiteral(".gone") : finished);
    }
    QCoro::Task<> remove(QString destination) override { return desktop_->remove(std::move(destination)); }

private:
    std::shared_ptr<DesktopExportFileService> desktop_;
    const bool* fail_;
};

// A file that can't be opened reads as empty, so a missing file fails a content check instead of
// stopping the test run.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(BackupTexts, SizesAndFailures)
{
    const std::shared_ptr<const AppLocalizations> en = lookupAppTexts(QStringLiteral("en"));
    const std::shared_ptr<const AppLocalizations> it = lookupAppTexts(QStringLiteral("it"));
    // The unit changes at 1,000,000,000 bytes and is picked before rounding, so 999,999,999 gives
    // 1000 MB and not 1.0 GB. Megabytes are whole and never below 1: 400,000 shows 1 MB and
    // 2,600,000 rounds up to 3 MB. Gigabytes keep one decimal and are the largest unit, hence
    // 1234.0 GB.
    const std::pair<qint64, const char*> sizes[] = {{0, "1 MB"},
                                                    {400'000, "1 MB"},
                                                    {2'600'000, "3 MB"},
                                                    {999'999'999, "1000 MB"},
                                                    {1'000'000'000, "1.0 GB"},
                                                    {1'500'000'000, "1.5 GB"},
                                                    {1'234'000'000'000, "1234.0 GB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(backupSizeText(*en, bytes), QString::fromUtf8(text)) << bytes;
    // The decimal mark follows the language of the texts, here a comma.
    EXPECT_EQ(backupSizeText(*it, 1'500'000'000), QStringLiteral("1,5 GB"));
    EXPECT_EQ(backupFailureText(*en, BackupFailure::damaged), QStringLiteral("The backup is damaged or incomplete."));
    EXPECT_EQ(backupFailureText(*en, BackupFailure::folderUnavailable),
              QStringLiteral("The backup folder is gone or Brivane can't write to it."));
    EXPECT_EQ(backupFailureText(*en, BackupFailure::unknown), QStringLiteral("Something went wrong. Try again."));

    // Frequency and weekday are left alone at first, so the daily and Sunday texts below also pin
    // down their defaults.
    AutoBackupSettings settings;
    settings.hour = 15;
    settings.minute = 5;
    // The character before PM is a narrow no-break space, U+202F; an ordinary space in the
    // expected text would not match.
    EXPECT_EQ(scheduleSummary(*en, settings), QStringLiteral("Every day at 3:05\u202fPM"));
    settings.frequency = AutoBackupFrequency::weekly;
    EXPECT_EQ(scheduleSummary(*en, settings), QStringLiteral("Every Sunday at 3:05\u202fPM"));
    // Day 1 is Monday. The Italian text also moves to the 24-hour clock, so 15:05 stays as it is
    // where English shows 3:05.
    settings.weekday = 1;
    EXPECT_EQ(scheduleSummary(*it, settings), QStringLiteral("Ogni lunedì alle 15:05"));
    settings.frequency = AutoBackupFrequency::monthly;
    settings.day = 31;
    EXPECT_EQ(scheduleSummary(*en, settings), QStringLiteral("Monthly, on day 31, at 3:05\u202fPM"));
}

// The flows over a real database, real archives and the desktop file service, with the save
// and open dialogs answered by the test.
class BackupFlows : public testing::DatabaseTest {
protected:
    // The base class goes first because the insert and the service both use its database. The
    // single notebook inserted here is what the restore dialog counts later and what a refused
    // restore must leave in place.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec(
            QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Algebra', 0, 0)"));
        values->insert(QStringLiteral("app.locale"), QStringLiteral("en"));
        // Both services work over the same map, so a test can read or seed a preference such as
        // backup.last directly in values.
        service = backupServiceOver(db, values, folder.path(), &restarts);
        passwords = passwordServiceOver(values);
        desktop = std::make_shared<DesktopExportFileService>(saves.ask());
        files = std::make_shared<FailableFiles>(desktop, &failWrites);
        // This folder lies beside the service's "backup" folder, not in it, so the tests' own
        // files never show up in workEntries.
        outside = folder.path() + QStringLiteral("/outside");
        QDir().mkpath(outside);
        // The picker is fixed to a file named "chosen": a test prepares a restore by saving or
        // writing its backup there. The recording flag is taken from the member, so a test sets it
        // before it starts an action.
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            backupServiceProvider.overrideWithValue(service),
            backupPasswordServiceProvider.overrideWithValue(passwords),
            backupFilesProvider.overrideWithValue(BackupFiles{files, pickFrom(outside + QStringLiteral("/chosen"))}),
            recordingInProgressProvider.overrideWith([this](Ref&) { return recording; }),
        });
        installAppTexts(&window, english);
        window.resize(800, 600);
        host = new SnackBarHost(&window);
        window.show();
        // Texts are kept in the order they were shown, which lets a test compare the whole list
        // and so notice an extra message too.
        QObject::connect(host, &SnackBarHost::snackBarShown, host, [this](const QString& text) { messages << text; });
    }
    void TearDown() override
    {
        // The container goes while the database and the members that its overrides refer to still
        // exist.
        scope.reset();
        DatabaseTest::TearDown();
    }
    // Gives a picker that copies the file to the target the flow names, and answers false if the
    // file is missing. The target must not exist yet, since QFile::copy never overwrites. The flow
    // learns only whether the copy worked, not the file's name, so the kind of backup has to be
    // told from its bytes. Each call counts in picks, even one that fails.
    PickBackupInto pickFrom(QString file)
    {
        return [this, file](QString target) -> QCoro::Task<bool> {
            ++picks;
            co_return QFileInfo::exists(file) && QFile::copy(file, target);
        };
    }
    void backUp() { await(backupNowAction(&window, scope.get())); }
    void restore() { await(restoreFromFileAction(&window, scope.get())); }
    QString work() const { return folder.path() + QStringLiteral("/backup"); }
    // Hidden entries are included, so a left-over temporary file can't go unnoticed.
    QStringList workEntries() const
    {
        return QDir(work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Call this before the action, which blocks until its dialogs are answered. Once the list runs
    // out, the next ready dialog is cancelled: an empty list cancels at once, and a list with one
    // wrong password types it, waits for the refusal, then cancels.
    void setPasswordTyped(QStringList typed)
    {
        // Answers every password dialog that opens with the next typed password.
        pendingTyped = std::move(typed);
        answerNextPasswordDialog();
    }
    // Looks for a dialog about once a millisecond by setting a new one-shot timer each time, and
    // gives up after the attempts are spent. An answered dialog starts the count afresh.
    void answerNextPasswordDialog(int attemptsLeft = 3000)
    {
        // Tied to the window, so that no answer outlives its test.
        QTimer::singleShot(1, &window, [this, attemptsLeft] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<EnterBackupPasswordDialog*>(top);
                // A busy dialog is still checking the last password, so typing into it now would
                // use up the next one too early.
                if (!dialog || !dialog->isVisible() || dialog->isBusy())
                    continue;
                if (pendingTyped.isEmpty()) {
                    // The dialog ignores Escape: only its Cancel ends it.
                    dialog->findChild<QPushButton*>(QStringLiteral("backupPasswordCancel"))->click();
                    return;
                }
                // The password leaves the list before confirm runs, so each one is typed once.
                dialog->field()->line()->setText(pendingTyped.takeFirst());
                dialog->confirm();
                // The search goes on even after the last password, because a dialog that refused
                // it is still open and has to be cancelled.
                answerNextPasswordDialog();
                return;
            }
            if (attemptsLeft > 0)
                answerNextPasswordDialog(attemptsLeft - 1);
        });
    }

    std::shared_ptr<const AppLocalizations> english{lookupAppTexts(QStringLiteral("en"))};
    std::shared_ptr<QMap<QString, QString>> values = std::make_shared<QMap<QString, QString>>();
    std::shared_ptr<BackupService> service;
    std::shared_ptr<BackupPasswordService> passwords;
    SaveAnswers saves;
    std::shared_ptr<DesktopExportFileService> desktop;
    std::shared_ptr<ExportFileService> files;
    bool failWrites = false;
    std::unique_ptr<ProviderContainer> scope;
    QString outside;
    QWidget window;
    SnackBarHost* host = nullptr;
    QStringList messages;
    QStringList pendingTyped;
    bool recording = false;
    int restarts = 0;
    int picks = 0;
};

TEST_F(BackupFlows, BackupWritesAZipAndCancelWritesNothing)
{
    // The first run cancels the save dialog; the second uses the same fixture with a destination,
    // so the two outcomes differ by that answer alone.
    saves.next = std::nullopt;
    backUp();
    // The name carries the service clock's fixed time, 7 March 2026 at 09:05, and is offered even
    // though this dialog is then cancelled.
    EXPECT_EQ(saves.offered, QStringList{QStringLiteral("Brivane-backup-2026-03-07-0905.zip application/zip")});
    EXPECT_TRUE(messages.isEmpty());
    // A cancelled backup must not count as the last one.
    EXPECT_FALSE(values->contains(QStringLiteral("backup.last")));
    EXPECT_TRUE(QDir(outside).isEmpty());

    const QString target = outside + QStringLiteral("/mine.zip");
    saves.next = target;
    backUp();
    ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Backup saved.")});
    // "PK" opens the first entry header of a ZIP, so this shows an archive was written and not
    // just an empty file.
    EXPECT_TRUE(readAll(target).startsWith("PK"));
    EXPECT_EQ(values->value(QStringLiteral("backup.last")), QStringLiteral("2026-03-07T09:05:00.000"));
    // The archive is built in the work folder before it is copied, and "out" must be gone again
    // once the flow ends.
    EXPECT_FALSE(workEntries().contains(QStringLiteral("out")));
}

// A student who chose to overwrite last week's backup keeps it when the new one cannot be written.
TEST_F(BackupFlows, FailingWriteKeepsTheOldDestination)
{
    const QString target = outside + QStringLiteral("/last-week.zip");
    writeBytes(target, "last week's backup");
    // An older time is seeded so that the test can tell "left alone" from "never written".
    values->insert(QStringLiteral("backup.last"), QStringLiteral("2026-02-28T10:00:00.000"));
    // The desktop service's copy fails half-way, as on a full disk or a pulled stick.
    failWrites = true;
    saves.next = target;
    backUp();
    ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Something went wrong. Try again.")});
    // The old file must be neither cut short nor removed, and the time of the last good backup
    // must stay with it.
    EXPECT_EQ(readAll(target), "last week's backup");
    EXPECT_EQ(values->value(QStringLiteral("backup.last")), QStringLiteral("2026-02-28T10:00:00.000"));
    EXPECT_FALSE(workEntries().contains(QStringLiteral("out")));
}

TEST_F(BackupFlows, SealedBackupAsksThePasswordAndRestoresWithIt)
{
    // From here on a backup is sealed, which changes the file's extension, its MIME type and its
    // first bytes.
    await(setBackupPassword(passwords, QStringLiteral("correct horse")));
    // Cancelling the password writes and shows nothing.
    saves.next = outside + QStringLiteral("/never.brivane");
    setPasswordTyped({});
    backUp();
    // Nothing was offered, which shows that the password is asked before the save dialog:
    // cancelling it leaves no chosen destination behind.
    EXPECT_TRUE(saves.offered.isEmpty());
    EXPECT_TRUE(messages.isEmpty());

    // The picker reads this same path, so the file saved here is the one restored below.
    const QString sealed = outside + QStringLiteral("/chosen");
    saves.next = sealed;
    setPasswordTyped({QStringLiteral("correct horse")});
    backUp();
    ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(saves.offered,
              QStringList{QStringLiteral("Brivane-backup-2026-03-07-0905.brivane application/octet-stream")});
    EXPECT_TRUE(readAll(sealed).startsWith("BRIVANE"));

    // A second notebook, then the restore of the file: a wrong password first, then the right one.
    exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n2', 'Later', 0, 0)"));
    messages.clear();
    // The refused password leaves the dialog open, and the search started here then types the
    // second one into it.
    setPasswordTyped({QStringLiteral("wrong password"), QStringLiteral("correct horse")});
    QString notebooks;
    // The timer fires inside the event loop that restore runs, since the code after that call
    // isn't reached until the dialog is answered. The locals captured by reference live on for the
    // same reason.
    QTimer::singleShot(1, &window, [&] {
        spinUntil(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<RestoreConfirmDialog*>(top); dialog && dialog->isVisible()) {
                        // The label is read before the click, as the dialog may be gone once it is
                        // confirmed.
                        notebooks = dialog->findChild<QLabel*>(QStringLiteral("restoreNotebooks"))->text();
                        dialog->findChild<QPushButton*>(QStringLiteral("restoreConfirmReplace"))->click();
                        return true;
                    }
                return false;
            },
            20000);
    });
    restore();
    // The count comes from the backup, made when only n1 existed; the database itself holds two
    // notebooks by now.
    EXPECT_EQ(notebooks, QStringLiteral("• 1 notebook"));
    EXPECT_EQ(restarts, 1);
    // The restart only counts itself here, so the staged restore is still waiting and can be seen.
    EXPECT_TRUE(isRestorePending(backupPathsIn(folder.path())));
}

TEST_F(BackupFlows, DecliningTheRestoreDropsTheStage)
{
    // No password is set in this test, so the backup is a plain ZIP and restoring it goes to the
    // confirmation without a password dialog.
    saves.next = outside + QStringLiteral("/chosen");
    backUp();
    ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }));
    messages.clear();
    // Set up before restore, which doesn't return until the dialog is closed.
    testing::pressWhenShown(QStringLiteral("restoreConfirmCancel"), 20000);
    restore();
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(QFileInfo::exists(backupPathsIn(folder.path()).stagingDir()));
    EXPECT_FALSE(isRestorePending(backupPathsIn(folder.path())));
    EXPECT_TRUE(messages.isEmpty());
}

// Files that are not whole backups fail with their text, stage nothing and leave the data alone.
TEST_F(BackupFlows, BadFilesStageNothing)
{
    // A whole plain backup first: the bad ZIPs below are it plus one bad entry, so only that entry
    // can be why they are refused.
    const QString plain = outside + QStringLiteral("/plain.zip");
    saves.next = plain;
    backUp();
    ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }));
    messages.clear();
    const QString climbing = outside + QStringLiteral("/climb.zip");
    const QString linking = outside + QStringLiteral("/link.zip");
    // The bad entries go into copies, so plain.zip stays whole and can serve as the control case.
    QFile::copy(plain, climbing);
    QFile::copy(plain, linking);
    // Mode 'a' appends and leaves the existing entries alone. For the link, create_system 3 marks
    // a Unix entry and the upper 16 bits of external_attr hold the file mode: in 0o120777 the part
    // 0o120000 means a symbolic link, and the entry's content, /etc, is its target.
    QProcess zip;
    zip.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import zipfile,sys\n"
                        // An entry that climbs out of the staging folder.
                        "z=zipfile.ZipFile(sys.argv[1],'a'); z.writestr('files/assets/../../evil','x'); z.close()\n"
                        // A Unix link entry, which a later entry could be written through.
                        "z=zipfile.ZipFile(sys.argv[2],'a'); i=zipfile.ZipInfo('files/assets/link'); "
                        "i.create_system=3; i.external_attr=0o120777<<16; z.writestr(i,'/etc'); z.close()"),
         climbing, linking});
    // This also fails when python3 could not be started, so the test stops here and doesn't go on
    // with unchanged copies.
    ASSERT_TRUE(zip.waitForFinished());
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();

    const QString chosen = outside + QStringLiteral("/chosen");
    saves.next = chosen;
    // The password is set only now because the ZIPs above had to come from an unsealed backup.
    await(setBackupPassword(passwords, QStringLiteral("correct horse")));
    setPasswordTyped({QStringLiteral("correct horse")});
    backUp();
    ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }));
    const QByteArray sealed = readAll(chosen);
    ASSERT_TRUE(sealed.startsWith("BRIVANE"));

    QByteArray tampered = sealed;
    // Flips one bit 40 bytes before the end. The length and the opening bytes stay right, so only
    // a check of the content can notice it.
    tampered[tampered.size() - 40] = static_cast<char>(tampered[tampered.size() - 40] ^ 0x01);
    QByteArray random(4096, '\0');
    // The fixed seed gives the same bytes on each run. The range is filled in 32-bit words, so
    // 4096 bytes take 1024 of them.
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);

    // An empty expected list means that the flow must end without a message. reachesConfirmation
    // marks a file that gets as far as the confirmation dialog, which then has to be cancelled or
    // restore would not return.
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList typed;
        QStringList expected; // messages
        bool reachesConfirmation = false;
    };
    // The cut and the altered file get the right password, so only their bytes can be at fault.
    // "wrong then cancel" uses the intact sealed file, and its cancelled dialog must leave no
    // message.
    const Case cases[] = {
        {"truncated",
         sealed.left(sealed.size() / 2),
         {QStringLiteral("correct horse")},
         {QStringLiteral("The backup is damaged or incomplete.")}},
        {"tampered",
         tampered,
         {QStringLiteral("correct horse")},
         {QStringLiteral("The backup is damaged or incomplete.")}},
        {"wrong then cancel", sealed, {QStringLiteral("wrong password")}, {}},
        {"plain zip, to show the others fail for their bad entry alone", readAll(plain), {}, {}, true},
        {"climbing zip", readAll(climbing), {}, {QStringLiteral("The backup is damaged or incomplete.")}},
        {"link zip", readAll(linking), {}, {QStringLiteral("The backup is damaged or incomplete.")}},
        {"random bytes", random, {}, {QStringLiteral("This file is not a Brivane backup.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(chosen, c.bytes);
        host->clear();
        messages.clear();
        // Replaces the whole list, so a search still running from an earlier case can't type that
        // case's password.
        setPasswordTyped(c.typed);
        if (c.reachesConfirmation)
            testing::pressWhenShown(QStringLiteral("restoreConfirmCancel"), 20000);
        restore();
        // The result is left unchecked because the comparison below shows more when a message is
        // missing. With nothing expected this is true at once.
        spinUntil([&] { return messages.size() >= c.expected.size(); });
        EXPECT_EQ(messages, c.expected);
        EXPECT_FALSE(QFileInfo::exists(backupPathsIn(folder.path()).stagingDir()));
        EXPECT_FALSE(isRestorePending(backupPathsIn(folder.path())));
        // The one notebook is the row from SetUp: a refused or declined file must not touch the
        // live data.
        EXPECT_EQ(count(QStringLiteral("notebooks")), 1);
        EXPECT_EQ(restarts, 0);
    }
}

TEST_F(BackupFlows, ARecordingBlocksBothFlows)
{
    recording = true;
    // A destination is ready, so the missing save can only come from the recording.
    saves.next = outside + QStringLiteral("/x.zip");
    backUp();
    // This clears the host and not the messages list, so the first text is still there for the
    // comparison.
    host->clear();
    restore();
    spinUntil([&] { return messages.size() >= 2; });
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("Stop the lecture recording, then try again."),
                           QStringLiteral("Stop the lecture recording, then try again.")}));
    // No save dialog and no picker were reached: the recording is checked before the user is asked
    // for a file.
    EXPECT_TRUE(saves.offered.isEmpty());
    EXPECT_EQ(picks, 0);
}

// Gives the dialogs a parent window with texts installed. What a dialog would ask of a service is
// answered by the callbacks that the tests pass in.
class PasswordDialogs : public ::testing::Test {
protected:
    PasswordDialogs()
    {
        installAppTexts(&window, english);
        window.resize(800, 600);
        window.show();
    }
    std::shared_ptr<const AppLocalizations> english{lookupAppTexts(QStringLiteral("en"))};
    QWidget window;
};

TEST_F(PasswordDialogs, SetPasswordChecksLengthThenMatch)
{
    QStringList saved;
    auto* dialog = new SetBackupPasswordDialog(
        false, false,
        [&](QString password) -> QCoro::Task<> {
            saved << password;
            co_return;
        },
        {}, &window);
    dialog->open();
    EXPECT_EQ(dialog->title(), QStringLiteral("Choose a backup password"));
    // Both fields are wrong here, seven characters and no match, but only the length may be
    // reported.
    dialog->password()->line()->setText(QStringLiteral("1234567"));
    dialog->repeat()->line()->setText(QStringLiteral("different"));
    dialog->confirm();
    EXPECT_EQ(dialog->password()->error(), QStringLiteral("At least 8 characters"));
    EXPECT_EQ(dialog->repeat()->error(), QString());
    // Eight characters are just enough, so the check moves on to the repeat field, which still
    // says "different".
    dialog->password()->line()->setText(QStringLiteral("12345678"));
    dialog->confirm();
    EXPECT_EQ(dialog->password()->error(), QString());
    EXPECT_EQ(dialog->repeat()->error(), QStringLiteral("The two passwords don't match"));
    EXPECT_TRUE(saved.isEmpty());
    dialog->repeat()->line()->setText(QStringLiteral("12345678"));
    dialog->confirm();
    // Saving is a coroutine, so the answer may come only after confirm has returned.
    ASSERT_TRUE(spinUntil([&] { return dialog->answer(); }));
    EXPECT_EQ(saved, QStringList{QStringLiteral("12345678")});
    // Deleted here because its callback refers to the local list, while the parent window lives
    // until the fixture ends.
    delete dialog;
}

TEST_F(PasswordDialogs, WrongPasswordKeepsTheDialogOpen)
{
    auto* dialog = new EnterBackupPasswordDialog(
        QStringLiteral("message"),
        [](QString password) -> QCoro::Task<bool> { co_return password == QStringLiteral("right password"); }, &window);
    dialog->open();
    EXPECT_EQ(dialog->field()->line()->echoMode(), QLineEdit::Password);
    dialog->field()->line()->setText(QStringLiteral("wrong"));
    dialog->confirm();
    // The check runs as a coroutine, and the error can be read only once the dialog is no longer
    // busy.
    ASSERT_TRUE(spinUntil([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(dialog->field()->error(), QStringLiteral("Wrong password."));
    EXPECT_TRUE(dialog->isVisible());
    dialog->field()->line()->setText(QStringLiteral("right password"));
    dialog->confirm();
    ASSERT_TRUE(spinUntil([&] { return dialog->answer(); }));
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;
}

// The password row's choices: two with a password set, three when the device lost the key.
TEST_F(PasswordDialogs, ActionsByState)
{
    // No overrides are needed, as the choice is dismissed before an action is picked.
    ProviderContainer scope;
    for (const auto& [state, names] :
         {std::pair{BackupLockState::on,
                    QStringList{QStringLiteral("passwordActionChange"), QStringLiteral("passwordActionRemove")}},
          std::pair{BackupLockState::keyMissing,
                    QStringList{QStringLiteral("passwordActionRewrite"), QStringLiteral("passwordActionChange"),
                                QStringLiteral("passwordActionRemove")}}}) {
        QStringList shown;
        // Set up first, because runPasswordAction blocks in await until its dialog is dismissed.
        QTimer::singleShot(1, &window, [&] {
            spinUntil([&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<CardDialog*>(top); dialog && dialog->isVisible() &&
                        dialog->objectName() == QStringLiteral("backupPasswordActions")) {
                        // Only the content is searched, and in child order, so the comparison
                        // below also fixes the order in which the choices appear.
                        for (QPushButton* button : dialog->content()->findChildren<QPushButton*>())
                            shown << button->objectName();
                        dialog->reject();
                        return true;
                    }
                return false;
            });
        });
        // Dismissing the choices counts as nothing done, hence false.
        EXPECT_FALSE(await(runPasswordAction(&window, &scope, state)));
        EXPECT_EQ(shown, names);
    }
}

} // namespace
} // namespace brivane
