/*
 * Tests the panel that lists the study materials made from one lecture and offers a new summary of
 * it. A plain filter function is checked first; then whole panels are built on a ProviderContainer
 * whose streams of materials and transcripts the tests supply. A click in the panel ends in a
 * change of the router's location, which is what the tests wait for. Because the panel listens to
 * the streams for as long as it exists, the windows are declared after the container and router
 * and so are destroyed before them.
 */
#include "app/ai/study_run.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/lecture_study_panel.h"
#include "app/study/study_kinds.h"
#include "app/study/study_material_card.h"
#include "app/study/study_navigation.h"
#include "app/ui/components/controls.h"
#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

// The title repeats the id, and the creation time is simply now, as the tests compare neither
// dates nor order by date.
StudyDoc docFrom(const char* id, QList<StudySource> sources)
{
    StudyDoc doc;
    doc.id = QString::fromLatin1(id);
    doc.title = doc.id;
    doc.sources = std::move(sources);
    doc.createdAt = QDateTime::currentDateTime();
    return doc;
}

const StudySource kThis{QStringLiteral("rec-1"), AiSourceKind::transcript, QStringLiteral("Biology")};
const StudySource kOther{QStringLiteral("rec-2"), AiSourceKind::transcript, QStringLiteral("History")};
// Shares its id with kThis and differs in kind, so a filter that compared ids alone would wrongly
// let it through.
const StudySource kSameIdPdf{QStringLiteral("rec-1"), AiSourceKind::pdf, QStringLiteral("Slides")};

} // namespace

// A material counts when any one of its sources is this transcript: "both" stays although its
// first source is another lecture. The kept materials remain in the order they had.
TEST(LectureStudyPanel, KeepsOnlyMaterialsOfThisTranscript)
{
    const QList<StudyDoc> docs = {docFrom("both", {kOther, kThis}), docFrom("pdf", {kSameIdPdf}),
                                  docFrom("other", {kOther}), docFrom("only", {kThis})};
    const QList<StudyDoc> kept = lectureStudyDocs(docs, QStringLiteral("rec-1"));
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].id, u"both");
    EXPECT_EQ(kept[1].id, u"only");
}

TEST(LectureStudyPanel, ShowsTheEmptyTextOrTheCardsAndItsButtonOpensASummaryOfTheTranscript)
{
    RouterConfig config;
    const auto page = [](const RouteState&) -> QWidget* { return new QWidget; };
    // The path /study/new would also fit the pattern /study/:docId, so the fixed route stands
    // ahead of the one with the parameter.
    config.routes = {Route{QStringLiteral("/recording/:id"), page}, Route{QStringLiteral("/study/new"), page},
                     Route{QStringLiteral("/study/:docId"), page}};
    config.initialLocation = QStringLiteral("/recording/rec-1");
    auto router = std::make_shared<Router>(std::move(config));
    // The list is shared with the provider's closure, which reads it when it builds a stream. A
    // later change to the list is therefore seen by the next stream and not by one that is already
    // running.
    auto docs = std::make_shared<QList<StudyDoc>>();
    ProviderContainer scope({navigatorProvider.overrideWithValue(router), studyDocsProvider.overrideWith([docs](Ref&) {
                                 return Stream<QList<StudyDoc>>::value(*docs);
                             }),
                             transcriptSourceOptionsProvider.overrideWith([](Ref&) {
                                 return Stream<QList<StudySourceOption>>::value({StudySourceOption{kThis, {}, {}, {}}});
                             })});
    {
        // The block ends the first window and its panel, and with them the listening to the
        // materials. The second half needs that, as it must get a fresh stream with the new list.
        QWidget window;
        installAppTexts(&window, lookupAppTexts(u"en"));
        auto* panel = new LectureStudyPanel(scope, QStringLiteral("rec-1"), QStringLiteral("Biology"), &window);
        window.show();
        // The streams deliver through the event loop, so the panel has its content only after the
        // queue has been run.
        drainEvents();
        ASSERT_NE(panel->emptyText(), nullptr);
        EXPECT_EQ(panel->emptyText()->text(), u"No study sheets from this lecture yet.");
        EXPECT_TRUE(panel->cards().isEmpty());
        panel->summaryButton()->click();
        // The expected address comes from the same helper the app uses, for this transcript and
        // the summary kind. It is waited for, as the click need not change the location at once.
        ASSERT_TRUE(spinUntil([&] { return router->location() == newStudyLocation(kThis, AiOutputKind::summary); }));
    }
    router->go(QStringLiteral("/recording/rec-1"));
    drainEvents(); // the stream goes with its last listener
    *docs = {docFrom("only", {kThis})};
    QWidget window;
    installAppTexts(&window, lookupAppTexts(u"en"));
    auto* panel = new LectureStudyPanel(scope, QStringLiteral("rec-1"), QStringLiteral("Biology"), &window);
    window.show();
    drainEvents();
    EXPECT_EQ(panel->emptyText(), nullptr);
    ASSERT_EQ(panel->cards().size(), 1);
    // Clicking the card opens the material by its id, so "only" gives /study/only.
    panel->cards()[0]->click();
    ASSERT_TRUE(spinUntil([&] { return router->location() == u"/study/only"; }));
    // Ends the push's wait for its page, so no coroutine outlives the router.
    router->go(QStringLiteral("/recording/rec-1"));
    drainEvents();
}

// The transcripts come from a controller here, so the test decides when the panel learns about
// them. It walks through three states: no answer yet, an answer without this lecture, and an
// answer with it.
TEST(LectureStudyPanel, WithoutATranscriptItSaysSoInsteadOfOfferingASummary)
{
    auto options = std::make_shared<StreamController<QList<StudySourceOption>>>();
    ProviderContainer scope(
        {studyDocsProvider.overrideWith([](Ref&) { return Stream<QList<StudyDoc>>::value({}); }),
         transcriptSourceOptionsProvider.overrideWith([options](Ref&) { return options->stream(); })});
    QWidget window;
    installAppTexts(&window, lookupAppTexts(u"en"));
    auto* panel = new LectureStudyPanel(scope, QStringLiteral("rec-1"), QStringLiteral("Biology"), &window);
    window.show();
    drainEvents();
    // Until the list answers, neither is shown.
    EXPECT_FALSE(panel->summaryButton()->isVisible());
    EXPECT_FALSE(panel->transcriptHint()->isVisible());
    // An answer that lists just the other lecture is enough to know that this one has no
    // transcript yet, so the hint appears and the button stays away.
    options->add({StudySourceOption{kOther, {}, {}, {}}});
    ASSERT_TRUE(spinUntil([&] { return panel->transcriptHint()->isVisible(); }));
    EXPECT_EQ(panel->transcriptHint()->text(), u"You can make a summary once the transcript is ready.");
    EXPECT_FALSE(panel->summaryButton()->isVisible());
    // The transcript arrives while the panel is open.
    options->add({StudySourceOption{kOther, {}, {}, {}}, StudySourceOption{kThis, {}, {}, {}}});
    // Each event carries the whole list and replaces the one before. The open panel must swap the
    // hint for the button without being built again.
    ASSERT_TRUE(spinUntil([&] { return panel->summaryButton()->isVisible(); }));
    EXPECT_FALSE(panel->transcriptHint()->isVisible());
}

TEST(LectureStudyPanel, ALongSheetTitleLetsThePanelNarrow)
{
    // A card's title and its source line fit themselves to the card; as a button it asked for
    // its whole preferred width, and the recording page grew wider than a narrow window.
    StudyDoc doc = docFrom("long", {kThis});
    doc.title = QStringLiteral("Summary: Lecture of Dec 30, 2026 on the structure of the cell membrane");
    ProviderContainer scope(
        {studyDocsProvider.overrideWith([doc](Ref&) { return Stream<QList<StudyDoc>>::value({doc}); }),
         transcriptSourceOptionsProvider.overrideWith([](Ref&) {
             return Stream<QList<StudySourceOption>>::value({StudySourceOption{kThis, {}, {}, {}}});
         })});
    QWidget window;
    installAppTexts(&window, lookupAppTexts(u"en"));
    auto* panel = new LectureStudyPanel(scope, QStringLiteral("rec-1"), QStringLiteral("Biology"), &window);
    window.resize(900, 600);
    window.show();
    drainEvents();
    ASSERT_EQ(panel->cards().size(), 1);
    // The minimum width is what a surrounding layout must respect. If the long title counted in
    // full here, no window could make the panel narrower than that title.
    EXPECT_LE(panel->minimumSizeHint().width(), 300);
    // The height is asked for at the new width, since wrapped content grows taller as it narrows;
    // 400 stands in when the panel gives no height for a width.
    panel->setGeometry(0, 0, 300, panel->heightForWidth(300) > 0 ? panel->heightForWidth(300) : 400);
    drainEvents();
    // QRect::right() is the last column inside the rectangle, so in a width of 300, counted from
    // 0, the largest allowed value is 299.
    EXPECT_LE(panel->cards()[0]->geometry().right(), 299);
}
