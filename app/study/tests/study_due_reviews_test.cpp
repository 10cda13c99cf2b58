/*
 * Saves study documents into the fixture's database, then builds a StudyInvitationSlot over it and
 * checks whether the slot shows its list of due reviews or the home's own card. The database,
 * router, error reporter and a clock fixed at 10 March 2026, 09:00 reach the slot through provider
 * overrides. Each test saves its rows first and calls start() after. The documents arrive
 * asynchronously, so a test spins the event loop until they are there before it looks at the
 * widgets.
 */
#include "app/ai/study_run.h"
#include "app/base/app_clock.h"
#include "app/base/navigator.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_due_reviews.h"
#include "app/study/study_kinds.h"
#include "app/study/study_views.h"
#include "platform/providers/providers.h"
#include "platform/router/router.h"
#include "platform/testing/test_support.h"

#include <QLabel>
#include <QStackedLayout>

using namespace brivane;
using namespace brivane::testing;

namespace {

class DueReviewsCardTest : public DatabaseTest {
protected:
    void TearDown() override
    {
        // The router is null if start() did not run. Going home and draining the events lets an
        // opened study page finish while the window and the container still exist.
        if (router) {
            router->go(QStringLiteral("/home"));
            drainEvents();
        }
        // The slot was built on a reference to the container, and the container holds the
        // database, so they go in that order: window, container, database.
        window.reset();
        scope.reset();
        DatabaseTest::TearDown();
    }

    // Awaits the store, so the row is in the database when this returns. The store picks the id; a
    // test that needs it reads it from the row widget.
    void save(AiOutputKind kind, StudyMaterial material, const QString& title)
    {
        StudyDocStore store(db);
        await(store.saveStudyDoc(std::move(material), GenerationEngine::cloud, kind, {}, title));
    }

    void start()
    {
        RouterConfig config;
        // The pages are blank because the tests look at the router's location, not at what a route
        // shows.
        const auto page = [](const RouteState&) -> QWidget* { return new QWidget; };
        config.routes = {Route{QStringLiteral("/home"), page}, Route{QStringLiteral("/study/:docId"), page}};
        config.initialLocation = QStringLiteral("/home");
        router = std::make_shared<Router>(std::move(config));
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            navigatorProvider.overrideWithValue(router),
            appClockProvider.overrideWithValue(AppClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); })),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
        });
        window = std::make_unique<QWidget>();
        installAppTexts(window.get(), lookupAppTexts(u"en"));
        card = new QLabel(QStringLiteral("home study card"));
        slot = new StudyInvitationSlot(*scope, card, window.get());
        window->resize(600, 600);
        slot->resize(600, 600);
        window->show();
    }
    // The cast relies on the slot's layout being a QStackedLayout whose pages are the card and the
    // due reviews.
    QWidget* current() const { return static_cast<QStackedLayout*>(slot->layout())->currentWidget(); }

    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::shared_ptr<Router> router;
    std::unique_ptr<ProviderContainer> scope;
    std::unique_ptr<QWidget> window;
    QLabel* card = nullptr;
    StudyInvitationSlot* slot = nullptr;
};

// A sheet scheduled for the given date, with the day before it as the last field. Against the test
// clock, 1 to 4 March come out as due and 11 March does not.
StudyMaterial reviewedOn(QDate due)
{
    StudyMaterial material;
    material.review = ReviewSchedule{1, due, due.addDays(-1)};
    return material;
}

} // namespace

TEST_F(DueReviewsCardTest, FiveDueShowThreeRowsAndTheRestAsACount)
{
    for (int i = 0; i < 4; ++i)
        save(AiOutputKind::summary, reviewedOn(QDate(2026, 3, 1 + i)), QStringLiteral("Sheet %1").arg(i));
    StudyMaterial deck;
    // One card was due on 1 February and the other waits until 20 March, so the deck counts "1 to
    // review today". Its February date also puts it ahead of the sheets from March, though it is
    // saved after them.
    deck.cards = {Flashcard{QStringLiteral("f"), QStringLiteral("b"), {}, 1, QDate(2026, 2, 1)},
                  Flashcard{QStringLiteral("g"), QStringLiteral("c"), {}, 1, QDate(2026, 3, 20)}};
    save(AiOutputKind::flashcards, deck, QStringLiteral("Deck"));
    save(AiOutputKind::summary, reviewedOn(QDate(2026, 3, 11)), QStringLiteral("Tomorrow"));
    start();
    ASSERT_TRUE(spinUntil([&] { return slot->dueReviews()->hasEntries(); }));
    EXPECT_EQ(current(), slot->dueReviews());
    const QList<DueReviewRow*> rows = slot->dueReviews()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->title()->text(), QStringLiteral("Deck"));
    EXPECT_EQ(rows[0]->line()->text(), QStringLiteral("1 to review today"));
    EXPECT_EQ(rows[1]->title()->text(), QStringLiteral("Sheet 0"));
    EXPECT_EQ(rows[1]->line()->text(), QStringLiteral("Time to review"));
    ASSERT_NE(slot->dueReviews()->moreLabel(), nullptr);
    // Four sheets and the deck make five due entries; three have rows, so two are left for the
    // label. "Tomorrow" is not counted.
    EXPECT_EQ(slot->dueReviews()->moreLabel()->text(), QStringLiteral("+2"));
    // A narrow row cuts the title with "…" (at 400 px a plain label showed "Quiz: Pho").
    rows[1]->title()->resize(400, rows[1]->title()->height());
    EXPECT_FALSE(rows[1]->title()->isElided());
    rows[1]->title()->resize(24, rows[1]->title()->height());
    EXPECT_TRUE(rows[1]->title()->isElided());
    const QString id = rows[1]->docId();
    rows[1]->open();
    ASSERT_TRUE(spinUntil([&] { return router->location() == QStringLiteral("/study/") + id; }));
}

TEST_F(DueReviewsCardTest, NothingDueLeavesHomeItsOwnCard)
{
    save(AiOutputKind::summary, reviewedOn(QDate(2026, 3, 11)), QStringLiteral("Tomorrow"));
    StudyMaterial neverReviewed;
    // A card without a review date does not make its deck due on the home.
    neverReviewed.cards = {Flashcard{QStringLiteral("f"), QStringLiteral("b"), {}, 0, {}}};
    save(AiOutputKind::flashcards, neverReviewed, QStringLiteral("New deck"));
    start();
    // Waiting for the provider's value keeps the checks below from passing merely because nothing
    // has loaded yet; the drain then lets the slot react to it.
    ASSERT_TRUE(spinUntil([&] { return scope->read(backgroundStudyDocsProvider).hasValue(); }));
    drainEvents();
    EXPECT_EQ(current(), card);
    EXPECT_FALSE(slot->dueReviews()->hasEntries());
}

TEST_F(DueReviewsCardTest, AnUnreadableRowLeavesTheOthersDueWithoutAReport)
{
    save(AiOutputKind::summary, reviewedOn(QDate(2026, 3, 2)), QStringLiteral("Sheet"));
    // Copies the one row saved above under a new id, with an unclosed "{" as its content. The
    // sheet must be saved first: on an empty table the SELECT would insert nothing.
    exec(QStringLiteral("INSERT INTO study_docs SELECT 'broken', 'Broken', kind, engine, sources, '{', created_at, "
                        "updated_at FROM study_docs"));
    start();
    ASSERT_TRUE(spinUntil([&] { return slot->dueReviews()->hasEntries(); }));
    const QList<DueReviewRow*> rows = slot->dueReviews()->rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->title()->text(), QStringLiteral("Sheet"));
    // The study screens report the row when they read it; the home does not report it again.
    EXPECT_TRUE(reporter->reports->isEmpty());
}
