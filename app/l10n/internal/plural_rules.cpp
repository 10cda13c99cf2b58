#include "app/l10n/internal/plural_rules.h"

namespace brivane::l10n {

namespace {

bool isMillionMultiple(long long n)
{
    return n != 0 && n % 1000000 == 0;
}

} // namespace

PluralCategory cardinalPluralCategory(AppLanguage language, long long n)
{
    if (n < 0)
        n = -n;
    switch (language) {
    case AppLanguage::de:
    case AppLanguage::en:
        return n == 1 ? PluralCategory::one : PluralCategory::other;
    case AppLanguage::es:
    case AppLanguage::it:
        if (n == 1)
            return PluralCategory::one;
        return isMillionMultiple(n) ? PluralCategory::many : PluralCategory::other;
    case AppLanguage::fr:
    case AppLanguage::pt:
        // Both count 0 as singular (CLDR "i = 0,1").
        if (n <= 1)
            return PluralCategory::one;
        return isMillionMultiple(n) ? PluralCategory::many : PluralCategory::other;
    case AppLanguage::pl: {
        if (n == 1)
            return PluralCategory::one;
        const long long last = n % 10;
        const long long lastTwo = n % 100;
        if (last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14))
            return PluralCategory::few;
        return PluralCategory::many; // "other" is left to fractions
    }
    case AppLanguage::ro: {
        if (n == 1)
            return PluralCategory::one;
        const long long lastTwo = n % 100;
        if (n == 0 || (lastTwo >= 1 && lastTwo <= 19))
            return PluralCategory::few;
        return PluralCategory::other;
    }
    }
    return PluralCategory::other;
}

std::optional<AppLanguage> appLanguageFromCode(QStringView code)
{
    static constexpr struct {
        char16_t code[3];
        AppLanguage language;
    } kLanguages[] = {
        {u"de", AppLanguage::de}, {u"en", AppLanguage::en}, {u"es", AppLanguage::es},
        {u"fr", AppLanguage::fr}, {u"it", AppLanguage::it}, {u"pl", AppLanguage::pl},
        {u"pt", AppLanguage::pt}, {u"ro", AppLanguage::ro},
    };
    for (const auto& entry : kLanguages) {
        if (code == QStringView(entry.code, 2))
            return entry.language;
    }
    return std::nullopt;
}

const char* pluralCategoryName(PluralCategory category)
{
    switch (category) {
    case PluralCategory::zero: return "zero";
    case PluralCategory::one: return "one";
    case PluralCategory::two: return "two";
    case PluralCategory::few: return "few";
    case PluralCategory::many: return "many";
    case PluralCategory::other: return "other";
    }
    return "other";
}

} // namespace brivane::l10n
