#pragma once

// The app's one file dialog, for opening one or several files and for saving one. It opens
// without blocking and reads the choice from `filesSelected`, which Qt's own widget dialog and
// the platform's native dialogs both emit. Every dialog starts in the folder of the last choice
// made in this process, else in the documents folder, never in the process's working directory.
//
//   FileDialogRequest request{.mode = FileDialogMode::openOne, .parent = window,
//                             .nameFilters = {QStringLiteral("Photos (*.png *.jpg)")}};
//   const QStringList chosen = co_await runFileDialog(request); // empty: cancelled

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class QWidget;

namespace brivane {

enum class FileDialogMode {
    openOne,  // one existing file
    openMany, // one or more existing files
    save,     // one destination, existing (after the dialog asked to replace it) or new
};

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::openOne;
    QWidget* parent = nullptr;    // opens over its window; none: the app's window
    QString title = {};           // empty: the dialog's own
    QStringList nameFilters = {}; // "Photos (*.png *.jpg)"; empty: every file
    QString suggestedName = {};   // save: the name offered
    QString defaultSuffix = {};   // save: added to a name typed without a suffix
    QString startFolder = {};     // empty or missing: the last folder used, else documents
};

// The chosen files as absolute paths; an empty list when the student cancelled or the dialog
// was destroyed before it finished (its window went away).
QCoro::Task<QStringList> runFileDialog(FileDialogRequest request);

// The app's window to open a dialog over: the requested widget's window, else the active one
// (past any dialog that just closed), else the first shown window; null when none is shown.
QWidget* appWindowFor(QWidget* requested = nullptr);

// The next dialog starts as if none had been used in this process.
void forgetLastFileDialogFolderForTesting();

} // namespace brivane
