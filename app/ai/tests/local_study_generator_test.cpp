/*
 * Runs the on-device study builder directly and through its asynchronous generator, with an
 * Italian transcript and an English chapter as the main inputs. The direct tests compare materials
 * with stored goldens, vary the locale and the hash seed, and feed in kinds and texts that must be
 * refused or survived. The generator tests hand it a loader coroutine and a request, then hold its
 * result against the same direct build, so the builder is the yardstick for both halves. Locale
 * and hash seed are process-wide state, which the tests that change them set again before they
 * end.
 */
#include "app/ai/ai_providers.h"
#include "app/ai/local/local_study_generator.h"
#include "app/ai/local/text_preparation.h"
#include "app/ai/tests/local_fixtures.h"
#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHashSeed>
#include <QLocale>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <stdexcept>

using namespace brivane;
using brivane::testing::await;
using brivane::testing::englishChapterSource;
using brivane::testing::italianLectureSource;
using brivane::testing::spinUntil;
using Json = nlohmann::ordered_json;

namespace {

QByteArray materialJson(const StudyMaterial& material)
{
    // The golden comparison is on bytes, so the indent width is part of the format: another value
    // here would make every stored golden differ.
    return QByteArray::fromStdString(encodeStudyMaterial(material).dump(2));
}

// The reviewed golden of that name; a differing result is left beside the test as
// "<name>.actual.json" for review.
::testing::AssertionResult matchesGolden(const StudyMaterial& material, const QString& name)
{
    QFile file(QStringLiteral(BRIVANE_AI_GOLDEN_DIR "/%1.json").arg(name));
    // A golden that can't be opened counts as empty text, which no encoded material equals, so a
    // new golden name fails once and leaves its result file behind. Trimming lets the stored file
    // end in a newline, as the written result does.
    const QByteArray expected = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    const QByteArray actual = materialJson(material);
    if (actual == expected)
        return ::testing::AssertionSuccess();
    QFile out(QDir::current().filePath(name + QStringLiteral(".actual.json")));
    if (out.open(QIODevice::WriteOnly))
        out.write(actual + '\n');
    return ::testing::AssertionFailure() << "differs from golden " << name.toStdString() << "; result written to "
                                         << out.fileName().toStdString();
}

const AiOutputKind kLocalKinds[] = {AiOutputKind::summary, AiOutputKind::outline, AiOutputKind::conceptMap};

QString kindName(AiOutputKind kind)
{
    return enumName(aiOutputKindNames, kind);
}

} // namespace

TEST(LocalStudyBuild, FixturesGiveTheReviewedMaterials)
{
    const struct {
        const char* name;
        SourceText source;
    } fixtures[] = {{"local_it", italianLectureSource()}, {"local_en", englishChapterSource()}};
    for (const auto& fixture : fixtures) {
        // The transcript reader gives no pieces when its file can't be opened; stopping here
        // reports that instead of a golden mismatch.
        ASSERT_FALSE(fixture.source.pieces.isEmpty()) << fixture.name;
        QStringList keywords;
        for (const AiOutputKind kind : kLocalKinds) {
            const StudyMaterial material = buildLocalStudyMaterial(kind, {fixture.source}, SummaryOptions{});
            EXPECT_TRUE(
                matchesGolden(material, QStringLiteral("%1_%2").arg(QLatin1String(fixture.name), kindName(kind))));
            // One analysis gives every kind the same keywords.
            if (keywords.isEmpty())
                keywords = material.keywords;
            // The first kind sets the reference and the later kinds are held to it. The check for
            // emptiness below matters because empty lists would otherwise agree with each other.
            EXPECT_EQ(material.keywords, keywords) << fixture.name << " " << kindName(kind).toStdString();
            EXPECT_FALSE(material.keywords.isEmpty());
        }
    }
}

TEST(LocalStudyBuild, TheLectureIsItalianWhateverTheInterfaceLanguage)
{
    // Holds the default locale from before the loop, because setDefault changes it for the whole
    // process. The checks in the loop are EXPECT, not ASSERT, so a failed one still reaches the
    // line that puts the locale back.
    const QLocale before;
    // Built under the starting locale, so any text that followed the interface language would
    // differ from it in the loop.
    const StudyMaterial reference = buildLocalStudyMaterial(AiOutputKind::outline, {italianLectureSource()}, {});
    for (const char* interface : {"en", "de", "pl", "it"}) {
        QLocale::setDefault(QLocale(QLatin1String(interface)));
        LocalTextAnalyzer analyzer;
        analyzeSourceTexts(analyzer, {italianLectureSource()});
        EXPECT_EQ(analyzer.language, QStringLiteral("it")) << interface;
        EXPECT_EQ(buildLocalStudyMaterial(AiOutputKind::outline, {italianLectureSource()}, {}), reference);
    }
    QLocale::setDefault(before);
    LocalTextAnalyzer english;
    analyzeSourceTexts(english, {englishChapterSource()});
    EXPECT_EQ(english.language, QStringLiteral("en"));
}

// Hashes are seeded per process; nothing that decides a result may depend on their order.
TEST(LocalStudyBuild, OneInputGivesOneResultWhateverTheHashSeed)
{
    const QList<SourceText> sources{italianLectureSource(), englishChapterSource()};
    // The fixed seed comes first and the random one second, so the two builds walk their hashes in
    // different orders and later tests in the process run with a random seed again.
    QHashSeed::setDeterministicGlobalSeed();
    const StudyMaterial first = buildLocalStudyMaterial(AiOutputKind::conceptMap, sources, {});
    QHashSeed::resetRandomGlobalSeed();
    const StudyMaterial second = buildLocalStudyMaterial(AiOutputKind::conceptMap, sources, {});
    EXPECT_EQ(materialJson(first), materialJson(second));
}

TEST(LocalStudyBuild, QuizzesAndFlashcardsAreNeverBuiltOnTheDevice)
{
    for (const AiOutputKind kind : {AiOutputKind::quiz, AiOutputKind::flashcards}) {
        // A try block instead of EXPECT_THROW, because the message is checked too. An exception of
        // another type escapes and fails the test.
        try {
            buildLocalStudyMaterial(kind, {italianLectureSource()}, {});
            ADD_FAILURE() << "built " << kindName(kind).toStdString();
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "kind");
        }
    }
}

TEST(LocalStudyBuild, SourcesWithoutUsableTextRaiseNoSourceText)
{
    const auto piece = [](const QString& text) {
        return SourceTextPiece{text, std::chrono::seconds(1), std::nullopt, std::nullopt, {}};
    };
    // Pieces with image bytes and a page number but no text: there are pieces to walk through, yet
    // no words to rank.
    SourceText images{QStringLiteral("Photos"), {}};
    images.pieces.append({QString(), std::nullopt, 1, QByteArray("\x89PNG", 4), QStringLiteral("image/png")});
    images.pieces.append({QString(), std::nullopt, 2, QByteArray("\xFF\xD8\xFF", 3), QStringLiteral("image/jpeg")});
    const struct {
        const char* name;
        QList<SourceText> sources;
    } cases[] = {
        {"no sources", {}},
        {"a title without pieces", {SourceText{QStringLiteral("Empty"), {}}}},
        {"only stopwords",
         {SourceText{QStringLiteral("Talk"),
                     {piece(QStringLiteral("So this is what we have and what they were. "
                                           "It is the same as that, and then we are "
                                           "done with it, okay?"))}}}},
        {"only numbers",
         {SourceText{QStringLiteral("Numbers"),
                     {piece(QStringLiteral("2024 1999 42 17 3 14 15 92 65 35 89 79. "
                                           "12 34 56 78 90 11 22 33."))}}}},
        {"image-only pieces", {images}},
    };
    for (const auto& c : cases)
        for (const AiOutputKind kind : kLocalKinds)
            EXPECT_THROW(buildLocalStudyMaterial(kind, c.sources, {}), NoSourceTextException) << c.name;
}

// Hostile input must end in a material or NoSourceTextException, whatever its shape.
TEST(LocalStudyBuild, HostileInputEndsInAResultOrNoSourceText)
{
    QString unbroken;
    unbroken.reserve(1 << 20);
    // The loop ends by length, not by count; i only varies the chunks, which repeat after 97. The
    // text may run over the limit by part of one chunk.
    for (int i = 0; unbroken.size() < (1 << 20); ++i)
        unbroken += QStringLiteral("lorem%1ipsum").arg(i % 97);
    QString spacedSigns;
    for (int i = 0; i < 50000; ++i)
        spacedSigns += QStringLiteral("@ ");
    // 200,000 words drawn from a vocabulary of 5,000 made-up words, without any punctuation.
    QString longSentence;
    // A fixed seed and unsigned arithmetic, which wraps at 32 bits by definition, give the same
    // words on every run. The shift drops the low bits, which repeat soonest in this kind of
    // generator.
    quint32 seed = 12345;
    const QStringList syllables{"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "ze", "po"};
    for (int w = 0; w < 200000; ++w) {
        seed = seed * 1664525u + 1013904223u;
        const quint32 word = (seed >> 8) % 5000;
        // Each decimal digit picks a syllable, lowest digit first: 1234 gives ru, ne, mi, lo, so
        // "runemilo". Four digits for every number below 5000 keep the words distinct.
        longSentence += syllables[word % 10] + syllables[(word / 10) % 10] + syllables[(word / 100) % 10] +
            syllables[(word / 1000) % 10] + QLatin1Char(' ');
    }
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"1 MB without spaces", unbroken},
        {"50,000 @ signs", QString(50000, QLatin1Char('@'))},
        {"50,000 spaced @ signs", spacedSigns},
        {"one 200,000-word sentence", longSentence.trimmed() + QLatin1Char('.')},
    };
    for (const auto& c : cases) {
        SourceText source{QStringLiteral("Hostile"),
                          {{c.text, std::chrono::seconds(0), std::nullopt, std::nullopt, {}}}};
        try {
            const StudyMaterial material = buildLocalStudyMaterial(AiOutputKind::summary, {source}, {});
            EXPECT_FALSE(material.sections.isEmpty()) << c.name;
        } catch (const NoSourceTextException&) {
        }
    }
}

TEST(LocalStudyGenerator, BuildsOffTheUiThreadAndMatchesTheInlineBuild)
{
    // A long lecture: the transcript fixture twenty times over, as one source.
    SourceText lecture = italianLectureSource();
    // A copy taken before the loop, since appending to the list being iterated could invalidate
    // its iterators.
    const QList<SourceTextPiece> once = lecture.pieces;
    for (int round = 1; round < 20; ++round)
        for (SourceTextPiece piece : once) {
            // Shifts each repeat by 11 minutes per round: a piece at 02:00 lands at 35:00 in round
            // 3. The dereference relies on every transcript piece having a time.
            piece.at = *piece.at + std::chrono::minutes(11 * round);
            lecture.pieces.append(piece);
        }
    // The coroutine reads the captured lecture through the closure, not from its own frame, so the
    // closure has to outlive the task.
    const SourceTextLoader loader = [lecture](StudySource) -> QCoro::Task<SourceText> { co_return lecture; };
    StudyRequest request;
    request.kind = AiOutputKind::summary;
    request.engine = GenerationEngine::onDevice;
    request.sources = {StudySource{QStringLiteral("rec-1"), AiSourceKind::transcript, QStringLiteral("Biologia")}};

    LocalStudyGenerator background(loader, true);
    std::optional<GeneratedStudy> result;
    int ticks = 0;
    QTimer frame;
    frame.setInterval(16);
    // Counts only while no result is there, so the ticks measure how free the event loop was
    // during the build itself.
    QObject::connect(&frame, &QTimer::timeout, [&] {
        if (!result)
            ++ticks;
    });
    frame.start();
    // The lambda is named because its coroutine reaches the captures through it; a temporary would
    // be gone before the coroutine resumes. A QCoro task starts at the call and runs until it
    // first suspends.
    const auto body = [&]() -> QCoro::Task<> { result = co_await background.generate(request); };
    auto running = body();
    // The build is under way on a worker: the UI thread is free and the frame timer fires.
    EXPECT_FALSE(result.has_value());
    // Turns the event loop, which both the timer and the resumed coroutine need. It is an ASSERT
    // because the result is dereferenced below.
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }, 300000));
    EXPECT_GE(ticks, 2);

    LocalStudyGenerator inline_(loader, false);
    const GeneratedStudy direct = await(inline_.generate(request));
    EXPECT_EQ(materialJson(result->material), materialJson(direct.material));
    EXPECT_FALSE(direct.material.sections.isEmpty());
}

TEST(LocalStudyGenerator, LoadsTheSourcesOneAfterAnotherInRequestOrder)
{
    QStringList order;
    int loading = 0;
    int mostAtOnce = 0;
    const SourceTextLoader loader = [&](StudySource source) -> QCoro::Task<SourceText> {
        // Counted before the sleep and released after it, so a second load started in the meantime
        // would raise the peak to 2. Without the suspension, overlapping loads could not show up.
        mostAtOnce = std::max(mostAtOnce, ++loading);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        --loading;
        // Recorded after the sleep, so the list shows the order in which loads finish.
        order.append(source.id);
        co_return source.id == QLatin1String("pdf-1") ? englishChapterSource() : italianLectureSource();
    };
    StudyRequest request;
    request.kind = AiOutputKind::outline;
    request.sources = {StudySource{QStringLiteral("rec-1"), AiSourceKind::transcript, QStringLiteral("Lezione")},
                       StudySource{QStringLiteral("pdf-1"), AiSourceKind::pdf, QStringLiteral("Ecology")}};
    LocalStudyGenerator generator(loader, true);
    const GeneratedStudy study = await(generator.generate(request));
    EXPECT_EQ(order, (QStringList{QStringLiteral("rec-1"), QStringLiteral("pdf-1")}));
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_EQ(study.material,
              buildLocalStudyMaterial(AiOutputKind::outline, {italianLectureSource(), englishChapterSource()}, {}));
    // Points of the second source refer to it by its position in the request.
    bool second = false;
    // Source positions count from zero, so s == 1 is the PDF. Its pieces carry page numbers while
    // the transcript's carry times, hence the check on p.
    for (const StudySection& section : study.material.sections)
        for (const SourceRef& point : section.points)
            second = second || (point.s == 1 && point.p.has_value());
    EXPECT_TRUE(second);
}

TEST(LocalStudyGenerator, ErrorsOfTheWorkerReachTheCaller)
{
    // Loading succeeds but returns a title without pieces, so the exception comes from the build
    // and has to cross from the worker to the awaiting caller.
    const SourceTextLoader loader = [](StudySource source) -> QCoro::Task<SourceText> {
        co_return SourceText{source.title, {}};
    };
    LocalStudyGenerator generator(loader, true);
    StudyRequest request;
    request.kind = AiOutputKind::conceptMap;
    request.sources = {StudySource{QStringLiteral("rec-1"), AiSourceKind::transcript, QStringLiteral("Silence")}};
    EXPECT_THROW(await(generator.generate(request)), NoSourceTextException);
    // The same generator is used again after a failed run, and a refused kind must surface as its
    // own error type although the source still has no text.
    request.kind = AiOutputKind::quiz;
    EXPECT_THROW(await(generator.generate(request)), std::invalid_argument);
}

TEST(LocalStudyGenerator, TheProviderUsesTheInstalledLoaderAndFlag)
{
    const SourceTextLoader loader = [](StudySource) -> QCoro::Task<SourceText> { co_return englishChapterSource(); };
    ProviderContainer container(
        {sourceTextLoaderProvider.overrideWithValue(loader), localStudyInBackgroundProvider.overrideWithValue(false)});
    const auto generator = container.read(localStudyGeneratorProvider);
    // The cast checks that the provider hands out this very class, not just something with a
    // generate method.
    ASSERT_NE(dynamic_cast<LocalStudyGenerator*>(generator.get()), nullptr);
    StudyRequest request;
    request.kind = AiOutputKind::summary;
    request.summary = SummaryOptions{30, 80};
    request.sources = {StudySource{QStringLiteral("pdf-1"), AiSourceKind::pdf, QStringLiteral("Ecology")}};
    // Built inline, the generation is over when generate returns.
    std::optional<GeneratedStudy> result;
    // Nothing turns the event loop between this call and the check on the result, so a build sent
    // to a worker would leave it empty.
    const auto body = [&]() -> QCoro::Task<> { result = co_await generator->generate(request); };
    auto running = body();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->material, buildLocalStudyMaterial(AiOutputKind::summary, {englishChapterSource()}, {30, 80}));

    // A container without overrides shows the default: building in the background.
    ProviderContainer defaults;
    EXPECT_TRUE(defaults.read(localStudyInBackgroundProvider));
}
