/*
 * Works out tile sizes and choices for the library's screens from plain widths, counts and dates;
 * the functions keep no state and need no order.
 */
#include "app/library/library_layout.h"

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {
constexpr double kRecentGap = 14;
}

NotebookGrid notebookGridFor(double width)
{
    NotebookGrid grid;
    // The gap is added once because n tiles have n - 1 gaps: width 900 gives 918 / 218 = 4.2, so 4
    // columns of 211.5.
    grid.columns = std::clamp(int(std::floor((width + kNotebookGridGap) / 218.0)), 2, 8);
    grid.tileWidth = (width - (grid.columns - 1) * kNotebookGridGap) / grid.columns;
    grid.tileHeight = (grid.tileWidth - 26) * 0.98 + 84;
    return grid;
}

TagChips tagChipsFor(const std::vector<TagItem>& tags, const std::optional<QString>& selectedTagId)
{
    TagChips chips;
    if (tags.size() <= 5) {
        chips.shown = tags;
        return chips;
    }
    for (size_t i = 0; i < tags.size(); ++i) {
        // A selected tag at index 6 becomes the fifth chip.
        if (i < 4 || tags[i].id == selectedTagId)
            chips.shown.push_back(tags[i]);
        else
            chips.overflow.push_back(tags[i]);
    }
    return chips;
}

EditedWhen editedWhen(const QDate& updated, const QDate& today)
{
    const qint64 days = updated.daysTo(today);
    if (days < 1)
        return EditedWhen::today;
    return days == 1 ? EditedWhen::yesterday : EditedWhen::earlier;
}

RecentStrip recentStripFor(double width, double tileWidth, int notebookCount)
{
    const int count = std::clamp(int(std::floor((width + kRecentGap) / (tileWidth + kRecentGap))), 1, 12);
    RecentStrip strip;
    // One place stays for the last tile, so a count of 1 shows no notebooks; the width below is
    // still divided by count when there are fewer notebooks.
    strip.notebooks = std::clamp(notebookCount, 0, count - 1);
    strip.tileWidth = strip.notebooks > 0 ? (width - (count - 1) * kRecentGap) / count : tileWidth;
    return strip;
}

} // namespace brivane
