#pragma once

// The screen a notebook opens on: an app bar, the ink toolbar, and one editor pane, or two
// notebooks side by side (stacked when the space is taller than wide) with a divider between
// them. It owns the tool settings both panes share (restored at start, saved after changes),
// the per-notebook pane states, which pane is active (the toolbar and the shortcuts follow it)
// and the split fraction. It follows the student's input set-up, takes the editor's keyboard
// shortcuts and stylus actions while it is the screen on top, and, opened from a lecture
// recording, shows the notebook following the replay. Closing the window finishes the text being
// typed; quitting the app waits for the closing chain of every pane.

#include "app/editor/screen/notebook_editor_pane.h"
#include "app/ink/ink_tool_settings.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace brivane {

class ProviderContainer;
class SplitViewDivider;

struct NotebookScreenConfig {
    QString notebookId;
    std::optional<QString> recordingId; // the playback layout
    std::optional<int> initialPage;
};

class NotebookScreen : public QWidget {
public:
    // How long a quitting app waits at most for the editor's last saves.
    static constexpr int kQuitWaitLimitMs = 10000;

    NotebookScreen(ProviderContainer& scope, NotebookScreenConfig config, QWidget* parent = nullptr);
    ~NotebookScreen() override;

    InkToolSettings& toolSettings();
    const QStringList& openNotebooks() const;
    int activePane() const;
    double splitFraction() const;
    NotebookEditorPane* pane(int index) const;
    SplitViewDivider* divider() const;
    // Whether the panes sit side by side (else stacked); only meaningful in split view.
    bool sideBySide() const;

    // Adds the notebook as the second pane (nothing when it is already open).
    void openSideBySide(const QString& notebookId);
    void closePane(int index);
    void setActivePane(int index);
    void setSplitFraction(double fraction);
    // Keyboard shortcuts and stylus actions act only while this holds.
    bool editorShortcutsActive() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct State;
    void rebuildPanes();
    void settleBeforeQuit();
    void layoutPanes();
    void refreshChrome();
    NotebookPaneState* paneStateFor(const QString& notebookId);
    double splitExtent() const;

    std::unique_ptr<State> state_;
};

// The route "/notebook/:notebookId" with its "page" and "replay" (a recording id) query parameters.
NotebookScreenConfig notebookScreenConfigFromRoute(const QString& notebookId, const QString& page,
                                                   const QString& replay);

} // namespace brivane
