#pragma once

// What the import needs from outside the pages subsystem, each as a provider with a harmless
// default that the app shell may replace: the pickers (file dialogs on the desktop), the library's
// new-notebook form (none by default, so the blank-notebook entries stay hidden), its drawing of
// a notebook's cover, and the opening of a notebook (the notebook route).

#include "app/notebook/notebook_repository.h"
#include "app/notebook/page_background.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

// A file the student picked: its local path and the name to show and keep. Pickers on this
// platform give the student's own file, never a copy; the import only reads it.
struct PickedFile {
    QString path;
    QString name;
};

struct ImportPickers {
    // Several photos at once; an empty list when the student picked none.
    std::function<QCoro::Task<QStringList>(QWidget* screen)> pickPhotos;
    // One photo.
    std::function<QCoro::Task<std::optional<PickedFile>>(QWidget* screen)> pickPhoto;
    // One local file with one of the extensions (lower case, no dot).
    std::function<QCoro::Task<std::optional<PickedFile>>(QWidget* screen, QStringList extensions)> pickDocument;
};

// Non-blocking file dialogs, local files only.
ImportPickers fileDialogPickers();

inline const Provider<ImportPickers> importPickersProvider{[](Ref&) { return fileDialogPickers(); }, KeepAlive::yes,
                                                           "importPickers"};

// What the new-notebook form gives: the first page's template, a cover photo to store or the
// name of a cover preset (lilac, ocean, ...; never both), and the title.
struct NewNotebookForm {
    PageBackground pageTemplate = PageBackground::ruled;
    std::optional<QString> coverImagePath;
    std::optional<QString> cover;
    QString title;
};
using NewNotebookFormRunner = std::function<QCoro::Task<std::optional<NewNotebookForm>>(QWidget* screen)>;

// Empty until the library installs its form.
inline const Provider<NewNotebookFormRunner> newNotebookFormProvider{[](Ref&) { return NewNotebookFormRunner(); },
                                                                     KeepAlive::yes, "newNotebookForm"};

// A notebook's cover as the library draws it, for the choosers of this subsystem; empty until
// the library's is installed, and the choosers then show the titles only.
using NotebookCoverFactory = std::function<QWidget*(ProviderContainer& scope, const NotebookSummary& notebook)>;

inline const Provider<NotebookCoverFactory> notebookCoverFactoryProvider{[](Ref&) { return NotebookCoverFactory(); },
                                                                         KeepAlive::yes, "notebookCoverFactory"};

using NotebookOpener = std::function<void(QWidget* screen, const QString& notebookId)>;
// Goes to "/notebook/<id>" on the app's router.
NotebookOpener routerNotebookOpener(Ref& ref);

inline const Provider<NotebookOpener> notebookOpenerProvider{routerNotebookOpener, KeepAlive::yes, "notebookOpener"};

} // namespace brivane
