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
    const NotebooksFrame& frame() const { return *frame_; }
    // The same, shared: a later build replaces it rather than changing it, so the body keeps
    // the one it presented and makes its tiles from it as they come into view, without copying
    // a large library's lists on every build.
    std::shared_ptr<const NotebooksFrame> sharedFrame() const { return frame_; }
    NotebooksBody* body() const { return body_; }

    // The New notebook action: the new-notebook form, then the notebook it describes in the
    // folder shown (at the top level when that folder does not exist), then opened. Ignored
    // while an earlier one is still under way, and without a form installed.
    void createNotebook();
    bool isCreatingNotebook() const { return creating_; }

    // The title search: every change filters at once; spaces alone filter nothing.
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    // Whether the search shows as a field rather than as the pill.
    bool isSearchExpanded() const { return searchExpanded_ || !searchText_.isEmpty(); }
    void setSearchExpanded(bool expanded);

    // The new-folder form, then the folder inside the one shown (at the top level when that
    // folder does not exist).
    void createFolder();
    // A flow that makes a notebook in the folder shown; the notebook is opened while the screen is.
    void importIntoNewNotebook(bool document);

private:
    void retranslate() override;
    void rebuild();
    void creationEnded();
    std::optional<QString> existingFolderId() const;
    static QCoro::Task<> createAndOpen(QPointer<NotebooksScreen> screen, ProviderContainer* scope,
                                       std::optional<QString> folderId);

    ProviderContainer& container_;
    const std::optional<QString> folderId_;
    std::shared_ptr<const NotebooksFrame> frame_ = std::make_shared<const NotebooksFrame>();
    NotebooksBody* body_ = nullptr;
    bool creating_ = false;
    QString searchText_;
    bool searchExpanded_ = false;
};

} // namespace brivane
