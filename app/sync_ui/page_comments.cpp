/*
 * Shows the comments of one page of a shared notebook in a bottom sheet, and supplies the bar
 * button that opens it. The sheet stores no comments: the link, page number and comment providers
 * each trigger rebuild(), which empties the list and fills it again from what they hold now.
 * Posting, deleting, blocking and marking as seen go to the repository as detached tasks, and the
 * rows follow once the comments provider changes. The sheet does remember which comments were new
 * while it was open, because rebuild() has them marked as seen straight away.
 */
#include "app/sync_ui/page_comments.h"

#include "app/base/error_reporting.h"
#include "app/base/font_families.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/sync/sync_providers.h"
#include "app/sync_ui/presence_avatars.h"
#include "app/sync_ui/sharing_flows.h"
#include "app/sync_ui/sharing_state.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/see_through_scroll.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

constexpr int kMaxCommentLength = 2000;

// Starts a task nobody waits for. The failure handler holds the container and no widget, so an
// error is still reported after the sheet or button that started the task has closed; the
// container has to outlive the task.
void runQuietly(ProviderContainer* scope, QCoro::Task<> task)
{
    runDetached(std::move(task), [scope](std::exception_ptr error) {
        if (const auto reporter = scope->read(errorReporterProvider))
            reporter->reportError(error, QString(), QStringLiteral("sharing"));
    });
}

// `ligature` is the icon's name, such as "send": the icon font draws the whole word as one glyph.
// A button made with a null parent has to be given one by the caller, as rebuild() does through
// its row helper.
QToolButton* glyphButton(const QString& ligature, const QString& tooltip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    QFont font(fonts::materialIcons);
    font.setPixelSize(22);
    button->setFont(font);
    button->setText(ligature);
    button->setToolTip(tooltip);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Date and time of day both belong to the reader's zone: 23:30 UTC reads as 00:30 on the next day
// at UTC+1.
QString when(const DateTexts& dates, const QDateTime& at)
{
    const QDateTime local = at.toLocalTime();
    return dates.formatMediumDate(local) + QStringLiteral(", ") + dates.formatTimeOfDay(local);
}

} // namespace

// Removing is for the author and the notebook's owner, reporting and blocking for everyone but the
// author. An own comment gives [remove], whoever owns the notebook; another member's gives
// [report, block], or [remove, report, block] to the owner. The list is never empty, and its order
// is the menu's.
QList<CommentMenuChoice> commentMenuChoices(bool ownComment, bool studentIsOwner)
{
    QList<CommentMenuChoice> choices;
    if (ownComment || studentIsOwner)
        choices.append(CommentMenuChoice::remove);
    if (!ownComment) {
        choices.append(CommentMenuChoice::report);
        choices.append(CommentMenuChoice::block);
    }
    return choices;
}

PageCommentsSheet::PageCommentsSheet(ProviderContainer& container, QString notebookId, QString pageId,
                                     GoToPage goToPage, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , notebookId_(std::move(notebookId))
    , pageId_(std::move(pageId))
    , goToPage_(std::move(goToPage))
{
    setObjectName(QStringLiteral("pageCommentsSheet"));
    const AppLocalizations& texts = appTextsOf(parent ? parent : this);
    const AppTheme& theme = appThemeOrLight(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    auto* title = wrappedLabel(texts.sharingPageComments(), this);
    styleLabel(title, theme.text.titleLarge);
    column->addWidget(title);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll_);
    list_ = new QVBoxLayout(holder);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    setSeeThroughScrollContent(scroll_, holder); // the list lies on the sheet's own surface
    column->addWidget(scroll_, 1);

    inputRow_ = new QWidget(this);
    auto* input = new QHBoxLayout(inputRow_);
    input->setContentsMargins(0, 0, 0, 0);
    field_ = new QLineEdit(inputRow_);
    field_->setObjectName(QStringLiteral("commentField"));
    field_->setPlaceholderText(texts.sharingWriteComment());
    field_->setMaxLength(kMaxCommentLength);
    input->addWidget(field_, 1);
    QToolButton* sendButton = glyphButton(QStringLiteral("send"), texts.sharingSend(), "commentSend", inputRow_);
    input->addWidget(sendButton);
    column->addWidget(inputRow_);
    // The keyboard the sheet is given goes to the field.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(field_);
    connect(field_, &QLineEdit::returnPressed, this, &PageCommentsSheet::send);
    connect(sendButton, &QToolButton::clicked, this, &PageCommentsSheet::send);

    // The sheet takes at most three quarters of its window's height.
    if (parent && parent->window())
        setMaximumHeight(parent->window()->height() * 3 / 4);

    // The arguments are ignored because rebuild() reads all three providers itself, so it makes no
    // difference which one changed.
    const auto changed = [this](const auto&, const auto&) { rebuild(); };
    keepWhileAlive(this, container_.listen(sharedLinkForProvider(notebookId_), changed));
    keepWhileAlive(this, container_.listen(sharedPageNumbersProvider(notebookId_), changed));
    keepWhileAlive(this, container_.listen(sharedCommentsProvider(notebookId_), changed));
    rebuild();
}

// Called by Enter and by the send button. A blank text or a missing link leaves the field as it
// is; otherwise the field is emptied at once, before the post has finished.
void PageCommentsSheet::send()
{
    const QString text = field_->text().trimmed();
    const std::optional<SharedLink> link = container_.read(sharedLinkForProvider(notebookId_));
    if (text.isEmpty() || !link)
        return;
    field_->clear();
    // The coroutine lambda captures nothing and takes all it needs as parameters: those live in
    // the coroutine's frame, whereas captures would sit in a temporary lambda that is gone by the
    // time the task resumes.
    runQuietly(&container_,
               [](std::shared_ptr<SharedNotebookRepository> repository, SharedLink link, QString page,
                  QString text) -> QCoro::Task<> {
                   auto posting = repository->postSharedComment(link, page, text);
                   co_await posting;
               }(container_.read(sharedNotebookRepositoryProvider), *link, pageId_, text));
}

// marking_ is set here, before the timer fires, so that rebuilds in between don't start a second
// write. It is cleared when the write ends, whether it succeeded or failed.
void PageCommentsSheet::markSeen(const QStringList& ids)
{
    marking_ = true;
    QPointer<PageCommentsSheet> self = this;
    // After the current frame, so the dots are drawn before the rows change.
    QTimer::singleShot(0, this, [self, ids] {
        if (!self)
            return;
        runDetached(
            [](QPointer<PageCommentsSheet> sheet, std::shared_ptr<SharedNotebookRepository> repository,
               QString notebookId, QStringList ids) -> QCoro::Task<> {
                // The failure is kept until marking_ is cleared and then thrown on to the handler
                // below. Were the flag left set, no later rebuild could mark anything; cleared,
                // the next one that finds unseen comments tries again.
                std::exception_ptr failure;
                try {
                    auto marking = repository->markCommentsSeen(notebookId, ids);
                    co_await marking;
                } catch (...) {
                    failure = std::current_exception();
                }
                if (sheet)
                    sheet->marking_ = false;
                if (failure)
                    std::rethrow_exception(failure);
            }(self, self->container_.read(sharedNotebookRepositoryProvider), self->notebookId_, ids),
            [scope = &self->container_](std::exception_ptr error) {
                if (const auto reporter = scope->read(errorReporterProvider))
                    reporter->reportError(error, QString(), QStringLiteral("sharing"));
            });
    });
}

// Replaces all rows: first the new comments of other pages, closed by a divider, then this page's
// comments or a note that there are none. Both parts keep the provider's order.
void PageCommentsSheet::rebuild()
{
    // takeAt() hands over the layout item, and deleting that doesn't delete its widget, so both
    // are freed here; the closing stretch has no widget. deleteLater() lets a signal handler still
    // running on one of the old buttons finish.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    QWidget* holder = list_->parentWidget();
    const AppLocalizations& texts = appTextsOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    const DateTexts dates(texts);
    const std::optional<SharedLink> link = container_.read(sharedLinkForProvider(notebookId_));
    const QList<SharedComment> comments =
        container_.read(sharedCommentsProvider(notebookId_)).valueOrNull().value_or(QList<SharedComment>());
    const QHash<QString, int> pages =
        container_.read(sharedPageNumbersProvider(notebookId_)).valueOrNull().value_or(QHash<QString, int>());
    inputRow_->setVisible(bool(link));
    // Opened to write: the cursor waits in the field as soon as there is one, over whatever the
    // sheet gave the keyboard to first.
    if (link && !fieldFocused_) {
        // Once per sheet: a later rebuild must not pull the keyboard back into the field.
        fieldFocused_ = true;
        field_->setFocus(Qt::PopupFocusReason);
    }

    // fresh_ and freshElsewhere_ only grow. Once the repository has marked a comment, it comes
    // back with `seen` set, and these sets are what still gives it its dot and its place in the
    // upper part. A comment that arrives while the sheet is open joins them the same way.
    QStringList unseen;
    for (const SharedComment& comment : comments) {
        if (comment.seen)
            continue;
        unseen.append(comment.id);
        fresh_.insert(comment.id);
        if (comment.pageId != pageId_)
            freshElsewhere_.insert(comment.id);
    }
    if (!unseen.isEmpty() && !marking_)
        markSeen(unseen);

    ProviderContainer* scope = &container_;
    QPointer<PageCommentsSheet> self = this;
    // Builds one row: the body, below it the dot of a fresh comment and the subtitle, and
    // `trailing` at the right if there is one. That button arrives without a parent and gets the
    // row as its parent here, so it is deleted with the row.
    const auto row = [&](const SharedComment& comment, const QString& subtitle, QWidget* trailing) {
        auto* widget = new QWidget(holder);
        widget->setObjectName(QStringLiteral("commentRow"));
        widget->setProperty("commentId", comment.id);
        auto* line = new QHBoxLayout(widget);
        line->setContentsMargins(0, 8, 0, 8);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto* body = wrappedLabel(comment.body, widget);
        // Members write the body: as plain text, any markup in it shows as typed instead of being
        // rendered.
        body->setTextFormat(Qt::PlainText);
        styleLabel(body, theme.text.bodyLarge);
        lines->addWidget(body);
        auto* under = new QHBoxLayout;
        under->setSpacing(4);
        if (fresh_.contains(comment.id)) {
            auto* dot = new QLabel(widget);
            dot->setObjectName(QStringLiteral("commentNewDot"));
            dot->setFixedSize(8, 8);
            dot->setToolTip(appTextsOf(holder).sharingNewComment());
            dot->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 4px;").arg(theme.scheme.error.name(QColor::HexArgb)));
            under->addWidget(dot, 0, Qt::AlignVCenter);
        }
        auto* sub = wrappedLabel(subtitle, widget);
        sub->setObjectName(QStringLiteral("commentSubtitle"));
        styleLabel(sub, theme.text.bodySmall, theme.scheme.onSurfaceVariant);
        under->addWidget(sub, 1);
        lines->addLayout(under);
        line->addLayout(lines, 1);
        if (trailing) {
            trailing->setParent(widget);
            line->addWidget(trailing, 0, Qt::AlignTop);
        }
        return widget;
    };

    // The unseen comments of other pages, with a way to their page.
    bool elsewhere = false;
    for (const SharedComment& comment : comments) {
        if (!freshElsewhere_.contains(comment.id))
            continue;
        if (!elsewhere) {
            auto* heading = wrappedLabel(texts.sharingNewOnOtherPages(), holder);
            heading->setObjectName(QStringLiteral("commentsOtherPages"));
            styleLabel(heading, theme.text.titleSmall, theme.scheme.primary);
            list_->addWidget(heading);
            elsewhere = true;
        }
        // A page the provider has no number for loses the page part and the button: the subtitle
        // is then just author and time.
        const auto number = pages.constFind(comment.pageId);
        QStringList parts;
        if (number != pages.constEnd())
            parts << texts.sharingCommentPage(*number);
        parts << comment.author << when(dates, comment.createdAt);
        QToolButton* go = nullptr;
        if (goToPage_ && number != pages.constEnd()) {
            go = glyphButton(QStringLiteral("arrow_forward"), texts.sharingGoToPage(*number), "commentGoToPage",
                             nullptr);
            const QString page = comment.pageId;
            connect(go, &QToolButton::clicked, this, [self, page] {
                if (!self)
                    return;
                // The action is copied, and the page id captured by value, because closing the
                // sheet may delete this widget and goToPage_ with it. The sheet closes first, then
                // the page opens.
                const GoToPage action = self->goToPage_;
                if (ModalBottomSheet* sheet = ModalBottomSheet::enclosing(self))
                    sheet->done(0);
                action(page);
            });
        }
        list_->addWidget(row(comment, parts.join(QStringLiteral(" · ")), go));
    }
    if (elsewhere) {
        auto* divider = new QFrame(holder);
        divider->setFrameShape(QFrame::HLine);
        list_->addWidget(divider);
    }

    bool any = false;
    for (const SharedComment& comment : comments) {
        if (comment.pageId != pageId_)
            continue;
        any = true;
        QToolButton* menuButton = nullptr;
        // Without a link the rows have no menu, as its actions need the notebook and member ids
        // the link carries.
        if (link) {
            menuButton = glyphButton(QStringLiteral("more_vert"), texts.moreActions(), "commentMenu", nullptr);
            const bool own = comment.memberId == link->memberId;
            const bool owner = link->role == SharedRole::owner;
            const SharedLink current = *link;
            connect(menuButton, &QToolButton::clicked, this, [self, scope, menuButton, comment, own, owner, current] {
                if (!self)
                    return;
                auto* menu = new QMenu(menuButton);
                // popup() returns at once, so the menu has to delete itself when it closes.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                const AppLocalizations& texts = appTextsOf(self);
                const auto repository = scope->read(sharedNotebookRepositoryProvider);
                for (const CommentMenuChoice choice : commentMenuChoices(own, owner)) {
                    const QString text = choice == CommentMenuChoice::remove ? texts.sharingDelete()
                        : choice == CommentMenuChoice::report                ? texts.sharingReportContent()
                                                                             : texts.sharingBlockMember();
                    // With the sheet as context object the action is disconnected when the sheet
                    // is destroyed, so the report flow starts from a live widget.
                    menu->addAction(text, self.data(), [self, scope, repository, comment, choice, current] {
                        if (choice == CommentMenuChoice::remove)
                            runQuietly(scope, repository->deleteSharedComment(current.notebookId, comment.id));
                        else if (choice == CommentMenuChoice::block)
                            runQuietly(scope, repository->blockSharedMember(current.notebookId, comment.memberId));
                        else
                            runQuietly(
                                scope,
                                reportSharedContentFlow(self.data(), scope, current, comment.memberId, comment.id));
                    });
                }
                menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
            });
        }
        list_->addWidget(
            row(comment, comment.author + QStringLiteral(" · ") + when(dates, comment.createdAt), menuButton));
    }
    if (!any) {
        auto* none = wrappedLabel(texts.sharingNoComments(), holder);
        none->setObjectName(QStringLiteral("commentsNone"));
        styleLabel(none, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
        list_->addWidget(none);
    }
    list_->addStretch(1);
    // A scroll area asks for the same small height whatever it holds: the sheet grows with the
    // comments up to half the window, and the list scrolls beyond that. Measured once the new rows
    // are shown, which the layout does on the next turn of the event loop.
    QTimer::singleShot(0, this, [this, holder] {
        // In a window 800 high, rows of 250 ask for 250 and rows of 900 for 400; the constructor's
        // limit of three quarters leaves up to 600 for the whole sheet.
        const int wanted = holder->sizeHint().height();
        const int room = window() ? window()->height() / 2 : wanted;
        scroll_->setMinimumHeight(std::min(wanted, room));
    });
}

// `context` is used just to find its window, before the first suspension, so it may go away while
// the sheet is open.
QCoro::Task<> openPageComments(QWidget* context, ProviderContainer* scope, QString notebookId, QString pageId,
                               GoToPage goToPage)
{
    QWidget* window = context->window();
    auto* content =
        new PageCommentsSheet(*scope, std::move(notebookId), std::move(pageId), std::move(goToPage), window);
    ModalBottomSheet* sheet = ModalBottomSheet::open(window, content);
    auto waiting = awaitSheet(sheet);
    co_await std::move(waiting);
}

// The count comes from a repository stream, which the button follows as long as it holds
// subscription_. The closing refresh() sets the tooltip for the count known so far, which is 0
// unless the stream has already answered.
PageCommentsButton::PageCommentsButton(ProviderContainer& container, QString notebookId, std::function<void()> action,
                                       QWidget* parent)
    : QToolButton(parent)
    , container_(container)
    , notebookId_(std::move(notebookId))
{
    setObjectName(QStringLiteral("pageCommentsButton"));
    setAutoRaise(true);
    QFont font(fonts::materialIcons);
    font.setPixelSize(22);
    setFont(font);
    setText(QStringLiteral("chat_bubble_outline"));
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    QPointer<PageCommentsButton> self = this;
    subscription_ =
        container_.read(sharedNotebookRepositoryProvider)->unreadCommentCount(notebookId_).listen([self](int n) {
            if (!self)
                return;
            self->unread_ = n;
            self->refresh();
        });
    refresh();
}

void PageCommentsButton::refresh()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (texts)
        setToolTip(unread_ > 0 ? texts->sharingUnreadComments(unread_) : texts->sharingComments());
    update();
}

void PageCommentsButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (unread_ < 1)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appThemeOrLight(this).scheme.error);
    // In a button 40 wide the dot covers x 28 to 36 and y 4 to 12, over the icon the base class
    // has painted.
    painter.drawEllipse(QRectF(width() - 12, 4, 8, 8));
}

QWidget* sharedNotebookBarItems(ProviderContainer& scope, QString notebookId, std::function<QString()> currentPageId,
                                GoToPage openPage, QWidget* parent)
{
    auto* items = new QWidget(parent);
    items->setObjectName(QStringLiteral("sharedNotebookBar"));
    auto* row = new QHBoxLayout(items);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new PresenceAvatars(scope, notebookId, items));
    ProviderContainer* container = &scope;
    auto* button = new PageCommentsButton(
        scope, notebookId,
        [container, notebookId, currentPageId, openPage, items] {
            // The page is asked for at each click, not when the bar is built, since another one
            // may be on screen by then. Without a page the click does nothing.
            const QString pageId = currentPageId ? currentPageId() : QString();
            if (pageId.isEmpty())
                return;
            runQuietly(container, openPageComments(items, container, notebookId, pageId, openPage));
        },
        items);
    row->addWidget(button);
    QPointer<QWidget> guard = items;
    // Follows the link as long as the row lives, so a link that comes or goes while the bar is
    // open shows or hides it.
    keepWhileAlive(items,
                   scope.listen(
                       sharedLinkForProvider(notebookId),
                       [guard](const auto&, const std::optional<SharedLink>& link) {
                           if (guard)
                               guard->setVisible(link.has_value());
                       },
                       true));
    items->setVisible(scope.read(sharedLinkForProvider(notebookId)).has_value());
    return items;
}

} // namespace brivane
