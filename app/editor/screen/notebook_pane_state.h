#pragma once

// What the notebook screen keeps per open notebook while its pane is shown: the viewport every
// page of the notebook is seen through (so turning pages keeps the zoom), the controller of the
// page shown now, and two action slots the pane fills while it lives: stepping pages (keyboard)
// and opening a page by id (comments of shared notebooks). Disposing the state disposes the
// viewport; the controller belongs to the pane's session.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"
#include "app/notebook/ink_notifier.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace brivane {

class NotebookPaneState : public InkNotifier {
public:
    explicit NotebookPaneState(QString notebookId)
        : notebookId_(std::move(notebookId))
    {
    }

    const QString& notebookId() const { return notebookId_; }
    InkViewport& viewport() { return viewport_; }

    InkCanvasController* controller() const { return controller_.get(); }
    // Notifies only when the controller changes.
    void setController(std::shared_ptr<InkCanvasController> controller)
    {
        if (controller == controller_)
            return;
        controller_ = std::move(controller);
        notifyListeners();
    }

    std::function<void(int delta)> stepPage;
    std::function<void(const QString& pageId)> openPage;
    QPointer<QWidget> pane; // the editor pane showing this notebook

private:
    QString notebookId_;
    InkViewport viewport_;
    std::shared_ptr<InkCanvasController> controller_;
};

} // namespace brivane
