#pragma once

// What a notebook editor does around its canvas: it reads the notebook's remembered view, tells
// the sharing side that the notebook is open, and reloads the shown page when another member of
// a shared notebook changed it. The three ports (reporter, remote changes, view-state store)
// have harmless defaults; the app shell fills the first two.
//
//   auto state = co_await readViewState(ref.read(notebookViewStateStoreProvider), notebookId);
//   if (remoteChangeNeedsReload(change, notebookId, controller.get()))
//       co_await reloadPageContent(controller, ref.read(pageContentStoreProvider));

#include "app/editor/wiring/page_turn.h"
#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"
#include "app/notebook/page_content_store.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "platform/async/stream.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// The remembered views of the notebooks, one preference per notebook under
// "notebook.view." + its id (viewStateKey), as the JSON of viewStateToJson.
class NotebookViewStateStore {
public:
    explicit NotebookViewStateStore(std::shared_ptr<PreferenceStore> preferences);
    // Waits for the writes still under way.
    ~NotebookViewStateStore();
    NotebookViewStateStore(const NotebookViewStateStore&) = delete;
    NotebookViewStateStore& operator=(const NotebookViewStateStore&) = delete;

    // The stored text, or none. Failures of the store pass to the caller.
    QCoro::Task<std::optional<QString>> read(QString notebookId) const;
    QCoro::Task<> write(QString notebookId, NotebookViewState state) const;
    // When the notebook is deleted; a write still under way lands first, so none outlives it.
    QCoro::Task<> remove(QString notebookId) const;
    // For ViewStateSaver, which names the key itself: hands the write to a worker thread and
    // returns at once, since a write syncs the preferences file to disk and the view changes
    // under the student's hand. Writes land in the order given; a failed one is dropped (the
    // next change of the view writes again).
    void writeRaw(QString key, QString value) const;

private:
    std::shared_ptr<PreferenceStore> preferences_;
    std::unique_ptr<QThreadPool> writer_; // one thread: writes never overtake each other
};

inline const Provider<std::shared_ptr<NotebookViewStateStore>> notebookViewStateStoreProvider{
    [](Ref& ref) { return std::make_shared<NotebookViewStateStore>(ref.watch(preferenceStoreProvider)); },
    KeepAlive::yes, "notebookViewStateStore"};

// The notebook's remembered view: none when nothing is stored, the text is no JSON, or it does
// not read as a view state (viewStateFromJson). Failures of the store pass to the caller.
QCoro::Task<std::optional<NotebookViewState>> readViewState(std::shared_ptr<NotebookViewStateStore> store,
                                                            QString notebookId);

// Told once with open = true when an editor of the notebook starts and once with false when it
// closes, so the sharing side can keep open shared notebooks fresh.
using OpenNotebookReporter = std::function<void(const QString& notebookId, bool open)>;
inline const Provider<OpenNotebookReporter> openNotebookReporterProvider{
    [](Ref&) { return OpenNotebookReporter([](const QString&, bool) {}); }, KeepAlive::yes, "openNotebookReporter"};

// Pages of a notebook that other members changed.
struct RemotePageChange {
    QString notebookId;
    QSet<QString> pageIds;
};
inline const Provider<Stream<RemotePageChange>> remotePageChangesProvider{
    [](Ref&) { return Stream<RemotePageChange>(); }, KeepAlive::yes, "remotePageChanges"};

// Whether the change names the page the editor of that notebook shows (a live controller).
bool remoteChangeNeedsReload(const RemotePageChange& change, const QString& notebookId,
                             const InkCanvasController* controller);

// Same look on the page: z order, tool, colour, width, pen type, line style and every point's
// x, y and pressure at the precision they are stored in (32-bit floats), so a stroke drawn here
// looks equal to itself read back. Ids, pages, audio links and point times do not count.
bool strokesLookEqual(const InkStroke& a, const InkStroke& b);

// Reads the controller's page again once its pending saves are written: strokes, text boxes,
// photos. Every loaded stroke that looks like the shown one of the same id keeps the shown
// object (caches tied to it stay valid); the lists are replaced and the listeners notified once.
// Undo and redo, the selection and a text being typed stay as they are. Stops without a change
// when the controller was disposed (or, for the weak form, destroyed) meanwhile. Query errors
// pass to the caller. The raw form needs the controller object alive until the task ends.
QCoro::Task<> reloadPageContent(InkCanvasController* controller, std::shared_ptr<const PageContentStore> store);
QCoro::Task<> reloadPageContent(std::weak_ptr<InkCanvasController> controller,
                                std::shared_ptr<const PageContentStore> store);

} // namespace brivane
