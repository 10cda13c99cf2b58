#pragma once

// An error reporter for tests that keeps every report as "label: message" ("error" when the
// report has no label), shared with copies of the reporter handed to the code under test.

#include "app/base/error_reporting.h"

#include <QStringList>

#include <exception>
#include <memory>

namespace brivane::testing {

class RecordingErrorReporter final : public ErrorReporter {
public:
    void reportError(std::exception_ptr error, const QString&, const std::optional<QString>& label) const override
    {
        QString text;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
            text = QStringLiteral("unknown error");
        }
        reports->append(label.value_or(QStringLiteral("error")) + QStringLiteral(": ") + text);
    }

    std::shared_ptr<QStringList> reports = std::make_shared<QStringList>();
};

} // namespace brivane::testing
