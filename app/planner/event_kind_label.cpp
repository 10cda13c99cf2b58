/*
 * Picks the localized label for an event kind in one switch; a value outside the listed kinds
 * leaves the switch and gets the same label as other.
 */
#include "app/planner/event_kind_label.h"

#include "app/l10n/app_localizations.h"

namespace brivane {

QString calendarEventKindLabel(CalendarEventKind kind, const AppLocalizations& texts)
{
    switch (kind) {
    case CalendarEventKind::exam:
        return texts.plannerKindExam();
    case CalendarEventKind::lecture:
        return texts.plannerKindLecture();
    case CalendarEventKind::deadline:
        return texts.plannerKindDeadline();
    case CalendarEventKind::other:
        return texts.plannerKindOther();
    }
    return texts.plannerKindOther();
}

} // namespace brivane
