#include "app/study/study_hub_pieces.h"

#include <algorithm>
#include <cmath>

namespace brivane {

StudyHubHeaderLayout studyHubHeaderLayout(int windowWidth)
{
    StudyHubHeaderLayout layout;
    layout.searchPillWidth = windowWidth >= 1000 ? 330 : 240;
    layout.guideButton = windowWidth >= 400;
    if (windowWidth >= 900) {
        layout.deskWidth = std::clamp(static_cast<int>(std::lround(windowWidth * 0.4)), 300, 410);
        layout.minimumHeight = 196;
    }
    return layout;
}

const std::array<StudyCreateAction, 6>& studyCreateActions()
{
    static const std::array<StudyCreateAction, 6> actions = {{
        {0xE118, AppTint::rose, std::nullopt, true},
        {0xE125, AppTint::lavender, AiOutputKind::conceptMap, false},
        {0xE0CF, AppTint::periwinkle, AiOutputKind::quiz, false},
        {0xE0CC, AppTint::peach, AiOutputKind::summary, false},
        {0xE425, AppTint::orchid, AiOutputKind::outline, false},
        {0xE412, AppTint::sky, std::nullopt, false},
    }};
    return actions;
}

QString studyCreateRoute(const StudyCreateAction& action)
{
    if (action.oral)
        return QStringLiteral("/study/oral");
    if (!action.output)
        return QStringLiteral("/study/new");
    return QStringLiteral("/study/new?output=") + enumName(aiOutputKindNames, *action.output);
}

} // namespace brivane
