#pragma once

// The rectangle that holds everything drawn on a page, padded by 16 points and kept inside the
// page; the AI reader crops ink pages to it before rendering them.

#include "app/notebook/ink_values.h"
#include "app/notebook/notebook_page.h"

#include <QRectF>

#include <optional>
#include <vector>

namespace brivane {

inline constexpr double kContentBoundsPadding = 16;

// None for an empty page and for content that lies wholly outside the page. A text box counts
// at least 24 points wide.
std::optional<QRectF> pageContentBounds(const NotebookPage& page, const std::vector<StrokePtr>& strokes,
                                        const std::vector<TextBoxPtr>& textBoxes, const std::vector<ImagePtr>& images);

} // namespace brivane
