#include "app/library/notebooks_screen.h"

#include "app/base/app_state.h"
#include "app/base/database_problem_texts.h"
#include "app/base/error_reporting.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/notebooks_body.h"
#include "app/pages/import/import_flows.h"
#include "app/pages/import/import_ports.h"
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

    keepWhileAlive(this, container_.listen(folderListProvider, [this](const auto&, const auto&) { rebuild(); }));
    keepWhileAlive(this, container_.listen(notebookListProvider, [this](const auto&, const auto&) { rebuild(); }));
    rebuild();
}

void NotebooksScreen::rebuild()
{
    frame_ = notebooksFrameFor(folderId_, container_.read(folderListProvider), container_.read(notebookListProvider));
    // Under the editor every saved stroke touches the list; a hidden screen presents the latest
    // frame when it shows again instead of rebuilding tiles nobody sees.
    if (isVisible())
        body_->present();
}

void NotebooksScreen::retranslate()
{
    body_->present();
}

void NotebooksScreen::createNotebook()
{
    if (creating_ || !container_.read(newNotebookFormProvider))
        return;
    // A folder deleted while shown takes no notebooks: the new one goes to the top level.
    const std::optional<QString> folder =
        frame_.currentFolder ? std::optional<QString>(frame_.currentFolder->id) : std::nullopt;
    const std::shared_ptr<const ErrorReporter> reporter = container_.read(errorReporterProvider);
    creating_ = true;
    body_->present();

    ProviderContainer* scope = &container_;
    QPointer<NotebooksScreen> self(this);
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
