/*
 * Turns a window width into sizes for the hub's header, and a create action into its route, from
 * fixed thresholds and one constant table.
 */
#include "app/study/study_hub_pieces.h"

#include "app/ui/components/icon_glyphs.h"

#include <algorithm>
#include <cmath>

namespace brivane {

StudyHubHeaderLayout studyHubHeaderLayout(int windowWidth)
{
    StudyHubHeaderLayout layout;
    layout.searchPillWidth = windowWidth >= 1000 ? 330 : 240;
    layout.guideButton = windowWidth >= 400;
    if (windowWidth >= 900) {
        // At 900 the product is already 360, so only the upper bound takes effect: 1000 gives 400,
        // while 1100 gives 440 and is cut to 410.
        layout.deskWidth = std::clamp(static_cast<int>(std::lround(windowWidth * 0.4)), 300, 410);
        layout.minimumHeight = 196;
    }
    return layout;
}

const std::array<StudyCreateAction, 6>& studyCreateActions()
{
    static const std::array<StudyCreateAction, 6> actions = {{
        {icons::mic, AppTint::rose, std::nullopt, true},
        {icons::network, AppTint::lavender, AiOutputKind::conceptMap, false},
        {icons::files, AppTint::periwinkle, AiOutputKind::quiz, false},
        {icons::fileText, AppTint::peach, AiOutputKind::summary, false},
        {icons::workflow, AppTint::orchid, AiOutputKind::outline, false},
        {icons::sparkles, AppTint::sky, std::nullopt, false},
    }};
    return actions;
}

QString studyCreateRoute(const StudyCreateAction& action)
{
    // Tested first because the oral action has no output either and would otherwise get the
    // "/study/new" route.
    if (action.oral)
        return QStringLiteral("/study/oral");
    if (!action.output)
        return QStringLiteral("/study/new");
    return QStringLiteral("/study/new?output=") + enumName(aiOutputKindNames, *action.output);
}

} // namespace brivane
