#pragma once

// The measurements of the library's tiles that do not depend on a widget: the notebook grid of
// the notebooks screen, which tags get a chip of their own, when a notebook card turns compact,
// how the card words the last edit, and the row of recent notebooks on the home screen.
//
//   const NotebookGrid grid = notebookGridFor(inner);
//   tile->setGeometry(x, y, qRound(grid.tileWidth), qRound(grid.tileHeight));

#include "app/library/tag_repository.h"

#include <QDate>

#include <optional>
#include <vector>

namespace brivane {

inline constexpr int kLibraryCompactBelow = 640; // screen width
inline constexpr int kNotebookGridGap = 18;

struct NotebookGrid {
    int columns = 2;
    double tileWidth = 0;
    double tileHeight = 0;
};

// Columns of about 200 wide, never fewer than 2 nor more than 8; the tile's height follows its
// width so that the cover keeps the proportions of a book over the title and the meta line.
NotebookGrid notebookGridFor(double width);

struct TagChips {
    std::vector<TagItem> shown;    // in list order
    std::vector<TagItem> overflow; // in list order; offered by the more chip
};

// Up to five tags all get a chip; with more, the first four do, plus the selected one when it is
// not among them.
TagChips tagChipsFor(const std::vector<TagItem>& tags, const std::optional<QString>& selectedTagId);

inline constexpr int kNotebookCardCompactBelow = 190;
inline bool isCompactNotebookCard(int width)
{
    return width < kNotebookCardCompactBelow;
}

enum class EditedWhen { today, yesterday, earlier };
// By calendar days: anything from today on (a clock set back included) counts as today.
EditedWhen editedWhen(const QDate& updated, const QDate& today);

struct RecentStrip {
    int notebooks = 0; // cards before the new-notebook tile
    double tileWidth = 0;
};

// As many tiles of about `tileWidth` as fit 14 apart (1 to 12), the last one the new-notebook
// tile; when any notebook is shown the tiles share out the width evenly.
RecentStrip recentStripFor(double width, double tileWidth, int notebookCount);

} // namespace brivane
