#pragma once

// Whether a lecture is being recorded right now. Backups and restores are refused meanwhile,
// since the recording's files and rows are still being written. False until start-up ties it
// to the recorder.

#include "platform/providers/provider.h"

namespace brivane {

inline const Provider<bool> recordingInProgressProvider{[](Ref&) { return false; }, KeepAlive::no,
                                                        "recordingInProgress"};

} // namespace brivane
