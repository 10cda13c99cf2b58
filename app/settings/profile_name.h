#pragma once

// The student's display name ("profile.name": trimmed, never empty, absent without a name). The
// settings page edits it, the home screen shows its initial.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace brivane {

class ProviderContainer;

inline constexpr int kProfileNameMaxLength = 40;

// The stored name, or none.
extern const FutureProvider<std::optional<QString>> profileNameProvider;

// Trims the text; writes it (or removes the key when nothing is left), and only then shows the
// new name. A failed write propagates and leaves the old name shown.
QCoro::Task<> saveProfileName(ProviderContainer& container, QString text);

} // namespace brivane
