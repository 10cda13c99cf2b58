#pragma once

// One page of a notebook as the editor sees it: its place, template, background file and size
// (in points). The notebook it belongs to is not carried.

#include "app/notebook/page_background.h"

#include <QString>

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

} // namespace brivane
