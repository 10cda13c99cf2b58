#pragma once

// What a lecture replay tells the ink it plays over: which recording is playing, where it is,
// and how many of the page's linked strokes it has passed. The ink layers fade the strokes the
// replay has not reached yet. Every change notifies once.

#include "app/ink/ink_notifier.h"

#include <QString>

#include <chrono>

namespace brivane {

class PlaybackBinding : public InkNotifier {
public:
    QString recordingId;                   // the recording being replayed
    std::chrono::microseconds position{0}; // playback position in the recording
    int passedCount = 0;                   // linked strokes the replay has reached
};

} // namespace brivane
