/*
 * Loads the strokes linked to a recording and tracks how many of them the playback has passed. The
 * loaded list goes to setPlaybackLinks, whose ascending sort is what the binary search in
 * upperBoundByTime relies on. passedCount is derived from the links and the position, so both
 * setters recompute it; a position report notifies the listeners only when that count moves.
 */
#include "app/editor/wiring/playback_links.h"

#include <algorithm>

namespace brivane {

QCoro::Task<std::vector<PlaybackLink>> loadPlaybackLinks(std::shared_ptr<AppDatabase> db, QString notebookId,
                                                         QString recordingId)
{
    const QString sql = QStringLiteral("SELECT strokes.page_id, stroke_audio.at_ms FROM stroke_audio "
                                       "INNER JOIN strokes ON strokes.id = stroke_audio.stroke_id "
                                       "INNER JOIN pages ON pages.id = strokes.page_id "
                                       "WHERE stroke_audio.recording_id = ? AND pages.notebook_id = ? "
                                       "ORDER BY stroke_audio.at_ms ASC");
    // The order matches the placeholders in the query: the recording first, then the notebook.
    SqlArgs args{recordingId, notebookId};
    auto select = db->customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    std::vector<PlaybackLink> links;
    links.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        links.push_back(PlaybackLink{rows.at(i, 0).toText(), std::chrono::milliseconds(rows.at(i, 1).toInteger())});
    co_return links;
}

void setPlaybackLinks(PlaybackBinding& binding, std::vector<PlaybackLink> links)
{
    // The search needs ascending offsets; a stable sort keeps the query's order of equal ones.
    std::stable_sort(links.begin(), links.end(),
                     [](const PlaybackLink& a, const PlaybackLink& b) { return a.at < b.at; });
    binding.links = std::move(links);
    binding.passedCount = upperBoundByTime(binding, binding.position);
    binding.notifyListeners();
}

int upperBoundByTime(const PlaybackBinding& binding, std::chrono::milliseconds at)
{
    return upperBoundByTime(binding, std::chrono::microseconds(at));
}

int upperBoundByTime(const PlaybackBinding& binding, std::chrono::microseconds at)
{
    // Finds the first link later than the time. With offsets 100, 200, 200 and 300 ms and a time
    // of 200 ms, mid 2 gives lo 3, mid 3 gives hi 3, and 3 links count as passed. An empty list
    // gives 0.
    size_t lo = 0;
    size_t hi = binding.links.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (at < binding.links[mid].at)
            hi = mid;
        else
            lo = mid + 1;
    }
    return int(lo);
}

void setPlaybackPosition(PlaybackBinding& binding, std::chrono::microseconds position)
{
    // Stored before the early return, so the position stays current even when no listener is told.
    binding.position = position;
    const int passed = upperBoundByTime(binding, position);
    if (passed == binding.passedCount)
        return;
    binding.passedCount = passed;
    binding.notifyListeners();
}

} // namespace brivane
