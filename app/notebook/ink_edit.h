#pragma once

// One undoable change of one page: what was added and what was removed. A changed element is
// listed twice under the same id, its old value among the removed and its new value among the
// added; so the inverse of an edit is the same edit with each pair of lists swapped.

#include "app/notebook/ink_values.h"

#include <vector>

namespace brivane {

struct InkEdit {
    std::vector<StrokePtr> strokesAdded;
    std::vector<StrokePtr> strokesRemoved;
    std::vector<TextBoxPtr> textBoxesAdded;
    std::vector<TextBoxPtr> textBoxesRemoved;
    std::vector<ImagePtr> imagesAdded;
    std::vector<ImagePtr> imagesRemoved;

    InkEdit inverse() const
    {
        return InkEdit{strokesRemoved, strokesAdded, textBoxesRemoved, textBoxesAdded, imagesRemoved, imagesAdded};
    }
    bool touchesImages() const { return !imagesAdded.empty() || !imagesRemoved.empty(); }
    bool isEmpty() const
    {
        return strokesAdded.empty() && strokesRemoved.empty() && textBoxesAdded.empty() && textBoxesRemoved.empty() &&
            !touchesImages();
    }
};

} // namespace brivane
