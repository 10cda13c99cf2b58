#pragma once

// The stroke links that let a replayed lecture follow the notebook's pages: every stroke of the
// notebook linked to the recording, with its page and its offset, read once when the editor
// opens for the replay, and the search that counts the links the playback has passed.
//
//   setPlaybackLinks(binding, co_await loadPlaybackLinks(db, notebookId, binding.recordingId));
//   setPlaybackPosition(binding, position);   // from the player; notifies on a new passed count

#include "app/core/app_database.h"
#include "app/ink/playback_binding.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

namespace brivane {

// The notebook's strokes linked to the recording, by ascending offset. Query failures pass to
// the caller (the editor then keeps no links, and the replay turns no pages).
QCoro::Task<std::vector<PlaybackLink>> loadPlaybackLinks(std::shared_ptr<AppDatabase> db, QString notebookId,
                                                         QString recordingId);

// Replaces the links (sorted by offset), recounts the passed links and notifies.
void setPlaybackLinks(PlaybackBinding& binding, std::vector<PlaybackLink> links);

// The number of links at or before the time (equal offsets count as passed).
int upperBoundByTime(const PlaybackBinding& binding, std::chrono::milliseconds at);
int upperBoundByTime(const PlaybackBinding& binding, std::chrono::microseconds at);

// A position report of the player: sets the position, recounts, and notifies only when the
// passed count changed.
void setPlaybackPosition(PlaybackBinding& binding, std::chrono::microseconds position);

} // namespace brivane
