#pragma once

// The fixed pieces of the study hub's header: how its search, guide button and desk
// illustration fit the window, and the six create actions with their icon, tint and route.

#include "app/ai/ai_kinds.h"
#include "app/ui/theme/app_palette.h"

#include <QString>

#include <array>
#include <optional>

namespace brivane {

struct StudyHubHeaderLayout {
    int searchPillWidth = 240;    // 330 from 1000 of window width
    bool guideButton = false;     // from 400
    std::optional<int> deskWidth; // from 900: 0.4 x width clamped to 300..410
    int minimumHeight = 0;        // 196 with the illustration
};
StudyHubHeaderLayout studyHubHeaderLayout(int windowWidth);

struct StudyCreateAction {
    char32_t glyph;
    AppTint tint;
    std::optional<AiOutputKind> output; // none: "/study/new" without a query
    bool oral = false;                  // "/study/oral"
};
const std::array<StudyCreateAction, 6>& studyCreateActions();
QString studyCreateRoute(const StudyCreateAction& action);

} // namespace brivane
