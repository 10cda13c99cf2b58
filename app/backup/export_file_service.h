#pragma once

// Where exported files go. A destination is chosen from a suggested name and a MIME type (the
// student may cancel), a finished file is then copied onto it, and a destination that will not
// be completed is deleted. The provider's default cannot save; the shell installs the desktop
// variant, which asks through the save dialog and copies with an atomic replace.

#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

class ExportFileService {
public:
    virtual ~ExportFileService() = default;
    virtual bool available() const = 0;
    // The chosen destination, or none when the student cancelled.
    virtual QCoro::Task<std::optional<QString>> create(QString suggestedName, QString mimeType) = 0;
    // Copies the finished file onto the destination; throws when it cannot.
    virtual QCoro::Task<> write(QString destination, QString finishedFile) = 0;
    // Deletes a destination that will not be completed.
    virtual QCoro::Task<> remove(QString destination) = 0;
};

// Saving is not available.
class UnavailableExportFileService final : public ExportFileService {
public:
    bool available() const override { return false; }
    QCoro::Task<std::optional<QString>> create(QString suggestedName, QString mimeType) override;
    QCoro::Task<> write(QString destination, QString finishedFile) override;
    QCoro::Task<> remove(QString destination) override;
};

// Destinations are file paths from the platform's save dialog. A write goes to a temporary file
// beside the destination and replaces it only once complete, so a file the student chose to
// overwrite stays whole until then; `remove` deletes only what this service itself wrote onto a
// path that was free when it was chosen, never a file that was there.
class DesktopExportFileService final : public ExportFileService {
public:
    using AskSaveLocation = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName, QString mimeType)>;

    // Without `ask`, the save dialog over the active window (see runFileDialog for its folder).
    explicit DesktopExportFileService(AskSaveLocation ask = {});

    bool available() const override { return true; }
    QCoro::Task<std::optional<QString>> create(QString suggestedName, QString mimeType) override;
    QCoro::Task<> write(QString destination, QString finishedFile) override;
    QCoro::Task<> remove(QString destination) override;

private:
    AskSaveLocation ask_;
    QSet<QString> freeWhenChosen_;
    QSet<QString> written_;
};

// The save dialog: the chosen path, or none when cancelled.
QCoro::Task<std::optional<QString>> askSaveLocationWithDialog(QString suggestedName, QString mimeType);

inline const Provider<std::shared_ptr<ExportFileService>> exportFileServiceProvider{
    [](Ref&) -> std::shared_ptr<ExportFileService> { return std::make_shared<UnavailableExportFileService>(); },
    KeepAlive::yes, "exportFileService"};

} // namespace brivane
