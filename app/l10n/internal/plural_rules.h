#pragma once

// The cardinal plural categories of whole numbers in the catalogue's eight languages, as ICU's
// CLDR rules give them. Each language's rules are loaded once and kept for the process.

#include <QStringView>

#include <optional>

namespace brivane::l10n {

enum class AppLanguage : unsigned char { de, en, es, fr, it, pl, pt, ro };

enum class PluralCategory : unsigned char { zero, one, two, few, many, other };

// The category of `n`; negative numbers take the category of their absolute value. Counts past
// 2^53 are rounded to the nearest double first.
PluralCategory cardinalPluralCategory(AppLanguage language, long long n);

// "de" -> AppLanguage::de; nothing for any other code.
std::optional<AppLanguage> appLanguageFromCode(QStringView code);

// The CLDR name of a category: "zero", "one", "two", "few", "many", "other".
const char* pluralCategoryName(PluralCategory category);

} // namespace brivane::l10n
