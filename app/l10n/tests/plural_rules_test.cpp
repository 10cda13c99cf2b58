// The plural categories written out in code agree with ICU's CLDR rules for every count the
// catalogue can meet in practice, and with the documented examples.

#include "app/l10n/internal/plural_rules.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace brivane::l10n {
namespace {

struct Language {
    const char* code;
    AppLanguage language;
};

const Language kLanguages[] = {
    {"de", AppLanguage::de}, {"en", AppLanguage::en}, {"es", AppLanguage::es}, {"fr", AppLanguage::fr},
    {"it", AppLanguage::it}, {"pl", AppLanguage::pl}, {"pt", AppLanguage::pt}, {"ro", AppLanguage::ro},
};

std::string icuCategory(const icu::PluralRules& rules, int n)
{
    std::string out;
    rules.select(static_cast<int32_t>(n)).toUTF8String(out);
    return out;
}

TEST(PluralRules, AgreeWithIcuForEveryLanguage)
{
    std::vector<int> counts;
    for (int n = 0; n <= 10000; ++n)
        counts.push_back(n);
    for (int n = -1; n >= -200; --n)
        counts.push_back(n);
    for (int n : {999999, 1000000, 1000001, 2000000, 5000000, 100000000, 1000000000, INT_MAX})
        counts.push_back(n);

    for (const Language& l : kLanguages) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(l.code), status));
        ASSERT_TRUE(U_SUCCESS(status)) << l.code;
        int mismatches = 0;
        for (int n : counts) {
            const std::string expected = icuCategory(*rules, n);
            const std::string actual = pluralCategoryName(cardinalPluralCategory(l.language, n));
            if (expected != actual && ++mismatches <= 5)
                ADD_FAILURE() << l.code << " " << n << ": ICU " << expected << ", ours " << actual;
        }
        EXPECT_EQ(mismatches, 0) << l.code;
    }
}

TEST(PluralRules, DocumentedExamples)
{
    auto category = [](AppLanguage language, int n) {
        return std::string(pluralCategoryName(cardinalPluralCategory(language, n)));
    };
    for (int n : {2, 3, 4, 22, 23, 24})
        EXPECT_EQ(category(AppLanguage::pl, n), "few") << n;
    for (int n : {0, 5, 12, 21, 25})
        EXPECT_EQ(category(AppLanguage::pl, n), "many") << n;
    EXPECT_EQ(category(AppLanguage::pl, 1), "one");
    for (int n : {0, 2, 19, 101, 119})
        EXPECT_EQ(category(AppLanguage::ro, n), "few") << n;
    for (int n : {20, 100, 120})
        EXPECT_EQ(category(AppLanguage::ro, n), "other") << n;
    EXPECT_EQ(category(AppLanguage::ro, 1), "one");
    // French and Portuguese count 0 as singular; English and German do not.
    EXPECT_EQ(category(AppLanguage::fr, 0), "one");
    EXPECT_EQ(category(AppLanguage::pt, 0), "one");
    EXPECT_EQ(category(AppLanguage::en, 0), "other");
    EXPECT_EQ(category(AppLanguage::de, 0), "other");
}

} // namespace
} // namespace brivane::l10n
