#pragma once

// The choices that the generated messages of the catalogue make: which plural form a count
// takes, and which case of a selection (by device kind) a value picks.

#include "app/l10n/internal/plural_rules.h"

#include <QStringView>

#include <initializer_list>

namespace brivane::l10n {

// The forms a plural message can give: the exact form for 0 ("=0") and the CLDR categories.
enum class PluralForm : unsigned char { exactZero, zero, one, two, few, many, other };

constexpr unsigned formBit(PluralForm form)
{
    return 1u << static_cast<unsigned>(form);
}

// The form for `count` among `givenForms` (a set of formBit values, always holding other):
// the exact zero form for 0 when given, else the language's category of the count, else other.
PluralForm pluralFormFor(AppLanguage language, int count, unsigned givenForms);

// The index in `cases` of the case that `value` picks: the case equal to the value, else the
// case equal to the part after the value's last "." ("DeviceKind.tablet" finds "tablet"), else
// -1, which stands for the "other" case.
int selectCaseIndex(QStringView value, std::initializer_list<QStringView> cases);

} // namespace brivane::l10n
