#pragma once

// The state of a recording, in recordings.status by member name. The recorder writes
// "recording" when it starts and "saved" when it stops; a name that is no member reads as saved.

#include "app/core/enum_names.h"

namespace brivane {

enum class RecordingStatus { recording, saved, transcribing, transcribed, failed };

inline constexpr EnumNames<RecordingStatus, 5> recordingStatusNames{{{{RecordingStatus::recording, "recording"},
                                                                      {RecordingStatus::saved, "saved"},
                                                                      {RecordingStatus::transcribing, "transcribing"},
                                                                      {RecordingStatus::transcribed, "transcribed"},
                                                                      {RecordingStatus::failed, "failed"}}},
                                                                    RecordingStatus::saved};

} // namespace brivane
