/*
 * Lets the user pick the notebook to show beside the open ones. chooseSplitNotebook runs the whole
 * flow: showSplitViewChooser loads the notebooks, drops those already shown and opens a
 * SplitNotebookChooser, whose choice comes back through a shared optional. An existing notebook
 * gives its id directly; the other kinds first look up the open notebook's folder and then run the
 * matching creation flow in it. The screen can disappear during a wait, so a StillShown guard is
 * tested before the screen is used again.
 */
#include "app/pages/import/split_notebook_chooser.h"

#include "app/l10n/app_texts_scope.h"
#include "app/notebook/notebook_repository.h"
#include "app/pages/import/import_flows.h"
#include "app/pages/import/import_ports.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/toolkit_labels.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// Result code passed to done(), distinct from QDialog::Rejected (0) and QDialog::Accepted (1). The
// choice itself travels in choice_, not in this code.
constexpr int kChosen = 10;
constexpr int kItemWidth = 104;
constexpr int kCoverHeight = 136;
constexpr int kItemGap = 16;
constexpr int kItemsPerRow = 3;

// Keeps SQL NULL apart from an empty string: NULL becomes nullopt, while empty text stays a
// present value.
std::optional<QString> optionalText(const SqlValue& value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toText());
}

// The repository is taken by value so that the coroutine frame keeps it alive across the co_await.
// The column numbers read in the loop follow the order of the SELECT list, so the two must change
// together.
QCoro::Task<QList<NotebookSummary>> loadNotebooks(std::shared_ptr<NotebookRepository> repository)
{
    // Ties on the update time fall back to the creation time and then to the id, which keeps the
    // order stable between runs.
    const QString sql = QStringLiteral("SELECT id, title, created_at, updated_at, folder_id, cover, cover_asset_id "
                                       "FROM notebooks ORDER BY updated_at DESC, created_at DESC, id ASC");
    auto selecting = repository->database().customSelect(sql);
    const SqlRows rows = co_await selecting;
    QList<NotebookSummary> notebooks;
    for (int i = 0; i < rows.size(); ++i) {
        NotebookSummary notebook;
        notebook.id = rows.at(i, 0).toText();
        notebook.title = rows.at(i, 1).toText();
        // Both time columns hold whole seconds since the epoch, not milliseconds.
        notebook.createdAt = QDateTime::fromSecsSinceEpoch(rows.at(i, 2).toInteger());
        notebook.updatedAt = QDateTime::fromSecsSinceEpoch(rows.at(i, 3).toInteger());
        notebook.folderId = optionalText(rows.at(i, 4));
        notebook.cover = optionalText(rows.at(i, 5));
        notebook.coverAssetId = optionalText(rows.at(i, 6));
        notebooks.append(std::move(notebook));
    }
    co_return notebooks;
}

// A notebook to take: its cover over its title (two lines at most).
class NotebookItem : public QAbstractButton {
public:
    // `cover` may be null, and paintEvent then draws a blank card in its place. A given cover
    // becomes a child of the item and is deleted with it.
    NotebookItem(const NotebookSummary& notebook, QWidget* cover, const QFont& titleFont)
        : cover_(cover)
        , titleFont_(titleFont)
    {
        setObjectName(QStringLiteral("split-notebook"));
        setProperty("notebookId", notebook.id);
        setText(notebook.title);
        setAccessibleName(notebook.title);
        setToolTip(notebook.title);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the item when the pointer enters or leaves, which the underMouse()
        // highlight in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        if (cover_) {
            cover_->setParent(this);
            // Mouse events over the cover go to the button beneath, so a click on the picture
            // counts as a click on the item.
            cover_->setAttribute(Qt::WA_TransparentForMouseEvents);
            cover_->setGeometry(0, 0, kItemWidth, kCoverHeight);
        }
        // Room for two title lines is kept even for a short title, so that items have equal
        // heights. The chooser relies on this when it measures one item to size the scroll area.
        setFixedSize(kItemWidth, kCoverHeight + 4 + 2 * QFontMetrics(titleFont_).lineSpacing());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!cover_) {
            painter.setPen(palette().color(QPalette::Mid));
            painter.setBrush(Qt::white);
            // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it
            // inside the cover area.
            painter.drawRoundedRect(QRectF(0.5, 0.5, kItemWidth - 1, kCoverHeight - 1), 6, 6);
        }
        if (underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(128, 128, 128, isDown() ? 60 : 30));
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        painter.setFont(titleFont_);
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics(titleFont_);
        // The layout serves to find the line breaks; the text is drawn with drawText so that each
        // line can be centred and the second one shortened.
        QTextLayout layout(text(), titleFont_);
        layout.beginLayout();
        int y = kCoverHeight + 4;
        for (int line = 0; line < 2; ++line) {
            QTextLine row = layout.createLine();
            // No text is left, as on the second turn for a title that fits on one line.
            if (!row.isValid())
                break;
            // Setting the width is what breaks the line, so the start and length read below are
            // meaningful only after it.
            row.setLineWidth(kItemWidth);
            QString shown = text().mid(row.textStart(), row.textLength()).trimmed();
            // If the second line ends before the title does, everything from its start is elided
            // instead of just the wrapped part. With 40 characters, a second line covering 15 to
            // 28 leaves 28 < 40, so the text from 15 on is cut to the item width with an ellipsis.
            if (line == 1 && row.textStart() + row.textLength() < text().size())
                shown = metrics.elidedText(text().mid(row.textStart()), Qt::ElideRight, kItemWidth);
            painter.drawText(QRect(0, y, kItemWidth, metrics.lineSpacing()), Qt::AlignHCenter | Qt::AlignTop, shown);
            y += metrics.lineSpacing();
        }
        layout.endLayout();
    }

private:
    QWidget* cover_;
    QFont titleFont_;
};

// Gives nullopt both for a notebook without a folder and for an id that isn't in the table.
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

SplitNotebookChooser::SplitNotebookChooser(QWidget* parent, ProviderContainer& scope,
                                           const QList<NotebookSummary>& notebooks, bool offerBlank)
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
        // The factory may be empty, in which case the items get no cover widget.
        const NotebookCoverFactory makeCover = scope.read(notebookCoverFactoryProvider);
        QFont titleFont = parent ? parent->font() : font();
        titleFont.setPixelSize(12);
        titleFont.setWeight(QFont::Medium);
        auto* grid = new QWidget;
        grid->setObjectName(QStringLiteral("split-notebooks"));
        auto* flow = new FlowLayout(grid, kItemGap, kItemGap);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const NotebookSummary& notebook : notebooks) {
            auto* item = new NotebookItem(notebook, makeCover ? makeCover(scope, notebook) : nullptr, titleFont);
            // Copied for the click handler, which runs long after the reference into the caller's
            // list has ended.
            const QString id = notebook.id;
            connect(item, &QAbstractButton::clicked, this, [this, id] {
                choose(SplitChoice{SplitChoiceKind::existing, id});
            });
            flow->addWidget(item);
            items_.append(item);
        }
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSeeThroughScrollContent(scroll, grid);
        scroll->setWidget(grid);
        // Two rows in view; more scroll.
        const int rowHeight = items_.first()->height() + kItemGap;
        // Division rounded up, then capped: 3 notebooks give 5 / 3 = 1 row, 4 give 6 / 3 = 2, and
        // 7 give 3, which is capped at 2.
        const int rows = int(std::min<qsizetype>(2, (items_.size() + kItemsPerRow - 1) / kItemsPerRow));
        scroll->setFixedHeight(rows * rowHeight);
        column->addWidget(scroll);
    }
    // The helper captures by reference because it is called just within this constructor; the
    // click handler inside outlives it and so copies `kind`.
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
    // Three items, two gaps and 16 spare pixels: 312 + 32 + 16 = 360. The items wrap by width, so
    // this must agree with kItemsPerRow.
    setContent(body, kItemsPerRow * kItemWidth + (kItemsPerRow - 1) * kItemGap + 16);
    addAction(toolkitLabelsFor(QLocale(texts.localeName())).cancel, ThemedButton::Kind::text, QDialog::Rejected);
}

// The first choice wins and later clicks are ignored. choice_ is set before done(), because done()
// emits finished and the handler in showSplitViewChooser reads the choice then.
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
    auto loading = loadNotebooks(repository);
    QList<NotebookSummary> notebooks = co_await loading;
    if (!shown)
        co_return std::nullopt;
    notebooks.removeIf([&](const NotebookSummary& entry) { return shownNotebookIds.contains(entry.id); });
    const bool offerBlank = bool(scope->read(newNotebookFormProvider));
    auto* chooser = new SplitNotebookChooser(screen->window(), *scope, notebooks, offerBlank);
    // Shared with the finished handler so that the result can still be read after the dialog is
    // gone. It stays empty if the dialog is cancelled.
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
    // The final gate for both routes: nothing was made, the id is empty, the screen went away
    // during the last wait, or the notebook is already on show.
    if (!id || id->isEmpty() || !shown || shownNotebookIds.contains(*id))
        co_return std::nullopt;
    co_return id;
}

} // namespace brivane
