#pragma once

// The four sections of the data export, over the features that hold the data: notebooks as
// PDF, lectures as audio and transcript, study sheets as text, the planner as a calendar and a
// task list, in that order.

#include "app/backup_ui/data_export.h"

#include <memory>
#include <vector>

namespace brivane {

std::vector<std::shared_ptr<ExportSection>> dataExportSections(Ref& ref);

} // namespace brivane
