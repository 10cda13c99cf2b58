// The versions screen over a real database: cards newest first with their counts, delete from
// the menu at once, restore only after the question (cancel keeps everything), and a damaged
// version reported under its own label with the failure note.

#include "app/base/error_reporting.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/notebook_versions_screen.h"
#include "app/library/page_preview.h"
#include "app/library/tests/library_fixture.h"
#include "app/notebook/ink_points.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/snack_bar_host.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace brivane::testing {
namespace {

// Joins the screen, a version service and a recording reporter on one database. The notebook "n1"
// starts with one page and one stroke, and tests make versions through the same service that the
// screen uses.
class NotebookVersionsScreenTest : public LibraryDatabaseTest {
protected:
    void SetUp() override
    {
        LibraryDatabaseTest::SetUp();
        addNotebook(QStringLiteral("n1"), QStringLiteral("Physics"));
        exec(QStringLiteral(
            "INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p1', 'n1', 0, 'ruled')"));
        addStroke(QStringLiteral("s1"));
        // The closures take copies of these shared pointers instead of the fixture, so a service
        // that is still held elsewhere keeps a valid clock and counter.
        auto time = clock;
        auto counter = nextId;
        // Time and ids are supplied from here: versions are called v1, v2 and so on in the order
        // they are made, and time moves only when a test moves it.
        service = std::make_shared<NotebookVersionService>(
            db, [time] { return *time; }, [counter] { return QStringLiteral("v%1").arg(++*counter); });
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            notebookVersionServiceProvider.overrideWithValue(service),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
        });
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.resize(800, 700);
        snacks = new SnackBarHost(&window);
        window.show();
    }
    void TearDown() override
    {
        // The screen refers to the container and goes first. Work it started is then allowed to
        // finish before the container and the database go.
        delete screen;
        settleDatabase();
        container.reset();
        LibraryDatabaseTest::TearDown();
    }
    // All strokes land on page p1 with the same filler points, so tests that use it count or list
    // strokes and do not look at them. The page must exist first, which SetUp sees to.
    void addStroke(const QString& id)
    {
        exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) "
                            "VALUES (?, 'p1', 0, 'pen', 4278190080, 1.5, x'0102')"),
             {id});
    }
    // v1 holds one stroke, v2 (a minute later) two.
    void twoVersions()
    {
        // A snapshot must be finished before the next change, or the stroke added below could end
        // up in v1.
        ASSERT_TRUE(await(service->snapshotNotebook(QStringLiteral("n1"))));
        addStroke(QStringLiteral("s2"));
        *clock = clock->addSecs(60);
        ASSERT_TRUE(await(service->snapshotNotebook(QStringLiteral("n1"))));
    }
    void showScreen()
    {
        screen = new NotebookVersionsScreen(*container, QStringLiteral("n1"), {});
        // Qt hides a widget when its parent changes, so show comes after this.
        screen->setParent(&window);
        screen->setGeometry(window.rect());
        screen->show();
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (NotebookVersionCard* card : screen->cards())
            ids.append(card->version().id);
        return ids;
    }
    // Waits because the list follows the database with a delay. It returns false on a timeout, so
    // callers must check the result.
    bool shows(const QStringList& ids)
    {
        return spinUntil([&] { return shownIds() == ids; });
    }
    // Waits for a visible dialog and returns null if none comes. A dialog already answered can
    // still be a child of the window for a while, so visibility decides and not existence.
    CardDialog* question()
    {
        CardDialog* found = nullptr;
        spinUntil([&] {
            for (CardDialog* dialog : window.findChildren<CardDialog*>())
                if (dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }
    // Reads the strokes as they are stored, sorted by id so that the result can be compared with a
    // plain list.
    QStringList strokeIds()
    {
        const SqlRows rows = query(QStringLiteral("SELECT id FROM strokes ORDER BY id"));
        QStringList ids;
        for (int i = 0; i < rows.size(); ++i)
            ids.append(rows.at(i, 0).toText());
        return ids;
    }
    const AppLocalizations& texts() const { return appTextsOf(&window); }

    // This instant is 22:13:20 UTC, which the test about seconds builds on.
    std::shared_ptr<QDateTime> clock = std::make_shared<QDateTime>(QDateTime::fromSecsSinceEpoch(1'700'000'000));
    std::shared_ptr<int> nextId = std::make_shared<int>(0);
    std::shared_ptr<NotebookVersionService> service;
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    NotebookVersionsScreen* screen = nullptr;
};

TEST_F(NotebookVersionsScreenTest, CardsAreNewestFirstAndTheMenuDeletesWithoutAsking)
{
    twoVersions();
    showScreen();
    ASSERT_TRUE(shows({QStringLiteral("v2"), QStringLiteral("v1")}));
    EXPECT_EQ(screen->emptyLabel(), nullptr);
    NotebookVersionCard* newest = screen->cards()[0];
    // One page and two strokes; the older card below has one stroke.
    EXPECT_EQ(newest->summaryLabel()->text(), texts().libraryVersionSummary(1, 2));
    EXPECT_EQ(screen->cards()[1]->summaryLabel()->text(), texts().libraryVersionSummary(1, 1));
    // Date and time of day, a minute apart.
    EXPECT_TRUE(newest->titleLabel()->text().contains(QStringLiteral(", ")))
        << newest->titleLabel()->text().toStdString();
    EXPECT_NE(newest->titleLabel()->text(), screen->cards()[1]->titleLabel()->text());

    newest->menuButton()->click();
    EXPECT_TRUE(spinUntil([&] { return newest->menu()->isVisible(); })) << "the button opens the card's menu";
    // The popup is closed again first, and the entries are then triggered directly through their
    // actions.
    newest->menu()->hide();
    const QList<QAction*> entries = newest->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), texts().libraryVersionRestore());
    EXPECT_EQ(entries[1]->text(), texts().libraryVersionDelete());
    // Index 1 is delete, as just checked. Deleting asks no question, so no dialog is awaited and
    // none may exist afterwards.
    entries[1]->trigger();
    ASSERT_TRUE(shows({QStringLiteral("v1")}));
    EXPECT_EQ(window.findChildren<CardDialog*>().size(), 0);
    // The row is gone from the table as well, not just the card from the screen.
    EXPECT_EQ(count(QStringLiteral("notebook_versions")), 1);

    screen->cards()[0]->menu()->actions()[1]->trigger();
    ASSERT_TRUE(shows({}));
    ASSERT_TRUE(spinUntil([&] { return screen->emptyLabel() != nullptr; }));
    EXPECT_EQ(screen->emptyLabel()->text(), texts().libraryVersionsEmpty());
    // Deleting every version leaves the notebook's own strokes alone.
    EXPECT_EQ(strokeIds(), (QStringList{QStringLiteral("s1"), QStringLiteral("s2")}));
}

// Versions kept in the same minute are told apart by their seconds; one alone in its minute
// keeps the plain time of day.
TEST_F(NotebookVersionsScreenTest, VersionsOfTheSameMinuteShowTheirSeconds)
{
    *clock = clock->addSecs(-20); // 22:13:00 UTC, whole minutes in every time zone
    // The three snapshots fall on 22:13:00, 22:13:20 and 22:14:50, so the first two share a minute
    // and the third has its own.
    ASSERT_TRUE(await(service->snapshotNotebook(QStringLiteral("n1"))));
    addStroke(QStringLiteral("s2"));
    *clock = clock->addSecs(20);
    ASSERT_TRUE(await(service->snapshotNotebook(QStringLiteral("n1"))));
    addStroke(QStringLiteral("s3"));
    *clock = clock->addSecs(90);
    ASSERT_TRUE(await(service->snapshotNotebook(QStringLiteral("n1"))));
    showScreen();
    ASSERT_TRUE(spinUntil([&] { return screen->cards().size() == 3; }));
    const QList<NotebookVersionCard*> cards = screen->cards();
    // Index 0 is the version from 22:14:50, which must read exactly like the plain text without
    // seconds. Index 1 is the one from :20 and index 2 the one from :00.
    EXPECT_EQ(cards[0]->titleLabel()->text(), notebookVersionDateText(&window, cards[0]->version().createdAt));
    EXPECT_NE(cards[1]->titleLabel()->text(), cards[2]->titleLabel()->text());
    EXPECT_TRUE(cards[1]->titleLabel()->text().contains(QStringLiteral(":20")))
        << cards[1]->titleLabel()->text().toStdString();
    EXPECT_TRUE(cards[2]->titleLabel()->text().contains(QStringLiteral(":00")))
        << cards[2]->titleLabel()->text().toStdString();
}

// Two versions of one page and one stroke read alike in their counts; the miniatures of their
// first pages show the stroke where each version has it.
TEST_F(NotebookVersionsScreenTest, VersionsOfEqualCountsDifferInTheirPageMiniatures)
{
    // Moves the only stroke to a horizontal line from x 60 to 540 at height y. The width of 40
    // keeps it visible after the page is scaled down to a miniature.
    const auto drawAt = [&](double y) {
        const QByteArray line = encodeInkPoints(std::vector<InkPoint>{{60, y, 1, 0}, {540, y, 1, 40}});
        exec(QStringLiteral("UPDATE strokes SET points = ?, base_width = 40 WHERE id = 's1'"), {line});
    };
    drawAt(100);
    ASSERT_TRUE(await(service->snapshotNotebook(QStringLiteral("n1"))));
    // Changes the stroke in place, so both versions count one page and one stroke: v1 has it at
    // 100, v2 at 700.
    drawAt(700);
    *clock = clock->addSecs(60);
    ASSERT_TRUE(await(service->snapshotNotebook(QStringLiteral("n1"))));
    showScreen();
    ASSERT_TRUE(shows({QStringLiteral("v2"), QStringLiteral("v1")}));
    const QList<NotebookVersionCard*> cards = screen->cards();
    // Confirms the premise, equal summaries, without which the pictures would not be needed to
    // tell the versions apart.
    ASSERT_EQ(cards[0]->summaryLabel()->text(), cards[1]->summaryLabel()->text());
    ASSERT_TRUE(spinUntil([&] { return cards[0]->preview() && cards[1]->preview(); }));

    // Where the ink lies: the share of dark pixels in the top and the bottom half.
    const auto inkAtTop = [](QWidget* preview) {
        // On white: a grab leaves the sheet's transparent corners black.
        QImage image(preview->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // Without the flag for the window background, the white filled in above stays wherever the
        // preview paints nothing.
        preview->render(&image, {}, {}, QWidget::DrawChildren);
        int top = 0;
        int bottom = 0;
        // A pixel counts as dark below a grey value of 100. With an odd height the middle row
        // belongs to the bottom: of 101 rows, 0 to 49 are top.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    ++(y < image.height() / 2 ? top : bottom);
        // Equal shares, such as a picture without dark pixels, give false.
        return top > bottom;
    };
    EXPECT_FALSE(inkAtTop(cards[0]->preview())) << "the newest version has its stroke low on the page";
    EXPECT_TRUE(inkAtTop(cards[1]->preview())) << "the older one high";
}

TEST_F(NotebookVersionsScreenTest, RestoreAsksFirstAndThenBringsTheVersionBack)
{
    twoVersions();
    showScreen();
    ASSERT_TRUE(shows({QStringLiteral("v2"), QStringLiteral("v1")}));
    NotebookVersionCard* older = screen->cards()[1];
    // Kept now because the question has to name the version by the same text as its card.
    const QString date = older->titleLabel()->text();

    // A click on the card itself asks the same question as the menu's restore entry, which the
    // second half uses.
    QTest::mouseClick(older, Qt::LeftButton);
    CardDialog* asked = question();
    ASSERT_NE(asked, nullptr);
    auto* message = asked->findChild<QLabel*>(QStringLiteral("confirmMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), texts().libraryVersionRestoreText(date));
    asked->done(QDialog::Rejected);
    // A restore that ran in spite of the cancel would get time to finish here, so the unchanged
    // strokes and the two versions mean something.
    settleDatabase();
    drainEvents();
    EXPECT_EQ(strokeIds(), (QStringList{QStringLiteral("s1"), QStringLiteral("s2")}));
    EXPECT_EQ(count(QStringLiteral("notebook_versions")), 2);
    EXPECT_FALSE(snacks->isShowing());

    // Makes the present content differ from both versions, so the snapshot taken by the restore
    // can be recognised by its three strokes.
    addStroke(QStringLiteral("s3"));
    *clock = clock->addSecs(60);
    older->menu()->actions()[0]->trigger();
    asked = question();
    ASSERT_NE(asked, nullptr);
    asked->done(QDialog::Accepted);
    // The note appears once the restore has ended, so the strokes can be read right after it.
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_EQ(snacks->currentMessage(), texts().libraryVersionRestored());
    EXPECT_EQ(strokeIds(), QStringList{QStringLiteral("s1")});
    // The content just before the restore became the newest card, so the restore can be undone.
    EXPECT_TRUE(shows({QStringLiteral("v3"), QStringLiteral("v2"), QStringLiteral("v1")}));
    // v3 holds s1, s2 and s3, although only s1 is left in the notebook.
    EXPECT_EQ(screen->cards()[0]->summaryLabel()->text(), texts().libraryVersionSummary(1, 3));
    EXPECT_TRUE(reporter->reports->isEmpty());
}

TEST_F(NotebookVersionsScreenTest, ADamagedVersionIsReportedAndChangesNothing)
{
    twoVersions();
    // Replaces only the stored content of v1; the row stays, so its card is still listed and can
    // be chosen.
    exec(QStringLiteral("UPDATE notebook_versions SET data = x'00' WHERE id = 'v1'"));
    // This stroke is in neither version, so a restore that cleared the page before it failed would
    // lose it visibly.
    addStroke(QStringLiteral("s3"));
    showScreen();
    ASSERT_TRUE(shows({QStringLiteral("v2"), QStringLiteral("v1")}));

    screen->cards()[1]->menu()->actions()[0]->trigger();
    CardDialog* asked = question();
    ASSERT_NE(asked, nullptr);
    asked->done(QDialog::Accepted);
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_EQ(snacks->currentMessage(), texts().libraryVersionRestoreFailed());
    // Asserted before the entry is read, and exactly one, so a failure is not reported twice.
    ASSERT_EQ(reporter->reports->size(), 1);
    // Only the label is fixed; the text after it comes from the error.
    EXPECT_TRUE(reporter->reports->first().startsWith(QStringLiteral("notebook_restore: ")))
        << reporter->reports->first().toStdString();
    settleDatabase();
    // Waiting for the database first makes sure the rollback is over when strokes and versions are
    // read.
    EXPECT_EQ(strokeIds(), (QStringList{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")}));
    EXPECT_EQ(count(QStringLiteral("notebook_versions")), 2) << "the snapshot before the restore rolled back";
}

} // namespace
} // namespace brivane::testing
