/*
 * Converts input kinds to and from their stored text and holds the chosen and the proven kinds.
 * Both directions share one name table, so the parsers accept what the notifiers write. Each
 * notifier sets its state before it awaits the write.
 */
#include "app/settings/input_setup.h"

#include "app/settings/preference_store_provider.h"

namespace brivane {

namespace {
// The order must follow InputSetup, whose value is the index: touch is 2 and gives "touch". A new
// member needs an entry here and a higher loop bound in parseInputSetup.
const char* const kInputSetupNames[] = {"pen", "keyboard", "touch"};
}

QString inputSetupName(InputSetup setup)
{
    return QString::fromLatin1(kInputSetupNames[static_cast<int>(setup)]);
}

std::optional<InputSetup> parseInputSetup(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        if (*text == QLatin1String(kInputSetupNames[i]))
            return static_cast<InputSetup>(i);
    }
    return std::nullopt;
}

InputSetupSet parseInputSetupSet(const std::optional<QString>& text)
{
    InputSetupSet set;
    if (!text)
        return set;
    // Parts are not trimmed and duplicates collapse: "touch,,pen,touch" gives pen and touch, while
    // " pen" is skipped.
    for (const QString& part : text->split(u',')) {
        if (const auto member = parseInputSetup(part))
            set.insert(*member);
    }
    return set;
}

QString inputSetupSetText(const InputSetupSet& set)
{
    QStringList names;
    for (InputSetup member : set)
        names << inputSetupName(member);
    return names.join(u',');
}

InputSetup effectiveInputSetup(const std::optional<InputSetup>& chosen)
{
    return chosen.value_or(InputSetup::pen);
}

QCoro::Task<> InputSetupNotifier::saveInputSetup(InputSetup setup)
{
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    setState(setup);
    const QString key = QStringLiteral("input.setup");
    const QString text = inputSetupName(setup);
    co_await store->writePreference(key, text);
}

QCoro::Task<> ProvenInputsNotifier::markInputProven(InputSetup setup)
{
    // An input already in the set ends here, so repeated use causes neither a state change nor a
    // write.
    if (setup == InputSetup::keyboard || state().count(setup))
        co_return;
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    InputSetupSet next = state();
    next.insert(setup);
    setState(next);
    const QString key = QStringLiteral("input.proven");
    const QString text = inputSetupSetText(next);
    co_await store->writePreference(key, text);
}

} // namespace brivane
