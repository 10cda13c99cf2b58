#pragma once

// What the page of one lecture recording holds and decides, without widgets: the recording and
// its rows as the page last heard them, when the player loads and seeks to the moment the page
// was opened at, which cards and actions the page shows, and the student's edits (a new title,
// what to share).

#include "app/lectures/detail/recording_export.h"
#include "app/lectures/recording_hooks.h"
#include "app/lectures/recordings_model.h"

#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace brivane {

class RecordingPageState {
public:
    explicit RecordingPageState(std::optional<std::chrono::milliseconds> startAt = std::nullopt)
        : startAt_(startAt)
    {
    }

    // What the page watches, kept up to date by the screen.
    std::optional<Recording> recording;
    std::vector<RecordingSegment> segments;
    std::vector<RecordingMark> marks;
    std::vector<TranscriptSegment> transcript;

    // Still being recorded: the recorder writes its rows and files, so nothing plays or goes.
    bool inProgress() const;
    microseconds length() const;
    // The title of the recording's notebook among the choices; none when it has none or it is gone.
    std::optional<QString> notebookTitle(const std::vector<NotebookChoice>& choices) const;

    // The segments to load the player with, once: with the first rows that are not empty, and
    // not while recording. A later change of the rows keeps what plays.
    std::optional<std::vector<RecordingSegment>> takeLoad();
    void loaded() { ++loads_; }
    int loadCount() const { return loads_; }
    // The moment the page was opened at, the first time the player is ready; then none.
    std::optional<microseconds> takeStartSeek();
    void markAudioUnavailable() { audioUnavailable_ = true; }
    bool audioUnavailable() const { return audioUnavailable_; }

    bool showsLiveCard() const { return inProgress(); }
    bool showsUnavailableCard() const { return !inProgress() && audioUnavailable_; }
    bool showsPlayer() const { return !inProgress() && !audioUnavailable_; }
    bool showsShare(bool canShare) const { return recording && !inProgress() && canShare; }
    bool showsReplay(bool hasNotebook, bool canReplay) const { return hasNotebook && canReplay && !inProgress(); }
    bool canDelete() const { return recording && !inProgress(); }
    bool canExport() const { return canDelete(); }

    // Tapping a mark plays from five seconds before it.
    static microseconds markPlayStart(microseconds at);
    // The trimmed new title; none for a cancelled or blank answer.
    static std::optional<QString> renameTitle(const std::optional<QString>& answer);
    // The share question's answer (1 audio, 2 transcript, 3 both); none for anything else.
    static std::optional<RecordingShareContent> shareChoice(int answer);

private:
    std::optional<std::chrono::milliseconds> startAt_;
    QString loadedKey_;
    bool startSeekDone_ = false;
    bool audioUnavailable_ = false;
    int loads_ = 0;
};

} // namespace brivane
