/*
 * Picks the variant of a message at run time: a count goes through its language's plural category
 * to a form the message gives, and a selection value is matched against case names in order.
 * Neither choice keeps state.
 */
#include "app/l10n/internal/message_support.h"

namespace brivane::l10n {

namespace {

PluralForm formOf(PluralCategory category)
{
    switch (category) {
    case PluralCategory::zero:
        return PluralForm::zero;
    case PluralCategory::one:
        return PluralForm::one;
    case PluralCategory::two:
        return PluralForm::two;
    case PluralCategory::few:
        return PluralForm::few;
    case PluralCategory::many:
        return PluralForm::many;
    case PluralCategory::other:
        return PluralForm::other;
    }
    return PluralForm::other;
}

int indexOf(QStringView value, std::initializer_list<QStringView> cases)
{
    int index = 0;
    for (QStringView c : cases) {
        if (c == value)
            return index;
        ++index;
    }
    return -1;
}

} // namespace

PluralForm pluralFormFor(AppLanguage language, int count, unsigned givenForms)
{
    // Tested before the category because French counts 0 as `one`, which would otherwise hide a
    // given "=0" form.
    if (count == 0 && (givenForms & formBit(PluralForm::exactZero)))
        return PluralForm::exactZero;
    const PluralForm form = formOf(cardinalPluralCategory(language, count));
    // Polish 5 is `many`; a message giving just one, few and other therefore yields `other`.
    return (givenForms & formBit(form)) ? form : PluralForm::other;
}

int selectCaseIndex(QStringView value, std::initializer_list<QStringView> cases)
{
    const int exact = indexOf(value, cases);
    if (exact >= 0)
        return exact;
    const qsizetype dot = value.lastIndexOf(u'.');
    // "a.b.tablet" is cut to "tablet".
    return dot >= 0 ? indexOf(value.mid(dot + 1), cases) : -1;
}

} // namespace brivane::l10n
