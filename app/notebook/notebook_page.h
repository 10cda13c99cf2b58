#pragma once

// One page of a notebook as the editor sees it: its place, template, background file and size
// (in points). The notebook it belongs to is not carried.

#include "app/notebook/page_background.h"

#include <QSizeF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

namespace brivane {

struct NotebookPage {
    QString id;
    qint64 pageIndex = 0;
    PageBackground background = PageBackground::blank;
    std::optional<QString> backgroundAssetId;
    std::optional<qint64> backgroundPageNumber;
    double width = 595.0;
    double height = 842.0;

    bool operator==(const NotebookPage& other) const = default;
};

// A page size read from a row, bounded before anything is drawn or allocated for it: a side is
// at most PDF's user-space limit, and a side that is not a positive number makes the page A4.
// Every reader that turns a page row into the model passes through here.
inline constexpr double kMaxPageSide = 14400.0;
inline QSizeF boundedPageSize(double width, double height)
{
    auto valid = [](double side) { return std::isfinite(side) && side > 0; };
    if (!valid(width) || !valid(height))
        return QSizeF(595.0, 842.0);
    return QSizeF(std::min(width, kMaxPageSide), std::min(height, kMaxPageSide));
}

} // namespace brivane
