#pragma once

// What the AI features read of the settings: whether the student counts as adult, and whether
// the cloud-AI notice is asked before the first online request.

#include "app/settings/privacy_settings.h"
#include "platform/providers/providers.h"

#include <optional>

namespace brivane {

inline bool isAdultBand(const std::optional<AgeBand>& band)
{
    return band == AgeBand::adult;
}

// True when the stored age band is adult; false for any other band and while none is stored.
inline const Provider<bool> adultFlagProvider{[](Ref& ref) { return isAdultBand(ref.watch(ageBandProvider)); },
                                              KeepAlive::yes, "adultFlag"};

// Off unless the app's start-up turns it on, so containers built by tests ask nothing.
inline const Provider<bool> cloudAiNoticeSwitch{[](Ref&) { return false; }, KeepAlive::yes, "cloudAiNoticeSwitch"};

} // namespace brivane
