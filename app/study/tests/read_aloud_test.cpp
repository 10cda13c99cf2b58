/*
 * Drives the read-aloud bar with a fake speech engine whose utterances end when the test says so,
 * and checks the text and language handed to that engine. The fake is shared by the test and the
 * provider container, so a flag set by the test reaches the bar, and what the bar asks for lands
 * in the fake's lists. A bar test calls start, begins a reading and then ends utterances; events
 * have to be processed before the bar's next step can be checked. The last fixture puts the bar
 * inside the document screen, over a row in a database.
 */
#include "app/ai/speech_service.h"
#include "app/ai/study_run.h"
#include "app/base/app_state.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/read_aloud.h"
#include "app/study/study_doc_screen.h"
#include "app/ui/components/fit_text.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <QAction>
#include <QCoro/QCoroSignal>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Speaks until the test says the utterance is over (finish), or until stopped when stopping
// ends the utterance at once, as the platform's engine does.
class HeldSpeech final : public SpeechService {
public:
    bool isAvailable() override { return available; }
    QCoro::Task<> speak(QString text, QString language) override
    {
        spoken.append(text);
        languages.append(language);
        // One gate per utterance: each is released once, and kept until the fake goes.
        auto gate = std::make_shared<QAction>();
        // The gate joins the list before the coroutine suspends, so a finish that comes after this
        // call finds it.
        waiting.append(gate);
        auto released = qCoro(gate.get(), &QAction::triggered);
        co_await std::move(released);
    }
    void stop() override
    {
        // Counted even when nothing is being spoken; with stopEndsSpeech off this is the whole
        // effect, and the gate stays in waiting until finish.
        ++stops;
        if (stopEndsSpeech)
            finish();
    }
    bool speaksLanguage(const QString& language) override
    {
        asked.append(language);
        return hasVoice;
    }
    // Ends every utterance under way; one begun after this waits for the next finish.
    void finish()
    {
        // The list is emptied before a gate opens. A reader that wakes and speaks its next chunk
        // adds to the fresh list, so one finish ends c1 without also ending c2, and the loop walks
        // a list that cannot change under it.
        const QList<std::shared_ptr<QAction>> gates = std::exchange(waiting, {});
        for (const std::shared_ptr<QAction>& gate : gates) {
            ended.append(gate);
            gate->trigger();
        }
    }

    bool available = true;
    bool hasVoice = true;
    QStringList asked;
    bool stopEndsSpeech = true;
    int stops = 0;
    QStringList spoken;
    QStringList languages;
    QList<std::shared_ptr<QAction>> waiting;
    QList<std::shared_ptr<QAction>> ended;
};

SourceRef point(const char* text)
{
    return SourceRef{QString::fromUtf8(text), 0, {}, {}};
}

StudyDoc docOf(AiOutputKind kind, QList<StudySection> sections)
{
    StudyDoc doc;
    doc.id = QStringLiteral("doc-1");
    doc.kind = kind;
    doc.content.sections = std::move(sections);
    return doc;
}

TEST(ReadAloudChunks, SummariesJoinPointsAndOtherKindsEndEveryPiece)
{
    const auto catalogue = lookupAppTexts(u"en");
    const AppLocalizations& texts = *catalogue;
    struct Case {
        const char* name;
        StudyDoc doc;
        QStringList chunks;
    };
    // A summary reads its points alone: the title One is not spoken, They divide gets no full
    // stop, and the empty second section gives no chunk, so three sections make two chunks. An
    // outline section puts its title first; pieces are trimmed and those without an end mark get a
    // full stop, so " Cell cycle " becomes "Cell cycle.". An untitled section is named by its
    // place counted from one, here "Part 2.", even with no points.
    const Case cases[] = {
        {"summary without points in its second section",
         docOf(AiOutputKind::summary,
               {StudySection{QStringLiteral("One"), {}, {}, {}, {point("Cells grow."), point("They divide")}},
                StudySection{QStringLiteral("Two"), {}, {}, {}, {}},
                StudySection{{}, {}, {}, {}, {point("Then they rest.")}}}),
         {QStringLiteral("Cells grow. They divide"), QStringLiteral("Then they rest.")}},
        {"outline title without an end and points ending with a word and with !",
         docOf(
             AiOutputKind::outline,
             {StudySection{QStringLiteral(" Cell cycle "), {}, {}, {}, {point("Cells grow "), point("They divide!")}}}),
         {QStringLiteral("Cell cycle. Cells grow. They divide!")}},
        {"untitled sections are numbered and every end mark is kept",
         docOf(AiOutputKind::outline,
               {StudySection{QStringLiteral("Why?"), {}, {}, {}, {point("Because…"), point("See:"), point("A; B;")}},
                StudySection{{}, {}, {}, {}, {}}}),
         {QStringLiteral("Why? Because… See: A; B;"), QStringLiteral("Part 2.")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAloudChunks(texts, c.doc), c.chunks) << c.name;
}

// Both separators are cut, the underscore of Qt locale names and the hyphen of language tags; a
// bare code passes through unchanged.
TEST(ReadAloudLanguage, TakesTheLanguageOfTheLocale)
{
    EXPECT_EQ(readAloudLanguage(QStringLiteral("it_IT")), u"it");
    EXPECT_EQ(readAloudLanguage(QStringLiteral("pt-BR")), u"pt");
    EXPECT_EQ(readAloudLanguage(QStringLiteral("en")), u"en");
}

class ReadAloudBarTest : public ::testing::Test {
protected:
    void SetUp() override { installAppTexts(&window, lookupAppTexts(u"en")); }
    void TearDown() override
    {
        // Ends what is still speaking, so that no reading loop outlives the test.
        delete bar.data();
        // An engine that does not end on stop still has gates waiting here. They are opened while
        // the fake is alive, and drainEvents lets the woken coroutines run out.
        speech->finish();
        drainEvents();
    }

    // Starting again replaces the container, so an earlier bar has to be deleted first. The locale
    // is Italian while the window's texts are English, which shows that the spoken language
    // follows appLocaleProvider and not the wording on screen.
    void start(QStringList chunks)
    {
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            speechServiceProvider.overrideWithValue(std::shared_ptr<SpeechService>(speech)),
            appLocaleProvider.overrideWithValue(QStringLiteral("it_IT")),
        });
        bar = new ReadAloudBar(*scope, std::move(chunks), &window);
        window.resize(500, 200);
        window.show();
    }

    QStringList four{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"), QStringLiteral("c4")};
    std::shared_ptr<HeldSpeech> speech = std::make_shared<HeldSpeech>();
    std::unique_ptr<ProviderContainer> scope;
    QWidget window;
    // Turns null when a test deletes the bar, so the delete in TearDown then does nothing.
    QPointer<ReadAloudBar> bar;

    // Ends the utterance and lets the loop that waited for it go on.
    void finish()
    {
        speech->finish();
        drainEvents();
    }
};

TEST_F(ReadAloudBarTest, PauseInTheThirdChunkAndPlayReadsItAgainThenOnToTheEnd)
{
    start(four);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->listenButton()->isVisible());
    bar->listenButton()->click();
    EXPECT_TRUE(bar->active());
    EXPECT_FALSE(bar->previousButton()->isEnabled());
    finish();
    finish();
    // The index counts from 0 and the label from 1: two finished chunks give index 2 and
    // "Paragraph 3 of 4".
    ASSERT_EQ(bar->index(), 2);
    EXPECT_EQ(bar->progressText()->text(), u"Paragraph 3 of 4");
    EXPECT_TRUE(bar->previousButton()->isEnabled());

    // The pause stops the engine, which opens the gate of c3. drainEvents gives the waiting loop
    // its chance to run on, so an unchanged index shows that it noticed the pause.
    bar->playPauseButton()->click();
    drainEvents();
    EXPECT_TRUE(bar->active());
    EXPECT_FALSE(bar->speaking());
    EXPECT_EQ(bar->index(), 2);
    // The pause ended the utterance; the loop that spoke it did not go on to chunk 4.
    EXPECT_EQ(speech->spoken, (QStringList{"c1", "c2", "c3"}));

    bar->playPauseButton()->click();
    EXPECT_TRUE(bar->speaking());
    finish();
    EXPECT_FALSE(bar->nextButton()->isEnabled());
    finish();
    EXPECT_EQ(speech->spoken, (QStringList{"c1", "c2", "c3", "c3", "c4"}));
    EXPECT_EQ(speech->languages.first(), u"it");
    // The last chunk spoken to its end: back to the listen button at chunk 0.
    EXPECT_FALSE(bar->active());
    EXPECT_FALSE(bar->speaking());
    EXPECT_EQ(bar->index(), 0);
    EXPECT_TRUE(bar->listenButton()->isVisible());
}

TEST_F(ReadAloudBarTest, ALoopWokenAfterStopOrSkipChangesNothing)
{
    // The engine ends the stopped utterance only later, as a slow engine would.
    speech->stopEndsSpeech = false;
    start(four);
    bar->listen();
    finish();
    // c2 is still waiting in the fake after this click. The finish below opens its gate when the
    // bar is already back at index 0, and a loop that did not check would move the index or speak
    // c3.
    bar->stopButton()->click();
    drainEvents();
    EXPECT_FALSE(bar->active());
    EXPECT_EQ(bar->index(), 0);
    EXPECT_TRUE(bar->listenButton()->isVisible());
    finish();
    EXPECT_FALSE(bar->active());
    EXPECT_EQ(speech->spoken, (QStringList{"c1", "c2"}));

    // Next while the old utterance still runs: only the new loop goes on.
    bar->listen();
    // Skipping leaves the gates of c1 and c2 both waiting, and the next finish opens both. One
    // step from index 1 to 2 and a single new c3 show that the loop of c1 gave up.
    bar->nextButton()->click();
    EXPECT_EQ(bar->index(), 1);
    finish();
    EXPECT_EQ(bar->index(), 2);
    EXPECT_EQ(speech->spoken, (QStringList{"c1", "c2", "c1", "c2", "c3"}));
    bar->previousButton()->click();
    drainEvents();
    EXPECT_EQ(bar->index(), 1);
    // One stop each for the stop, next and previous buttons; chunks that run to their end and the
    // calls to listen add none.
    EXPECT_EQ(speech->stops, 3);
}

TEST_F(ReadAloudBarTest, NoVoiceOrNothingToReadTakesNoRoom)
{
    speech->available = false;
    start(four);
    EXPECT_FALSE(bar->isVisible());
    delete bar.data();
    speech->available = true;
    start({});
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ReadAloudBarTest, ClosingTheBarStopsTheVoice)
{
    start(four);
    bar->listen();
    delete bar.data();
    EXPECT_EQ(speech->stops, 1);
    EXPECT_EQ(speech->spoken, QStringList{"c1"});
}

class ReadAloudOnDocScreenTest : public DatabaseTest {
protected:
    void TearDown() override
    {
        // The screen goes before its window and container, and the database is torn down last,
        // when the coroutines released by finish have run.
        delete screen.data();
        window.reset();
        scope.reset();
        speech->finish();
        drainEvents();
        DatabaseTest::TearDown();
    }
    std::shared_ptr<HeldSpeech> speech = std::make_shared<HeldSpeech>();
    std::unique_ptr<ProviderContainer> scope;
    std::unique_ptr<QWidget> window;
    QPointer<StudyDocScreen> screen;
};

TEST_F(ReadAloudOnDocScreenTest, TheBarReadsTheSheetAndOutlivesAWriteOfItsRow)
{
    scope = std::make_unique<ProviderContainer>(std::vector<Override>{
        appDatabaseProvider.overrideWithValue(db),
        speechServiceProvider.overrideWithValue(std::shared_ptr<SpeechService>(speech)),
    });
    StudyDocStore store(db);
    StudyMaterial material;
    material.sections = {StudySection{{}, {}, {}, {}, {point("Cells divide.")}},
                         StudySection{{}, {}, {}, {}, {point("They rest.")}}};
    const StudyDoc doc = await(
        store.saveStudyDoc(material, GenerationEngine::cloud, AiOutputKind::summary, {}, QStringLiteral("Cells")));
    window = std::make_unique<QWidget>();
    installAppTexts(window.get(), lookupAppTexts(u"en"));
    screen = new StudyDocScreen(
        *scope, doc.id, [] {}, window.get());
    window->resize(900, 800);
    screen->resize(900, 800);
    window->show();
    ASSERT_TRUE(spinUntil([&] { return screen->doc().has_value(); }));
    QPointer<ReadAloudBar> bar = screen->findChild<ReadAloudBar*>();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->chunks(), (QStringList{"Cells divide.", "They rest."}));
    bar->listen();
    speech->finish();
    ASSERT_TRUE(spinUntil([&] { return bar->index() == 1; }));

    // The second chunk is being spoken when its text changes. The bar has to take the new text
    // while keeping its place and its reading.
    material.sections[1].points[0].t = QStringLiteral("They rest a while.");
    await(store.saveStudyMaterial(doc.id, material));
    ASSERT_TRUE(spinUntil([&] { return screen->doc()->content.sections[1].points[0].t != u"They rest."; }));
    // The QPointer would be null had the screen built a new bar for the reloaded row.
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->speaking());
    EXPECT_EQ(bar->index(), 1);
    EXPECT_EQ(bar->chunks()[1], u"They rest a while.");
}

} // namespace

TEST_F(ReadAloudBarTest, WithoutAVoiceForTheLanguageItSaysSoAndAsksAgainAtTheNextListen)
{
    auto* host = new SnackBarHost(&window);
    speech->hasVoice = false;
    start(four);
    bar->listenButton()->click();
    drainEvents();
    // Nothing is read in silence: the bar stays idle and tells why.
    EXPECT_FALSE(bar->active());
    EXPECT_TRUE(speech->spoken.isEmpty());
    EXPECT_EQ(host->currentMessage(), u"No voice is installed to read this language aloud.");
    EXPECT_EQ(speech->asked, QStringList{"it"});

    // The voice is there by the next try.
    speech->hasVoice = true;
    bar->listenButton()->click();
    EXPECT_TRUE(bar->active());
    // The refusal is not remembered: the second listen asks the engine again, so a voice installed
    // meanwhile is found.
    EXPECT_EQ(speech->asked, (QStringList{"it", "it"}));
    EXPECT_EQ(speech->spoken, QStringList{"c1"});
}
