/*
 * Keeps the notebooks screen's frame current and runs its actions. A change in a watched provider
 * or in the search text goes through rebuild(), which makes a new frame from scratch and has the
 * body present it if the screen is visible; the expanded and creating flags lie outside the frame,
 * so changing them only calls present(). Creating folders and notebooks and importing run as
 * detached coroutines. These can outlive the screen, so they hold it through a QPointer and reach
 * the container by a separate pointer, which must stay valid until they end.
 */
#include "app/library/notebooks_screen.h"

#include "app/base/app_state.h"
#include "app/base/database_problem_texts.h"
#include "app/base/error_reporting.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/notebooks_body.h"
#include "app/pages/import/import_flows.h"
#include "app/pages/import/import_ports.h"
#include "app/ui/small_dialogs.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"

#include <QVBoxLayout>

namespace brivane {

NotebooksScreen::NotebooksScreen(ProviderContainer& container, std::optional<QString> folderId, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , folderId_(std::move(folderId))
{
    setObjectName(QStringLiteral("notebooksScreen"));
    // The section's backdrop shows through: the screen paints nothing of its own.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
    body_ = new NotebooksBody(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body_);

    // The callbacks capture a bare this, so each subscription is tied to the screen through
    // keepWhileAlive. rebuild() reads all five providers again whichever one changed; a provider
    // newly read there needs a listener here too.
    keepWhileAlive(this, container_.listen(folderListProvider, [this](const auto&, const auto&) { rebuild(); }));
    keepWhileAlive(this, container_.listen(notebookListProvider, [this](const auto&, const auto&) { rebuild(); }));
    keepWhileAlive(this, container_.listen(tagListProvider, [this](const auto&, const auto&) { rebuild(); }));
    keepWhileAlive(this, container_.listen(notebookSortProvider, [this](const auto&, const auto&) { rebuild(); }));
    keepWhileAlive(this, container_.listen(selectedTagProvider, [this](const auto&, const auto&) { rebuild(); }));
    // Fills the first frame. The screen is not visible yet, so this presents nothing.
    rebuild();
}

void NotebooksScreen::rebuild()
{
    LibraryFilter filter{searchText_, container_.read(selectedTagProvider), container_.read(notebookSortProvider)};
    frame_ = std::make_shared<const NotebooksFrame>(notebooksFrameFor(folderId_, container_.read(folderListProvider),
                                                                      container_.read(notebookListProvider),
                                                                      container_.read(tagListProvider), filter));
    // Under the editor every saved stroke touches the list; a hidden screen presents the latest
    // frame when it shows again instead of rebuilding tiles nobody sees.
    if (isVisible())
        body_->present();
}

void NotebooksScreen::retranslate()
{
    body_->present();
}

void NotebooksScreen::setSearchText(const QString& text)
{
    if (text == searchText_)
        return;
    searchText_ = text;
    rebuild();
}

void NotebooksScreen::setSearchExpanded(bool expanded)
{
    // Compares the flag, not isSearchExpanded(): with text in the search, passing false clears the
    // flag, yet the search stays a field until the text is emptied.
    if (expanded == searchExpanded_)
        return;
    searchExpanded_ = expanded;
    body_->present();
}

std::optional<QString> NotebooksScreen::existingFolderId() const
{
    // A folder deleted while shown (on another device, say) takes nothing new: its id would
    // break the reference, so new things go to the top level.
    return frame_->currentFolder ? std::optional<QString>(frame_->currentFolder->id) : std::nullopt;
}

void NotebooksScreen::createFolder()
{
    const std::shared_ptr<const ErrorReporter> reporter = container_.read(errorReporterProvider);
    ProviderContainer* scope = &container_;
    QPointer<NotebooksScreen> self(this);
    const std::optional<QString> parent = existingFolderId();
    const QString title = appTextsOf(this).libraryNewFolder();
    // The values go in as parameters, which are copied into the coroutine's frame. Captures would
    // live in the lambda object, which is gone once this statement ends while the form may still
    // be open.
    runDetached(
        [](QPointer<NotebooksScreen> screen, ProviderContainer* scope, std::optional<QString> parent,
           QString title) -> QCoro::Task<> {
            const std::optional<FolderAnswer> answer = co_await askFolder(screen, title, std::nullopt);
            if (!answer)
                co_return;
            // Goes through scope and does not touch the screen, which may have closed during the
            // form. The new folder appears through the folder list listener.
            co_await scope->read(folderRepositoryProvider)->createFolder(answer->color, answer->name, parent);
        }(self, scope, parent, title),
        [reporter](std::exception_ptr error) { reporter->reportError(error, QString()); });
}

void NotebooksScreen::importIntoNewNotebook(bool document)
{
    const std::shared_ptr<const ErrorReporter> reporter = container_.read(errorReporterProvider);
    ProviderContainer* scope = &container_;
    QPointer<NotebooksScreen> self(this);
    const std::optional<QString> folder = existingFolderId();
    NotebookFlow flow = [self, scope, folder, document]() -> QCoro::Task<std::optional<NotebookSummary>> {
        return document ? importDocumentFile(self, scope, folder) : importPhotos(self, scope, folder);
    };
    // Neither checks nor sets creating_, so an import and a new notebook do not block each other.
    runDetached(openNotebookFromChoice(self, scope, std::move(flow)),
                [reporter](std::exception_ptr error) { reporter->reportError(error, QString()); });
}

void NotebooksScreen::createNotebook()
{
    if (creating_ || !container_.read(newNotebookFormProvider))
        return;
    const std::optional<QString> folder = existingFolderId();
    const std::shared_ptr<const ErrorReporter> reporter = container_.read(errorReporterProvider);
    // Set before the coroutine is created: a QCoro task starts running at once and may finish
    // without suspending, and setting the flag afterwards would then leave it true for good.
    creating_ = true;
    body_->present();

    ProviderContainer* scope = &container_;
    QPointer<NotebooksScreen> self(this);
    // An exception skips the creationEnded() at the end of createAndOpen, so the flag is cleared
    // here instead. The error is reported before the check of self, so it is not lost when the
    // screen has closed.
    runDetached(createAndOpen(self, scope, folder), [scope, self, reporter](std::exception_ptr error) {
        reporter->reportError(error, QString());
        if (!self)
            return;
        self->creationEnded();
        const AppLocalizations& texts = appTextsOf(self);
        const auto problem = databaseProblemTextsFor(texts, error);
        showAppMessage(scope, self, problem ? problem->message : texts.somethingWentWrongTryLater());
    });
}

QCoro::Task<> NotebooksScreen::createAndOpen(QPointer<NotebooksScreen> screen, ProviderContainer* scope,
                                             std::optional<QString> folderId)
{
    NotebookFlow flow = [screen, scope, folderId] { return newBlankNotebookFlow(screen, scope, folderId); };
    auto opening = openNotebookFromChoice(screen, scope, std::move(flow));
    co_await opening;
    if (screen)
        screen->creationEnded();
}

void NotebooksScreen::creationEnded()
{
    creating_ = false;
    body_->present();
}

} // namespace brivane
