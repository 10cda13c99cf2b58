/*
 * Runs the document screen against a test database and checks what its actions leave in the row,
 * in the screen and in the messages to the user. A test inserts a row, opens the screen on it,
 * acts through a button, key or public method, then waits with spinUntil where a result arrives on
 * a later turn of the event loop. A save travels through the database back into screen->doc(), so
 * the row and the reloaded document are checked separately. The fixed clock, the list of reported
 * errors and the counter of leave calls are shared by the fixture and its tests.
 */
#include "app/ai/study_run.h"
#include "app/base/app_clock.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/concept_map_editor.h"
#include "app/study/study_concept_map.h"
#include "app/study/study_doc_screen.h"
#include "app/study/study_flashcards.h"
#include "app/ui/art/animation_clock.h"
#include "platform/providers/providers.h"
#include "platform/router/router.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace brivane;
using namespace brivane::testing;
using Json = nlohmann::ordered_json;

namespace {

class LabelReporter final : public ErrorReporter {
public:
    // The method is const, so the list sits behind a shared pointer, through which it stays
    // writable. An error without a label adds an empty string, so it still counts as reported.
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        labels->append(label.value_or(QString()));
    }
    std::shared_ptr<QStringList> labels = std::make_shared<QStringList>();
};

class StudyDocScreenTest : public DatabaseTest {
protected:
    void TearDown() override
    {
        // The screen and window go before the container they were built with, and all of them
        // before the database. The animation setting would outlive the test if it were not cleared
        // here.
        delete screen.data();
        window.reset();
        scope.reset();
        setAnimationsDisabled(std::nullopt);
        DatabaseTest::TearDown();
    }

    // Call this before open, which waits for the row. The engine matters to the menu: a cloud
    // document can be reported, one made on the device cannot.
    QString insert(AiOutputKind kind, StudyMaterial material, GenerationEngine engine = GenerationEngine::cloud)
    {
        StudyDocStore store(db);
        const StudyDoc doc = await(store.saveStudyDoc(
            std::move(material), engine, kind,
            {StudySource{QStringLiteral("rec"), AiSourceKind::transcript, QStringLiteral("Lecture")}},
            QStringLiteral("Cells")));
        // Older stamps, so that a write shows in updated_at.
        await(run(*db, "UPDATE study_docs SET created_at = 1000, updated_at = 1000"));
        return doc.id;
    }

    // Can be called again for another row, but the container is replaced before the window, so the
    // old screen has to be deleted first.
    void open(const QString& id)
    {
        RouterConfig config;
        const auto page = [](const RouteState&) -> QWidget* { return new QWidget; };
        config.routes = {Route{QStringLiteral("/home"), page}};
        config.initialLocation = QStringLiteral("/home");
        router = std::make_shared<Router>(std::move(config));
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            navigatorProvider.overrideWithValue(router),
            appClockProvider.overrideWithValue(AppClock([this] { return now; })),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
        });
        window = std::make_unique<QWidget>();
        installAppTexts(window.get(), lookupAppTexts(u"en"));
        host = new SnackBarHost(window.get());
        // The screen leaves by calling this back, so left counts departures without a real page
        // change.
        screen = new StudyDocScreen(
            *scope, id, [this] { ++left; }, window.get());
        screen->resize(900, 800);
        window->resize(900, 800);
        window->show();
        ASSERT_TRUE(spinUntil([&] { return screen->doc().has_value(); }));
    }

    // Read anew from the database at each call. The query has no WHERE, so it suits a test with
    // one row.
    Json content()
    {
        return Json::parse(scalar(QStringLiteral("SELECT content FROM study_docs")).toText().toStdString());
    }

    // The clock reads this on each call. With today at 10 March, a card dated the 9th is due and
    // tomorrow is stored as 2026-03-11.
    QDateTime now{QDate(2026, 3, 10), QTime(9, 0)};
    std::shared_ptr<LabelReporter> reporter = std::make_shared<LabelReporter>();
    std::shared_ptr<Router> router;
    std::unique_ptr<ProviderContainer> scope;
    std::unique_ptr<QWidget> window;
    SnackBarHost* host = nullptr;
    QPointer<StudyDocScreen> screen;
    int left = 0;
};

StudyMaterial summary()
{
    StudyMaterial material;
    material.keywords = {QStringLiteral("cell")};
    material.sections = {StudySection{{}, 0, {}, {}, {SourceRef{QStringLiteral("Cells divide."), 0, {}, {}}}}};
    return material;
}

StudyMaterial deckDueYesterday(int cards)
{
    StudyMaterial material;
    for (int i = 0; i < cards; ++i)
        material.cards.append(
            Flashcard{QStringLiteral("Q%1").arg(i), QStringLiteral("A%1").arg(i), {}, 0, QDate(2026, 3, 9)});
    return material;
}

} // namespace

TEST_F(StudyDocScreenTest, FinishedQuizStoresScoreAndReviewInOneWriteAndLeavesTheRest)
{
    const QString id = insert(AiOutputKind::summary, summary());
    open(id);
    const QStringList before = {scalar(QStringLiteral("SELECT title FROM study_docs")).toText(),
                                scalar(QStringLiteral("SELECT kind FROM study_docs")).toText(),
                                scalar(QStringLiteral("SELECT sources FROM study_docs")).toText()};
    screen->finishQuiz(QuizScore{17, 20});
    ASSERT_TRUE(spinUntil([&] { return content().contains("score"); }));
    // Waiting for the score alone and then reading once shows the single write: a review saved
    // separately could still be missing here.
    const Json stored = content();
    // ordered_json compares the order of keys too, so c has to come before t.
    EXPECT_EQ(stored["score"], Json::parse(R"({"c":17,"t":20})"));
    EXPECT_EQ(stored["review"], Json::parse(R"({"x":1,"d":"2026-03-11","l":"2026-03-10"})"));
    EXPECT_EQ(stored["keywords"], Json::parse(R"(["cell"])"));
    EXPECT_EQ((QStringList{scalar(QStringLiteral("SELECT title FROM study_docs")).toText(),
                           scalar(QStringLiteral("SELECT kind FROM study_docs")).toText(),
                           scalar(QStringLiteral("SELECT sources FROM study_docs")).toText()}),
              before);
    // Both stamps were set to 1000 on insert; only updated_at may move.
    EXPECT_EQ(scalar(QStringLiteral("SELECT created_at FROM study_docs")).toInteger(), 1000);
    EXPECT_GT(scalar(QStringLiteral("SELECT updated_at FROM study_docs")).toInteger(), 1000);
    // The stored row comes back into the screen.
    ASSERT_TRUE(spinUntil([&] { return screen->doc()->content.score.has_value(); }));
    EXPECT_TRUE(reporter->labels->isEmpty());
}

TEST_F(StudyDocScreenTest, AFailedSaveIsReportedAndToldAndChangesNothing)
{
    const QString id = insert(AiOutputKind::summary, summary());
    open(id);
    // The trigger makes an UPDATE fail while reads go on working. It is created after insert,
    // which runs an UPDATE of its own.
    await(run(*db, "CREATE TRIGGER refuse BEFORE UPDATE ON study_docs BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const Json before = content();
    screen->applyReview(ReviewAnswer::easy);
    ASSERT_TRUE(spinUntil([&] { return !reporter->labels->isEmpty(); }));
    EXPECT_EQ(*reporter->labels, QStringList{QStringLiteral("study_save")});
    ASSERT_TRUE(
        spinUntil([&] { return host->currentMessage() == QStringLiteral("Something went wrong. Try again later."); }));
    EXPECT_EQ(content(), before);
    // The answer shows in the screen only once it is stored, so a refused write leaves no review
    // behind.
    EXPECT_FALSE(screen->doc()->content.review.has_value());
}

TEST_F(StudyDocScreenTest, DeckOfFiveDueCardsAnsweredEasyIsStoredCardByCard)
{
    // With animations off, showsBack can be checked right after the click that turns the card.
    setAnimationsDisabled(true);
    const QString id = insert(AiOutputKind::flashcards, deckDueYesterday(5));
    open(id);
    ASSERT_EQ(screen->bodyKind(), StudyDocScreen::Body::deck);
    auto* session = screen->body()->findChild<FlashcardSession*>();
    ASSERT_NE(session, nullptr);
    // The session is put in its scroll area once the row is read and fills itself in when it is
    // shown, which its layout does on a later turn.
    ASSERT_TRUE(spinUntil([&] { return session->showAnswerButton() != nullptr; }));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The buttons come and go as cards turn, so they are fetched anew in each round and not
        // kept across rounds.
        ASSERT_NE(session->showAnswerButton(), nullptr);
        session->showAnswerButton()->click();
        ASSERT_NE(session->answerRow(), nullptr);
        EXPECT_TRUE(session->card()->showsBack());
        EXPECT_EQ(session->answerRow()->daysLabel(ReviewAnswer::easy)->text(), QStringLiteral("tomorrow"));
        session->answerRow()->button(ReviewAnswer::easy)->click();
        // The row coming back keeps the session going.
        ASSERT_TRUE(spinUntil([&] { return screen->doc()->content.cards[i].x == 1; }));
        // Had the stored row rebuilt the deck, the session and its position would be lost.
        ASSERT_EQ(screen->body()->findChild<FlashcardSession*>(), session);
    }
    // Positions run from 0 to 4, so 5 is past the last card and the deck is finished.
    EXPECT_EQ(session->position(), 5);
    EXPECT_EQ(session->startOverButton()->text(), QStringLiteral("Review all"));
    const Json stored = content();
    for (const Json& card : stored["cards"]) {
        EXPECT_EQ(card["x"], 1);
        EXPECT_EQ(card["d"], "2026-03-11");
    }
}

TEST_F(StudyDocScreenTest, KeysTurnAndAnswerTheCardsAndNeverLeaveThePage)
{
    setAnimationsDisabled(true);
    open(insert(AiOutputKind::flashcards, deckDueYesterday(3)));
    // A widget has keyboard focus only in the active window, so the hasFocus checks below depend
    // on this.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* session = screen->body()->findChild<FlashcardSession*>();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(spinUntil([&] { return session->showAnswerButton() != nullptr; }));
    // The deck holds the keyboard: Space is not taken by the back button.
    ASSERT_TRUE(spinUntil([&] { return session->hasFocus(); }));
    // Sent to the widget that has the focus at that moment, as a real key would be, so a key
    // caught by the back button would show in left.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    const QList<QLabel*> labels = session->card()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == u"Click the card or press Space to flip it";
    })) << "a computer has no taps";

    press(Qt::Key_2); // the front has no answers
    EXPECT_EQ(session->position(), 0);
    press(Qt::Key_Space);
    EXPECT_TRUE(session->isFlipped());
    // Key 3 answers hard and key 1, further down, easy: hard() then lists card 0, and card 1 ends
    // with x at 1.
    press(Qt::Key_3);
    EXPECT_EQ(session->position(), 1);
    EXPECT_EQ(session->hard(), QList<int>{0});
    EXPECT_FALSE(session->isFlipped());

    // A button that took the keyboard hands it back to the deck when it goes.
    session->showAnswerButton()->setFocus();
    press(Qt::Key_Space);
    ASSERT_TRUE(session->isFlipped());
    ASSERT_TRUE(spinUntil([&] { return session->hasFocus(); }));
    // Enter is the key of the number pad and Return the main one. The first turns the card back,
    // the second turns it over again so that 1 is accepted.
    press(Qt::Key_Enter);
    EXPECT_FALSE(session->isFlipped()) << "Enter turns the card back";
    press(Qt::Key_Return);
    press(Qt::Key_1);
    EXPECT_EQ(session->position(), 2);
    EXPECT_EQ(session->deck()[1].x, 1);
    EXPECT_EQ(left, 0);
}

TEST_F(StudyDocScreenTest, MenuOffersRenameAndDeleteAndDeleteLeavesBeforeTheRowGoes)
{
    const QString id = insert(AiOutputKind::summary, summary());
    open(id);
    QMenu* menu = screen->buildMenu();
    QStringList values;
    for (QAction* action : menu->actions())
        values.append(action->data().toString());
    EXPECT_EQ(values, (QStringList{QStringLiteral("rename"), QStringLiteral("report"), QStringLiteral("delete")}));
    delete menu;
    EXPECT_FALSE(screen->reviewButton()->isVisibleTo(screen));

    screen->runMenuValue(QStringLiteral("delete"));
    CardDialog* dialog = nullptr;
    // The dialog opens on a later turn, so the condition itself looks for it and keeps the pointer
    // it finds.
    ASSERT_TRUE(spinUntil([&] { return (dialog = window->findChild<CardDialog*>()) != nullptr; }));
    const QList<ThemedButton*> buttons = dialog->findChildren<ThemedButton*>();
    ThemedButton* remove = nullptr;
    for (ThemedButton* button : buttons)
        if (button->text() == QStringLiteral("Delete"))
            remove = button;
    ASSERT_NE(remove, nullptr);
    remove->click();
    ASSERT_TRUE(spinUntil([&] { return count(QStringLiteral("study_docs")) == 0; }));
    // By the time the row is gone the screen has already left, and just once.
    EXPECT_EQ(left, 1);
}

TEST_F(StudyDocScreenTest, CopyPutsThePlainTextOnTheClipboard)
{
    const QString id = insert(AiOutputKind::summary, summary());
    open(id);
    screen->copyButton()->click();
    // Title, keywords and points come with a blank line between them; the untitled section adds no
    // heading.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Cells\n\nKeywords: cell\n\nCells divide."));
    EXPECT_EQ(host->currentMessage(), QStringLiteral("Text copied"));
}

TEST_F(StudyDocScreenTest, ConceptMapMaterialOffersTheReviewSheet)
{
    StudyMaterial material;
    material.map = ConceptMap{{ConceptNode{QStringLiteral("n0"), QStringLiteral("Cell"), 0, 0, 0, {}}}, {}};
    const QString id = insert(AiOutputKind::conceptMap, material, GenerationEngine::onDevice);
    open(id);
    // One concept without edges is enough for the button, while the plain summary above does not
    // offer it.
    EXPECT_TRUE(screen->reviewButton()->isVisibleTo(screen));
    // Made on the device: nothing to report to the AI service.
    QMenu* menu = screen->buildMenu();
    QStringList values;
    for (QAction* action : menu->actions())
        values.append(action->data().toString());
    EXPECT_EQ(values, (QStringList{QStringLiteral("rename"), QStringLiteral("delete")}));
    delete menu;
}

TEST_F(StudyDocScreenTest, ConceptMapOpensInTheEditorAndItsEditsAreStored)
{
    StudyMaterial material;
    material.keywords = {QStringLiteral("cell")};
    material.map = ConceptMap{{ConceptNode{QStringLiteral("n0"), QStringLiteral("Cell"), 0, 0, 0, {}},
                               ConceptNode{QStringLiteral("n1"), QStringLiteral("Nucleus"), 230, 0, 1, {}}},
                              {ConceptEdge{QStringLiteral("n0"), QStringLiteral("n1"), false}}};
    const QString id = insert(AiOutputKind::conceptMap, material, GenerationEngine::onDevice);
    open(id);
    EXPECT_EQ(screen->bodyKind(), StudyDocScreen::Body::map);
    auto* editor = screen->findChild<ConceptMapEditor*>();
    ASSERT_TRUE(editor);
    // Becomes null if the screen replaces its editor while the edit is saved.
    QPointer<ConceptMapEditor> same(editor);

    editor->commitConceptMapEdit(deleteConceptNode(editor->current(), QStringLiteral("n1")));
    ASSERT_TRUE(spinUntil([&] { return content()["map"]["nodes"].size() == 1; }));
    EXPECT_EQ(content()["keywords"], Json::parse(R"(["cell"])"));
    ASSERT_TRUE(spinUntil([&] { return screen->doc()->content.map->nodes.size() == 1; }));
    EXPECT_TRUE(same) << "the saved map comes back into the editor on screen";
    EXPECT_EQ(editor->current().nodes.size(), 1);

    // A map without concepts falls back to the reading view.
    StudyMaterial bare;
    bare.keywords = {QStringLiteral("x")};
    const QString other = insert(AiOutputKind::conceptMap, bare, GenerationEngine::onDevice);
    delete screen.data();
    open(other);
    EXPECT_EQ(screen->bodyKind(), StudyDocScreen::Body::text);
}
