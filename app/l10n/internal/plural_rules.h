#pragma once

// The cardinal plural categories of whole numbers in the catalogue's eight languages, written
// out from the CLDR rules (the test compares them with ICU's PluralRules). Only integers reach
// the catalogue, so the rules' conditions on fraction digits are left out.

#include <QStringView>

#include <optional>

namespace brivane::l10n {

enum class AppLanguage : unsigned char { de, en, es, fr, it, pl, pt, ro };

enum class PluralCategory : unsigned char { zero, one, two, few, many, other };

// The category of `n`; negative numbers take the category of their absolute value.
PluralCategory cardinalPluralCategory(AppLanguage language, long long n);

// "de" -> AppLanguage::de; nothing for any other code.
std::optional<AppLanguage> appLanguageFromCode(QStringView code);

// The CLDR name of a category: "zero", "one", "two", "few", "many", "other".
const char* pluralCategoryName(PluralCategory category);

} // namespace brivane::l10n
