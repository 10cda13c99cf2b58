#pragma once

// What one notebook in the editor is, apart from its widgets: the page list it follows, the page
// it shows (restored from the remembered view, moved by the student, by page turns, by a
// lecture replay, kept on a page just added until the list has it), the controller of that page
// (one per shown page: turning the page replaces it, the old one goes once its saves are
// written), the save of every edit with its failure report, reloads when another member of a
// shared notebook changed the page, and the closing chain: the text being typed is committed,
// the page's saves are waited for, then a version snapshot is taken when something was saved.
//
// The view sets the hooks, then calls start(); it calls stop() before it takes its canvas down
// and destroys the session last.
//
//   NotebookEditorSession session({scope, notebookId, &settings, paneState});
//   session.changed = [&] { render(); };
//   session.start();

#include "app/notebook/notebook_page.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivane {

class InkCanvasController;
class InkToolSettings;
class NotebookPaneState;
class PlaybackBinding;
class ProviderContainer;

struct NotebookEditorSessionConfig {
    ProviderContainer* scope = nullptr;
    QString notebookId;
    InkToolSettings* settings = nullptr;    // outlives the session
    NotebookPaneState* paneState = nullptr; // outlives the session
    std::optional<int> initialPage;         // opens there and ignores the stored view
    PlaybackBinding* playback = nullptr;    // follows a lecture replay; nothing is edited
};

class NotebookEditorSession : public QObject {
public:
    explicit NotebookEditorSession(NotebookEditorSessionConfig config, QObject* parent = nullptr);
    // Stops when stop() was not called, lets go of the controller and starts the closing chain.
    ~NotebookEditorSession() override;

    // The view's hooks, each may be empty.
    // The page list, the page shown, the edit right or the readiness may have changed.
    std::function<void()> changed;
    std::function<void(const QString& title)> titleChanged;
    // A new controller for the page now shown, before the pane state moves to it and the previous
    // one is disposed: the view builds the page's canvas over it.
    std::function<void(const NotebookPage& page, InkCanvasController* controller)> controllerCreated;
    // A save failed; it is already reported.
    std::function<void()> saveFailed;
    // Whether a pen, eraser or lasso gesture runs on the canvas: a reload waits for its end.
    std::function<bool()> gestureRunning;

    // Follows the notebook: its pages, summary and edit rights, the remembered view, page turns,
    // remote changes and the replay.
    void start();
    // Stops following the notebook; a pending view is written at once.
    void stop();

    const QString& notebookId() const;
    bool ready() const;
    int shownPage() const;
    const std::vector<NotebookPage>& pages() const;
    // The page shown, or none before the first page is decided or while there are no pages.
    std::optional<NotebookPage> currentPage() const;
    const QString& title() const;
    bool readOnly() const;
    InkCanvasController* controller() const;

    // The page the student asks for; with waitForPage the index is kept while the page list is
    // still shorter (a page was just added).
    void setCurrentPage(int index, bool waitForPage = false);
    void goToPageById(const QString& pageId);
    void stepPage(int delta);
    // After a page turn the new page first shows its top (forward) or its bottom; the view takes
    // the edge once, when it lays the new page out.
    std::optional<bool> takePendingEdgeJump();

    // Commits the text being typed and waits until every save of the shown page is written.
    QCoro::Task<> settlePageSaves();
    // The closing chain while the session stays: the app is quitting, and nothing queued runs
    // once its event loop has ended, so the quit waits for this.
    QCoro::Task<> settleForExit();
    // Deletes the page (asked already) after its saves; the page at its index is shown after,
    // the one before when it was the last.
    QCoro::Task<> deletePage(QString pageId, int index);
    // Reads the shown page again from the store with a new undo history (its content was
    // replaced from outside, by a restore), once no gesture runs. Call it after the saves
    // were settled: the old controller goes without writing anything more.
    void reloadFromStore();

private:
    struct State;
    void refresh();
    void ensureController(const NotebookPage& page);
    void handleViewportChange();
    void reloadWhenIdle(QString pageId);
    QCoro::Task<> readStoredView();

    std::unique_ptr<State> state_;
};

} // namespace brivane
