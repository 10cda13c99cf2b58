#pragma once

// The preference store as the backup engine uses it: every text value, one write, one removal.
// The shell fills it from the app's store, so that the engine needs nothing of the settings.

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <functional>

namespace brivane {

struct BackupPreferences {
    std::function<QCoro::Task<QMap<QString, QString>>()> readAll;
    std::function<QCoro::Task<>(QString key, QString value)> write;
    std::function<QCoro::Task<>(QString key)> remove;
};

} // namespace brivane
