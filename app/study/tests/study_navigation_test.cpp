/*
 * Checks the locations that the study screens are opened with, and what happens when a source is
 * opened. The first two tests build locations from sources and outputs and read them back from a
 * parsed query, including queries with missing or unknown values. The last one calls
 * openStudySourceAt with a recording opener and fixed source lists, and tells from the recorded
 * calls and the snack bar notes whether a source was opened or turned away.
 */
#include "app/ai/study_run.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_navigation.h"
#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"

#include <gtest/gtest.h>

using namespace brivane;
using namespace std::chrono_literals;

namespace {

// The space, the "&" and the "ü" all need escaping in a query. A bare "&" would end the title
// after "A".
const StudySource kLecture{QStringLiteral("rec 1"), AiSourceKind::transcript, QStringLiteral("A&B ü")};

} // namespace

TEST(StudyNavigation, LocationsCarryTheirQueryInOrder)
{
    // The source comes first as kind, id and title, followed by the output or the document;
    // arguments that are not given leave no key behind. In a path the slash of "d/1" becomes %2F,
    // so the id stays a single segment.
    const struct {
        QString location;
        const char* expected;
    } cases[] = {
        {newStudyLocation(), "/study/new"},
        {newStudyLocation(kLecture, AiOutputKind::quiz),
         "/study/new?kind=transcript&id=rec%201&title=A%26B%20%C3%BC&output=quiz"},
        {newStudyLocation(std::nullopt, AiOutputKind::conceptMap), "/study/new?output=conceptMap"},
        {allStudyMaterialsLocation(), "/ai/all"},
        {allStudyMaterialsLocation(QStringLiteral("d1")), "/ai/all?select=d1"},
        {studyDocLocation(QStringLiteral("d/1")), "/study/d%2F1"},
        {oralExamLocation(), "/study/oral"},
        {oralExamLocation(QStringLiteral("d1")), "/study/oral?doc=d1"},
        {askAiLocation(kLecture, QStringLiteral("d1")),
         "/study/ask?kind=transcript&id=rec%201&title=A%26B%20%C3%BC&doc=d1"},
        {askAiLocation(std::nullopt, QStringLiteral("d1")), "/study/ask?doc=d1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.location, QString::fromLatin1(c.expected));

    // Reading the location back must give an equal source, which also proves that the escaped
    // title is decoded.
    const Location back = Location::parse(newStudyLocation(kLecture, AiOutputKind::quiz));
    QStringList keys;
    for (const auto& [key, value] : back.queryItems())
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{"kind", "id", "title", "output"}));
    EXPECT_EQ(studySourceFromQuery(back), kLecture);
    EXPECT_EQ(studyOutputFromQuery(back), AiOutputKind::quiz);
}

TEST(StudyNavigation, RoutesReadASourceOnlyWithAKnownKindAndAnId)
{
    // A missing title is accepted and read as empty, but an unknown kind or a missing id gives no
    // source at all. The output is read on its own: "quiz" still counts next to the unknown kind
    // "video", and "essay" gives nothing.
    const struct {
        const char* location;
        std::optional<StudySource> source;
        std::optional<AiOutputKind> output;
    } cases[] = {
        {"/study/new?kind=pdf&id=n1", StudySource{QStringLiteral("n1"), AiSourceKind::pdf, QString()}, std::nullopt},
        {"/study/new?kind=video&id=n1&output=quiz", std::nullopt, AiOutputKind::quiz},
        {"/study/new?kind=pdf&title=x&output=essay", std::nullopt, std::nullopt},
        {"/study/new", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const Location location = Location::parse(QString::fromLatin1(c.location));
        EXPECT_EQ(studySourceFromQuery(location), c.source) << c.location;
        EXPECT_EQ(studyOutputFromQuery(location), c.output) << c.location;
    }
}

namespace {

// The arguments of one call to the opener, kept so that the test can check what was passed on.
struct Opened {
    StudySource source;
    std::optional<std::chrono::milliseconds> position;
    std::optional<int> page;
};

Stream<QList<StudySourceOption>> listOf(QList<StudySource> sources)
{
    QList<StudySourceOption> options;
    for (const StudySource& s : sources)
        options.append(StudySourceOption{s, QDateTime(), std::nullopt, std::nullopt});
    return Stream<QList<StudySourceOption>>::value(options);
}

// The note on screen is no longer in the queue, so it is added: one showing and one waiting make
// 2.
int notesOf(const SnackBarHost& host)
{
    return host.queuedCount() + (host.isShowing() ? 1 : 0);
}

} // namespace

TEST(StudyNavigation, OpeningASourceChecksTheListsExceptForImages)
{
    // Shared with the opener's lambda, which lives in the container, so both sides see the same
    // list.
    auto opened = std::make_shared<QList<Opened>>();
    ProviderContainer scope({
        transcriptSourceOptionsProvider.overrideWith([](Ref&) { return listOf({kLecture}); }),
        pdfSourceOptionsProvider.overrideWith([](Ref&) { return listOf({}); }),
        noteSourceOptionsProvider.overrideWith([](Ref&) { return listOf({}); }),
        studySourceOpenerProvider.overrideWithValue(
            StudySourceOpener([opened](QWidget*, const StudySource& s, std::optional<std::chrono::milliseconds> at,
                                       std::optional<int> page) {
                opened->append(Opened{s, at, page});
            })),
    });
    // The subscriptions are held to the end of the test, so the three lists stay in use while
    // openStudySourceAt looks a source up.
    const ProviderSubscription kept[] = {
        scope.listen(transcriptSourceOptionsProvider, [](const auto&, const auto&) {}),
        scope.listen(pdfSourceOptionsProvider, [](const auto&, const auto&) {}),
        scope.listen(noteSourceOptionsProvider, [](const auto&, const auto&) {}),
    };
    // The lecture can be found only once its list has arrived, so the test waits for values before
    // the first call; the list it waits for is the last one subscribed to.
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return scope.read(noteSourceOptionsProvider).hasValue(); }));
    QWidget window;
    installAppTexts(&window, lookupAppTexts(u"en"));
    // openStudySourceAt is given the window and not this host, yet its notes are expected to show
    // up here.
    auto* host = new SnackBarHost(&window);
    window.resize(600, 400);
    window.show();

    // The lecture is in the transcript list, so it goes straight to the opener, with the position
    // of 65 seconds unchanged and no note.
    openStudySourceAt(scope, &window, kLecture, 65s);
    ASSERT_EQ(opened->size(), 1);
    EXPECT_EQ(opened->at(0).position, 65s);
    EXPECT_EQ(notesOf(*host), 0);

    // A source no list offers any more: a note, and the opener is not called.
    openStudySourceAt(scope, &window, StudySource{QStringLiteral("gone"), AiSourceKind::pdf, {}}, std::nullopt, 3);
    EXPECT_EQ(opened->size(), 1);
    EXPECT_EQ(host->currentMessage(), QStringLiteral("This source no longer exists."));
    // The same id under another kind is another source.
    openStudySourceAt(scope, &window, StudySource{kLecture.id, AiSourceKind::note, {}});
    // The lecture's id is in the transcript list, but the lookup for a note goes by the note list,
    // which is empty. The opener is not called and a second note joins the first.
    EXPECT_EQ(opened->size(), 1);
    EXPECT_EQ(notesOf(*host), 2);

    // An image is in no list: it goes to the opener without a note.
    openStudySourceAt(scope, &window, StudySource{QStringLiteral("img"), AiSourceKind::image, {}}, std::nullopt, 1);
    ASSERT_EQ(opened->size(), 2);
    EXPECT_EQ(opened->at(1).source.kind, AiSourceKind::image);
    // The page is handed on as given, and the count of notes is still the 2 from the calls before.
    EXPECT_EQ(opened->at(1).page, 1);
    EXPECT_EQ(notesOf(*host), 2);
}
