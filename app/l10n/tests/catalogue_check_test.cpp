// The build-time check of the text catalogue: the app's own data files pass it, and each small
// broken catalogue in tests/data fails it for exactly its fault.

#include "app/l10n/generator/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivane::l10n::gen {
namespace {

const std::vector<std::string> kAllLanguages{"de", "en", "es", "fr", "it", "pl", "pt", "ro"};

// Puts each problem on its own line, so that a failed load lists its faults in the test output.
std::string describeAll(const std::vector<CatalogueProblem>& problems)
{
    std::string out;
    for (const CatalogueProblem& p : problems)
        out += p.describe() + "\n";
    return out;
}

TEST(CatalogueCheck, TheAppTextsPassInAllEightLanguages)
{
    const CatalogueLoad load = loadCatalogue(BRIVANE_L10N_TEXTS_DIR, kAllLanguages);
    // An assertion, not an expectation: the checks below would mean little on a catalogue that
    // loaded with problems.
    ASSERT_TRUE(load.ok()) << describeAll(load.problems);
    const Catalogue& catalogue = load.catalogue;
    // The number of keys is pinned, so adding or removing a key in the data files means changing
    // this number as well.
    EXPECT_EQ(catalogue.keys.size(), 1444u);
    ASSERT_EQ(catalogue.languages.size(), 8u);
    for (const LanguageTexts& texts : catalogue.languages) {
        // A language that lacks an entry comes out smaller than the key list. Untranslated entries
        // are counted separately, and outside English that list has to stay strictly shorter than
        // the keys.
        EXPECT_EQ(texts.texts.size(), catalogue.keys.size()) << texts.language;
        // English has nothing to translate; every other language has the forms entered so far
        // and a list of what is left.
        if (texts.language == "en")
            EXPECT_TRUE(texts.untranslated.empty());
        else
            EXPECT_LT(texts.untranslated.size(), catalogue.keys.size()) << texts.language;
    }
}

TEST(CatalogueCheck, ParametersComeInTheOrderOfTheKeyWithTheirTypes)
{
    const CatalogueLoad load = loadCatalogue(BRIVANE_L10N_TEXTS_DIR, {"en"});
    ASSERT_TRUE(load.ok()) << describeAll(load.problems);
    // Points into `load`, which has to outlive it. Null after the loop means that the key is gone
    // or renamed.
    const CatalogueKey* found = nullptr;
    for (const CatalogueKey& key : load.catalogue.keys) {
        if (key.name == "focusDigestEventInDays")
            found = &key;
    }
    ASSERT_NE(found, nullptr);
    // Stops the test before the indexing below could read past the end of the list.
    ASSERT_EQ(found->parameters.size(), 3u);
    EXPECT_EQ(found->parameters[0].name, "days");
    EXPECT_EQ(found->parameters[0].type, Parameter::Type::integer);
    EXPECT_EQ(found->parameters[1].name, "kind");
    EXPECT_EQ(found->parameters[2].name, "title");
    EXPECT_EQ(found->parameters[2].type, Parameter::Type::text);
}

struct BrokenCase {
    const char* folder;
    // Loaded next to English, and also the name of the file at fault: "pl" expects problems in
    // pl.json.
    const char* language;
    const char* key;
    const char* message; // a part of the expected problem
};

class BrokenCatalogue : public ::testing::TestWithParam<BrokenCase> { };

TEST_P(BrokenCatalogue, IsRejectedForItsFaultOnly)
{
    const BrokenCase& c = GetParam();
    const std::string folder = std::string(BRIVANE_L10N_FIXTURES_DIR) + "/" + c.folder;
    const CatalogueLoad load = loadCatalogue(folder, {"en", c.language});
    ASSERT_FALSE(load.ok());
    bool expectedSeen = false;
    // File and key must fit every problem, while the message part has to turn up in at least one.
    // A fault may thus be reported more than once, but a problem at another key or in the English
    // file fails the test.
    for (const CatalogueProblem& p : load.problems) {
        EXPECT_EQ(p.file, std::string(c.language) + ".json") << p.describe();
        EXPECT_EQ(p.key, c.key) << p.describe();
        expectedSeen = expectedSeen || p.message.find(c.message) != std::string::npos;
    }
    EXPECT_TRUE(expectedSeen) << describeAll(load.problems);
}

// The folder doubles as the test's name, so it must be unique here and hold only letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenCatalogue,
    ::testing::Values(BrokenCase{"missing_key", "pl", "save", "missing"},
                      BrokenCase{"mismatched_parameter", "de", "itemCount", "{n}, which is not a parameter"},
                      BrokenCase{"foreign_category", "de", "itemCount", "\"few\" does not occur in de"},
                      BrokenCase{"missing_other", "pl", "itemCount", "without an \"other\" case"},
                      BrokenCase{"empty_text", "ro", "save", "empty text"},
                      BrokenCase{"select_without_other", "es", "onYourDevice", "The 'other' case must be specified"},
                      BrokenCase{"fixed_one", "pt", "itemCount", "writes a fixed 1"},
                      BrokenCase{"broken_syntax", "it", "itemCount", "unclosed argument"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.folder); });

TEST(MessageSyntax, ParsesNestedChoicesAndKeepsApostrophesAsText)
{
    const MessageParts parts =
        parseMessage("It's {count, plural, =0{none} other{{count} on {device, select, phone{a phone} other{it}}}}!");
    // The three parts are the leading text, the whole plural with its nested content, and the
    // final "!".
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].text, "It's ");
    ASSERT_EQ(parts[1].kind, MessagePart::Kind::plural);
    ASSERT_EQ(parts[1].cases.size(), 2u);
    EXPECT_EQ(parts[1].cases[0].key, "=0");
    // Index 2 because the `other` case holds {count}, then " on ", then the selection.
    EXPECT_EQ(parts[1].cases[1].parts[2].kind, MessagePart::Kind::select);
    // `count` occurs twice, as the plural's argument and inside its `other` case, yet is listed
    // once.
    EXPECT_EQ(argumentsOf(parts), (std::vector<std::string>{"count", "device"}));
    // Three different faults: a closing brace that nothing opened, a plural whose outer brace is
    // left open although its cases are closed, and an argument type that the parser does not
    // accept.
    EXPECT_THROW(parseMessage("a } b"), MessageSyntaxError);
    EXPECT_THROW(parseMessage("{count, plural, one{x} other{y}"), MessageSyntaxError);
    EXPECT_THROW(parseMessage("{count, choice, one{x}}"), MessageSyntaxError);
}

} // namespace
} // namespace brivane::l10n::gen
