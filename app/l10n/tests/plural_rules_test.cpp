// The plural categories of whole counts in each of the catalogue's languages, as CLDR gives
// them: the boundaries where a language changes category, the counts of zero, negatives and the
// millions (where the Romance languages use "many").

#include "app/l10n/internal/plural_rules.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace brivane::l10n {
namespace {

struct LanguageCounts {
    AppLanguage language;
    const char* code;
    std::vector<std::pair<long long, const char*>> counts;
};

const LanguageCounts kCases[] = {
    {AppLanguage::de, "de", {{0, "other"}, {1, "one"}, {2, "other"}, {21, "other"}, {1000000, "other"}, {-1, "one"}}},
    {AppLanguage::en, "en", {{0, "other"}, {1, "one"}, {2, "other"}, {101, "other"}, {1000000, "other"}, {-1, "one"}}},
    {AppLanguage::es,
     "es",
     {{0, "other"},
      {1, "one"},
      {2, "other"},
      {999999, "other"},
      {1000000, "many"},
      {1000001, "other"},
      {2000000, "many"},
      {1000000000, "many"},
      {-1, "one"}}},
    {AppLanguage::it,
     "it",
     {{0, "other"}, {1, "one"}, {2, "other"}, {1000000, "many"}, {1000001, "other"}, {-1, "one"}}},
    // French and Portuguese count 0 as singular.
    {AppLanguage::fr, "fr", {{0, "one"}, {1, "one"}, {2, "other"}, {1000000, "many"}, {1000001, "other"}, {-1, "one"}}},
    {AppLanguage::pt,
     "pt",
     {{0, "one"}, {1, "one"}, {2, "other"}, {1000000, "many"}, {2000000, "many"}, {1000001, "other"}}},
    // Whole counts in Polish are never "other"; that is left to fractions.
    {AppLanguage::pl,
     "pl",
     {{0, "many"},
      {1, "one"},
      {2, "few"},
      {4, "few"},
      {5, "many"},
      {11, "many"},
      {12, "many"},
      {14, "many"},
      {21, "many"},
      {22, "few"},
      {24, "few"},
      {25, "many"},
      {101, "many"},
      {102, "few"},
      {112, "many"},
      {122, "few"},
      {1000000, "many"},
      {-22, "few"},
      {-5, "many"}}},
    {AppLanguage::ro,
     "ro",
     {{0, "few"},
      {1, "one"},
      {2, "few"},
      {19, "few"},
      {20, "other"},
      {21, "other"},
      {100, "other"},
      {101, "few"},
      {119, "few"},
      {120, "other"},
      {1000000, "other"},
      {1000001, "few"},
      {-2, "few"},
      {-22, "other"}}},
};

TEST(PluralRules, WholeCountsTakeTheirCldrCategory)
{
    for (const LanguageCounts& c : kCases) {
        for (const auto& [n, expected] : c.counts)
            EXPECT_STREQ(pluralCategoryName(cardinalPluralCategory(c.language, n)), expected) << c.code << " " << n;
    }
}

TEST(PluralRules, LanguageCodes)
{
    for (const LanguageCounts& c : kCases)
        EXPECT_EQ(appLanguageFromCode(QString::fromLatin1(c.code)), c.language) << c.code;
    for (const char* code : {"", "d", "deu", "DE", "xx", "en_US"})
        EXPECT_EQ(appLanguageFromCode(QString::fromLatin1(code)), std::nullopt) << code;
}

} // namespace
} // namespace brivane::l10n
