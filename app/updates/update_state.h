#pragma once

// The update state the settings row, the banner and the required-update screen show.

#include "app/updates/update_manifest.h"

#include <QString>

#include <optional>

namespace brivane {

// In this order.
enum class UpdatePhase { idle, checking, upToDate, downloading, ready, manual, installing, failed };
QString updatePhaseName(UpdatePhase phase); // "UpdatePhase.ready"

struct UpdateState {
    UpdatePhase phase = UpdatePhase::idle;
    std::optional<QString> version; // the manifest's, once known
    double progress = 0;            // of the download, 0 to 1
    std::optional<UpdatePackageKind> kind;
    bool required = false; // the running build may no longer be used
    bool operator==(const UpdateState&) const = default;
};

} // namespace brivane
