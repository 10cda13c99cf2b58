#pragma once

// One import run behind a blocking progress dialog. The dialog opens before the work starts and
// closes before anything else is shown or returned. A failure becomes a short message: the
// conversion's own text (nothing when the student cancelled the sign-in), or "Couldn't import
// the file" for anything else; failed and unreadable conversions and every other error go to
// the error reporter. The run's temporary files are removed on every path.
//
//   auto files = std::make_shared<QStringList>();
//   std::optional<int> added = co_await runImportWithProgress<int>(screen, scope, files, [&] { return work(); });

#include "app/pages/import/import_files.h"
#include "app/ui/small_dialogs.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;

namespace brivane {

class AppLocalizations;
class ProviderContainer;

// The files the run removes when it ends; the work may add to it (a converted PDF). Only files
// in the app's private temporary folder are ever removed.
using TemporaryFiles = std::shared_ptr<QStringList>;

// The moving bar and "Importing…"; not closable by the student.
class ImportProgressDialog : public ProgressCardDialog {
    Q_OBJECT
public:
    ImportProgressDialog(const AppLocalizations& texts, QWidget* parent);

    QLabel* label() const { return statusLabel(); }
};

// Opens the dialog without blocking and gives its result code; a dialog destroyed while open
// (its window closed) gives QDialog::Rejected.
QCoro::Task<int> awaitDialogResult(QDialog* dialog);

namespace detail {

// The parts of a run that do not depend on the result type.
class ImportRun {
public:
    ImportRun(QWidget* screen, ProviderContainer* scope, TemporaryFiles files);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    void succeeded();
    // Closes the dialog, reports and tells the failure; a failure of the reporting or the
    // message passes on, after the files were removed.
    void failed(std::exception_ptr failure);

private:
    void closeDialog();
    void removeFiles();

    ProviderContainer* scope_;
    TemporaryFiles files_;
    QPointer<ImportProgressDialog> dialog_;
    QString importFailedText_;
    std::function<std::optional<QString>(int)> conversionText_;
    bool filesRemoved_ = false;
};

} // namespace detail

// Runs the work (started once the dialog shows) and gives its result, or none after a failure.
template <class T>
QCoro::Task<std::optional<T>> runImportWithProgress(QWidget* screen, ProviderContainer* scope, TemporaryFiles files,
                                                    std::function<QCoro::Task<T>()> work)
{
    detail::ImportRun run(screen, scope, std::move(files));
    std::exception_ptr failure;
    std::optional<T> result;
    try {
        auto running = work();
        T value = co_await running;
        result.emplace(std::move(value));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        run.failed(failure);
        co_return std::nullopt;
    }
    run.succeeded();
    co_return result;
}

} // namespace brivane
