#pragma once

// The half of a test's export file service that the export tests share: a write copies the
// finished file over the destination, and a removal is only recorded. Each test answers
// `available` and `create` itself.

#include "app/backup/export_file_service.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace brivane::backup_testing {

class CopyingExportFiles : public ExportFileService {
public:
    QCoro::Task<> write(QString destination, QString finishedFile) override
    {
        QFile::remove(destination);
        if (!QFile::copy(finishedFile, destination))
            throw std::runtime_error("copy failed");
        co_return;
    }
    QCoro::Task<> remove(QString destination) override
    {
        removed << destination;
        co_return;
    }

    QStringList removed;
};

} // namespace brivane::backup_testing
