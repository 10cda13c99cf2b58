#pragma once

// What other areas put on the settings page: the account block at the top and the sections
// between the notifications and "About". Each is a port the composition root fills; by default
// there is no account block and no section, and the page shows only its own rows.

#include "platform/providers/providers.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace brivane {

class ProviderContainer;

// Builds a section's rows under `parent` (the page's list) in the page's container.
using SettingsSectionBuilder = std::function<QWidget*(QWidget* parent, ProviderContainer& container)>;

struct SettingsSection {
    // The heading in the page's language (the page is the context).
    std::function<QString(QWidget* context)> title;
    SettingsSectionBuilder build;
};

inline const Provider<std::optional<SettingsSectionBuilder>> accountSettingsSectionProvider{
    [](Ref&) { return std::optional<SettingsSectionBuilder>(); }, KeepAlive::yes, "accountSettingsSection"};

// In page order.
inline const Provider<std::vector<SettingsSection>> settingsSectionsProvider{
    [](Ref&) { return std::vector<SettingsSection>(); }, KeepAlive::yes, "settingsSections"};

// Whether Office files can be converted through Google Drive (a server is configured); the data
// page names that case only then.
inline const Provider<bool> officeConversionAvailableProvider{[](Ref&) { return false; }, KeepAlive::no,
                                                              "officeConversionAvailable"};

} // namespace brivane
