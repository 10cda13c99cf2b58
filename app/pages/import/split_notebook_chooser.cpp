#include "app/pages/import/split_notebook_chooser.h"

#include "app/l10n/app_texts_scope.h"
#include "app/notebook/notebook_repository.h"
#include "app/pages/import/import_flows.h"
#include "app/pages/import/import_ports.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/toolkit_labels.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr int kChosen = 10;

QCoro::Task<QList<std::pair<QString, QString>>> loadNotebookTitles(std::shared_ptr<NotebookRepository> repository)
{
    const QString sql =
        QStringLiteral("SELECT id, title FROM notebooks ORDER BY updated_at DESC, created_at DESC, id ASC");
    auto selecting = repository->database().customSelect(sql);
    const SqlRows rows = co_await selecting;
    QList<std::pair<QString, QString>> notebooks;
    for (int i = 0; i < rows.size(); ++i)
        notebooks.append({rows.at(i, 0).toText(), rows.at(i, 1).toText()});
    co_return notebooks;
}

QCoro::Task<std::optional<QString>> folderOf(std::shared_ptr<NotebookRepository> repository, QString notebookId)
{
    SqlArgs args{notebookId};
    auto selecting = repository->database().customSelect(QStringLiteral("SELECT folder_id FROM notebooks WHERE id = ?"),
                                                         std::move(args));
    const SqlRows rows = co_await selecting;
    if (rows.isEmpty() || rows.at(0, 0).isNull())
        co_return std::nullopt;
    co_return rows.at(0, 0).toText();
}

} // namespace

SplitNotebookChooser::SplitNotebookChooser(QWidget* parent, const QList<std::pair<QString, QString>>& notebooks,
                                           bool offerBlank)
    : CardDialog(parent)
{
    setObjectName(QStringLiteral("split-notebook-chooser"));
    const AppLocalizations& texts = appTextsOf(parent);
    setTitle(texts.inkOpenNotebookSideBySide());

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new QLabel(texts.inkSplitYourNotebooks()));
    if (notebooks.isEmpty()) {
        column->addWidget(new QLabel(texts.libraryNoNotebooks()));
    } else {
        list_ = new QListWidget;
        list_->setObjectName(QStringLiteral("split-notebooks"));
        for (const auto& [id, title] : notebooks) {
            auto* item = new QListWidgetItem(title, list_);
            item->setData(Qt::UserRole, id);
        }
        connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
            choose(SplitChoice{SplitChoiceKind::existing, item->data(Qt::UserRole).toString()});
        });
        connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            choose(SplitChoice{SplitChoiceKind::existing, item->data(Qt::UserRole).toString()});
        });
        column->addWidget(list_);
    }
    const auto addEntry = [&](const QString& text, SplitChoiceKind kind, const char* name) {
        auto* entry = new ThemedButton(text, ThemedButton::Kind::text);
        entry->setObjectName(QString::fromLatin1(name));
        connect(entry, &QPushButton::clicked, this, [this, kind] { choose(SplitChoice{kind, QString()}); });
        column->addWidget(entry);
    };
    if (offerBlank)
        addEntry(texts.libraryNewNotebook(), SplitChoiceKind::newBlank, "split-new-blank");
    addEntry(texts.inkSplitOpenDocument(), SplitChoiceKind::fromDocument, "split-from-document");
    addEntry(texts.inkSplitOpenPhotos(), SplitChoiceKind::fromPhotos, "split-from-photos");
    setContent(body, 340);
    addAction(toolkitLabelsFor(QLocale(texts.localeName())).cancel, ThemedButton::Kind::text, QDialog::Rejected);
}

void SplitNotebookChooser::choose(SplitChoice choice)
{
    if (choice_)
        return;
    choice_ = std::move(choice);
    done(kChosen);
}

QCoro::Task<std::optional<SplitChoice>> showSplitViewChooser(QWidget* screen, ProviderContainer* scope,
                                                             QStringList shownNotebookIds)
{
    const StillShown shown(screen);
    const std::shared_ptr<NotebookRepository> repository = scope->read(notebookRepositoryProvider);
    auto loading = loadNotebookTitles(repository);
    QList<std::pair<QString, QString>> notebooks = co_await loading;
    if (!shown)
        co_return std::nullopt;
    notebooks.removeIf([&](const auto& entry) { return shownNotebookIds.contains(entry.first); });
    const bool offerBlank = bool(scope->read(newNotebookFormProvider));
    auto* chooser = new SplitNotebookChooser(screen->window(), notebooks, offerBlank);
    auto result = std::make_shared<std::optional<SplitChoice>>();
    QObject::connect(chooser, &QDialog::finished, chooser, [chooser, result](int) { *result = chooser->choice(); });
    auto asking = awaitDialogResult(chooser);
    co_await asking;
    co_return *result;
}

QCoro::Task<std::optional<QString>> chooseSplitNotebook(QWidget* screen, ProviderContainer* scope,
                                                        QString openNotebookId, QStringList shownNotebookIds)
{
    const StillShown shown(screen);
    auto asking = showSplitViewChooser(screen, scope, shownNotebookIds);
    const std::optional<SplitChoice> choice = co_await asking;
    if (!choice || !shown)
        co_return std::nullopt;

    std::optional<QString> id;
    if (choice->kind == SplitChoiceKind::existing) {
        id = choice->notebookId;
    } else {
        const std::shared_ptr<NotebookRepository> repository = scope->read(notebookRepositoryProvider);
        auto finding = folderOf(repository, openNotebookId);
        const std::optional<QString> folder = co_await finding;
        if (!shown)
            co_return std::nullopt;
        std::optional<NotebookSummary> made;
        if (choice->kind == SplitChoiceKind::newBlank) {
            auto making = newBlankNotebookFlow(screen, scope, folder);
            const std::optional<NotebookSummary> notebook = co_await making;
            made = notebook;
        } else if (choice->kind == SplitChoiceKind::fromDocument) {
            auto making = importDocumentFile(screen, scope, folder);
            const std::optional<NotebookSummary> notebook = co_await making;
            made = notebook;
        } else {
            auto making = importPhotos(screen, scope, folder);
            const std::optional<NotebookSummary> notebook = co_await making;
            made = notebook;
        }
        if (made)
            id = made->id;
    }
    if (!id || id->isEmpty() || !shown || shownNotebookIds.contains(*id))
        co_return std::nullopt;
    co_return id;
}

} // namespace brivane
