#pragma once

// "Export your data": one ZIP to open without the app, with a folder per section (notebooks as
// PDF, lectures as audio and text, study sheets as text, the planner as a calendar and a task
// list). The sections come from the shell; the work folder is "export" in the app's private
// temporary folder, never the shared system one.

#include "app/backup/export_file_service.h"
#include "app/core/temporary_directory.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace brivane {

class AppLocalizations;
class ProviderContainer;

// The export the student cancelled.
class DataExportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "DataExportCancelled"; }
};

using ExportCancelCheck = std::function<bool()>;

class ExportSection {
public:
    virtual ~ExportSection() = default;
    // How many steps exportInto will report.
    virtual QCoro::Task<int> count() = 0;
    virtual QString folderName(const AppLocalizations& texts) const = 0;
    // Writes the section's files into folder; checks isCancelled before every item (throwing
    // DataExportCancelled) and calls step once per item.
    virtual QCoro::Task<> exportInto(QString folder, const AppLocalizations* texts, ExportCancelCheck isCancelled,
                                     std::function<void()> step) = 0;
};

// In the order the archive lists them; none until the shell installs them.
inline const Provider<std::vector<std::shared_ptr<ExportSection>>> exportSectionsProvider{
    [](Ref&) { return std::vector<std::shared_ptr<ExportSection>>(); }, KeepAlive::yes, "exportSections"};

struct DataExportService {
    std::vector<std::shared_ptr<ExportSection>> sections;
    std::shared_ptr<ExportFileService> files;
    TemporaryDirectory temporaryDirectory;
    std::function<QDateTime()> clock;
};

inline const Provider<std::shared_ptr<DataExportService>> dataExportServiceProvider{
    [](Ref& ref) {
        return std::make_shared<DataExportService>(
            DataExportService{ref.watch(exportSectionsProvider), ref.watch(exportFileServiceProvider),
                              ref.watch(temporaryDirectoryProvider), [] { return QDateTime::currentDateTime(); }});
    },
    KeepAlive::no, "dataExportService"};

// "Brivane-dati-2025-03-07.zip" of the local date.
QString dataExportFileName(const QDateTime& now);

// A free path in folder for the title: exportFileName of it, then "Name (2).ext", "Name (3).ext"...
QString uniqueExportFile(const QString& folder, const QString& title, const QString& extension);

// True when the archive was saved, false when the student chose no place. Throws
// DataExportCancelled after Cancel and any other error as it came; in every outcome the work
// folder is gone and a place that got no archive is given back.
QCoro::Task<bool> exportAllData(std::shared_ptr<DataExportService> service, const AppLocalizations* texts,
                                ExportCancelCheck isCancelled, std::function<void(int done, int total)> onProgress);

// One task of the planner's task list, as the export writes it.
struct ExportTask {
    bool done = false;
    QString title;
    std::optional<QString> subject; // the subject's name when it is known
    std::optional<QDate> due;
    QString notes;
};
// One line per task: "[x]" or "[ ]", the title, "(subject)", "— " and the due date, and the
// trimmed notes indented by four blanks under it; lines joined by "\n", none at the end.
QString formatExportTaskList(const AppLocalizations& texts, const std::vector<ExportTask>& tasks);

// The "Export your data" row's action: progress with Cancel, then "Data exported" or the failure.
QCoro::Task<> runDataExport(QWidget* screen, ProviderContainer* scope);

// The row, or null when saving is not possible here or there is nothing to export.
QWidget* buildExportDataTile(QWidget* parent, ProviderContainer& container);

} // namespace brivane
