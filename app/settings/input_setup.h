#pragma once

// How the student writes on this computer (pen, keyboard, touch) and which input kinds they have
// proven by using them. The editor and the welcome pages follow the effective choice.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <set>

namespace brivane {

// Also the order of the cards on the input screen.
enum class InputSetup { pen, keyboard, touch };
using InputSetupSet = std::set<InputSetup>;

QString inputSetupName(InputSetup setup);
// The member of that name, else none.
std::optional<InputSetup> parseInputSetup(const std::optional<QString>& text);
// The text split at ","; each part that names a member is added, other parts are skipped.
InputSetupSet parseInputSetupSet(const std::optional<QString>& text);
// The names joined with ",", in member order.
QString inputSetupSetText(const InputSetupSet& set);

// The chosen setup, or pen when none is chosen (this desktop build).
InputSetup effectiveInputSetup(const std::optional<InputSetup>& chosen);

inline const Provider<std::optional<InputSetup>> initialInputSetupProvider{
    [](Ref&) { return std::optional<InputSetup>(); }, KeepAlive::yes, "initialInputSetup"};
inline const Provider<InputSetupSet> initialProvenInputsProvider{[](Ref&) { return InputSetupSet{}; }, KeepAlive::yes,
                                                                 "initialProvenInputs"};

class InputSetupNotifier : public Notifier<std::optional<InputSetup>> {
public:
    std::optional<InputSetup> build(Ref& ref) override { return ref.watch(initialInputSetupProvider); }
    // Sets the choice and stores its name under "input.setup".
    QCoro::Task<> saveInputSetup(InputSetup setup);
};
inline const NotifierProvider<InputSetupNotifier> inputSetupProvider{KeepAlive::yes, "inputSetup"};

class ProvenInputsNotifier : public Notifier<InputSetupSet> {
public:
    InputSetupSet build(Ref& ref) override { return ref.watch(initialProvenInputsProvider); }
    // Adds a tried mode (never keyboard) and stores the set under "input.proven".
    QCoro::Task<> markInputProven(InputSetup setup);
};
inline const NotifierProvider<ProvenInputsNotifier> provenInputsProvider{KeepAlive::yes, "provenInputs"};

} // namespace brivane
