#pragma once

// The page templates, stored in pages.background by member name. A "pdf" page shows page
// background_page_number (from 1) of its PDF asset, an "image" page its photo asset. A stored
// name that is no member reads as blank.

#include "app/core/enum_names.h"

namespace brivane {

enum class PageBackground {
    blank,
    ruled,
    grid,
    graph,
    dotted,
    plannerDaily,
    plannerWeekly,
    calendarMonth,
    timetable,
    cornell,
    todo,
    pdf,
    image,
};

inline constexpr EnumNames<PageBackground, 13> pageBackgroundNames{{{{PageBackground::blank, "blank"},
                                                                     {PageBackground::ruled, "ruled"},
                                                                     {PageBackground::grid, "grid"},
                                                                     {PageBackground::graph, "graph"},
                                                                     {PageBackground::dotted, "dotted"},
                                                                     {PageBackground::plannerDaily, "plannerDaily"},
                                                                     {PageBackground::plannerWeekly, "plannerWeekly"},
                                                                     {PageBackground::calendarMonth, "calendarMonth"},
                                                                     {PageBackground::timetable, "timetable"},
                                                                     {PageBackground::cornell, "cornell"},
                                                                     {PageBackground::todo, "todo"},
                                                                     {PageBackground::pdf, "pdf"},
                                                                     {PageBackground::image, "image"}}},
                                                                   PageBackground::blank};

} // namespace brivane
