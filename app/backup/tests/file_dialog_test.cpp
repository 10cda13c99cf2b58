// The file dialog runner with Qt's own widget dialog, the one a desktop without a platform theme
// shows: the student types a path into the file-name field and presses Enter, or cancels, or the
// dialog goes away while it is open.

#include "app/backup/file_dialog.h"
#include "platform/testing/test_support.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace brivane {
namespace {

using testing::await;

// The longest wait for one dialog. A dialog that is never answered fails its test instead of
// hanging the run.
constexpr int kTimeoutMs = 10000;

// Null when no file dialog is showing. Hidden ones can still be among the top-level widgets, hence
// the check for visibility.
QFileDialog* shownFileDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Runs `act` on the file dialog once it shows.
void onDialogShown(std::function<void(QFileDialog*)> act, int attemptsLeft = 2000)
{
    // Call this before awaiting runFileDialog, as the timer fires from the event loop that runs
    // during the wait. It looks again about every millisecond, 2001 times with the default: once,
    // then once for each attempt left. After that it gives up silently, and the timeout of the
    // wait reports the failure.
    QTimer::singleShot(1, [act, attemptsLeft] {
        if (QFileDialog* dialog = shownFileDialog()) {
            act(dialog);
            return;
        }
        if (attemptsLeft > 0)
            onDialogShown(act, attemptsLeft - 1);
    });
}

void pressKey(QWidget* target, Qt::Key key)
{
    // sendEvent delivers straight to the widget and returns once it is handled, so the keys arrive
    // even when the window system has not made the dialog active.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

QLineEdit* fileNameEdit(QFileDialog* dialog)
{
    // This is the object name Qt gives the field in its own dialog; the result is null when the
    // dialog has no such field.
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Types the path into the file-name field and presses Enter.
void typeAndEnter(QFileDialog* dialog, const QString& path)
{
    QLineEdit* edit = fileNameEdit(dialog);
    // The ASSERT leaves this function but not the test: the dialog stays open and the wait on it
    // runs into its timeout.
    ASSERT_NE(edit, nullptr) << "not Qt's widget dialog";
    edit->setFocus();
    edit->setText(path);
    pressKey(edit, Qt::Key_Return);
}

QString canonical(const QString& folder)
{
    // Resolves links, so that a temporary folder reached through one compares equal to its real
    // path. The result is empty for a folder that does not exist.
    return QFileInfo(folder).canonicalFilePath();
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every QFileDialog as if given QFileDialog::DontUseNativeDialog.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        // The remembered folder outlives a single dialog, so it is cleared before and after each
        // test to keep one from steering the next.
        forgetLastFileDialogFolderForTesting();
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Without the folder, canonical(documents) would be empty and there would be nothing to
        // compare the start folder with.
        QDir().mkpath(documents);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        forgetLastFileDialogFolderForTesting();
        // The attribute belongs to the whole application, not to this fixture, so it is switched
        // back.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    }

    QString writeFile(const QString& relativePath)
    {
        const QString path = dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // ASSERT_TRUE cannot be used here, because it returns no value and this function has to
        // return a path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        return path;
    }

    // Where the dialog for the request starts; the dialog is then cancelled.
    QString startFolderOf(FileDialogRequest request)
    {
        QString shownIn;
        onDialogShown([&shownIn](QFileDialog* dialog) {
            shownIn = canonical(dialog->directory().absolutePath());
            pressKey(dialog, Qt::Key_Escape);
        });
        // Escape must give an empty result. `shownIn` is filled while this call waits, which is
        // why the lambda can hold it by reference.
        EXPECT_TRUE(await(runFileDialog(std::move(request)), kTimeoutMs).isEmpty());
        return shownIn;
    }

    QTemporaryDir dir;
    QString documents;
};

TEST_F(FileDialogTest, WithoutAParentItOpensOverTheAppsWindowAndShowsItsColumns)
{
    // The app's window, and a question that has just closed (a dialog of its own, no parent):
    // the file dialog still opens over the window, so it takes the window's look and blocks it.
    QWidget window;
    // The width of 1200 leaves room for the check below, which wants the dialog at least 800 wide
    // but no wider than its window.
    window.resize(1200, 800);
    window.show();
    QDialog question;
    question.show();
    // With the question as the active window, opening over whatever is active would pick the wrong
    // parent; the dialog has to find `window`.
    QApplication::setActiveWindow(&question);
    QWidget* openedOver = nullptr;
    QSize openedSize;
    // Parent and size are read while the dialog is open, since it may be gone by the time the wait
    // ends.
    onDialogShown([&](QFileDialog* dialog) {
        openedOver = dialog->parentWidget();
        openedSize = dialog->size();
        pressKey(dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(await(runFileDialog(FileDialogRequest{.mode = FileDialogMode::save}), kTimeoutMs).isEmpty());
    EXPECT_EQ(openedOver, &window);
    EXPECT_GE(openedSize.width(), 800) << "wide enough for the name, size, type and date columns";
    EXPECT_LE(openedSize.width(), window.width());
}

TEST_F(FileDialogTest, GivesThePathTypedIntoTheDialog)
{
    const QString notes = writeFile(QStringLiteral("notes.pdf"));
    const QString photo = writeFile(QStringLiteral("photos/board.png"));
    struct Case {
        const char* what;
        FileDialogRequest request;
        QString typed;
        QString chosen;
    };
    // In the last case "Lab report" has neither folder nor suffix: the start folder gives dir and
    // defaultSuffix gives .pdf, so the result is dir/Lab report.pdf. The typed name replaces the
    // suggested Physics.pdf.
    const std::vector<Case> cases{
        {"one existing file",
         {.mode = FileDialogMode::openOne, .nameFilters = {QStringLiteral("(*.pdf *.PDF)")}},
         notes,
         notes},
        {"many files, one typed", {.mode = FileDialogMode::openMany}, photo, photo},
        {"a new file to save",
         {.mode = FileDialogMode::save},
         dir.filePath(QStringLiteral("out.pdf")),
         dir.filePath(QStringLiteral("out.pdf"))},
        {"a bare name saves in the start folder with the default suffix",
         {.mode = FileDialogMode::save,
          .nameFilters = {QStringLiteral("PDF document (*.pdf)")},
          .suggestedName = QStringLiteral("Physics.pdf"),
          .defaultSuffix = QStringLiteral("pdf"),
          .startFolder = dir.path()},
         QStringLiteral("Lab report"),
         dir.filePath(QStringLiteral("Lab report.pdf"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer is set up first, because the wait on the next line does not end until the
        // dialog has been dealt with.
        onDialogShown([typed = c.typed](QFileDialog* dialog) { typeAndEnter(dialog, typed); });
        EXPECT_EQ(await(runFileDialog(c.request), kTimeoutMs), QStringList{c.chosen});
        // A dialog still showing here would be found by the next case and answered in place of its
        // own.
        EXPECT_EQ(shownFileDialog(), nullptr);
    }
}

TEST_F(FileDialogTest, CancellingOrLosingTheDialogGivesNothing)
{
    const QString notes = writeFile(QStringLiteral("notes.pdf"));
    // Three ways to end without a choice. The first types a valid path before Escape, so a result
    // taken from the field and not from the outcome would show.
    const std::vector<std::pair<const char*, std::function<void(QFileDialog*)>>> ends{
        {"cancelled after typing",
         [notes](QFileDialog* dialog) {
             fileNameEdit(dialog)->setText(notes);
             pressKey(dialog, Qt::Key_Escape);
         }},
        {"destroyed", [](QFileDialog* dialog) { delete dialog; }},
        {"its window destroyed", [](QFileDialog* dialog) { delete dialog->parentWidget(); }},
    };
    for (const auto& [what, end] : ends) {
        SCOPED_TRACE(what);
        // The last case deletes the window from inside the dialog's own callback. The QPointer
        // turns null then, and the delete at the end of the loop does nothing instead of freeing
        // the window twice.
        QPointer<QWidget> window = new QWidget;
        window->show();
        onDialogShown(end);
        EXPECT_TRUE(await(runFileDialog({.mode = FileDialogMode::openOne, .parent = window}), kTimeoutMs).isEmpty());
        delete window;
    }
}

TEST_F(FileDialogTest, StartsInDocumentsThenWhereTheLastChoiceWasMade)
{
    // The current directory is moved to a folder of its own, so a dialog that fell back to it
    // would be told apart from one that starts in Documents. It applies to the whole process and
    // is put back at the end.
    const QString working = QDir::currentPath();
    QDir().mkpath(dir.filePath(QStringLiteral("cwd")));
    QDir::setCurrent(dir.filePath(QStringLiteral("cwd")));
    const QString lecture = writeFile(QStringLiteral("lectures/week1.pdf"));

    EXPECT_EQ(startFolderOf({.mode = FileDialogMode::openOne}), canonical(documents));

    onDialogShown([lecture](QFileDialog* dialog) { typeAndEnter(dialog, lecture); });
    // Choosing lectures/week1.pdf makes lectures the remembered folder; the two cancelled dialogs
    // after it must leave that as it is.
    ASSERT_EQ(await(runFileDialog({.mode = FileDialogMode::openOne}), kTimeoutMs), QStringList{lecture});
    EXPECT_EQ(startFolderOf({.mode = FileDialogMode::save}), canonical(dir.filePath(QStringLiteral("lectures"))))
        << "open and save share the folder";
    EXPECT_EQ(startFolderOf({.mode = FileDialogMode::openMany}), canonical(dir.filePath(QStringLiteral("lectures"))))
        << "a cancel keeps it";
    // A start folder given in the request wins over the remembered one.
    EXPECT_EQ(startFolderOf({.mode = FileDialogMode::openOne, .startFolder = dir.path()}), canonical(dir.path()));

    const QString exported = dir.filePath(QStringLiteral("exports/Physics.pdf"));
    QDir().mkpath(dir.filePath(QStringLiteral("exports")));
    onDialogShown([exported](QFileDialog* dialog) { typeAndEnter(dialog, exported); });
    // The typed file does not exist yet, only its folder does, and saving there moves the
    // remembered folder from lectures to exports.
    ASSERT_EQ(await(runFileDialog({.mode = FileDialogMode::save}), kTimeoutMs), QStringList{exported});
    EXPECT_EQ(startFolderOf({.mode = FileDialogMode::openOne}), canonical(dir.filePath(QStringLiteral("exports"))));

    // A folder that went away is passed over.
    QDir(dir.filePath(QStringLiteral("exports"))).removeRecursively();
    // The fallback is Documents, not the earlier choice lectures.
    EXPECT_EQ(startFolderOf({.mode = FileDialogMode::openOne}), canonical(documents));
    QDir::setCurrent(working);
}

} // namespace
} // namespace brivane
