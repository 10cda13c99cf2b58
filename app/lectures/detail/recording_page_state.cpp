/*
 * Answers the recording page's questions from the fields the screen fills in, recomputing on each
 * call so that no answer goes stale. The take methods also change private state: one stores the
 * key of the load it hands out, the other a flag, and each checks its own before answering again.
 */
#include "app/lectures/detail/recording_page_state.h"

#include "app/lectures/player/lecture_playback.h"

#include <algorithm>

namespace brivane {

bool RecordingPageState::inProgress() const
{
    return recording && recording->status == RecordingStatus::recording;
}

microseconds RecordingPageState::length() const
{
    microseconds length{0};
    // Rows add up in any order, and none at all gives zero.
    for (const RecordingSegment& segment : segments)
        length += segment.duration;
    return length;
}

std::optional<QString> RecordingPageState::notebookTitle(const std::vector<NotebookChoice>& choices) const
{
    if (!recording || !recording->notebookId)
        return std::nullopt;
    for (const NotebookChoice& choice : choices)
        if (choice.id == *recording->notebookId)
            return choice.title;
    return std::nullopt;
}

std::optional<std::vector<RecordingSegment>> RecordingPageState::takeLoad()
{
    // A refused call stores nothing, so the caller can ask again when the rows change.
    if (!recording || inProgress() || segments.empty() || !loadedKey_.isEmpty())
        return std::nullopt;
    loadedKey_ = playbackLoadKey(segments);
    return segments;
}

std::optional<microseconds> RecordingPageState::takeStartSeek()
{
    if (!startAt_ || startSeekDone_)
        return std::nullopt;
    // Set before the moment is handed out, so a player that becomes ready twice does not jump
    // back.
    startSeekDone_ = true;
    return microseconds(*startAt_);
}

microseconds RecordingPageState::markPlayStart(microseconds at)
{
    // A mark at 12 s plays from 7 s; one at 3 s would give -2 s and plays from 0.
    return std::max(at - std::chrono::seconds(5), microseconds(0));
}

std::optional<QString> RecordingPageState::renameTitle(const std::optional<QString>& answer)
{
    if (!answer || answer->trimmed().isEmpty())
        return std::nullopt;
    return answer->trimmed();
}

std::optional<RecordingShareContent> RecordingPageState::shareChoice(int answer)
{
    switch (answer) {
    case 1:
        return RecordingShareContent::audio;
    case 2:
        return RecordingShareContent::transcript;
    case 3:
        return RecordingShareContent::both;
    default:
        return std::nullopt;
    }
}

} // namespace brivane
