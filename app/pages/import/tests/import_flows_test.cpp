// The import flows end to end: real database and asset folder, the progress dialog and messages
// in a window, scripted pickers (and once Qt's own file dialog), and for Office files a fake Drive
// on loopback. Whatever happens, the files the student picked are still there afterwards.

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/pages/import/conversion_consent.h"
#include "app/pages/import/import_flows.h"
#include "app/pages/import/import_ports.h"
#include "app/pages/import/import_progress.h"
#include "app/pages/import/office_converter.h"
#include "app/pages/import/split_notebook_chooser.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/press_when_shown.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;
using testing::FakeHttpServer;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::pressWhenShown;
using testing::spinUntil;

// Renders a real PDF with the given number of A4 pages, each with its number on it. The writer and
// painter live in an inner block because their destructors finish the document, which must happen
// before the buffer is read.
QByteArray pdfBytes(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer already starts on a first page, so three pages need two calls to
            // newPage().
            if (i > 0)
                writer.newPage();
            painter.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(i + 1));
        }
    }
    return buffer.data();
}

// Creates missing parent folders first. A failed ASSERT here marks the test as failed but returns
// from this helper alone, so the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Saves a plain image of the given size. The file format follows from the extension in `path`.
void writePhoto(const QString& path, int width, int height)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    ASSERT_TRUE(image.save(path));
}

// Gives null when no progress dialog is up; one that exists but is hidden counts as none.
ImportProgressDialog* visibleProgressDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ImportProgressDialog*>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Runs `act` on the split chooser once it shows.
void onChooserShown(std::function<void(SplitNotebookChooser*)> act, int attemptsLeft = 2000)
{
    // Looks every millisecond and re-arms itself, about 2000 times at most. It must be started
    // before the test waits on the flow, as the timer fires from the event loop that runs during
    // that wait. If the chooser never shows, the polling just ends and the failure appears in the
    // waiting test.
    QTimer::singleShot(1, [act, attemptsLeft] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* chooser = qobject_cast<SplitNotebookChooser*>(top); chooser && chooser->isVisible()) {
                act(chooser);
                return;
            }
        if (attemptsLeft > 0)
            onChooserShown(act, attemptsLeft - 1);
    });
}

// Clicks the first item whose title matches. Without a match it records a failure and leaves the
// chooser open.
void pickListRowWhenShown(const QString& title)
{
    onChooserShown([title](SplitNotebookChooser* chooser) {
        for (QAbstractButton* item : chooser->notebookItems())
            if (item->text() == title) {
                item->click();
                return;
            }
        ADD_FAILURE() << "no item " << title.toStdString();
    });
}

// Types the path into the file-name field of the file dialog once it shows and presses Enter.
void typeIntoFileDialogWhenShown(const QString& path, int attemptsLeft = 2000)
{
    // The same polling as onChooserShown, here for a visible QFileDialog.
    QTimer::singleShot(1, [path, attemptsLeft] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                // A field of this name belongs to Qt's own widget dialog, so the check also
                // catches a run in which a different dialog came up.
                ASSERT_NE(edit, nullptr) << "not Qt's widget dialog";
                edit->setFocus();
                edit->setText(path);
                // Sent directly to the field, so it is handled before sendEvent returns and
                // accepts the typed path.
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(edit, &enter);
                return;
            }
        if (attemptsLeft > 0)
            typeIntoFileDialogWhenShown(path, attemptsLeft - 1);
    });
}

// Every QFileDialog as if given QFileDialog::DontUseNativeDialog while it lives.
struct WidgetFileDialogs {
    // The attribute applies to the whole application, so it is limited to the lifetime of this
    // object. The destructor sets it to false and doesn't bring back an earlier value.
    WidgetFileDialogs() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true); }
    ~WidgetFileDialogs() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false); }
};

using RecordingReporter = testing::RecordingErrorReporter;

// What the scripted pickers answer and what they were asked.
struct FakePicks {
    // An empty list stands for a picker that was dismissed; for the two optionals below, nullopt
    // does.
    QStringList photos;
    std::optional<PickedFile> photo;
    std::optional<PickedFile> document;
    // Filled in by answerDocument, so a test can check which file types the flow offered.
    QStringList extensionsAsked;
    std::function<void()> beforeAnswer; // e.g. the screen goes away while the picker is open
};

// The script is held by shared pointer, so it outlives the coroutine. beforeAnswer runs ahead of
// the answer, which lets a test change the world while the picker counts as open.
QCoro::Task<QStringList> answerPhotos(std::shared_ptr<FakePicks> picks)
{
    if (picks->beforeAnswer)
        picks->beforeAnswer();
    QStringList photos = picks->photos; // a copy: the script may be asked again
    co_return photos;
}

QCoro::Task<std::optional<PickedFile>> answerPhoto(std::shared_ptr<FakePicks> picks)
{
    if (picks->beforeAnswer)
        picks->beforeAnswer();
    std::optional<PickedFile> photo = picks->photo;
    co_return photo;
}

// The extensions are recorded before beforeAnswer runs, so they are known even if that hook ends
// the flow.
QCoro::Task<std::optional<PickedFile>> answerDocument(std::shared_ptr<FakePicks> picks, QStringList extensions)
{
    picks->extensionsAsked = extensions;
    if (picks->beforeAnswer)
        picks->beforeAnswer();
    std::optional<PickedFile> document = picks->document;
    co_return document;
}

// Checks, while the work reads its sources, that the progress dialog is up.
class WatchingReader final : public PageSourceReader {
public:
    // Notes whether the dialog is visible and then leaves the measuring to the real reader, so the
    // imports work on real files.
    QCoro::Task<double> measurePhotoAspect(QString path) const override
    {
        *sawDialog = *sawDialog || visibleProgressDialog() != nullptr;
        auto measuring = PageSourceReader::measurePhotoAspect(path);
        co_return co_await measuring;
    }
    QCoro::Task<std::vector<QSizeF>> readPdfPageSizes(QString path) const override
    {
        *sawDialog = *sawDialog || visibleProgressDialog() != nullptr;
        auto reading = PageSourceReader::readPdfPageSizes(path);
        co_return co_await reading;
    }
    // Held through a pointer because the reading methods are const. Once true it stays true, so a
    // single sighting during the work is enough.
    std::shared_ptr<bool> sawDialog = std::make_shared<bool>(false);
};

// Runs the flows against a real database, a window with a message host and a container whose
// outside edges are replaced: pickers, Drive access, notebook opener and notebook form. Tests
// adjust the public-looking fields below and call build() again when a changed field is copied
// into the container.
class ImportFlowsTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Three separate places: `root` holds stored assets, `temp` is what the app sees as its
        // temporary folder, and `home` has the student's own files.
        root = folder.path() + QStringLiteral("/data");
        temp = folder.path() + QStringLiteral("/apptmp");
        home = folder.path() + QStringLiteral("/home");
        for (const QString& path : {root, temp, home})
            QDir().mkpath(path);
        // The folder goes in before the notebook whose folder_id refers to it. Tests rely on 'n'
        // lying in folder 'f'.
        exec(QStringLiteral("INSERT INTO folders (id, name, created_at) VALUES ('f', 'Year 2', 0)"));
        exec(QStringLiteral(
            "INSERT INTO notebooks (id, title, folder_id, created_at, updated_at) VALUES ('n', 'Physics', 'f', 0, 0)"));
        server.handler = [this](const HttpRequest& request) { return drive(request); };
        // What the fake Drive exports by default: a PDF of two pages, so a converted document adds
        // two pages.
        converted = pdfBytes(2);

        window.resize(900, 700);
        // Installed on the window and found from there by its child `screen`.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        snacks = new SnackBarHost(&window);
        QObject::connect(snacks, &SnackBarHost::snackBarShown, snacks,
                         [this](const QString& message) { messages << message; });
        // A separate child widget, so that a test can delete the screen while the window and its
        // messages live on.
        screen = new QWidget(&window);
        window.show();
        // Comes last because the container takes over the database, the folders and the message
        // host prepared above.
        build(true);
    }
    // The screen goes first, then the container that holds the database, and the database last.
    // Deleting `screen` does nothing if a test has already deleted it and set it to null.
    void TearDown() override
    {
        delete screen;
        scope.reset();
        DatabaseTest::TearDown();
    }

    // Creates the container anew from the current fields. `form`, `picks` and the picker kind are
    // copied in at this moment, so changing `form` or `realPickers` later has no effect until the
    // next call.
    void build(bool withDrive)
    {
        // The old container goes before new stores are made on the same database and preference
        // file.
        scope.reset();
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            assetStoreProvider.overrideWithValue(std::make_shared<AssetStore>(db, root)),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
            temporaryDirectoryProvider.overrideWithValue(TemporaryDirectory([t = temp] { return t; })),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(
                std::make_shared<JsonFilePreferences>(folder.path() + QStringLiteral("/preferences.json")))),
            pageSourceReaderProvider.overrideWithValue(std::shared_ptr<const PageSourceReader>(reader)),
            importPickersProvider.overrideWithValue(
                realPickers ? fileDialogPickers()
                            : ImportPickers{[p = picks](QWidget*) { return answerPhotos(p); },
                                            [p = picks](QWidget*) { return answerPhoto(p); },
                                            [p = picks](QWidget*, QStringList extensions) {
                                                return answerDocument(p, extensions);
                                            }}),
            notebookOpenerProvider.overrideWithValue(
                NotebookOpener([this](QWidget*, const QString& id) { opened << id; })),
            newNotebookFormProvider.overrideWithValue(form),
        };
        // Without Drive the access provider is left without an override, which is how the flows
        // learn that conversion isn't available.
        if (withDrive)
            overrides.push_back(driveConversionAccessProvider.overrideWithValue(
                DriveConversionAccess{QUrl(server.origin(QStringLiteral("127.0.0.1"))), QStringLiteral("127.0.0.2"),
                                      QStringLiteral("0.3"), [this](bool, bool) -> QCoro::Task<std::optional<QString>> {
                                          // Read at each request, so a test can switch between
                                          // signed in and cancelled without building again.
                                          std::optional<QString> answer = token;
                                          co_return answer;
                                      }}));
        scope = std::make_unique<ProviderContainer>(std::move(overrides));
        // Connects the messenger to this window's host, whose signal fills `messages`.
        scope->read(scaffoldMessengerProvider)->host = snacks;
    }

    // Plays a Drive on which everything succeeds. A test's script is asked first, and where it
    // returns nullopt the normal answer below applies, so a script need handle just the request
    // that should go wrong.
    HttpResponse drive(const HttpRequest& request)
    {
        if (driveScript)
            if (std::optional<HttpResponse> scripted = driveScript(request))
                return *scripted;
        const QString path = request.path();
        // Starting an upload answers with the address for the bytes in the Location header; the
        // client then sends its PUT there.
        if (request.method == "POST")
            return HttpResponse{
                200, {{"Location", (server.origin(QStringLiteral("127.0.0.1")) + path + "?upload_id=U").toUtf8()}}, {}};
        if (request.method == "PUT")
            return HttpResponse{200, {}, R"({"id":"doc-1"})"};
        if (request.method == "GET" && path.endsWith(QStringLiteral("/export")))
            return HttpResponse{200, {}, converted};
        if (request.method == "DELETE")
            return HttpResponse{204, {}, {}};
        return HttpResponse{404, {}, {}};
    }

    // Puts pages old0, old1 and so on into notebook 'n' at indexes counting from 0. With a count
    // of 2 they are old0 at 0 and old1 at 1.
    void addPages(int count)
    {
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral(
                     "INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, 'n', ?, 'ruled')"),
                 {QStringLiteral("old%1").arg(i), i});
    }
    // "id@index" (new pages as their background) in page order.
    QStringList order()
    {
        QStringList out;
        const SqlRows rows = query(
            QStringLiteral("SELECT id, page_index, background FROM pages WHERE notebook_id = 'n' ORDER BY page_index"));
        for (int i = 0; i < rows.size(); ++i) {
            const QString id = rows.at(i, 0).toText();
            // Ids of pages made by the flows aren't known to the tests, so those pages appear by
            // background: an imported photo at index 2 reads "image@2", while an earlier page
            // reads "old1@1".
            out << (id.startsWith(QStringLiteral("old")) ? id : rows.at(i, 2).toText()) + QLatin1Char('@') +
                    QString::number(rows.at(i, 1).toInteger());
        }
        return out;
    }
    // Gives nullopt when no consent has been written, which differs from a stored refusal.
    std::optional<QString> storedConsent()
    {
        return await(scope->read(preferenceStoreProvider)->readPreference(QString::fromLatin1(kConversionConsentKey)));
    }
    // Hidden files are listed as well, so leftovers with a leading dot are noticed. A folder that
    // was never created gives an empty list.
    QStringList conversionsLeft() const
    {
        return QDir(temp + QStringLiteral("/conversions")).entryList(QDir::Files | QDir::Hidden);
    }
    // `current` is the zero-based index of the page in view; new pages go right after it.
    EditorImportTarget editor(qint64 current)
    {
        return EditorImportTarget{screen, scope.get(), QStringLiteral("n"), current};
    }
    // Runs the document flow to its end and gives the index of the first new page, or nullopt when
    // nothing was added.
    std::optional<qint64> addDocument(qint64 current = 0) { return await(addDocumentPages(editor(current))); }

    QString root, temp, home;
    FakeHttpServer server;
    std::function<std::optional<HttpResponse>(const HttpRequest&)> driveScript;
    QByteArray converted;
    // Set to nullopt to play a sign-in that the student cancels.
    std::optional<QString> token = QStringLiteral("drive-token");
    std::shared_ptr<FakePicks> picks = std::make_shared<FakePicks>();
    bool realPickers = false; // the file dialogs instead of the scripted picks
    std::shared_ptr<WatchingReader> reader = std::make_shared<WatchingReader>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    // Empty by default, so the split chooser has no entry for a blank notebook.
    NewNotebookFormRunner form;
    QStringList opened;
    QStringList messages;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    QWidget* screen = nullptr;
    std::unique_ptr<ProviderContainer> scope;
};

// With page 1 in view, three photos take indexes 2 to 4 and the old pages 2 to 4 move to 5 to 7.
TEST_F(ImportFlowsTest, PhotosGoRightAfterTheCurrentPageAndTheEditorMovesToTheFirst)
{
    addPages(5);
    for (const char* name : {"a.jpg", "b.png", "c.jpg"})
        writePhoto(home + QLatin1Char('/') + QString::fromLatin1(name), 40, 20);
    picks->photos = {home + QStringLiteral("/a.jpg"), home + QStringLiteral("/b.png"), home + QStringLiteral("/c.jpg")};
    std::optional<qint64> shownPage;
    await(addPagesAndShow(editor(1), false, [&](qint64 index) { shownPage = index; }));

    EXPECT_EQ(shownPage, 2);
    EXPECT_EQ(order(),
              (QStringList{"old0@0", "old1@1", "image@2", "image@3", "image@4", "old2@5", "old3@6", "old4@7"}));
    // The inner query sorts the names first, so the joined text doesn't depend on the order in
    // which the photos were stored.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT group_concat(original_name) FROM (SELECT original_name FROM assets ORDER BY original_name)"))
            .toText(),
        QStringLiteral("a.jpg,b.png,c.jpg"));
    EXPECT_TRUE(*reader->sawDialog) << "the work ran behind the progress dialog";
    EXPECT_EQ(visibleProgressDialog(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
    // The import copies the photos and must leave the originals in place.
    for (const QString& photo : picks->photos)
        EXPECT_TRUE(QFile::exists(photo));
}

// Imports a PDF and then an Office file into the same notebook, so the second part builds on the
// page order left by the first.
TEST_F(ImportFlowsTest, PdfAddsItsPagesAndOfficeFilesConvertThroughDrive)
{
    addPages(2);
    writeFile(home + QStringLiteral("/Lecture.pdf"), pdfBytes(3));
    picks->document = PickedFile{home + QStringLiteral("/Lecture.pdf"), QStringLiteral("Lecture.pdf")};
    // Three pages after page 0 fill indexes 1 to 3 and push old1 from 1 to 4.
    EXPECT_EQ(addDocument(0), 1);
    EXPECT_EQ(order(), (QStringList{"old0@0", "pdf@1", "pdf@2", "pdf@3", "old1@4"}));
    EXPECT_EQ(picks->extensionsAsked, importableExtensions(true));
    // A PDF needs no conversion, so Drive must not hear of it.
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/Lecture.pdf")));

    // Consent is stored beforehand; otherwise the flow would stop at a dialog that this test
    // doesn't answer.
    await(scope->read(preferenceStoreProvider)
              ->writePreference(QString::fromLatin1(kConversionConsentKey), QStringLiteral("true")));
    writeFile(home + QStringLiteral("/Notes.docx"), "a word document");
    picks->document = PickedFile{home + QStringLiteral("/Notes.docx"), QStringLiteral("Notes.docx")};
    // Page 4 is now the last one, so the two converted pages are appended at 5 and 6.
    EXPECT_EQ(addDocument(4), 5);
    EXPECT_EQ(order(), (QStringList{"old0@0", "pdf@1", "pdf@2", "pdf@3", "old1@4", "pdf@5", "pdf@6"}));
    // The newest asset is the converted one. It keeps the name of the file the student picked,
    // although what is stored is a PDF.
    const SqlRows converted =
        query(QStringLiteral("SELECT original_name, kind FROM assets ORDER BY rowid DESC LIMIT 1"));
    EXPECT_EQ(converted.at(0, 0).toText(), QStringLiteral("Notes.docx"));
    EXPECT_EQ(converted.at(0, 1).toText(), QStringLiteral("pdf"));
    QStringList methods;
    for (const HttpRequest& request : server.requests)
        methods << QString::fromLatin1(request.method);
    // Start the upload, send the bytes, export as PDF, delete the uploaded copy. The deletion is
    // part of a successful run.
    EXPECT_EQ(methods, (QStringList{"POST", "PUT", "GET", "DELETE"}));
    EXPECT_TRUE(conversionsLeft().isEmpty()) << "the converted PDF is the run's own and goes";
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/Notes.docx")));
    EXPECT_TRUE(messages.isEmpty());
}

// The scripted picker hands over a Word file although just PDF was offered, so the flow itself has
// to refuse it with a message and without any request.
TEST_F(ImportFlowsTest, WithoutDriveOnlyPdfsAreOfferedAndOfficeFilesAreNotConverted)
{
    build(false);
    addPages(1);
    writeFile(home + QStringLiteral("/Notes.docx"), "a word document");
    picks->document = PickedFile{home + QStringLiteral("/Notes.docx"), QStringLiteral("Notes.docx")};
    EXPECT_FALSE(addDocument().has_value());
    EXPECT_EQ(picks->extensionsAsked, QStringList{QStringLiteral("pdf")});
    EXPECT_EQ(messages, QStringList{appTextsOf(screen).pagesImportFailed()});
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/Notes.docx")));
}

// Goes through three runs on one file: declined, accepted, and then without a question.
TEST_F(ImportFlowsTest, ConsentIsAskedUntilGivenAndThenNeverAgain)
{
    addPages(1);
    writeFile(home + QStringLiteral("/Slides.pptx"), "slides");
    picks->document = PickedFile{home + QStringLiteral("/Slides.pptx"), QStringLiteral("Slides.pptx")};

    // Armed before the flow starts, because the dialog appears while addDocument is waiting.
    pressWhenShown(QStringLiteral("consent-decline"));
    EXPECT_FALSE(addDocument().has_value());
    // Declining leaves nothing stored, so the next run asks again.
    EXPECT_FALSE(storedConsent().has_value());
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(visibleProgressDialog(), nullptr);
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/Slides.pptx")));

    pressWhenShown(QStringLiteral("consent-accept"));
    EXPECT_EQ(addDocument(), 1);
    // Polled, since the preference may be written after the flow has already returned its result.
    EXPECT_TRUE(spinUntil([&] { return storedConsent() == QStringLiteral("true"); }));

    // No dialog this time: the flow would wait for an answer that nobody gives.
    EXPECT_EQ(await(addDocumentPages(editor(0)), 10000), 1);
    // One page at the start plus two converted pages from each of the two accepted runs.
    EXPECT_EQ(count(QStringLiteral("pages")), 5);
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/Slides.pptx")));
}

// Takes the flow through its ways to fail. After each one the notebook, the conversion folder and
// the picked file must be as before, and the message and report must fit the cause.
TEST_F(ImportFlowsTest, FailuresBecomeMessagesAndThePickedFileStays)
{
    addPages(1);
    await(scope->read(preferenceStoreProvider)
              ->writePreference(QString::fromLatin1(kConversionConsentKey), QStringLiteral("true")));
    const AppLocalizations& texts = appTextsOf(screen);
    writeFile(home + QStringLiteral("/Broken.pdf"), "<html>this is no pdf</html>");
    writeFile(home + QStringLiteral("/Essay.docx"), "a word document");
    // A file the student keeps in the app's temporary folder is still the student's.
    writeFile(temp + QStringLiteral("/Mine.docx"), "a word document");

    // Builds a script that spoils the upload alone: the PUT gets the given status, and for other
    // requests nullopt leaves the normal answers in force.
    const auto failingPut = [](int status, QByteArray body) {
        return [status, body](const HttpRequest& request) -> std::optional<HttpResponse> {
            if (request.method == "PUT")
                return HttpResponse{status, {}, body};
            return std::nullopt;
        };
    };
    // One failure: the file picked, how Drive behaves, and what the student and the error report
    // should get.
    struct Case {
        const char* name;
        QString path;
        std::function<std::optional<HttpResponse>(const HttpRequest&)> script;
        bool signIn;
        // With nullopt the flow must end without any message.
        std::optional<QString> message;
        QString report; // label of the report, empty: none
    };
    // A full Drive has a message but no report, and a cancelled sign-in has neither; the remaining
    // cases have both.
    const std::vector<Case> cases{
        {"damaged PDF", home + "/Broken.pdf", {}, true, texts.pagesImportFailed(), QStringLiteral("error")},
        {"conversion fails", home + "/Essay.docx", failingPut(500, "{}"), true, texts.pagesConversionFailed(),
         QStringLiteral("convert")},
        {"Google cannot read it", home + "/Essay.docx", failingPut(400, "{}"), true,
         texts.pagesConversionGoogleCannotOpen(), QStringLiteral("convert")},
        {"Drive is full", home + "/Essay.docx",
         failingPut(403, R"({"error":{"errors":[{"reason":"storageQuotaExceeded"}]}})"), true,
         texts.pagesConversionDriveFull(), QString()},
        {"converted file is no PDF", temp + "/Mine.docx",
         [](const HttpRequest& request) -> std::optional<HttpResponse> {
             // The export succeeds by its status and yet delivers a web page, so the status alone
             // can't prove that a PDF arrived.
             if (request.method == "GET")
                 return HttpResponse{200, {}, "<html>sign in</html>"};
             return std::nullopt;
         },
         true, texts.pagesConversionFailed(), QStringLiteral("convert")},
        {"sign-in cancelled", temp + "/Mine.docx", {}, false, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        snacks->clear(); // the next message shows at once
        // Messages and reports pile up across the cases, so they are emptied before each one for
        // exact comparison.
        messages.clear();
        reporter->reports->clear();
        driveScript = c.script;
        token = c.signIn ? std::optional<QString>(QStringLiteral("drive-token")) : std::nullopt;
        picks->document = PickedFile{c.path, QFileInfo(c.path).fileName()};

        EXPECT_FALSE(addDocument().has_value());
        EXPECT_EQ(visibleProgressDialog(), nullptr);
        // Compares the whole list, so a second message would fail the case as much as a missing
        // one.
        EXPECT_EQ(messages, c.message ? QStringList{*c.message} : QStringList());
        if (c.report.isEmpty()) {
            EXPECT_TRUE(reporter->reports->isEmpty()) << reporter->reports->join('\n').toStdString();
        } else {
            // Asserted instead of expected because first() on the next line needs an entry.
            ASSERT_EQ(reporter->reports->size(), 1);
            EXPECT_TRUE(reporter->reports->first().startsWith(c.report + QStringLiteral(": ")));
        }
        EXPECT_EQ(order(), QStringList{QStringLiteral("old0@0")});
        EXPECT_TRUE(conversionsLeft().isEmpty());
        EXPECT_TRUE(QFile::exists(c.path));
    }
    // Counted after the last case: none of the failures may leave an asset behind.
    EXPECT_EQ(count(QStringLiteral("assets")), 0);
}

// The flow deletes its own temporary files. A picked file that happens to lie in the same folder
// isn't one of them and has to stay, for documents as well as photos.
TEST_F(ImportFlowsTest, APickedFileInsideTheTemporaryFolderSurvivesASuccessfulImport)
{
    addPages(1);
    writeFile(temp + QStringLiteral("/Handout.pdf"), pdfBytes(1));
    picks->document = PickedFile{temp + QStringLiteral("/Handout.pdf"), QStringLiteral("Handout.pdf")};
    EXPECT_EQ(addDocument(), 1);
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("/Handout.pdf")));

    writePhoto(temp + QStringLiteral("/board.jpg"), 30, 30);
    picks->photos = {temp + QStringLiteral("/board.jpg")};
    // The PDF page before this took index 1, so a photo after page 1 lands at 2.
    EXPECT_EQ(await(addPhotoPages(editor(1))), 2);
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("/board.jpg")));
}

TEST_F(ImportFlowsTest, NotebooksFromPhotosAndDocuments)
{
    writePhoto(home + QStringLiteral("/holiday_notes.jpg"), 60, 30);
    writePhoto(home + QStringLiteral("/second.jpg"), 30, 60);
    picks->photos = {home + QStringLiteral("/holiday_notes.jpg")};
    // Runs the given flow and opens the notebook it makes; the opener set in build() records the
    // id in `opened`.
    await(openNotebookFromChoice(screen, scope.get(),
                                 [this] { return importPhotos(screen, scope.get(), QStringLiteral("f")); }));
    ASSERT_EQ(opened.size(), 1);
    const auto titleOf = [this](const QString& id) {
        return scalar(QStringLiteral("SELECT title FROM notebooks WHERE id = ?"), {id}).toText();
    };
    // The title comes from the file name without its extension and with underscores turned into
    // spaces.
    EXPECT_EQ(titleOf(opened[0]), QStringLiteral("holiday notes"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT folder_id FROM notebooks WHERE id = ?"), {opened[0]}).toText(),
              QStringLiteral("f"));
    // The page keeps the photo's proportions with its longer side at 842: for 60 by 30 pixels the
    // height is 842 * 30 / 60 = 421.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT width || 'x' || height FROM pages WHERE notebook_id = ?"), {opened[0]}).toText(),
        QStringLiteral("842.0x421.0"));

    // With more than one photo there is no single file name to use, so a general title is
    // expected.
    picks->photos = {home + QStringLiteral("/holiday_notes.jpg"), home + QStringLiteral("/second.jpg")};
    const std::optional<NotebookSummary> two = await(importPhotos(screen, scope.get(), std::nullopt));
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->title, QStringLiteral("Imported photos"));
    EXPECT_FALSE(two->folderId.has_value());
    EXPECT_EQ(count(QStringLiteral("pages"), QStringLiteral("notebook_id = ?"), {two->id}), 2);

    writeFile(home + QStringLiteral("/Lecture_3.pdf"), pdfBytes(2));
    picks->document = PickedFile{home + QStringLiteral("/Lecture_3.pdf"), QStringLiteral("Lecture_3.pdf")};
    const std::optional<NotebookSummary> document = await(importDocumentFile(screen, scope.get(), QStringLiteral("f")));
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->title, QStringLiteral("Lecture 3"));
    // Both pages of the PDF must carry the 'pdf' background, so pages of another kind wouldn't
    // count.
    EXPECT_EQ(count(QStringLiteral("pages"), QStringLiteral("notebook_id = ? AND background = 'pdf'"), {document->id}),
              2);

    // Nothing picked: nothing made, nothing opened.
    picks->photos.clear();
    await(openNotebookFromChoice(screen, scope.get(),
                                 [this] { return importPhotos(screen, scope.get(), std::nullopt); }));
    // Still one: the notebooks made by calling the import directly were not opened, and neither
    // was anything after the empty pick.
    EXPECT_EQ(opened.size(), 1);
    for (const QString& file :
         {QStringLiteral("/holiday_notes.jpg"), QStringLiteral("/second.jpg"), QStringLiteral("/Lecture_3.pdf")})
        EXPECT_TRUE(QFile::exists(home + file));
}

TEST_F(ImportFlowsTest, AScreenThatGoesAwayStopsTheFlowQuietly)
{
    addPages(2);
    writePhoto(home + QStringLiteral("/a.jpg"), 10, 10);
    picks->photos = {home + QStringLiteral("/a.jpg")};
    // Deletes the screen while the picker counts as open. The field is set to null so that
    // TearDown doesn't delete it a second time.
    picks->beforeAnswer = [this] {
        delete screen;
        screen = nullptr;
    };
    // Kept because the hook clears `screen` during the run. The flow gets the pointer while the
    // widget still exists and has to notice its end by itself.
    QWidget* const leaving = screen;
    bool moved = false;
    await(addPagesAndShow(EditorImportTarget{leaving, scope.get(), QStringLiteral("n"), 0}, false,
                          [&](qint64) { moved = true; }));
    // Neither the editor callback nor the database may see anything of the photo that was picked.
    EXPECT_FALSE(moved);
    EXPECT_EQ(count(QStringLiteral("pages")), 2);
    EXPECT_EQ(visibleProgressDialog(), nullptr);
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/a.jpg")));
}

// Covers the two single additions: a template page after the current one, and a photo to be placed
// on a page, which adds an asset without adding a page.
TEST_F(ImportFlowsTest, TemplatePageAndPhotoForThePage)
{
    addPages(3);
    std::optional<qint64> shownPage;
    const std::optional<NotebookPage> page =
        await(addPageAfterCurrent(editor(1), PageBackground::grid, [&](qint64 index) { shownPage = index; }));
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->background, PageBackground::grid);
    // Page 1 is current, so the new page gets index 2 and old2 moves to 3.
    EXPECT_EQ(shownPage, 2);
    EXPECT_EQ(order(), (QStringList{"old0@0", "old1@1", "grid@2", "old2@3"}));

    writePhoto(home + QStringLiteral("/diagram.png"), 90, 30);
    // The picked name differs from the file's name on disk in its capital letter, so the check
    // below shows that the asset takes the picked name.
    picks->photo = PickedFile{home + QStringLiteral("/diagram.png"), QStringLiteral("Diagram.png")};
    const std::optional<PhotoPlacement> placement = await(importPhotoAsset(screen, scope.get()));
    ASSERT_TRUE(placement.has_value());
    // Width over height, 90 / 30 = 3, with a small tolerance for the measuring.
    EXPECT_NEAR(placement->aspect, 3.0, 0.02);
    EXPECT_EQ(scalar(QStringLiteral("SELECT original_name FROM assets WHERE id = ?"), {placement->assetId}).toText(),
              QStringLiteral("Diagram.png"));
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/diagram.png")));
}

// Qt's own file dialog, as on a desktop without a platform theme: the photo the student types
// in is stored, for one photo on the page and for photo pages.
TEST_F(ImportFlowsTest, PhotosChosenInQtsOwnFileDialogAreStored)
{
    // Must exist before a file dialog is opened, as it decides which kind Qt creates.
    const WidgetFileDialogs widgetDialogs;
    // Takes effect through the build() call that follows, where the pickers are chosen.
    realPickers = true;
    build(true);
    addPages(1);
    writePhoto(home + QStringLiteral("/diagram.png"), 90, 30);

    typeIntoFileDialogWhenShown(home + QStringLiteral("/diagram.png"));
    const std::optional<PhotoPlacement> placement = await(importPhotoAsset(screen, scope.get()));
    ASSERT_TRUE(placement.has_value());
    EXPECT_NEAR(placement->aspect, 3.0, 0.02);
    const SqlRows stored =
        query(QStringLiteral("SELECT original_name, relative_path FROM assets WHERE id = ?"), {placement->assetId});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0, 0).toText(), QStringLiteral("diagram.png"));
    // relative_path is counted from the asset root, so the two are joined to find the stored copy.
    EXPECT_TRUE(QFile::exists(root + QLatin1Char('/') + stored.at(0, 1).toText()));

    typeIntoFileDialogWhenShown(home + QStringLiteral("/diagram.png"));
    // The same typed path now goes through the picker for photo pages, which adds a page right
    // after page 0.
    EXPECT_EQ(await(addPhotoPages(editor(0))), 1);
    EXPECT_EQ(order(), (QStringList{"old0@0", "image@1"}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/diagram.png")));
}

TEST_F(ImportFlowsTest, SplitViewChooserGivesANotebookToShowBeside)
{
    // Two more notebooks without a folder, updated later than Physics, which is the open one.
    exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('m', 'Maths', 0, 5)"));
    exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('k', 'Chemistry', 0, 1)"));

    pickListRowWhenShown(QStringLiteral("Maths"));
    EXPECT_EQ(await(chooseSplitNotebook(screen, scope.get(), QStringLiteral("n"), {QStringLiteral("n")})),
              QStringLiteral("m"));

    // Notebooks already shown are not offered; cancelling gives nothing.
    QStringList offered;
    // Gathers the titles while the chooser is alive and then rejects it. Capturing `offered` by
    // reference works because the test waits for the flow within the lifetime of the variable.
    onChooserShown([&offered](SplitNotebookChooser* chooser) {
        for (QAbstractButton* item : chooser->notebookItems())
            offered << item->text();
        EXPECT_EQ(chooser->findChild<QPushButton*>(QStringLiteral("split-new-blank")), nullptr)
            << "no form, no blank notebook";
        chooser->reject();
    });
    EXPECT_FALSE(await(
        chooseSplitNotebook(screen, scope.get(), QStringLiteral("n"), {QStringLiteral("n"), QStringLiteral("m")})));
    // Physics and Maths are both on show, which leaves Chemistry.
    EXPECT_EQ(offered, QStringList{QStringLiteral("Chemistry")});

    // A notebook made from photos lands in the open notebook's folder.
    writePhoto(home + QStringLiteral("/one.jpg"), 20, 20);
    writePhoto(home + QStringLiteral("/two.jpg"), 20, 20);
    picks->photos = {home + QStringLiteral("/one.jpg"), home + QStringLiteral("/two.jpg")};
    // Presses the chooser's photo entry by its object name; the scripted picker then supplies the
    // two photos.
    pressWhenShown(QStringLiteral("split-from-photos"));
    const std::optional<QString> made =
        await(chooseSplitNotebook(screen, scope.get(), QStringLiteral("n"), {QStringLiteral("n")}));
    ASSERT_TRUE(made.has_value());
    // Notebook 'n' lies in folder 'f', and the new notebook has to follow it there although the
    // chooser never asks for a folder.
    EXPECT_EQ(scalar(QStringLiteral("SELECT folder_id FROM notebooks WHERE id = ?"), {*made}).toText(),
              QStringLiteral("f"));
    EXPECT_EQ(count(QStringLiteral("pages"), QStringLiteral("notebook_id = ?"), {*made}), 2);
}

// A cover file inside the app's temporary folder is removed once it has been stored, whereas one
// from the student's own folder stays.
TEST_F(ImportFlowsTest, BlankNotebookKeepsTheStudentsCoverPhotoAndDropsTheFormsCopy)
{
    writePhoto(temp + QStringLiteral("/cover-small.jpg"), 12, 12); // a downsized copy the form made
    writePhoto(home + QStringLiteral("/cover.jpg"), 12, 12);
    // One answer for each of the three runs below, in order. The queue is shared, so the copy of
    // the form inside the container takes from the same list.
    auto answers = std::make_shared<std::vector<NewNotebookForm>>(std::vector<NewNotebookForm>{
        {PageBackground::cornell, temp + QStringLiteral("/cover-small.jpg"), std::nullopt, QStringLiteral("History")},
        {PageBackground::grid, home + QStringLiteral("/cover.jpg"), std::nullopt, QStringLiteral("Art")},
        {PageBackground::dotted, std::nullopt, QStringLiteral("waves"), QStringLiteral("Music")}});
    form = [answers](QWidget*) -> QCoro::Task<std::optional<NewNotebookForm>> {
        NewNotebookForm next = answers->front();
        answers->erase(answers->begin());
        co_return next;
    };
    // Needed because the container copied the empty form during SetUp.
    build(true);

    const std::optional<NotebookSummary> history =
        await(newBlankNotebookFlow(screen, scope.get(), QStringLiteral("f")));
    ASSERT_TRUE(history.has_value());
    EXPECT_TRUE(history->coverAssetId.has_value());
    EXPECT_EQ(history->folderId, QStringLiteral("f"));
    // The photo now lives on as an asset, so the form's copy has no further use.
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("/cover-small.jpg")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT background FROM pages WHERE notebook_id = ?"), {history->id}).toText(),
              QStringLiteral("cornell"));

    const std::optional<NotebookSummary> art = await(newBlankNotebookFlow(screen, scope.get(), std::nullopt));
    ASSERT_TRUE(art.has_value());
    EXPECT_TRUE(art->coverAssetId.has_value());
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/cover.jpg")));

    const std::optional<NotebookSummary> music = await(newBlankNotebookFlow(screen, scope.get(), std::nullopt));
    ASSERT_TRUE(music.has_value());
    // A named cover is stored by its name and needs no asset.
    EXPECT_EQ(music->cover, QStringLiteral("waves"));
    EXPECT_FALSE(music->coverAssetId.has_value());
    // History and Art each stored a cover photo; Music added none.
    EXPECT_EQ(count(QStringLiteral("assets")), 2);
}

// The wait must end in both ways a dialog can go: finished with a code, or destroyed without one.
TEST(AwaitDialogResult, GivesTheCodeOrRejectedForADialogThatGoesAway)
{
    QWidget window;
    window.show();

    // The guarded pointer turns null when the dialog is deleted, which the last check of this part
    // relies on.
    QPointer<QDialog> finishing = new QDialog(&window);
    auto answering = awaitDialogResult(finishing);
    // Runs from the event loop, so the dialog closes after the wait has begun.
    QTimer::singleShot(0, finishing, [finishing] { finishing->done(QDialog::Accepted); });
    EXPECT_EQ(await(std::move(answering), 2000), int(QDialog::Accepted));
    EXPECT_TRUE(spinUntil([&] { return finishing.isNull(); })) << "closed dialogs delete themselves";

    // Destroyed while open, without finishing: the wait still ends.
    QPointer<QDialog> vanishing = new QDialog(&window);
    auto vanished = awaitDialogResult(vanishing);
    // The timer belongs to the window, not to the dialog, because its action destroys the dialog.
    QTimer::singleShot(0, &window, [vanishing] { delete vanishing.data(); });
    // No code was ever given, so the wait reports the dialog as rejected.
    EXPECT_EQ(await(std::move(vanished), 2000), int(QDialog::Rejected));
}

} // namespace
} // namespace brivane
