#pragma once

// Preferences kept in memory, for tests of code that reads and writes through a backend.

#include "platform/preferences/preferences_backend.h"

#include <QMap>
#include <QString>

#include <optional>

namespace brivane::testing {

class MemoryPreferences final : public PreferencesBackend {
public:
    std::optional<QString> read(const QString& key) override
    {
        return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    void write(const QString& key, const QString& value) override { values.insert(key, value); }
    void remove(const QString& key) override { values.remove(key); }
    QMap<QString, QString> readAll() override { return values; }
    QMap<QString, QString> values;
};

} // namespace brivane::testing
