/*
 * Runs the screen that lists saved study materials on a test database and checks selection,
 * deletion and how often the list is read. The screen tests save rows first, then call start(),
 * which builds the provider scope, the window and the screen in that order and waits for the first
 * list. Actions go in through the cards, the selection bar or the router, and results are waited
 * for, since a changed table reaches the cards only after the list provider has read it again. The
 * last test leaves the screen out and listens to that provider in a container of its own.
 */
#include "app/ai/study_run.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/all_study_materials.h"
#include "app/study/study_kinds.h"
#include "app/study/study_material_card.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/components/selection_bar.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/providers.h"
#include "platform/testing/press_when_shown.h"
#include "platform/testing/test_support.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Owns the scope, router and window of one test. The database itself comes from the base fixture,
// so everything here that uses it has to be gone before the base tears down.
class AllStudyMaterialsTest : public DatabaseTest {
protected:
    void TearDown() override
    {
        // The window owns the screen, and the screen was built on the scope, so the widgets go
        // first. The scope holds the database and is released before the base fixture ends.
        window.reset();
        scope.reset();
        DatabaseTest::TearDown();
    }

    // Stores an empty summary without sources and returns its id, which is how the tests find a
    // row or card again. Called before start(), so the first list already holds the rows.
    QString save(const QString& title)
    {
        const StudyDoc doc = await(StudyDocStore(db).saveStudyDoc(StudyMaterial{}, GenerationEngine::onDevice,
                                                                  AiOutputKind::summary, {}, title));
        return doc.id;
    }

    // `select` is the id the screen opens with already ticked; std::nullopt opens it outside
    // selection mode. With `remove` left empty the screen still deletes from the table, so a
    // deleter is passed only where a test wants to watch the calls.
    void start(std::optional<QString> select, StudyDocDeleter remove = {})
    {
        // Blank pages are enough for both routes, as the tests use the router only to ask it to go
        // back.
        RouterConfig config;
        const auto page = [](const RouteState&) -> QWidget* { return new QWidget; };
        config.routes = {Route{QStringLiteral("/ai"), page}, Route{QStringLiteral("/study/:docId"), page}};
        config.initialLocation = QStringLiteral("/ai");
        router = std::make_shared<Router>(std::move(config));
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            navigatorProvider.overrideWithValue(router),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
        });
        // The texts are installed on the window before the screen is created as its child, so they
        // can be found from the moment its constructor runs.
        window = std::make_unique<QWidget>();
        installAppTexts(window.get(), lookupAppTexts(u"en"));
        screen = new AllStudyMaterialsScreen(
            *scope, std::move(select), [this] { ++left; }, std::move(remove), window.get());
        screen->resize(800, 800);
        window->resize(800, 800);
        window->show();
        // The first list arrives through the event loop. Either cards or the empty state shows
        // that it has come, so this works with and without saved rows.
        ASSERT_TRUE(spinUntil([&] { return !screen->cards().isEmpty() || screen->emptyState(); }));
    }

    // Finds the card by document id, so the tests don't depend on the order of the list. Gives
    // null when no card shows that id.
    StudyMaterialCard* cardOf(const QString& id)
    {
        for (StudyMaterialCard* card : screen->cards())
            if (card->doc().id == id)
                return card;
        return nullptr;
    }

    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::shared_ptr<Router> router;
    std::unique_ptr<ProviderContainer> scope;
    std::unique_ptr<QWidget> window;
    // The window deletes the screen as its child; the QPointer then turns null instead of
    // dangling.
    QPointer<AllStudyMaterialsScreen> screen;
    // Counts the calls of the screen's leave callback.
    int left = 0;
};

} // namespace

TEST(StudyMaterialSelection, ToggleAddsRemovesAndEntersSelection)
{
    EXPECT_EQ(toggleStudySelection(std::nullopt, "a"), QSet<QString>{"a"});
    EXPECT_EQ(toggleStudySelection(QSet<QString>{"a", "b"}, "a"), QSet<QString>{"b"});
    // Taking out the last id gives an empty set, not std::nullopt. On the screen the two differ:
    // an empty set is still selection mode, no set is not.
    EXPECT_TRUE(toggleStudySelection(QSet<QString>{"a"}, "a").isEmpty());
}

TEST_F(AllStudyMaterialsTest, SelectFromTheLocationThenSelectAllTogglesAndBackEndsSelection)
{
    const QString first = save(QStringLiteral("First"));
    const QString second = save(QStringLiteral("Second"));
    start(first);
    ASSERT_TRUE(screen->selecting());
    EXPECT_TRUE(screen->selectionBar()->isVisible());
    EXPECT_FALSE(screen->pageBar()->isVisible());
    EXPECT_EQ(screen->selectionBar()->count(), 1);
    EXPECT_FALSE(screen->selectionBar()->allSelected());
    ASSERT_NE(cardOf(first), nullptr);
    EXPECT_NE(cardOf(first)->checkTile(), nullptr);
    EXPECT_EQ(cardOf(second)->checkTile(), nullptr);
    // Remembers the widget itself. Had the list been built again, this pointer would be null or
    // differ from the card found at the end of the test.
    const QPointer<StudyMaterialCard> secondCard = cardOf(second);

    // The same request works both ways: with one of two ticked it ticks both, and with both ticked
    // it clears them, so the count goes from 1 to 2 to 0.
    emit screen->selectionBar()->toggleAllRequested();
    EXPECT_NE(cardOf(second)->checkTile(), nullptr);
    EXPECT_EQ(screen->selectionBar()->count(), 2);
    EXPECT_TRUE(screen->selectionBar()->allSelected());
    emit screen->selectionBar()->toggleAllRequested();
    EXPECT_EQ(screen->selectionBar()->count(), 0);
    EXPECT_TRUE(screen->selecting());
    EXPECT_TRUE(screen->selectionBar()->isVisible());
    // With nothing ticked the mode and its bar stay, but there is nothing to delete.
    EXPECT_FALSE(screen->selectionBar()->deleteButton()->isEnabled());

    // A tap in selection mode toggles; the last one out keeps the mode.
    cardOf(second)->click();
    // Waited for, so the check doesn't rely on the click being handled at once.
    ASSERT_TRUE(spinUntil([&] { return screen->selectionBar()->count() == 1; }));
    cardOf(second)->click();
    ASSERT_TRUE(spinUntil([&] { return screen->selectionBar()->count() == 0; }));
    EXPECT_TRUE(screen->selecting());

    // The first back is used up by the selection: it is handled, yet `left` stays 0. Only the next
    // one, outside selection mode, reaches the leave callback and makes it 1.
    EXPECT_TRUE(router->requestBack());
    EXPECT_FALSE(screen->selecting());
    EXPECT_EQ(cardOf(first)->checkTile(), nullptr);
    // Marks change on the cards shown; a long list is not built again for every tap.
    EXPECT_EQ(cardOf(second), secondCard.data());
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(screen->pageBar()->isVisible());
    EXPECT_TRUE(router->requestBack());
    EXPECT_EQ(left, 1);
}

TEST_F(AllStudyMaterialsTest, DeletingAsksOnceThenEmptiesTheTableAndShowsTheEmptyState)
{
    save(QStringLiteral("First"));
    save(QStringLiteral("Second"));
    start(std::nullopt);
    ASSERT_EQ(screen->cards().size(), 2);
    // Plays a long press without waiting for it: press, fire the card's own timer, release. The
    // timer has to fire before the release, or this would be a plain tap. It starts the selection
    // with this one card.
    QTest::mousePress(screen->cards()[0], Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(fireTimer(*screen->cards()[0]->longPress()->timer()));
    QTest::mouseRelease(screen->cards()[0], Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(spinUntil([&] { return screen->selecting() && screen->selectionBar()->count() == 1; }));
    emit screen->selectionBar()->toggleAllRequested();
    // Has to be arranged before the await, because the deletion waits for its confirmation and the
    // test is blocked until that is answered.
    pressWhenShown(QStringLiteral("deleteStudyDocsConfirm"));
    await(AllStudyMaterialsScreen::deleteSelectedStudyDocs(screen));
    EXPECT_EQ(count(QStringLiteral("study_docs")), 0);
    EXPECT_FALSE(screen->selecting());
    // The table is already empty here, but the screen learns of it only when the list has been
    // read again.
    ASSERT_TRUE(spinUntil([&] { return screen->emptyState() != nullptr; }));
    EXPECT_EQ(reporter->reports->size(), 0);
}

TEST_F(AllStudyMaterialsTest, MaterialsGoneElsewhereAskNothingAndAFailedDeleteKeepsAllSelected)
{
    const QString a = save(QStringLiteral("A"));
    const QString b = save(QStringLiteral("B"));
    const QString c = save(QStringLiteral("C"));
    // One entry for each call of the deleter, holding the ids it was given. Shared, as the screen
    // keeps its own copy of the deleter.
    auto attempts = std::make_shared<QList<QStringList>>();
    StudyDocDeleter plain = storeStudyDocDeleter(std::make_shared<StudyDocStore>(db));
    // Notes the ids before passing them to the store's deleter, so an attempt the database refuses
    // is recorded as well.
    start(a, [attempts, plain](QStringList ids) -> QCoro::Task<> {
        attempts->append(ids);
        co_await plain(ids);
    });
    // Removed elsewhere: nothing is left to delete, so nothing is asked.
    exec(QStringLiteral("DELETE FROM study_docs WHERE id = ?"), {SqlValue(a)},
         {{QStringLiteral("study_docs"), UpdateKind::delete_}});
    // The statement bypasses the store, so the table it changed is named along with it; that tells
    // the list to read again.
    ASSERT_TRUE(spinUntil([&] { return screen->cards().size() == 2; }));
    // Only `a` was ticked and its row is gone. No press is arranged here: if a confirmation did
    // appear, this await would have nobody to answer it.
    await(AllStudyMaterialsScreen::deleteSelectedStudyDocs(screen));
    EXPECT_TRUE(attempts->isEmpty());
    EXPECT_TRUE(screen->selecting());

    // The database refuses the second row: the first of the run must not go either.
    exec(QStringLiteral("CREATE TEMP TRIGGER refuse_c BEFORE DELETE ON study_docs WHEN old.id = '%1' "
                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
             .arg(c));
    // Ticks the two cards left, b and c. The trigger refuses only c, so b alone could have been
    // deleted.
    emit screen->selectionBar()->toggleAllRequested();
    // Read from the cards shown, so the expected order holds whichever of the two is listed first.
    const QStringList order = [&] {
        QStringList ids;
        for (StudyMaterialCard* card : screen->cards())
            ids.append(card->doc().id);
        return ids;
    }();
    pressWhenShown(QStringLiteral("deleteStudyDocsConfirm"));
    await(AllStudyMaterialsScreen::deleteSelectedStudyDocs(screen));
    // One delete for the whole selection, in list order.
    EXPECT_EQ(*attempts, QList<QStringList>{order});
    EXPECT_EQ(reporter->reports->size(), 1);
    ASSERT_TRUE(screen->selection().has_value());
    EXPECT_EQ(*screen->selection(), (QSet<QString>{b, c}));
    // Both rows are still there although only one was refused: the run is undone as a whole, and
    // the selection stays for another try.
    EXPECT_EQ(count(QStringLiteral("study_docs")), 2);
    EXPECT_EQ(screen->cards().size(), 2);
}

TEST_F(AllStudyMaterialsTest, ARunOfDeletesReadsTheListOnceAndClearsTheMarks)
{
    const QString a = save(QStringLiteral("A"));
    const QString b = save(QStringLiteral("B"));
    const QString c = save(QStringLiteral("C"));
    start(a);
    // Listening starts after start() has seen the first list, so only later reads are counted.
    auto reads = std::make_shared<int>(0);
    ProviderSubscription watching =
        scope->listen(studyDocsProvider, [reads](const auto&, const AsyncValue<QList<StudyDoc>>& next) {
            // States without a list, such as loading, are not reads.
            if (next.hasValue())
                ++*reads;
        });
    screen->setSelection(QSet<QString>{a, b});
    pressWhenShown(QStringLiteral("deleteStudyDocsConfirm"));
    await(AllStudyMaterialsScreen::deleteSelectedStudyDocs(screen));
    ASSERT_TRUE(spinUntil([&] { return screen->cards().size() == 1; }));
    // Gives a second read time to arrive. Without this the count could be checked too early and
    // pass at 1.
    drainEvents();
    // Read again once for the whole run, not once a row.
    EXPECT_EQ(*reads, 1);
    EXPECT_EQ(screen->cards()[0]->doc().id, c);
    // No value means the card is outside selection mode, which is different from false, a card in
    // that mode without a tick. Its kind tile and chevron are back too.
    EXPECT_FALSE(screen->cards()[0]->selected().has_value());
    EXPECT_EQ(screen->cards()[0]->checkTile(), nullptr);
    EXPECT_NE(screen->cards()[0]->kindTile(), nullptr);
    EXPECT_TRUE(screen->cards()[0]->showsChevron());
    EXPECT_FALSE(screen->selecting());
}

TEST_F(AllStudyMaterialsTest, ReadingAgainParsesOnlyChangedRowsAndStillReportsUnreadableOnes)
{
    const QString a = save(QStringLiteral("A"));
    const QString b = save(QStringLiteral("B"));
    // Written with plain SQL, since its content is not JSON and so can't come from an encoded
    // material. It goes in before anyone listens, so no table change needs to be announced.
    exec(QStringLiteral("INSERT INTO study_docs (id, title, kind, engine, sources, content, created_at, updated_at) "
                        "VALUES ('broken', 'Broken', 'summary', 'onDevice', '[]', 'not json', 0, 0)"));
    const TableUpdates changed{{QStringLiteral("study_docs"), UpdateKind::update}};
    ProviderContainer reading({
        appDatabaseProvider.overrideWithValue(db),
        errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
    });
    // Keeps every list that arrives, so reads[n] is the state after the n-th change and reads[0]
    // the first read.
    QList<QList<StudyDoc>> reads;
    ProviderSubscription watching =
        reading.listen(studyDocsProvider, [&reads](const auto&, const AsyncValue<QList<StudyDoc>>& next) {
            if (next.hasValue())
                reads.append(next.value());
        });
    ASSERT_TRUE(spinUntil([&] { return reads.size() == 1; }));
    // Sorted, so the checks compare which rows were read and not their order.
    const auto titles = [](const QList<StudyDoc>& docs) {
        QStringList shown;
        for (const StudyDoc& doc : docs)
            shown.append(doc.title);
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    EXPECT_EQ(titles(reads[0]), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The unreadable row is left out and reported, and it doesn't keep the other two from being
    // listed.
    EXPECT_EQ(reporter->reports->size(), 1);

    // A row changed in any column is parsed again; the others keep what was read.
    StudyMaterial orbit;
    // A keyword makes the new content of `a` recognisable; `b` was saved without any and must
    // still have none after the second read.
    orbit.keywords = {QStringLiteral("orbit")};
    exec(QStringLiteral("UPDATE study_docs SET title = 'A2', content = ? WHERE id = ?"),
         {encodeStudyMaterialText(orbit), a}, changed);
    ASSERT_TRUE(spinUntil([&] { return reads.size() == 2; }));
    EXPECT_EQ(titles(reads[1]), (QStringList{QStringLiteral("A2"), QStringLiteral("B")}));
    for (const StudyDoc& doc : reads[1])
        EXPECT_EQ(doc.content.keywords, doc.id == a ? QStringList{QStringLiteral("orbit")} : QStringList());
    EXPECT_EQ(reporter->reports->size(), 2) << "an unreadable row is reported at every read, as before";

    // A row mended is read; a row deleted leaves the list.
    exec(QStringLiteral("UPDATE study_docs SET content = ? WHERE id = 'broken'"),
         {encodeStudyMaterialText(StudyMaterial{})}, changed);
    ASSERT_TRUE(spinUntil([&] { return reads.size() == 3; }));
    EXPECT_EQ(titles(reads[2]), (QStringList{QStringLiteral("A2"), QStringLiteral("B"), QStringLiteral("Broken")}));
    exec(QStringLiteral("DELETE FROM study_docs WHERE id = ?"), {b},
         {{QStringLiteral("study_docs"), UpdateKind::delete_}});
    ASSERT_TRUE(spinUntil([&] { return reads.size() == 4; }));
    EXPECT_EQ(titles(reads[3]), (QStringList{QStringLiteral("A2"), QStringLiteral("Broken")}));
    // The reports are a running total: one from each of the first two reads, none from the last
    // two, when the row was readable. That leaves 2.
    EXPECT_EQ(reporter->reports->size(), 2);
}
