/*
 * Runs the notebook export as the user meets it, from the chosen save location through the
 * progress dialog to the closing message, with real pages, files and widgets. The save service and
 * the error reporter are fakes that record what the flow asked of them, and the fixture puts them
 * into a provider container. Because the flow runs inside await, a test that has to press a button
 * sets a timer first, and the timer fires while await waits. Afterwards the tests look at the
 * saved file, the temporary folder, the message shown and the recorded reports.
 */
#include "app/backup/export_file_service.h"
#include "app/backup/tests/copying_export_files.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/core/temporary_directory.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/pages/pdf_export_flow.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

// Saves into a folder of the test; counts what the flow asked of it.
class FakeFiles final : public backup_testing::CopyingExportFiles {
public:
    bool available() const override { return canSave; }
    // Answers at once with the preset destination and creates no file there. An empty destination
    // plays the user who dismisses the save dialog.
    QCoro::Task<std::optional<QString>> create(QString suggestedName, QString mimeType) override
    {
        suggested = suggestedName;
        mime = mimeType;
        // A copy: QCoro moves from an lvalue handed to co_return.
        std::optional<QString> chosen = destination;
        co_return chosen;
    }

    bool canSave = true;
    std::optional<QString> destination;
    QString suggested;
    QString mime;
};

using RecordingReporter = testing::RecordingErrorReporter;

// Holds one window with a message host and a child widget as the screen that starts the export.
// The data, temporary and output folders are separate, so a test can tell where a file was left.
class ExportFlowTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        root = folder.path() + QStringLiteral("/data");
        temp = folder.path() + QStringLiteral("/tmp");
        out = folder.path() + QStringLiteral("/out");
        for (const QString& path : {root + QStringLiteral("/assets"), temp, out})
            QDir().mkpath(path);
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n', 'N', 0, 0)"));
        files->destination = out + QStringLiteral("/Biologia.pdf");
        // The provider's function keeps its own copy of the path and does not depend on the
        // fixture.
        const QString tempPath = temp;
        // The page store and the export service are not replaced, so the tests run the real
        // export.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            assetStoreProvider.overrideWithValue(std::make_shared<AssetStore>(db, root)),
            exportFileServiceProvider.overrideWithValue(std::shared_ptr<ExportFileService>(files)),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
            temporaryDirectoryProvider.overrideWithValue(TemporaryDirectory([tempPath] { return tempPath; }))});
        window.resize(800, 600);
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        snacks = new SnackBarHost(&window);
        // The flow shows its messages through this provider, so without the host shownMessage()
        // would have nothing to find.
        container->read(scaffoldMessengerProvider)->host = snacks;
        QObject::connect(snacks, &SnackBarHost::snackBarClosed, snacks, [] {});
        screen = new QWidget(&window);
        window.show();
    }
    void TearDown() override
    {
        // Takes down the screen first, then the providers, and the database last, since the
        // providers hold stores built on it.
        delete screen;
        container.reset();
        DatabaseTest::TearDown();
    }
    void addPages(int count)
    {
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral(
                     "INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, 'n', ?, 'ruled')"),
                 {QStringLiteral("p%1").arg(i), i});
    }
    // Returns the first visible label with text, or an empty string when no message is up.
    QString shownMessage() const
    {
        const auto labels = snacks->findChildren<QLabel*>();
        for (QLabel* label : labels)
            if (label->isVisible() && !label->text().isEmpty())
                return label->text();
        return QString();
    }
    // The flow opens the dialog itself and hands out no pointer, so it is looked up among the
    // application's top-level windows. Null means that none is visible.
    static PdfExportProgressDialog* progressDialog()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<PdfExportProgressDialog*>(top); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Presses the option of the open scope dialog once it shows.
    static void chooseScopeOption(const QString& name)
    {
        // Has to be called before the await that opens the dialog. While the option is not there,
        // the function sets a new timer and tries again on the next turn of the event loop.
        QTimer::singleShot(0, [name] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* option = top->findChild<ThemedButton*>(name); option && top->isVisible()) {
                    option->click();
                    // Leaves the loop straight after the click, which may close the dialog and
                    // make the list of windows stale.
                    return;
                }
            chooseScopeOption(name);
        });
    }
    QStringList leftInTemp() const { return QDir(temp).entryList(QDir::Files); }

    QString root, temp, out;
    std::shared_ptr<FakeFiles> files = std::make_shared<FakeFiles>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    QWidget* screen = nullptr;
    SnackBarHost* snacks = nullptr;
};

TEST_F(ExportFlowTest, SavesThePdfAndCleansUp)
{
    addPages(2);
    // With no page selection both pages are exported.
    await(exportNotebookPdf(screen, container.get(), QStringLiteral("n"), QStringLiteral("Lezione 1: a/b?"),
                            std::nullopt));
    // The characters a file name cannot hold become "-", one for one: the colon, the slash and the
    // question mark.
    EXPECT_EQ(files->suggested, QStringLiteral("Lezione 1- a-b-.pdf"));
    EXPECT_EQ(files->mime, QStringLiteral("application/pdf"));
    EXPECT_TRUE(reporter->reports->isEmpty()) << reporter->reports->join(QStringLiteral("; ")).toStdString();
    // The chosen file is removed when an export does not succeed, so after a good one this list
    // has to be empty.
    EXPECT_TRUE(files->removed.isEmpty());
    QFile saved(*files->destination);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("/Count 2 "));
    EXPECT_TRUE(leftInTemp().isEmpty());
    EXPECT_TRUE(files->removed.isEmpty());
    EXPECT_EQ(shownMessage(), QStringLiteral("PDF saved"));
    EXPECT_TRUE(reporter->reports->isEmpty());
    // The dialog may take a few more turns of the event loop to go away.
    EXPECT_TRUE(spinUntil([] { return progressDialog() == nullptr; }));
}

TEST_F(ExportFlowTest, UnavailableOrDismissedSaveDoesNothingElse)
{
    addPages(1);
    files->canSave = false;
    await(exportNotebookPdf(screen, container.get(), QStringLiteral("n"), QStringLiteral("T"), std::nullopt));
    EXPECT_EQ(shownMessage(), QStringLiteral("PDF export isn't available on this device yet"));
    // Still empty, so the flow stopped before it asked where to save.
    EXPECT_TRUE(files->suggested.isEmpty());

    // Clears the first message; otherwise the check for no message below would find it.
    snacks->clear();
    files->canSave = true;
    files->destination.reset();
    await(exportNotebookPdf(screen, container.get(), QStringLiteral("n"), QStringLiteral("T"), std::nullopt));
    // This time the user was asked, and the empty answer ended the flow with no message, dialog or
    // file.
    EXPECT_EQ(files->suggested, QStringLiteral("T.pdf"));
    EXPECT_EQ(shownMessage(), QString());
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportFlowTest, CancelStopsAtThePageBoundaryWithoutMessage)
{
    addPages(5);
    // Press cancel the moment the dialog reports the first page written: polling could miss that
    // moment when pages are written faster than the event loop turns.
    std::function<void()> watch = [&] {
        // Tries again on each turn of the event loop until the dialog is up, then listens to its
        // bar and sets no more timers.
        PdfExportProgressDialog* dialog = progressDialog();
        if (!dialog) {
            QTimer::singleShot(0, watch);
            return;
        }
        QObject::connect(dialog->bar(), &QProgressBar::valueChanged, dialog, [dialog](int value) {
            // The click belongs to the first page alone; the bar's other values are passed over.
            if (value != 1 || dialog->cancelRequested())
                return;
            // The label has to be updated before the bar, because this runs in the middle of the
            // bar's change.
            EXPECT_EQ(dialog->label()->text(), QStringLiteral("Page 1 of 5"));
            dialog->cancelButton()->click();
            // The button is disabled within the click itself, so a second press cannot follow.
            EXPECT_FALSE(dialog->cancelButton()->isEnabled());
        });
    };
    QTimer::singleShot(0, watch);
    await(exportNotebookPdf(screen, container.get(), QStringLiteral("n"), QStringLiteral("T"), std::nullopt));
    EXPECT_FALSE(QFile::exists(*files->destination));
    // The location was already chosen when the export was cancelled, so the flow also asks for
    // that file to be removed.
    EXPECT_EQ(files->removed, QStringList{*files->destination});
    EXPECT_TRUE(leftInTemp().isEmpty());
    EXPECT_EQ(shownMessage(), QString());
    EXPECT_TRUE(reporter->reports->isEmpty());
}

TEST_F(ExportFlowTest, FailureIsReportedAndTold)
{
    // No pages: the writer refuses before creating anything.
    await(exportNotebookPdf(screen, container.get(), QStringLiteral("n"), QStringLiteral("T"), std::nullopt));
    // The report joins the operation's name and the error's own text, while the user gets the
    // general message checked below.
    EXPECT_EQ(*reporter->reports, QStringList{QStringLiteral("pdf_export: Nessuna pagina da esportare")});
    EXPECT_EQ(files->removed, QStringList{*files->destination});
    EXPECT_EQ(shownMessage(), QStringLiteral("Couldn't create the PDF. Try again."));
    EXPECT_TRUE(leftInTemp().isEmpty());
}

TEST_F(ExportFlowTest, EditorAsksTheScopeOnlyFromTwoPages)
{
    addPages(1);
    // With one page there is nothing to choose. No timer is set to press an option, so a scope
    // dialog here would leave await waiting.
    await(exportFromEditor(EditorExport{screen, nullptr, QStringLiteral("n"), QStringLiteral("One"), 1, 0},
                           container.get()));
    ASSERT_TRUE(QFile::exists(*files->destination));
    // Removed so that the second half cannot pass on the file of the first.
    QFile::remove(*files->destination);

    // addPages() numbers its ids from p0 again, so the old row has to go first.
    exec(QStringLiteral("DELETE FROM pages"));
    addPages(10);
    chooseScopeOption(QStringLiteral("export-page"));
    // The notebook has ten pages and the editor stands at 2; the choice of the single page must
    // give a PDF with a count of 1.
    await(exportFromEditor(EditorExport{screen, nullptr, QStringLiteral("n"), QStringLiteral("Città"), 10, 2},
                           container.get()));
    QFile saved(*files->destination);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.contains("/Count 1 "));
    EXPECT_TRUE(bytes.contains("/Title <FEFF004300690074007400E0>"));
}

TEST_F(ExportFlowTest, ScopeDialogOffersBothChoicesAndDismissGivesNone)
{
    chooseScopeOption(QStringLiteral("export-notebook"));
    EXPECT_EQ(await(askExportScope(screen, 7)), PdfExportScope::notebook);

    // Fires once and does not try again, so the dialog has to be up by the first turn of the event
    // loop.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CardDialog*>(top); dialog && dialog->isVisible()) {
                EXPECT_TRUE(dialog->findChild<ThemedButton*>(QStringLiteral("export-notebook"))
                                ->text()
                                .contains(QStringLiteral("(7 pages)")));
                // Dismissing the dialog gives an empty result, which callers can tell apart from
                // both scopes.
                dialog->reject();
            }
    });
    EXPECT_EQ(await(askExportScope(screen, 7)), std::nullopt);
}

} // namespace
} // namespace brivane
