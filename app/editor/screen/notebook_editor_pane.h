#pragma once

// One notebook in the editor: the canvas of its current page, the controls to move between
// pages (a side strip when the pane is wide enough, else a page bar), the page menu and the
// dialogs behind it, and the notice of a failed save. What the pane shows is decided by its
// NotebookEditorSession (the page choice, the controller of the shown page, saves, remote
// reloads, page turns and the closing chain); the pane forwards the student's actions to it and
// lays itself out again on each of its changes.
//
//   NotebookEditorPaneConfig config{scope, notebookId, &settings, paneState};
//   auto* pane = new NotebookEditorPane(std::move(config), screen);

#include "app/editor/screen/notebook_pane_state.h"
#include "app/notebook/notebook_page.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace brivane {

class InkCanvas;
class InkToolSettings;
class PlaybackBinding;
class ProviderContainer;

struct NotebookEditorPaneConfig {
    ProviderContainer* scope = nullptr;
    QString notebookId;
    InkToolSettings* settings = nullptr;    // the screen's, shared by its panes
    NotebookPaneState* paneState = nullptr; // outlives the pane
    std::optional<int> initialPage;         // opens there and ignores the stored view
    PlaybackBinding* playback = nullptr;    // follows a lecture replay; nothing is edited
    bool active = true;
    std::function<void()> close; // only in split view
};

class NotebookEditorPane : public QWidget {
public:
    static constexpr int kSideStripMinWidth = 560;

    explicit NotebookEditorPane(NotebookEditorPaneConfig config, QWidget* parent = nullptr);
    ~NotebookEditorPane() override;

    const QString& notebookId() const;
    void setActive(bool active);
    void setCloseAction(std::function<void()> close);

    // The page the student asks for; with waitForPage the index is kept while the page list is
    // still shorter (a page was just added).
    void setCurrentPage(int index, bool waitForPage = false);
    void goToPageById(const QString& pageId);
    void stepPage(int delta);

    bool ready() const;
    int shownPage() const;
    const std::vector<NotebookPage>& pages() const;
    std::optional<NotebookPage> currentPage() const;
    InkCanvas* canvas() const;
    InkCanvasController* controller() const;
    bool readOnly() const;
    bool sideStripShown() const;
    bool pageBarShown() const;

    // The page menu's entries, without "Delete page" where the caller shows its own.
    void fillPageMenu(QMenu& menu, bool withDelete);
    // The menu's actions, also reached from the strip and the page bar.
    QCoro::Task<> addPageAfterShown(std::optional<PageBackground> background);
    QCoro::Task<> chooseAndAddPage();
    QCoro::Task<> deleteShownPage();
    QCoro::Task<> changeShownPageTemplate();
    // Commits the text being typed and waits until every save of the shown page is written.
    QCoro::Task<> settlePageSaves();
    // The closing chain of the pane's notebook, for a quitting app (the pane stays).
    QCoro::Task<> settleForExit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct State;
    void render();
    void relayout();
    // The canvas over a new controller of the page, replacing the former canvas.
    void showCanvas(const NotebookPage& page, InkCanvasController* controller);

    std::unique_ptr<State> state_;
};

} // namespace brivane
