/*
 * Draws the page of one shared notebook and carries out what the student does on it. The link and
 * the member list come from providers: a changed link rebuilds the whole column, while a changed
 * list refills only the slot kept for it. Clicks start detached coroutines, and those that need
 * the page after a wait hold it through a QPointer, since it may be closed by then. Server
 * requests go through the client, local changes through the repository. The switch for the
 * student's own devices is a separate widget with its own listener and busy flag.
 */
#include "app/sync_ui/sharing_screen.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/base/font_families.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/sync/sync_providers.h"
#include "app/sync_ui/presence_avatars.h"
#include "app/sync_ui/sharing_flows.h"
#include "app/sync_ui/sharing_state.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace brivane {

namespace {

constexpr int kDialogWidth = 420;
// Result codes of the two invite buttons. They must differ from each other, because
// showInviteDialog picks what to copy by the result alone; any other result, such as closing the
// dialog, copies nothing.
constexpr int kInviteDialogCopy = 10;
constexpr int kInviteDialogShare = 11;

// The fixed 28 px gives glyphs of different widths the same column, so titles line up from row to
// row: in listRow, the 4 px margin, 28 px for the glyph and 16 px of spacing put the title 48 px
// from the row's left edge.
QLabel* iconGlyph(const QString& ligature, const QColor& color, QWidget* parent)
{
    QLabel* label = sharingIconLabel(ligature, color, parent);
    label->setFixedWidth(28);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A list row: a leading widget, a title with an optional subtitle, an optional trailing widget.
QWidget* listRow(const char* name, QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing,
                 QWidget* parent, std::optional<QColor> titleColor = std::nullopt)
{
    // The theme is looked up from the parent, so a row has the colours of the moment it was built.
    // It does not follow a later theme change by itself; retranslate() rebuilds the page for that.
    const AppTheme& theme = appThemeOrLight(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 8, 4, 8);
    line->setSpacing(16);
    if (leading) {
        // Callers create the leading and trailing widgets without a parent or under another one.
        // From here the row owns them, and they are deleted along with it.
        leading->setParent(row);
        line->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = wrappedLabel(title, row);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    styleLabel(titleLabel, theme.text.titleSmall, titleColor);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* sub = wrappedLabel(subtitle, row);
        sub->setObjectName(QStringLiteral("rowSubtitle"));
        styleLabel(sub, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
        texts->addWidget(sub);
    }
    // The texts alone have a stretch factor, so they take the spare width and push a trailing
    // widget to the right edge.
    line->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(row);
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

// A row that runs `action` when clicked.
class ClickableRow : public QWidget {
public:
    ClickableRow(QWidget* content, std::function<void()> action, QWidget* parent)
        : QWidget(parent)
        , action_(std::move(action))
    {
        // The layout makes this widget the parent of the content, whichever parent the content was
        // created with.
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(content);
        setCursor(Qt::PointingHandCursor);
        // The outer widget takes over the row's name and the inner one gets a suffix:
        // "sharingExit" then names the clickable widget and "sharingExitContent" the row inside
        // it. The name has to be read before the content is renamed, otherwise both would carry
        // the suffix.
        setObjectName(content->objectName());
        content->setObjectName(content->objectName() + QStringLiteral("Content"));
    }
    // Runs the same action as the mouse does, without needing an event.
    void click() { action_(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QWidget::mouseReleaseEvent(event);
        action_();
    }

private:
    std::function<void()> action_;
};

// Every choice but block returns inside the switch; block leaves it for the last line. With no
// default case, a compiler can warn when a new choice is added to the enum and left out here.
QString memberChoiceText(const AppLocalizations& texts, MemberMenuChoice choice)
{
    switch (choice) {
    case MemberMenuChoice::editor:
        return texts.sharingRoleCanEdit();
    case MemberMenuChoice::viewer:
        return texts.sharingRoleViewOnly();
    case MemberMenuChoice::remove:
        return texts.sharingRemoveMember();
    case MemberMenuChoice::report:
        return texts.sharingReportContent();
    case MemberMenuChoice::block:
        break;
    }
    return texts.sharingBlockMember();
}

// The order of the tests matters. A gone link also has lastError set, so it must be recognised
// first: "removed" gives the text about no longer being a member, while another failure name gives
// that failure's own text. Without an error, a link that has never synced reads as syncing, and
// only then is the time of the last sync shown.
QString statusTitle(const AppLocalizations& texts, const SharedLink& link)
{
    if (sharedLinkGone(link))
        return texts.sharingNoLongerMember();
    if (link.lastError) {
        // lastError is stored as a name. One that matches no known failure is shown as a server
        // failure, so the card still has a text.
        const std::optional<SharingFailure> failure = sharingFailureFromName(*link.lastError);
        return sharingFailureText(texts, failure.value_or(SharingFailure::server));
    }
    if (!link.lastSyncAt)
        return texts.sharingSyncing();
    const DateTexts dates(texts);
    const QDateTime at = link.lastSyncAt->toLocalTime();
    return texts.sharingUpToDate(dates.formatMediumDate(at) + QStringLiteral(", ") + dates.formatTimeOfDay(at));
}

// Tests for a gone link before any other error, as statusTitle does, so that icon and title agree.
QString statusIcon(const SharedLink& link)
{
    if (sharedLinkGone(link))
        return QStringLiteral("link_off");
    if (link.lastError)
        return QStringLiteral("cloud_off");
    return QStringLiteral("cloud_done");
}

// Starts a task nobody waits for and reports an error that escapes it, without telling the
// student. The scope is kept as a plain pointer and read when the error arrives, so it has to
// outlive the task.
void runQuietly(ProviderContainer* scope, QCoro::Task<> task)
{
    runDetached(std::move(task), [scope](std::exception_ptr error) {
        if (const auto reporter = scope->read(errorReporterProvider))
            reporter->reportError(error, QString(), QStringLiteral("sharing"));
    });
}

// Takes the shared pointer and the id by value: both then live in the coroutine's frame and stay
// valid while the query is awaited. An id with no row gives an empty string, which the caller
// replaces with a general title.
QCoro::Task<QString> notebookTitle(std::shared_ptr<SharedNotebookRepository> repository, QString notebookId)
{
    SqlArgs args{SqlValue(notebookId)};
    auto select = repository->database()->customSelect(QStringLiteral("SELECT title FROM notebooks WHERE id = ?"),
                                                       std::move(args));
    const SqlRows rows = co_await select;
    co_return rows.isEmpty() ? QString() : rows.at(0, 0).toText();
}

// Creates the invite on the server first and opens the dialog only when there is a code to show.
// The screen may disappear during either wait before the dialog, so it is tested after each one
// and the flow then ends without a dialog.
QCoro::Task<> showInviteDialog(QPointer<SharingScreen> screen, ProviderContainer* scope, SharedLink link,
                               SharedRole role)
{
    const std::shared_ptr<SharedNotebookClient> client = scope->read(sharedNotebookClientProvider);
    // Lives in this coroutine's frame and is filled through a pointer by the action below. That
    // works because the action is awaited before the invite is read and before this frame can end.
    SharedInvite invite;
    auto creating = runSharingAction(screen.data(), scope, [client, link, role, &invite]() -> QCoro::Task<> {
        // The outer lambda is no coroutine; it only calls the inner one, which captures nothing
        // and gets all it needs as parameters. Parameters are copied into a coroutine's frame,
        // whereas captures stay in the lambda object and would dangle if that object were
        // destroyed while the coroutine is suspended. The other coroutine lambdas on this page
        // follow the same rule.
        return [](std::shared_ptr<SharedNotebookClient> c, SharedLink l, SharedRole r,
                  SharedInvite* out) -> QCoro::Task<> {
            auto request = createSharedInvite(*c, l, r);
            *out = co_await request;
        }(client, link, role, &invite);
    });
    // False means that runSharingAction has already shown the failure, so nothing more is said
    // here.
    if (!co_await std::move(creating) || !screen)
        co_return;
    auto titleTask = notebookTitle(scope->read(sharedNotebookRepositoryProvider), link.notebookId);
    QString title = co_await titleTask;
    if (!screen)
        co_return;
    const AppLocalizations& texts = appTextsOf(screen);
    // A notebook with no title, or no row in the database, would leave a gap in the invite
    // message.
    if (title.isEmpty())
        title = texts.navNotebooks();
    const QString date = DateTexts(texts).formatMediumDate(invite.expiresAt);
    // Composed before the dialog opens. After the dialog only this string and the invite's code
    // are used, so copying still works if the screen, and the texts looked up through it, have
    // gone in the meantime.
    const QString shareText = texts.sharingInviteMessage(title, invite.code, date);

    auto* dialog = new CardDialog(dialogParent(screen));
    dialog->setObjectName(QStringLiteral("inviteDialog"));
    dialog->setTitle(texts.sharingInviteCode());
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const AppTheme& theme = appThemeOrLight(screen);
    auto* code = new QLabel(invite.code, box);
    code->setObjectName(QStringLiteral("inviteCode"));
    // Lets the code be selected by hand as well, besides the copy button.
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    code->setAlignment(Qt::AlignCenter);
    styleLabel(code, theme.text.headlineMedium);
    column->addWidget(code);
    auto* about =
        wrappedLabel(sharedRoleLabel(texts, role) + QStringLiteral(" · ") + texts.sharingInviteValidUntil(date), box);
    about->setObjectName(QStringLiteral("inviteAbout"));
    about->setAlignment(Qt::AlignCenter);
    styleLabel(about, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
    column->addWidget(about);
    dialog->setContent(box, narrowedDialogWidth(dialog->parentWidget(), kDialogWidth));
    dialog->addAction(texts.sharingCopyCode(), ThemedButton::Kind::text, kInviteDialogCopy)
        ->setObjectName(QStringLiteral("inviteCopy"));
    dialog->addAction(texts.sharingShare(), ThemedButton::Kind::filled, kInviteDialogShare)
        ->setObjectName(QStringLiteral("inviteShare"));
    auto showing = awaitDialog(dialog);
    const int result = co_await std::move(showing);
    // This desktop has no share sheet: the whole invite goes to the clipboard instead.
    if (result == kInviteDialogCopy)
        QApplication::clipboard()->setText(invite.code);
    else if (result == kInviteDialogShare)
        QApplication::clipboard()->setText(shareText);
}

} // namespace

// Only these two stored failure names mean that the student has no notebook on the server to
// return to. Other errors leave the link in use. The page depends on this for the status, the copy
// button, the devices switch and the invites.
bool sharedLinkGone(const SharedLink& link)
{
    return link.lastError && (*link.lastError == u"removed" || *link.lastError == u"notFound");
}

// Builds the menu for another member's row; the student's own row has a rename button instead.
// Only an owner may change roles or remove, and never for a fellow owner. The role a member
// already has is left out: an owner opening an editor's menu gets viewer, remove, report and
// block, while a student who is not the owner gets only report and block.
QList<MemberMenuChoice> memberMenuChoices(bool studentIsOwner, const SharedMember& member)
{
    QList<MemberMenuChoice> choices;
    if (studentIsOwner && member.role != SharedRole::owner) {
        if (member.role != SharedRole::editor)
            choices.append(MemberMenuChoice::editor);
        if (member.role != SharedRole::viewer)
            choices.append(MemberMenuChoice::viewer);
        choices.append(MemberMenuChoice::remove);
    }
    choices.append(MemberMenuChoice::report);
    choices.append(MemberMenuChoice::block);
    return choices;
}

SharingScreen::SharingScreen(ProviderContainer& container, QString notebookId, std::function<void()> back,
                             QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , notebookId_(std::move(notebookId))
    , back_(std::move(back))
{
    setObjectName(QStringLiteral("sharingScreen"));
    const PushedPageFrame frame = buildPushedPage(this, back_);
    bar_ = frame.bar;
    scroll_ = frame.scroll;
    // A changed link can add or remove whole sections, because role and failure decide which ones
    // exist, so the page is built anew. A changed member list, below, touches only its slot and
    // leaves the rest of the page and its scroll position alone.
    keepWhileAlive(this, container_.listen(sharedLinkForProvider(notebookId_), [this](const auto&, const auto&) {
        if (isVisible())
            rebuild();
    }));
    keepWhileAlive(this, container_.listen(sharedMembersProvider(notebookId_), [this](const auto&, const auto&) {
        refillMembers();
    }));
}

void SharingScreen::retranslate()
{
    // Without texts in reach nothing is built and builtFor_ keeps its value, so a later call that
    // finds them still does the first build.
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    bar_->restyle(texts->sharingSharedNotebook(), texts->localeName());
    // Language and brightness together decide whether the widgets are out of date. With the locale
    // name "en" the key goes from "en:light" to "en:dark" on a theme change and the page is
    // rebuilt; a repeated call with the same key restyles only the bar.
    const QString key =
        texts->localeName() + (appThemeOrLight(this).dark ? QStringLiteral(":dark") : QStringLiteral(":light"));
    if (key != builtFor_) {
        builtFor_ = key;
        rebuild();
    }
}

void SharingScreen::reloadMembers()
{
    // Only marks the list as out of date. The new state reaches the page through the listener set
    // up in the constructor, which calls refillMembers().
    container_.invalidate(sharedMembersProvider(notebookId_));
}

// Replaces the bar buttons and the whole column with ones made from the current link, texts and
// theme. Handlers capture copies of the link and the id plus a QPointer to the screen, as they run
// long after this function's locals are gone.
void SharingScreen::rebuild()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    ProviderContainer* scope = &container_;
    QPointer<SharingScreen> self = this;
    const std::optional<SharedLink> found = container_.read(sharedLinkForProvider(notebookId_));

    // The list is emptied before the buttons are deleted, so barButtons_ never holds a dangling
    // pointer. The early return below then leaves the bar without sync and guide, which make no
    // sense for a notebook that is not shared.
    for (QWidget* button : std::exchange(barButtons_, {}))
        delete button;
    // Has to be read before the old column is replaced; the end of this function sets it again, so
    // a status change does not throw the student back to the top.
    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    auto* content = setCentredScrollColumn(scroll_, kSharingPageMaxWidth);
    content->setObjectName(QStringLiteral("sharingContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(4);

    if (!found) {
        auto* none = wrappedLabel(texts.sharingNotShared(), content);
        none->setObjectName(QStringLiteral("sharingNotShared"));
        styleLabel(none, theme.text.bodyLarge);
        column->addWidget(none);
        column->addStretch(1);
        return;
    }
    const SharedLink link = *found;
    const bool owner = link.role == SharedRole::owner;
    // Together with the role this picks the sections. An owner gets the devices switch, both
    // invite buttons and the row that cancels codes; an editor gets only the invite buttons; a
    // viewer gets none of these. A gone link drops them for everyone and offers to keep a copy
    // instead.
    const bool gone = sharedLinkGone(link);

    QToolButton* sync = appBarButton(QStringLiteral("sync"), texts.sharingSyncNow(), bar_);
    sync->setObjectName(QStringLiteral("sharingSyncNow"));
    connect(sync, &QToolButton::clicked, this, [self, scope, id = notebookId_] {
        runQuietly(scope, [](QPointer<SharingScreen> screen, ProviderContainer* scope, QString id) -> QCoro::Task<> {
            try {
                auto syncing = scope->read(sharedNotebookPullerProvider)->syncSharedNotebookNow(id);
                co_await syncing;
            } catch (...) {
                // Recorded on the link, which the status card shows.
            }
            // Runs after a failed sync too, since the failure was caught above. The pointer is
            // tested because the page may have been closed during the sync.
            if (screen)
                screen->reloadMembers();
        }(self, scope, id));
    });
    QToolButton* guide = appBarButton(QStringLiteral("help_outline"), texts.guide(), bar_);
    guide->setObjectName(QStringLiteral("sharingGuide"));
    connect(guide, &QToolButton::clicked, this,
            [self, scope] { runQuietly(scope, openGuidePage(self.data(), scope, GuideTopic::shared)); });
    bar_->addButton(sync);
    bar_->addButton(guide);
    barButtons_ = {sync, guide};

    // 1. Where the notebook stands, and who the student is in it.
    column->addWidget(
        listRow("sharingStatus", iconGlyph(statusIcon(link), theme.scheme.primary, nullptr), statusTitle(texts, link),
                texts.sharingMemberYou(link.myName) + QStringLiteral(" · ") + sharedRoleLabel(texts, link.role),
                nullptr, content));
    // 2. A gone notebook can become an ordinary one.
    if (gone) {
        auto* keep = new ThemedButton(texts.sharingKeepCopy(), ThemedButton::Kind::outlined, content);
        keep->setObjectName(QStringLiteral("sharingKeepCopy"));
        connect(keep, &QPushButton::clicked, this, [self, scope, id = notebookId_] {
            runQuietly(scope,
                       [](QPointer<SharingScreen> screen, ProviderContainer* scope, QString id) -> QCoro::Task<> {
                           // Drops the sharing link on this device and sends no request, as the
                           // notebook is already gone on the server. If it throws, the page stays
                           // open and the error is reported.
                           auto forgetting = scope->read(sharedNotebookRepositoryProvider)->forgetSharedNotebook(id);
                           co_await forgetting;
                           if (screen && screen->back_)
                               screen->back_();
                       }(self, scope, id));
        });
        column->addWidget(keep, 0, Qt::AlignLeft);
    }
    // 3.
    if (owner && !gone)
        column->addWidget(new OnYourDevicesTile(container_, link, content));
    // 4, 5.
    auto* people = wrappedLabel(texts.sharingPeople(), content);
    styleLabel(people, theme.text.titleMedium, theme.scheme.primary);
    people->setContentsMargins(0, 16, 0, 4);
    column->addWidget(people);
    auto* members = new QVBoxLayout;
    members->setSpacing(0);
    // Must come before refillMembers(), which asks the layout for its parent widget. Until it is
    // part of the column it has none, and the rows would be created without a parent.
    column->addLayout(members);
    // From here on, the members listener can refill this layout by itself, without another
    // rebuild.
    membersSlot_ = members;
    refillMembers();

    // 6. Invites.
    if (link.role != SharedRole::viewer && !gone) {
        // Side by side where they fit; on a narrow window the second goes under the first
        // instead of both being cut to the same few words.
        auto* invites = new FlowLayout(nullptr, 8, 8);
        invites->setContentsMargins(0, 12, 0, 4);
        const std::pair<SharedRole, ThemedButton*> buttons[] = {
            {SharedRole::editor, new ThemedButton(texts.sharingInviteEditor(), ThemedButton::Kind::filled, content)},
            {SharedRole::viewer, new ThemedButton(texts.sharingInviteViewer(), ThemedButton::Kind::outlined, content)}};
        for (const auto& [role, button] : buttons) {
            button->setObjectName(role == SharedRole::editor ? QStringLiteral("sharingInviteEditor")
                                                             : QStringLiteral("sharingInviteViewer"));
            connect(button, &QPushButton::clicked, this,
                    [self, scope, link, role] { runQuietly(scope, showInviteDialog(self, scope, link, role)); });
            invites->addWidget(button);
        }
        column->addLayout(invites);
        if (owner) {
            auto* cancel = new ClickableRow(
                listRow("sharingCancelInvites", iconGlyph(QStringLiteral("link_off"), theme.scheme.primary, nullptr),
                        texts.sharingCancelInviteCodes(), texts.sharingCancelInviteCodesHint(), nullptr, content),
                [self, scope, link] {
                    runQuietly(
                        scope,
                        [](QPointer<SharingScreen> screen, ProviderContainer* scope, SharedLink link) -> QCoro::Task<> {
                            const std::shared_ptr<SharedNotebookClient> client =
                                scope->read(sharedNotebookClientProvider);
                            // The result is kept in a flag so that success and failure share one
                            // test of the screen and one message. Only a SharingException is
                            // handled here; other errors pass through to runQuietly, which reports
                            // them without a message.
                            bool done = true;
                            try {
                                auto cancelling = cancelSharedInvites(*client, link);
                                co_await cancelling;
                            } catch (const SharingException&) {
                                done = false;
                            }
                            if (!screen)
                                co_return;
                            const AppLocalizations& texts = appTextsOf(screen);
                            showAppMessage(scope, screen,
                                           done ? texts.sharingInviteCodesCanceled()
                                                : texts.somethingWentWrongTryLater());
                        }(self, scope, link));
                },
                content);
            column->addWidget(cancel);
        }
    }
    // 7. Presence.
    auto* presence = new OptionSwitchRow(
        texts.sharingShowPresence(), texts.sharingShowPresenceHint(), container_.read(sharingPresenceProvider),
        [scope](bool on) { runQuietly(scope, setSharingPresence(scope, on)); }, content);
    presence->setObjectName(QStringLiteral("sharingPresence"));
    column->addWidget(presence);
    // Keeps the switch in step when the setting changes elsewhere. The subscription is tied to the
    // row and not to the screen, because each rebuild makes a new row: it ends with the row whose
    // pointer it captures.
    keepWhileAlive(presence, container_.listen(sharingPresenceProvider, [presence](const auto&, bool on) {
        presence->setOn(on);
    }));
    // 8. History.
    auto* chevron = iconGlyph(QStringLiteral("chevron_right"), theme.scheme.onSurfaceVariant, nullptr);
    column->addWidget(new ClickableRow(
        listRow("sharingHistory", iconGlyph(QStringLiteral("history"), theme.scheme.primary, nullptr),
                texts.sharingChangeHistory(), QString(), chevron, content),
        [scope, id = notebookId_] {
            pushDetached(scope->read(navigatorProvider), QStringLiteral("/sharing/") + id + QStringLiteral("/history"));
        },
        content));
    // 9, 10. The way out.
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name(QColor::HexArgb)));
    column->addWidget(divider);
    column->addWidget(new ClickableRow(
        listRow("sharingExit",
                iconGlyph(owner ? QStringLiteral("cloud_off") : QStringLiteral("logout"), theme.scheme.error, nullptr),
                owner ? texts.sharingStopSharing() : texts.sharingLeaveNotebook(),
                owner ? texts.sharingStopSharingExplain() : texts.sharingLeaveExplain(), nullptr, content),
        [self] {
            // leave() asks for confirmation first, so a click on this row changes nothing by
            // itself.
            if (self)
                self->leave();
        },
        content));
    // 11.
    auto* footer = wrappedLabel(texts.sharingServerNotice(), content);
    footer->setObjectName(QStringLiteral("sharingFooter"));
    styleLabel(footer, theme.text.bodySmall, theme.scheme.onSurfaceVariant);
    footer->setContentsMargins(0, 12, 0, 0);
    column->addWidget(footer);
    column->addStretch(1);
    if (scroll_->verticalScrollBar())
        scroll_->verticalScrollBar()->setValue(scrolled);
}

// Fills the slot from the provider's current state: the list as a card, an error line, or "…"
// while the first list is loading. Called by rebuild() and by the members listener.
void SharingScreen::refillMembers()
{
    // The listener exists from the constructor on, so a list can arrive before the first rebuild
    // has made the slot.
    if (!membersSlot_)
        return;
    // Taking an item out hands it to the caller, and deleting the item does not delete its widget,
    // so both are released. The widget goes through deleteLater() because one of its own buttons
    // may still be handling the click that led here.
    while (QLayoutItem* item = membersSlot_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    QWidget* parent = membersSlot_->parentWidget();
    const AppLocalizations& texts = appTextsOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    const AsyncValue<QList<SharedMember>> state = container_.read(sharedMembersProvider(notebookId_));
    const std::optional<SharedLink> link = container_.read(sharedLinkForProvider(notebookId_));
    if (!link)
        return;
    // A reload keeps showing the last list until the new one is there.
    if (!state.hasValue()) {
        // Reached only while no list is held. When a reload fails and the old list is still there,
        // the list stays on screen and this text does not appear.
        if (state.hasError()) {
            auto* failure = wrappedLabel(sharingErrorText(texts, state.error()), parent);
            failure->setObjectName(QStringLiteral("sharingMembersError"));
            styleLabel(failure, theme.text.bodyMedium, theme.scheme.error);
            membersSlot_->addWidget(failure);
        } else {
            auto* loading = wrappedLabel(QStringLiteral("…"), parent);
            loading->setObjectName(QStringLiteral("sharingMembersLoading"));
            membersSlot_->addWidget(loading);
        }
        return;
    }
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("sharingMembers"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#sharingMembers { background: %1; border-radius: 16px; }")
                            .arg(theme.scheme.surfaceContainerLow.name(QColor::HexArgb)));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(12, 4, 12, 4);
    rows->setSpacing(0);
    ProviderContainer* scope = &container_;
    QPointer<SharingScreen> self = this;
    // The student's own role, taken from the link, and not that of the member in the row. It
    // decides what each member's menu offers.
    const bool owner = link->role == SharedRole::owner;
    const QList<SharedMember> members = *state.valueOrNull();
    for (const SharedMember& member : members) {
        QString subtitle = sharedRoleLabel(texts, member.role);
        if (member.online)
            subtitle = texts.sharingOnlineNow() + QStringLiteral(" · ") + subtitle;
        auto* trailing = new QToolButton;
        trailing->setAutoRaise(true);
        QFont glyphs(fonts::materialIcons);
        glyphs.setPixelSize(22);
        trailing->setFont(glyphs);
        if (member.you) {
            trailing->setText(QStringLiteral("edit"));
            trailing->setToolTip(texts.sharingYourName());
            trailing->setObjectName(QStringLiteral("memberRename"));
            connect(trailing, &QToolButton::clicked, this, [self, scope, id = notebookId_] {
                runQuietly(
                    scope, [](QPointer<SharingScreen> screen, ProviderContainer* scope, QString id) -> QCoro::Task<> {
                        auto asking = askSharingName(screen.data(), scope);
                        const std::optional<QString> name = co_await std::move(asking);
                        // Cancelling gives no value. In both cases nothing is renamed or synced.
                        if (!name || name->isEmpty())
                            co_return;
                        // Stands outside the try block: if the rename fails, the coroutine ends
                        // here and runQuietly reports it. A failed sync afterwards is ignored, and
                        // the list is reloaded either way.
                        auto renaming = scope->read(sharedNotebookRepositoryProvider)->renameOnSharedLinks(*name);
                        co_await renaming;
                        try {
                            auto syncing = scope->read(sharedNotebookPullerProvider)->syncSharedNotebookNow(id);
                            co_await syncing;
                        } catch (...) {
                        }
                        if (screen)
                            screen->reloadMembers();
                    }(self, scope, id));
            });
        } else {
            trailing->setText(QStringLiteral("more_vert"));
            trailing->setToolTip(texts.moreActions());
            trailing->setObjectName(QStringLiteral("memberMenu"));
            // Copied because the handler runs later, when the local link no longer exists.
            const SharedLink current = *link;
            connect(trailing, &QToolButton::clicked, this, [self, scope, trailing, member, owner, current] {
                if (!self)
                    return;
                // The menu is a child of the button and also deletes itself on closing. If a
                // refill removes the row while the menu is open, the menu goes with it.
                auto* menu = new QMenu(trailing);
                menu->setObjectName(QStringLiteral("memberMenuPopup"));
                menu->setAttribute(Qt::WA_DeleteOnClose);
                const AppLocalizations& texts = appTextsOf(self);
                for (const MemberMenuChoice choice : memberMenuChoices(owner, member)) {
                    QAction* action = menu->addAction(memberChoiceText(texts, choice));
                    action->setData(int(choice));
                    // The screen is the context object, so the connection ends with it and no
                    // action starts for a closed page.
                    QObject::connect(action, &QAction::triggered, self.data(), [self, scope, member, choice, current] {
                        runQuietly(
                            scope,
                            [](QPointer<SharingScreen> screen, ProviderContainer* scope, SharedMember member,
                               MemberMenuChoice choice, SharedLink link) -> QCoro::Task<> {
                                // Client and repository are held by this coroutine until the
                                // action has finished. The calls below get the client by
                                // reference, which therefore stays valid across their waits.
                                const auto client = scope->read(sharedNotebookClientProvider);
                                const auto repository = scope->read(sharedNotebookRepositoryProvider);
                                // The lambda passes on the task of the chosen function and awaits
                                // nothing itself. Block leaves the switch and is the one choice
                                // that goes to the repository instead of the client. A failure has
                                // been shown by the time this returns false, and the list is then
                                // not reloaded.
                                auto acting = runSharingAction(
                                    screen.data(), scope,
                                    [screen, scope, client, repository, member, choice, link]() -> QCoro::Task<> {
                                        switch (choice) {
                                        case MemberMenuChoice::editor:
                                            return setSharedMemberRole(*client, link, member.id, SharedRole::editor);
                                        case MemberMenuChoice::viewer:
                                            return setSharedMemberRole(*client, link, member.id, SharedRole::viewer);
                                        case MemberMenuChoice::remove:
                                            return removeSharedMember(*client, link, member.id);
                                        case MemberMenuChoice::report:
                                            return reportSharedContentFlow(screen.data(), scope, link, member.id,
                                                                           std::nullopt);
                                        case MemberMenuChoice::block:
                                            break;
                                        }
                                        return repository->blockSharedMember(link.notebookId, member.id);
                                    });
                                if (co_await std::move(acting) && screen)
                                    screen->reloadMembers();
                            }(self, scope, member, choice, current));
                    });
                }
                menu->popup(trailing->mapToGlobal(QPoint(0, trailing->height())));
            });
        }
        auto* row =
            listRow("memberRow", new MemberAvatar(MemberAvatar::initialOf(member.name), 40, false, member.online),
                    member.you ? texts.sharingMemberYou(member.name) : member.name, subtitle, trailing, card);
        // All rows share one object name; the id is what tells them apart.
        row->setProperty("memberId", member.id);
        rows->addWidget(row);
    }
    membersSlot_->addWidget(card);
}

// Asks first, then tells the server, then forgets the link on this device, and only then goes
// back. An owner ends the sharing for the notebook; anyone else removes just their own membership.
void SharingScreen::leave()
{
    const std::optional<SharedLink> found = container_.read(sharedLinkForProvider(notebookId_));
    if (!found)
        return;
    runQuietly(
        &container_, [](QPointer<SharingScreen> screen, ProviderContainer* scope, SharedLink link) -> QCoro::Task<> {
            const AppLocalizations& texts = appTextsOf(screen);
            const bool owner = link.role == SharedRole::owner;
            QuestionTexts question;
            question.name = QStringLiteral("sharingLeave");
            question.title = owner ? texts.sharingStopSharing() : texts.sharingLeaveNotebook();
            question.body = owner ? texts.sharingStopSharingExplain() : texts.sharingLeaveExplain();
            // The confirming button repeats the title, so it names the action being agreed to.
            question.confirm = question.title;
            auto asking = askQuestion(screen.data(), question);
            if (!co_await std::move(asking) || !screen)
                co_return;
            const auto client = scope->read(sharedNotebookClientProvider);
            auto sending = runSharingAction(screen.data(), scope, [client, link, owner]() -> QCoro::Task<> {
                if (owner)
                    return deleteSharedNotebook(*client, link);
                // Leaving is the same request as removing another member, made with the student's
                // own member id.
                return removeSharedMember(*client, link, link.memberId);
            });
            // On failure the local link stays and the page remains open, so the student can try
            // again. On success the link is forgotten even if the page was closed meanwhile, which
            // is why the screen is not tested until after that step.
            if (!co_await std::move(sending))
                co_return;
            auto forgetting = scope->read(sharedNotebookRepositoryProvider)->forgetSharedNotebook(link.notebookId);
            co_await forgetting;
            if (screen && screen->back_)
                screen->back_();
        }(this, &container_, *found));
}

OnYourDevicesTile::OnYourDevicesTile(ProviderContainer& container, SharedLink link, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , link_(std::move(link))
{
    setObjectName(QStringLiteral("onYourDevices"));
    // The layout has to be in place before the first refill(), which takes it from the widget and
    // treats it as a QVBoxLayout.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    keepWhileAlive(this, container_.listen(mySharedNotebooksProvider, [this](const auto&, const auto&) { refill(); }));
    refill();
}

// Rebuilds the tile's single row from the account's list. It has three forms: a hint to sign in,
// the switch, or a disabled title while there is no settled list.
void OnYourDevicesTile::refill()
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* item = box->takeAt(0)) {
        // The switch's own callback calls refill(), so the widget removed here can be the one
        // whose code is still running. Deleting it at once would pull it away under that call.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AppLocalizations& texts = appTextsOf(parentWidget() ? parentWidget() : this);
    const AppTheme& theme = appThemeOrLight(this);
    const AsyncValue<std::optional<QList<MySharedNotebook>>> state = container_.read(mySharedNotebooksProvider);
    if (state.hasValue() && !state.isLoading()) {
        const std::optional<QList<MySharedNotebook>> list = *state.valueOrNull();
        // No list and an empty list differ: the first shows the sign-in hint, the second a switch
        // that is off.
        if (!list) {
            auto* row = listRow("onYourDevicesSignIn", nullptr, texts.sharingOnYourDevices(),
                                texts.sharingOwnDevicesSignIn(), nullptr, this);
            box->addWidget(row);
            return;
        }
        // The switch's position comes from the account's list alone: with ids "a" and "b" in it,
        // the tile for "b" is on and the one for "c" is off.
        bool on = false;
        for (const MySharedNotebook& notebook : *list)
            on = on || notebook.id == link_.notebookId;
        ProviderContainer* scope = &container_;
        QPointer<OnYourDevicesTile> self = this;
        auto* row = new OptionSwitchRow(
            texts.sharingOnYourDevices(), texts.sharingOwnDevicesHint(), on,
            [self, scope](bool next) {
                if (!self || self->busy_)
                    return;
                // Set before the task starts and read again by refill(), which then builds the
                // switch disabled. The test above also turns away a second change that arrives
                // while the first is still under way.
                self->busy_ = true;
                runDetached(
                    [](QPointer<OnYourDevicesTile> tile, ProviderContainer* scope, SharedLink link,
                       bool next) -> QCoro::Task<> {
                        auto toggling = toggleOnYourDevices(tile.data(), scope, link, next);
                        co_await toggling;
                        // The tile may have been replaced by a page rebuild during the wait; a new
                        // tile starts with its own flag.
                        if (tile) {
                            tile->busy_ = false;
                            tile->refill();
                        }
                    }(self, scope, self->link_, next),
                    [](std::exception_ptr) {});
                // Shows the disabled switch right away. Its position still follows the account's
                // list and not the requested value, so it moves only once the list has changed.
                self->refill();
            },
            this);
        row->setObjectName(QStringLiteral("onYourDevicesSwitch"));
        row->setEnabled(!busy_);
        box->addWidget(row);
        return;
    }
    // Also used while the list is being reloaded and when it could not be loaded. Unlike the
    // member list, this tile does not go on showing an old value, so the student cannot switch on
    // the strength of an outdated list.
    auto* row = listRow("onYourDevicesPending", nullptr, texts.sharingOnYourDevices(), QString(), nullptr, this,
                        theme.scheme.onSurfaceVariant);
    row->setEnabled(false);
    box->addWidget(row);
}

} // namespace brivane
