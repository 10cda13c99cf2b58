#pragma once

// What a lecture replay tells the ink it plays over: which recording is playing, where it is,
// the notebook's strokes linked to it (sorted by their offset) and how many of them it has
// passed. The ink layers fade the strokes the replay has not reached yet; the notebook follows
// the page of the last passed link; a tap on a linked stroke seeks the player. Every change
// notifies once.

#include "app/notebook/ink_notifier.h"
#include "app/notebook/ink_values.h"

#include <QPointF>

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace brivane {

// A stroke of the notebook linked to the recording: its page and its offset in the recording.
struct PlaybackLink {
    QString pageId;
    std::chrono::milliseconds at{0};

    bool operator==(const PlaybackLink& other) const = default;
};

class PlaybackBinding : public InkNotifier {
public:
    QString recordingId;                   // the recording being replayed
    std::vector<PlaybackLink> links;       // sorted by offset, loaded once when the screen opens
    std::chrono::microseconds position{0}; // playback position in the recording
    int passedCount = 0;                   // links at or before the position
    // Seeks the player; set by the player side, empty until it does.
    std::function<void(std::chrono::microseconds)> seek;
};

// Where a tap at `pagePoint` sends the replay: 2 s before the topmost stroke within `reach` of it
// that is linked to `recordingId`, not below 0; nothing when no such stroke is there.
std::optional<std::chrono::microseconds> playbackTapTarget(const std::vector<StrokePtr>& strokes,
                                                           const QString& recordingId, QPointF pagePoint, double reach);

} // namespace brivane
