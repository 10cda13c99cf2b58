// The font answers against the real fontconfig: the answers worked out ahead are the ones
// fontconfig gives, they are used only while they still hold, and the list of questions survives
// from one start to the next.

#include "platform/fonts/font_answers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <thread>

using namespace brivane;

namespace {

// The suite needs these files installed: kSerif is registered as an application font before the
// first test, and kMono only partway through one test, to change the number of fonts fontconfig
// knows.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

int g_substitutions = 0;
int g_matches = 0;

FcBool countedSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind)
{
    ++g_substitutions;
    return ::FcConfigSubstitute(config, pattern, kind);
}

FcPattern* countedMatch(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    ++g_matches;
    return ::FcFontMatch(config, pattern, result);
}

struct PatternDeleter {
    void operator()(FcPattern* pattern) const
    {
        if (pattern)
            FcPatternDestroy(pattern);
    }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The question Qt asks to set up an engine for one face.
Pattern engineQuestion(const char* family, const char* file, double pixelSize)
{
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // The file is what makes this an engine question: without it substitute() hands the pattern
    // straight to the real function and neither remembers it nor looks for an answer.
    FcPatternAddString(pattern.get(), FC_FILE, reinterpret_cast<const FcChar8*>(file));
    FcPatternAddInteger(pattern.get(), FC_INDEX, 0);
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
    return pattern;
}

// Holds the question itself, changed in place, beside the pattern matched for it; both are owned
// here.
struct Outcome {
    Pattern substituted; // after the substitution and fontconfig's defaults
    Pattern matched;
};

// An engine's set-up as Qt goes through it, through the stand-ins.
Outcome setUpThroughAnswers(Pattern question)
{
    // The three calls must run in this order, on one thread and on one pattern object.
    // substitute() notes the pattern's address per thread, and match() uses the answer only for
    // that address and only once fontconfig's defaults are in the pattern.
    font_answers::substitute(countedSubstitute, nullptr, question.get(), FcMatchPattern);
    FcDefaultSubstitute(question.get());
    // Starting from no match shows that match() sets the result itself, also when it returns a
    // copy without calling fontconfig.
    FcResult result = FcResultNoMatch;
    Pattern matched(font_answers::match(countedMatch, nullptr, question.get(), &result));
    EXPECT_EQ(result, FcResultMatch);
    return {std::move(question), std::move(matched)};
}

// The same with fontconfig alone.
Outcome setUpByFontconfig(Pattern question)
{
    ::FcConfigSubstitute(nullptr, question.get(), FcMatchPattern);
    FcDefaultSubstitute(question.get());
    FcResult result;
    Pattern matched(::FcFontMatch(nullptr, question.get(), &result));
    return {std::move(question), std::move(matched)};
}

void expectSameOutcome(const Outcome& answered, const Outcome& reference)
{
    // A failed assertion leaves only this helper, before a null match could reach FcPatternEqual;
    // the calling test goes on.
    ASSERT_TRUE(answered.matched);
    ASSERT_TRUE(reference.matched);
    EXPECT_TRUE(FcPatternEqual(answered.substituted.get(), reference.substituted.get()));
    EXPECT_TRUE(FcPatternEqual(answered.matched.get(), reference.matched.get()));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Each test has its own folder and list, but the answers' state and fontconfig's configuration
// last for the whole process. Tests therefore begin with install(), directly or through
// recordStart(), which drops earlier answers and questions.
class FontAnswersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(FcInit());
        // An application face as well as system ones, as Qt registers the bundled fonts.
        ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(kSerif)));
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The "cache" folder does not exist yet; save() has to create it.
        list_ = dir_.filePath(QStringLiteral("cache/startup-fonts"));
        g_substitutions = 0;
        g_matches = 0;
    }

    // A start that asks the given questions on the drawing thread and keeps the list.
    void recordStart(std::initializer_list<std::pair<const char*, double>> questions)
    {
        // Makes the calling thread the drawing thread and clears old answers, so the questions
        // below go to fontconfig and raise the counters. Tests that check counts reset them
        // afterwards.
        font_answers::install(list_);
        for (const auto& [file, size] : questions)
            setUpThroughAnswers(engineQuestion("DejaVu Sans", file, size));
        ASSERT_TRUE(font_answers::save());
    }

    QTemporaryDir dir_;
    QString list_;
};

TEST_F(FontAnswersTest, TheNextStartTakesTheWorkersAnswersWhichAreFontconfigsOwn)
{
    recordStart({{kSans, 14}, {kSerif, 21}});
    ASSERT_TRUE(QFile::exists(list_));

    font_answers::install(list_);
    // Joined before any question is asked, since a question whose answer is not stored yet would
    // go to fontconfig and spoil the zero counts below.
    std::thread worker(font_answers::workOutAhead);
    worker.join();
    g_substitutions = g_matches = 0;

    for (const auto& [file, size] : {std::pair{kSans, 14.0}, std::pair{kSerif, 21.0}}) {
        SCOPED_TRACE(file);
        const Outcome answered = setUpThroughAnswers(engineQuestion("DejaVu Sans", file, size));
        expectSameOutcome(answered, setUpByFontconfig(engineQuestion("DejaVu Sans", file, size)));
    }
    EXPECT_EQ(g_substitutions, 0);
    EXPECT_EQ(g_matches, 0);

    // Any other size was not worked out: fontconfig answers it.
    const Outcome asked = setUpThroughAnswers(engineQuestion("DejaVu Sans", kSans, 15));
    // Answers are found by comparing whole patterns, so size 15 does not take the answer for size
    // 14. With no answer from the substitution, the match goes to fontconfig as well, hence one
    // call of each.
    expectSameOutcome(asked, setUpByFontconfig(engineQuestion("DejaVu Sans", kSans, 15)));
    EXPECT_EQ(g_substitutions, 1);
    EXPECT_EQ(g_matches, 1);
}

TEST_F(FontAnswersTest, AnswersAreLeftUnusedWhenTheyMayNoLongerHold)
{
    recordStart({{kSans, 14}});
    struct Case {
        const char* name;
        bool workOut;
        void (*between)(FcPattern*); // between the substitution and the match
    };
    // In the first case install() has just emptied the answers, so both steps ask fontconfig. In
    // the second the substitution is answered, but the added value makes the pattern differ from
    // the stored one with defaults, so only the match falls back. Either way one match is counted.
    const Case cases[] = {
        {"not worked out yet", false, nullptr},
        {"pattern changed before the match", true,
         [](FcPattern* pattern) { FcPatternAddBool(pattern, FC_EMBOLDEN, FcTrue); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        font_answers::install(list_);
        if (c.workOut)
            font_answers::workOutAhead();
        g_substitutions = g_matches = 0;
        Pattern question = engineQuestion("DejaVu Sans", kSans, 14);
        Pattern reference = engineQuestion("DejaVu Sans", kSans, 14);
        font_answers::substitute(countedSubstitute, nullptr, question.get(), FcMatchPattern);
        FcDefaultSubstitute(question.get());
        ::FcConfigSubstitute(nullptr, reference.get(), FcMatchPattern);
        FcDefaultSubstitute(reference.get());
        // Checked before the change, so that the same change on both sides still gives fontconfig
        // equal patterns to match.
        EXPECT_TRUE(FcPatternEqual(question.get(), reference.get()));
        if (c.between) {
            c.between(question.get());
            c.between(reference.get());
        }
        FcResult result;
        Pattern matched(font_answers::match(countedMatch, nullptr, question.get(), &result));
        Pattern expected(::FcFontMatch(nullptr, reference.get(), &result));
        EXPECT_TRUE(FcPatternEqual(matched.get(), expected.get()));
        EXPECT_EQ(g_matches, 1);
    }

    // A font added after the answers were worked out: fontconfig is asked again.
    font_answers::install(list_);
    font_answers::workOutAhead();
    // The application set grows, so the font count stored with the answer no longer fits and the
    // substitution already refuses it. The font stays registered for tests that run later in this
    // process.
    ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(kMono)));
    g_substitutions = g_matches = 0;
    const Outcome asked = setUpThroughAnswers(engineQuestion("DejaVu Sans", kSans, 14));
    expectSameOutcome(asked, setUpByFontconfig(engineQuestion("DejaVu Sans", kSans, 14)));
    EXPECT_EQ(g_substitutions, 1);
    EXPECT_EQ(g_matches, 1);
}

TEST_F(FontAnswersTest, TheListKeepsTheDrawingThreadsEngineQuestionsInOrderOnce)
{
    font_answers::install(list_);
    setUpThroughAnswers(engineQuestion("DejaVu Sans", kSerif, 21));
    setUpThroughAnswers(engineQuestion("DejaVu Sans", kSans, 14));
    setUpThroughAnswers(engineQuestion("DejaVu Sans", kSerif, 21));
    // Not an engine's question (no file), and another thread's: neither is kept.
    Pattern family(FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:pixelsize=13")));
    font_answers::substitute(countedSubstitute, nullptr, family.get(), FcMatchPattern);
    // This thread's id is not the one install() stored, so size 30 is not remembered. The join
    // also keeps the plain counters from being changed by two threads at once.
    std::thread([] { setUpThroughAnswers(engineQuestion("DejaVu Sans", kSans, 30)); }).join();
    for (int size = 40; size < 40 + 2 * font_answers::kMaxListed; ++size)
        setUpThroughAnswers(engineQuestion("DejaVu Sans", kSans, size));
    ASSERT_TRUE(font_answers::save());

    // Trimming removes the newline after the last question, which would otherwise split off an
    // empty extra line. The 16 lines are serif 21, sans 14 and sans 40 to 53: the repeated serif
    // question is dropped, and sizes 54 to 71 come after the list is full.
    const QList<QByteArray> lines = readAll(list_).trimmed().split('\n');
    ASSERT_EQ(lines.size(), font_answers::kMaxListed);
    EXPECT_TRUE(lines[0].contains("DejaVuSerif.ttf") && lines[0].contains("pixelsize=21")) << lines[0].constData();
    EXPECT_TRUE(lines[1].contains("DejaVuSans.ttf") && lines[1].contains("pixelsize=14")) << lines[1].constData();
    EXPECT_TRUE(lines[2].contains("pixelsize=40")) << lines[2].constData();

    // A start that asked nothing leaves the list as it was.
    font_answers::install(list_);
    // With no questions remembered, save() reports success without opening the list.
    ASSERT_TRUE(font_answers::save());
    EXPECT_EQ(readAll(list_).trimmed().split('\n'), lines);
}

TEST_F(FontAnswersTest, TheListIsRewrittenOnlyForNewQuestions)
{
    recordStart({{kSans, 14}, {kSerif, 21}});
    const QByteArray first = readAll(list_);

    // The same questions in another order, or only some of them: the list stays.
    recordStart({{kSerif, 21}, {kSans, 14}});
    EXPECT_EQ(readAll(list_), first);
    // Being a subset is enough to keep the list, so the sans question survives a start that did
    // not ask it.
    recordStart({{kSerif, 21}});
    EXPECT_EQ(readAll(list_), first);

    // One more: the list is this start's, in its order.
    recordStart({{kSerif, 21}, {kSans, 14}, {kSans, 12}});
    const QList<QByteArray> lines = readAll(list_).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("DejaVuSerif.ttf")) << lines[0].constData();
    EXPECT_TRUE(lines[2].contains("pixelsize=12")) << lines[2].constData();
    // The new list is written under this name and then renamed over the old one, so nothing may
    // remain of it after a successful save.
    EXPECT_FALSE(QFile::exists(list_ + QStringLiteral(".new")));
}

TEST_F(FontAnswersTest, LinesThatAreNoEngineQuestionAreSkipped)
{
    recordStart({{kSans, 14}});
    // The recorded line is read while the argument is built, before writeAll() truncates the file.
    // The blank line is dropped when the list is read; the line without a file gets as far as
    // workOutAhead(), which skips it and carries on.
    writeAll(list_, "::=:\n\nDejaVu Sans:pixelsize=12\n" + readAll(list_) + "\xff\xfe\n");
    font_answers::install(list_);
    font_answers::workOutAhead();
    g_substitutions = g_matches = 0;
    const Outcome answered = setUpThroughAnswers(engineQuestion("DejaVu Sans", kSans, 14));
    expectSameOutcome(answered, setUpByFontconfig(engineQuestion("DejaVu Sans", kSans, 14)));
    // Zero calls show that the valid question was still worked out although unusable lines stand
    // before and after it.
    EXPECT_EQ(g_substitutions, 0);
    EXPECT_EQ(g_matches, 0);
}

} // namespace
