#pragma once
// The parts of the student's data that the data export walks, in order; each writes its files
// under the export's folder. None by default: start-up names the features this build has.
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <vector>

namespace brivane {

struct DataExportSource {
    QString name; // the part's folder in the export ("recordings")
    std::function<QCoro::Task<>(QString folder)> write;
};

inline const Provider<std::vector<DataExportSource>> dataExportSourcesProvider{
    [](Ref&) { return std::vector<DataExportSource>(); }, KeepAlive::yes, "dataExportSources"};

} // namespace brivane
