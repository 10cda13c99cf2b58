/*
 * Checks the study hub screen and the tiles and cards it is made of. The screen tests go through
 * start(), which builds a router, a container with fixed documents and jobs, and a window; the
 * tile and card tests put their widgets straight into a plain window. Layout rules are tested on
 * both sides of their limit, such as 639 and 640, and the events are drained after a resize so
 * that the new layout is in place before it is read. Dates are judged against 10 June 2026.
 */
#include "app/ai/pending_study_jobs.h"
#include "app/base/app_clock.h"
#include "app/base/navigator.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_hub_screen.h"
#include "app/study/study_kinds.h"
#include "app/study/study_material_card.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

const QDateTime kNow(QDate(2026, 6, 10), QTime(15, 0));

// Gives the document the sources rec-0, rec-1 and so on, and leaves its content empty; a test that
// needs cards adds them itself.
StudyDoc makeDoc(const QString& id, AiOutputKind kind, QDateTime created, int sources = 1)
{
    StudyDoc doc;
    doc.id = id;
    doc.title = QStringLiteral("Material ") + id;
    doc.kind = kind;
    for (int i = 0; i < sources; ++i)
        doc.sources.append(StudySource{QStringLiteral("rec-%1").arg(i), AiSourceKind::transcript,
                                       QStringLiteral("Lecture %1").arg(i)});
    doc.createdAt = std::move(created);
    return doc;
}

class StudyHubTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The screen holds on to the container it was built with, so the window goes before the
        // container.
        window.reset();
        // A push waits for its page to be popped; going back to the hub ends the waits, so no
        // coroutine outlives the router.
        if (router)
            router->go(QStringLiteral("/ai"));
        drainEvents();
        scope.reset();
        router.reset();
    }

    // May be called again within a test, but the caller must reset the window first: assigning the
    // new container destroys the old one, which the old screen still refers to.
    void start(QList<StudyDoc> docs, QList<PendingStudyJob> jobs = {}, int width = 1000)
    {
        // A second start replaces the router: end the first one's waiting pushes.
        if (router)
            router->go(QStringLiteral("/ai"));
        drainEvents();
        RouterConfig config;
        const auto page = [](const RouteState&) -> QWidget* { return new QWidget; };
        // "all" is nested under "/ai", which gives the location "/ai/all" that the tests expect
        // after a click or a long press.
        config.routes = {Route{QStringLiteral("/ai"), page, {Route{QStringLiteral("all"), page}}},
                         Route{QStringLiteral("/study/new"), page}, Route{QStringLiteral("/study/:docId"), page}};
        config.initialLocation = QStringLiteral("/ai");
        router = std::make_shared<Router>(std::move(config));
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            navigatorProvider.overrideWithValue(router),
            appClockProvider.overrideWithValue(AppClock([] { return kNow; })),
            studyDocsProvider.overrideWith([docs](Ref&) { return Stream<QList<StudyDoc>>::value(docs); }),
            pendingStudyJobsProvider.overrideWithState(jobs),
        });
        window = std::make_unique<QWidget>();
        installAppTexts(window.get(), lookupAppTexts(u"en"));
        screen = new StudyHubScreen(*scope, window.get());
        window->resize(width, 900);
        screen->resize(width, 900);
        window->show();
        // The documents come from a stream, so the screen has its cards only once the events have
        // run.
        drainEvents();
    }

    std::shared_ptr<Router> router;
    std::unique_ptr<ProviderContainer> scope;
    std::unique_ptr<QWidget> window;
    StudyHubScreen* screen = nullptr;
};

} // namespace

TEST_F(StudyHubTest, RecentSectionShowsTheFourNewestAndTheLinkOrTheEmptyState)
{
    QList<StudyDoc> docs;
    // Document i was created i days before kNow, so the list runs from the oldest creation date to
    // the newest. Finding the cards 5, 4, 3, 2 below shows that the screen takes the first four in
    // the stream's order and does not sort them by creation date.
    for (int i = 5; i >= 1; --i) // the stream's order: last changed first
        docs.append(makeDoc(QString::number(i), AiOutputKind::summary, kNow.addDays(-i)));
    start(docs);
    const QList<StudyMaterialCard*> cards = screen->recentCards();
    ASSERT_EQ(cards.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cards[i]->doc().id, docs[i].id);
    EXPECT_FALSE(screen->seeAll()->isHidden());
    EXPECT_EQ(screen->emptyTitle(), nullptr);

    screen->seeAll()->click();
    ASSERT_TRUE(spinUntil([&] { return router->location() == u"/ai/all"; }));

    // The old screen must be gone before start() replaces the container under it.
    window.reset();
    start({});
    EXPECT_TRUE(screen->recentCards().isEmpty());
    EXPECT_TRUE(screen->seeAll()->isHidden());
    ASSERT_NE(screen->emptyTitle(), nullptr);
    EXPECT_EQ(screen->emptyTitle()->text(), u"No study sheets yet");
    ASSERT_NE(screen->emptyHint(), nullptr);
    EXPECT_FALSE(screen->emptyHint()->text().isEmpty());
}

TEST_F(StudyHubTest, NarrowBelow640AndALongPressOpensTheListInSelection)
{
    start({makeDoc(QStringLiteral("d1"), AiOutputKind::quiz, kNow)});
    // The limit applies to the viewport, which can be narrower than the screen. Each pass
    // therefore adds the current difference to the wanted width: with a viewport 10 px narrower, a
    // body of 639 needs a screen of 649. At 639 the margin is 16, at 640 it is 28.
    for (const auto& [width, margin] : {std::pair{639, 16}, std::pair{640, 28}}) {
        SCOPED_TRACE(width);
        // The body's width is that of the scroll area's viewport.
        screen->resize(width + screen->width() - screen->findChild<QScrollArea*>()->viewport()->width(), 900);
        drainEvents();
        EXPECT_EQ(screen->sideMargin(), margin);
        EXPECT_EQ(screen->isNarrow(), width < 640);
    }
    StudyMaterialCard* card = screen->recentCards().value(0);
    ASSERT_NE(card, nullptr);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(10, 10));
    // The button is pressed and not released, and the timer is fired by hand, so the test does not
    // sit through the hold time. The id of the held card ends up in the "select" query.
    ASSERT_TRUE(fireTimer(*card->longPress()->timer()));
    ASSERT_TRUE(spinUntil([&] { return router->location() == u"/ai/all?select=d1"; }));
}

TEST_F(StudyHubTest, PendingRowsTellTheirStateAndOfferRetryOnlyAfterAFailure)
{
    // A job without an error is one that still waits for the internet; an error string means that
    // an attempt has failed.
    const auto job = [](const char* id, std::optional<QString> error) {
        return PendingStudyJob{QString::fromLatin1(id), QStringLiteral("Job"), StudyRequest{}, std::move(error)};
    };
    start({},
          {job("busy", QStringLiteral("busy")), job("failed", QStringLiteral("failed")),
           job("other", QStringLiteral("whatever")), job("waiting", std::nullopt)});
    // The pointer stays in a variable of its own because texts refers into what it holds.
    const auto catalogue = lookupAppTexts(u"en");
    const AppLocalizations& texts = *catalogue;
    const auto rows = screen->pending()->rows();
    ASSERT_EQ(rows.size(), 4);
    // "busy" has a text of its own. "failed" and a string the rows do not know, here "whatever",
    // share the general failure text.
    EXPECT_EQ(rows[0].subtitle->text(), texts.aiBusy());
    EXPECT_EQ(rows[1].subtitle->text(), texts.aiSheetCreateFailed());
    EXPECT_EQ(rows[2].subtitle->text(), texts.aiSheetCreateFailed());
    EXPECT_EQ(rows[3].subtitle->text(), texts.aiWaitingForInternetHint());
    // The first three jobs carry an error and can be tried again; the waiting one has no retry
    // button, while remove is there for all four.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(rows[i].retry, nullptr) << i;
    EXPECT_EQ(rows[3].retry, nullptr);
    for (const auto& row : rows)
        EXPECT_NE(row.remove, nullptr);
    EXPECT_TRUE(screen->pending()->isVisible());

    // With no jobs the whole pending block is hidden, not just left without rows.
    window.reset();
    start({});
    EXPECT_FALSE(screen->pending()->isVisible());
}

// The row needs 150 px per tile, and 900 is six times 150. One pixel less turns the row into a
// scrolling strip, where a tile has a fixed width of 168 instead of a share of the space.
TEST(StudyCreateTiles, OneRowFrom150PerTileElseAStripOf168)
{
    ProviderContainer scope;
    QWidget window;
    installAppTexts(&window, lookupAppTexts(u"en"));
    auto* tiles = new StudyCreateTiles(scope, &window);
    window.show();
    tiles->resize(900, 200);
    drainEvents();
    EXPECT_TRUE(tiles->isRow());
    tiles->resize(899, 200);
    drainEvents();
    EXPECT_FALSE(tiles->isRow());
    EXPECT_EQ(tiles->tiles()[0]->width(), 168);
    // The strip's content keeps its own height of 176 although the widget was given 200.
    EXPECT_EQ(tiles->strip()->widget()->height(), 176);
    // The content is wider than the viewport, so there is something to scroll to.
    EXPECT_GT(tiles->strip()->widget()->width(), tiles->strip()->viewport()->width());
    EXPECT_EQ(tiles->tiles()[2]->title()->text(), u"Quiz");
}

TEST(StudyCreateTiles, InARowEveryTileStandsAsTallAsTheTallest)
{
    // In Italian one description fits a line where the others take two: that tile must not
    // stand shorter and lower than its neighbours.
    ProviderContainer scope;
    QWidget window;
    installAppTexts(&window, lookupAppTexts(u"it"));
    auto* tiles = new StudyCreateTiles(scope, &window);
    tiles->resize(1120, 200); // laid out before it is first shown, as in the app
    window.show();
    drainEvents();
    ASSERT_TRUE(tiles->isRow());
    // This geometry is relative to the tile, so the tile's own y is added below before two cards
    // are compared.
    const QRect first = tiles->tiles()[0]->card()->geometry();
    for (StudyCreateTile* tile : tiles->tiles()) {
        SCOPED_TRACE(tile->title()->text().toStdString());
        const QRect card = tile->card()->geometry();
        EXPECT_EQ(tile->y() + card.y(), tiles->tiles()[0]->y() + first.y());
        EXPECT_EQ(card.height(), first.height());
        // Equal heights alone would also hold if every card were cut to the same size; this makes
        // sure that none is lower than its text needs at that width.
        EXPECT_GE(card.height(), tile->card()->heightForWidth(card.width())) << "the card holds its content";
    }
    EXPECT_LE(first.height(), tiles->height());
}

TEST(StudyMaterialCard, DueDecksAndDatesPickTheirMetaCandidates)
{
    const auto catalogue = lookupAppTexts(u"en");
    const AppLocalizations& texts = *catalogue;
    const QDate today(2026, 6, 10);
    StudyDoc deck = makeDoc(QStringLiteral("f"), AiOutputKind::flashcards, QDateTime(today, QTime(9, 0)));
    deck.content.cards = {Flashcard{}, Flashcard{}, Flashcard{}};
    // The two cards left without a date count as due, and the third is three days ahead, so the
    // line says 2. A deck with due cards has this one candidate and no date.
    deck.content.cards[2].d = today.addDays(3);
    EXPECT_EQ(studyMaterialMetaCandidates(texts, deck, today), QStringList{texts.studyReviewDueToday(2)});

    const StudyDoc march =
        makeDoc(QStringLiteral("s"), AiOutputKind::summary, QDateTime(QDate(2026, 3, 3), QTime(9, 0)), 2);
    // The candidates go from the longest to the shortest. For a date in the current year the
    // second one drops the year, and the last one drops the number of sources too.
    EXPECT_EQ(studyMaterialMetaCandidates(texts, march, today),
              (QStringList{QStringLiteral("Mar 3, 2026 · 2 sources"), QStringLiteral("Mar 3 · 2 sources"),
                           QStringLiteral("Mar 3")}));
    const StudyDoc old =
        makeDoc(QStringLiteral("o"), AiOutputKind::summary, QDateTime(QDate(2025, 3, 3), QTime(9, 0)), 1);
    // A date from another year keeps its year in every candidate, as "Mar 3" alone would read as
    // this year's. That leaves two candidates instead of three.
    EXPECT_EQ(studyMaterialMetaCandidates(texts, old, today),
              (QStringList{QStringLiteral("Mar 3, 2025 · 1 source"), QStringLiteral("Mar 3, 2025")}));
}

TEST(StudyMaterialCard, WidthAndSelectionDecideChipTimeCheckAndChevron)
{
    QWidget window;
    installAppTexts(&window, lookupAppTexts(u"en"));
    const QDate today(2026, 6, 10);
    const StudyDoc doc = makeDoc(QStringLiteral("s"), AiOutputKind::summary, QDateTime(today, QTime(9, 0)));
    // The third argument has three states: nullopt is a card outside selection, with a chevron;
    // true shows the check tile in place of the kind tile; false keeps the kind tile but has no
    // chevron.
    auto* plain = new StudyMaterialCard(doc, today, std::nullopt, &window);
    auto* picked = new StudyMaterialCard(doc, today, true, &window);
    auto* unpicked = new StudyMaterialCard(doc, today, false, &window);
    window.show();
    // From 560 px the kind chip and the time appear together; at 559 both are gone.
    for (const auto& [width, wide] : {std::pair{559, false}, std::pair{560, true}}) {
        SCOPED_TRACE(width);
        plain->resize(width, 70);
        drainEvents();
        EXPECT_EQ(plain->isWide(), wide);
        EXPECT_EQ(plain->kindChip()->isVisible(), wide);
        EXPECT_EQ(plain->showsTime(), wide);
    }
    EXPECT_TRUE(plain->showsChevron());
    EXPECT_EQ(plain->checkTile(), nullptr);
    EXPECT_NE(picked->checkTile(), nullptr);
    EXPECT_FALSE(picked->showsChevron());
    EXPECT_EQ(unpicked->checkTile(), nullptr);
    EXPECT_NE(unpicked->kindTile(), nullptr);
    EXPECT_FALSE(unpicked->showsChevron());
    // Changed in place, each state looks as a card built in it.
    picked->setSelected(std::nullopt);
    EXPECT_EQ(picked->checkTile(), nullptr);
    EXPECT_NE(picked->kindTile(), nullptr);
    EXPECT_TRUE(picked->showsChevron());
    picked->setSelected(true);
    EXPECT_NE(picked->checkTile(), nullptr);
    EXPECT_EQ(picked->kindTile(), nullptr);
    EXPECT_FALSE(picked->showsChevron());

    int taps = 0;
    int holds = 0;
    plain->onTap = [&] { ++taps; };
    plain->onLongPress = [&] { ++holds; };
    plain->click();
    EXPECT_EQ(taps, 1);
    // A context menu event, as from a right click, takes the same path as a long press. It must
    // not count as a tap as well, so taps stays at 1.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), plain->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(plain, &menu);
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(taps, 1);
}
