#include "app/l10n/internal/plural_rules.h"

#include <QLatin1String>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>

namespace brivane::l10n {

namespace {

// In the order of AppLanguage, so that a language's value indexes its entry.
constexpr struct {
    char code[3];
    AppLanguage language;
} kLanguages[] = {
    {"de", AppLanguage::de}, {"en", AppLanguage::en}, {"es", AppLanguage::es}, {"fr", AppLanguage::fr},
    {"it", AppLanguage::it}, {"pl", AppLanguage::pl}, {"pt", AppLanguage::pt}, {"ro", AppLanguage::ro},
};

constexpr std::size_t kLanguageCount = std::size(kLanguages);

constexpr bool languagesInOrder()
{
    for (std::size_t i = 0; i < kLanguageCount; ++i) {
        if (static_cast<std::size_t>(kLanguages[i].language) != i)
            return false;
    }
    return true;
}
static_assert(languagesInOrder());

PluralCategory categoryNamed(const icu::UnicodeString& keyword)
{
    static constexpr PluralCategory kCategories[] = {
        PluralCategory::zero, PluralCategory::one,  PluralCategory::two,
        PluralCategory::few,  PluralCategory::many, PluralCategory::other,
    };
    for (PluralCategory category : kCategories) {
        if (keyword == icu::UnicodeString(pluralCategoryName(category), -1, US_INV))
            return category;
    }
    return PluralCategory::other;
}

// Loading a language's rules reads ICU's data, so each is loaded once and kept. ICU does not
// promise that `select` on one object is safe from several threads, so selection happens under
// the same lock; texts are formatted on the UI thread and the lock is never contended there.
struct RulesCache {
    std::mutex mutex;
    std::array<std::unique_ptr<icu::PluralRules>, kLanguageCount> rules;
    std::array<bool, kLanguageCount> tried{};
};

RulesCache& rulesCache()
{
    static RulesCache cache;
    return cache;
}

} // namespace

PluralCategory cardinalPluralCategory(AppLanguage language, long long n)
{
    const auto index = static_cast<std::size_t>(language);
    if (index >= kLanguageCount)
        return PluralCategory::other;
    const double value = std::fabs(static_cast<double>(n));

    RulesCache& cache = rulesCache();
    const std::lock_guard lock(cache.mutex);
    if (!cache.tried[index]) {
        cache.tried[index] = true;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(
            icu::PluralRules::forLocale(icu::Locale(kLanguages[index].code), status));
        if (U_SUCCESS(status))
            cache.rules[index] = std::move(rules);
    }
    const icu::PluralRules* rules = cache.rules[index].get();
    return rules ? categoryNamed(rules->select(value)) : PluralCategory::other;
}

std::optional<AppLanguage> appLanguageFromCode(QStringView code)
{
    for (const auto& entry : kLanguages) {
        if (code == QLatin1String(entry.code))
            return entry.language;
    }
    return std::nullopt;
}

const char* pluralCategoryName(PluralCategory category)
{
    switch (category) {
    case PluralCategory::zero:
        return "zero";
    case PluralCategory::one:
        return "one";
    case PluralCategory::two:
        return "two";
    case PluralCategory::few:
        return "few";
    case PluralCategory::many:
        return "many";
    case PluralCategory::other:
        return "other";
    }
    return "other";
}

} // namespace brivane::l10n
