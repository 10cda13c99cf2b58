#pragma once

// The library's screen of notebooks and folders, at "/notebooks" (the top level) and at
// "/notebooks/folder/<id>" (inside one folder). Its frame watches the folder and notebook
// lists; on every change of either it works out the NotebooksFrame (the folders, the notebook
// list as it stands, the folder shown and the number of items lying directly in it) and hands
// it to the body, which alone decides what the screen shows. The screen paints no background.

#include "app/library/notebooks_frame.h"
#include "app/ui/translated_screen.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

class NotebooksBody;
class ProviderContainer;

class NotebooksScreen : public TranslatedScreen {
    Q_OBJECT
public:
    // `folderId` none: the top level of the library.
    NotebooksScreen(ProviderContainer& container, std::optional<QString> folderId, QWidget* parent = nullptr);

    const std::optional<QString>& folderId() const { return folderId_; }
    ProviderContainer& container() const { return container_; }
    // The values of the latest build.
    const NotebooksFrame& frame() const { return frame_; }
    NotebooksBody* body() const { return body_; }

    // The New notebook action: the new-notebook form, then the notebook it describes in the
    // folder shown (at the top level when that folder does not exist), then opened. Ignored
    // while an earlier one is still under way, and without a form installed.
    void createNotebook();
    bool isCreatingNotebook() const { return creating_; }

private:
    void retranslate() override;
    void rebuild();
    void creationEnded();
    static QCoro::Task<> createAndOpen(QPointer<NotebooksScreen> screen, ProviderContainer* scope,
                                       std::optional<QString> folderId);

    ProviderContainer& container_;
    const std::optional<QString> folderId_;
    NotebooksFrame frame_;
    NotebooksBody* body_ = nullptr;
    bool creating_ = false;
};

} // namespace brivane
