/*
 * Runs the dialogs and server calls of notebook sharing: creating, joining by code or by id,
 * reporting content, switching presence. To share or join, a flow calls the client, saves the link
 * it gets through the repository and then has the puller sync the notebook, which goes by the
 * notebook id alone and so needs the link saved first. Because the screen can close during any
 * wait, flows that use `context` afterwards take a StillShown at the start and test it before
 * touching the widget. The last functions turn roles, history entries and errors into text and
 * build parts of the sharing screens.
 */
#include "app/sync_ui/sharing_flows.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/font_families.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/content_report_dialog.h"
#include "app/sync/sync_providers.h"
#include "app/sync_ui/sharing_state.h"
#include "app/ui/components/label_style.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/see_through_scroll.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace brivane {

namespace {

constexpr int kPromptWidth = 420;

// In the words mode the first character after a space is raised and the others are left alone, so
// "anna de VRIES" gives "Anna De VRIES". A second pass changes nothing, which is what ends the
// dialog's handler after it has set the shaped text.
QString capitalised(const QString& text, TextCapitalisation mode)
{
    if (mode == TextCapitalisation::characters)
        return text.toUpper();
    if (mode == TextCapitalisation::none)
        return text;
    QString out = text;
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

void report(ProviderContainer* scope, std::exception_ptr error, const char* label)
{
    if (const auto reporter = scope->read(errorReporterProvider))
        reporter->reportError(error, QString(), QString::fromLatin1(label));
}

// The texts where the context has none yet (a dialog's window between screens).
const AppLocalizations& textsNear(QWidget* context)
{
    return appTextsOf(context);
}

// A flow's failure shown near `context` while it is still there: a SharingException as its own
// text; anything else reported under `label` and shown as "Something went wrong".
void showSharingFailure(QWidget* context, ProviderContainer* scope, const StillShown& shown,
                        const AppLocalizations& texts, std::exception_ptr error, const char* label)
{
    // Thrown again so that the handlers can tell the types apart. An error of another type is
    // reported even when the screen has gone; only the message depends on `shown`.
    try {
        std::rethrow_exception(error);
    } catch (const SharingException& failure) {
        if (shown)
            showAppMessage(scope, context, sharingFailureText(texts, failure.failure()));
    } catch (...) {
        report(scope, error, label);
        if (shown)
            showAppMessage(scope, context, texts.somethingWentWrongTryLater());
    }
}

// The callers have saved the link already, so a failed first sync must not undo sharing or
// joining. The parameters are held by value, as the task can run on after its caller has finished.
QCoro::Task<> syncQuietly(std::shared_ptr<SharedNotebookPuller> puller, QString notebookId)
{
    try {
        auto syncing = puller->syncSharedNotebookNow(notebookId);
        co_await syncing;
    } catch (...) {
        // The puller has written the failure onto the link; the driver tries again later.
    }
}

} // namespace

// Continue stores the trimmed text in answer_ and accepts; it is disabled while the field is
// blank. The prompt is needed during the constructor only, since the handlers copy what they use
// later.
TextPromptDialog::TextPromptDialog(const TextPrompt& prompt, QWidget* parent)
    : CardDialog(parent)
    , field_(new QLineEdit)
{
    setObjectName(QStringLiteral("textPromptDialog"));
    setTitle(prompt.title);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* message = new QLabel(prompt.message, box);
    message->setObjectName(QStringLiteral("textPromptMessage"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    column->addWidget(message);
    if (!prompt.label.isEmpty()) {
        auto* label = new QLabel(prompt.label, box);
        label->setObjectName(QStringLiteral("textPromptLabel"));
        label->setBuddy(field_);
        column->addWidget(label);
    }
    field_->setObjectName(QStringLiteral("textPromptField"));
    field_->setParent(box);
    field_->setMaxLength(prompt.maxLength);
    field_->setPlaceholderText(prompt.hint);
    field_->setText(capitalised(prompt.initial, prompt.capitalisation).left(prompt.maxLength));
    column->addWidget(field_);
    setContent(box, narrowedDialogWidth(parent, kPromptWidth));

    const AppLocalizations* texts = parent ? findAppTexts(parent) : nullptr;
    addAction(texts ? cancelText(*texts) : QStringLiteral("Cancel"), ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("textPromptCancel"));
    continue_ =
        addAction(texts ? texts->continueButton() : QStringLiteral("Continue"), ThemedButton::Kind::filled, [this] {
            const QString text = field_->text().trimmed();
            if (text.isEmpty())
                return;
            answer_ = text;
            done(QDialog::Accepted);
        });
    continue_->setObjectName(QStringLiteral("textPromptContinue"));
    const TextCapitalisation mode = prompt.capitalisation;
    const auto refresh = [this] { continue_->setEnabled(!field_->text().trimmed().isEmpty()); };
    // Shaped on every change, typed or pasted; setting the shaped text changes nothing more.
    connect(field_, &QLineEdit::textChanged, this, [this, mode, refresh](const QString& text) {
        const QString shaped = capitalised(text, mode);
        if (shaped != text) {
            // setText() moves the cursor to the end, so it is put back: a letter typed in the
            // middle of a code leaves the cursor after that letter.
            const int cursor = field_->cursorPosition();
            field_->setText(shaped);
            field_->setCursorPosition(cursor);
            // setText() has called this handler again with the shaped text, and that inner call
            // has refreshed the button.
            return;
        }
        refresh();
    });
    refresh();
}

void TextPromptDialog::showEvent(QShowEvent* event)
{
    CardDialog::showEvent(event);
    // The focus is set one turn later, after the show event has been handled. The field is the
    // timer's context: if it is deleted first, nothing runs.
    QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<std::optional<QString>> askTextPrompt(QWidget* context, TextPrompt prompt)
{
    auto* dialog = new TextPromptDialog(prompt, dialogParent(context));
    auto asking = awaitAnswer(dialog);
    co_return co_await std::move(asking);
}

// Starts from the saved name and saves the new one before returning, so it is kept even if the
// caller's flow then fails. An empty answer isn't saved, and callers have to treat it like a
// missing one.
QCoro::Task<std::optional<QString>> askSharingName(QWidget* context, ProviderContainer* scope)
{
    const AppLocalizations& texts = textsNear(context);
    TextPrompt prompt;
    prompt.title = texts.sharingYourName();
    prompt.message = texts.sharingNameHint();
    prompt.label = texts.sharingYourName();
    prompt.initial = scope->read(sharingNameProvider).value_or(QString());
    prompt.maxLength = 60;
    prompt.capitalisation = TextCapitalisation::words;
    auto asking = askTextPrompt(context, prompt);
    std::optional<QString> name = co_await std::move(asking);
    if (name)
        name = name->trimmed();
    if (name && !name->isEmpty()) {
        const SharingNameSaver save = scope->read(sharingNameSaverProvider);
        auto saving = save(*name);
        co_await saving;
    }
    co_return name;
}

void openSharingScreen(ProviderContainer* scope, const QString& notebookId)
{
    pushDetached(scope->read(navigatorProvider), QStringLiteral("/sharing/") + notebookId);
}

// Opens the sharing screen at once when the notebook already has a link. Otherwise the order is
// fixed: name from the dialog, notebook on the server, link saved with the full upload queued,
// sync, screen. A closed screen or a missing name stops the flow only before the server call.
QCoro::Task<> shareNotebook(QWidget* context, ProviderContainer* scope, QString notebookId, QString title)
{
    const StillShown shown(context);
    const std::shared_ptr<SharedNotebookRepository> repository = scope->read(sharedNotebookRepositoryProvider);
    auto finding = repository->findSharedLink(notebookId);
    const std::optional<SharedLink> existing = co_await finding;
    if (existing) {
        openSharingScreen(scope, notebookId);
        co_return;
    }
    const std::shared_ptr<SharedNotebookClient> client = scope->read(sharedNotebookClientProvider);
    if (!shown)
        co_return;
    if (!client->isConfigured()) {
        showAppMessage(scope, context, textsNear(context).sharingUnavailableInThisVersion());
        co_return;
    }
    auto asking = askSharingName(context, scope);
    const std::optional<QString> name = co_await std::move(asking);
    if (!name || name->isEmpty() || !shown)
        co_return;
    const AppLocalizations& texts = textsNear(context);
    try {
        auto creating = client->createSharedNotebook(*name, notebookId, title);
        const SharedLink link = co_await creating;
        // The server has the notebook now, so the link is saved whether or not the screen is still
        // there; skipping it would leave this device without the link to what it has just created.
        auto saving = repository->saveSharedLinkAndQueueFullUpload(link);
        co_await saving;
        // Not awaited, so the sharing screen opens without waiting for the sync.
        runDetached(syncQuietly(scope->read(sharedNotebookPullerProvider), notebookId), [](std::exception_ptr) {});
        if (shown)
            openSharingScreen(scope, notebookId);
    } catch (...) {
        showSharingFailure(context, scope, shown, texts, std::current_exception(), "share");
    }
}

// Returns the joined notebook's id, or nullopt when a prompt is cancelled, the screen closes
// before the server call, or a step fails. Code and name are both asked for first, so cancelling
// either one changes nothing on the server.
QCoro::Task<std::optional<QString>> joinSharedNotebookByCode(QWidget* context, ProviderContainer* scope)
{
    const StillShown shown(context);
    const std::shared_ptr<SharedNotebookClient> client = scope->read(sharedNotebookClientProvider);
    const AppLocalizations& texts = textsNear(context);
    if (!client->isConfigured()) {
        showAppMessage(scope, context, texts.sharingUnavailableInThisVersion());
        co_return std::nullopt;
    }
    TextPrompt prompt;
    prompt.title = texts.sharingJoinWithCode();
    prompt.message = texts.sharingJoinCodeHint();
    prompt.hint = texts.sharingCodeExample();
    prompt.maxLength = 12;
    prompt.capitalisation = TextCapitalisation::characters;
    auto askingCode = askTextPrompt(context, prompt);
    const std::optional<QString> code = co_await std::move(askingCode);
    if (!code || code->trimmed().isEmpty() || !shown)
        co_return std::nullopt;
    auto askingName = askSharingName(context, scope);
    const std::optional<QString> name = co_await std::move(askingName);
    if (!name || name->isEmpty() || !shown)
        co_return std::nullopt;
    try {
        auto joining = client->joinSharedNotebook(code->trimmed(), *name);
        const JoinedSharedNotebook joined = co_await joining;
        const std::shared_ptr<SharedNotebookRepository> repository = scope->read(sharedNotebookRepositoryProvider);
        auto saving = repository->saveJoinedLink(joined.link, joined.title);
        co_await saving;
        // Awaited, unlike in shareNotebook(): the message and the id come after the first sync
        // attempt has ended. A failed one still counts as joined, since syncQuietly() swallows the
        // error.
        auto syncing = syncQuietly(scope->read(sharedNotebookPullerProvider), joined.id);
        co_await syncing;
        if (shown)
            showAppMessage(scope, context, texts.sharingJoined(joined.title));
        co_return joined.id;
    } catch (...) {
        showSharingFailure(context, scope, shown, texts, std::current_exception(), "join");
    }
    co_return std::nullopt;
}

// True when the action ran to its end. A SharingException becomes a message and false; any other
// exception passes to the caller. The action is held by value, because the task it returns may use
// its captures until it has finished.
QCoro::Task<bool> runSharingAction(QWidget* context, ProviderContainer* scope, std::function<QCoro::Task<>()> action)
{
    const StillShown shown(context);
    try {
        auto running = action();
        co_await running;
    } catch (const SharingException& error) {
        if (shown)
            showAppMessage(scope, context, sharingFailureText(textsNear(context), error.failure()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<> reportSharedContentFlow(QWidget* context, ProviderContainer* scope, SharedLink link, QString memberId,
                                      std::optional<QString> commentId)
{
    const StillShown shown(context);
    auto asking = askSharedContentReport(context);
    const std::optional<std::pair<QString, QString>> answer = co_await std::move(asking);
    if (!answer || !shown)
        co_return;
    // Blank details are sent as nullopt: "  " counts as blank, while " spam " goes out as "spam".
    const std::optional<QString> details =
        answer->second.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(answer->second.trimmed());
    const std::shared_ptr<SharedNotebookClient> client = scope->read(sharedNotebookClientProvider);
    // The call gets a bare reference to the client, so the captured shared pointer is what keeps
    // it alive until the report is sent.
    auto sending = runSharingAction(context, scope, [client, link, answer, memberId, commentId, details] {
        return reportSharedContent(*client, link, answer->first, memberId, commentId, details);
    });
    if (co_await std::move(sending) && shown)
        showAppMessage(scope, context, textsNear(context).sharingReportSent());
}

QCoro::Task<> setSharingPresence(ProviderContainer* scope, bool on)
{
    scope->read(sharingPresenceProvider.notifier())->setPresence(on);
    const PresenceStore store = scope->read(presenceStoreProvider);
    auto writing = store(on);
    co_await writing;
}

// Joins by the notebook's id, without asking for a code or a name. True means that the link is
// saved; the sync is left running and its outcome isn't part of the answer.
QCoro::Task<bool> openDevicesSharedNotebook(QWidget* context, ProviderContainer* scope, QString id)
{
    const StillShown shown(context);
    const AppLocalizations& texts = textsNear(context);
    try {
        const std::shared_ptr<SharedNotebookClient> client = scope->read(sharedNotebookClientProvider);
        auto joining = joinMySharedNotebook(*client, id);
        const JoinedSharedNotebook joined = co_await joining;
        const std::shared_ptr<SharedNotebookRepository> repository = scope->read(sharedNotebookRepositoryProvider);
        auto saving = repository->saveJoinedLink(joined.link, joined.title);
        co_await saving;
        runDetached(syncQuietly(scope->read(sharedNotebookPullerProvider), joined.id), [](std::exception_ptr) {});
        co_return true;
    } catch (...) {
        showSharingFailure(context, scope, shown, texts, std::current_exception(), "join");
    }
    co_return false;
}

// Opens one at a time and stops at the first failure, so its message isn't followed by one for
// each remaining notebook. With ids a, b, c and a failure at b, a stays joined and c isn't tried.
QCoro::Task<> openAllDevicesSharedNotebooks(QWidget* context, ProviderContainer* scope, QStringList ids)
{
    const StillShown shown(context);
    for (const QString& id : ids) {
        if (!shown)
            co_return;
        auto opening = openDevicesSharedNotebook(context, scope, id);
        if (!co_await std::move(opening))
            co_return;
    }
}

QCoro::Task<> toggleOnYourDevices(QWidget* context, ProviderContainer* scope, SharedLink link, bool on)
{
    const StillShown shown(context);
    const AppLocalizations& texts = textsNear(context);
    try {
        const std::shared_ptr<SharedNotebookClient> client = scope->read(sharedNotebookClientProvider);
        auto setting = setOnYourDevices(*client, link, on);
        co_await setting;
        // Reached only on success: the list this provider holds may no longer match the server and
        // has to be read again.
        scope->invalidate(mySharedNotebooksProvider);
    } catch (...) {
        showSharingFailure(context, scope, shown, texts, std::current_exception(), "share");
    }
}

QString sharedRoleLabel(const AppLocalizations& texts, SharedRole role)
{
    switch (role) {
    case SharedRole::owner:
        return texts.sharingHistoryCreated();
    case SharedRole::editor:
        return texts.sharingRoleCanEdit();
    // viewer leaves the switch and shares the last return with any value the enum doesn't name, so
    // an unknown role is never labelled as one that can edit.
    case SharedRole::viewer:
        break;
    }
    return texts.sharingRoleCanViewAndComment();
}

QString historyKindText(const AppLocalizations& texts, const SharedHistoryEntry& entry)
{
    // The text functions take an int while the entry counts in 64 bits: -1 becomes 0 and
    // 3000000000 becomes 2147483647 instead of wrapping.
    const int count = int(std::clamp<qint64>(entry.count, 0, std::numeric_limits<int>::max()));
    if (entry.kind == u"stroke")
        return texts.sharingHistoryStrokes(count);
    if (entry.kind == u"text")
        return texts.sharingHistoryTexts(count);
    if (entry.kind == u"page")
        return texts.sharingHistoryPageChanges(count);
    if (entry.kind == u"comment")
        return texts.sharingHistoryComments(count);
    // An unlisted kind also lands here, so a new kind needs its own branch above or it reads as a
    // changed title.
    return texts.sharingHistoryTitleChanged();
}

// Gives the text and nothing else: no report, no message. A null error gets the general text; it
// has to be tested first because rethrowing a null exception_ptr is undefined.
QString sharingErrorText(const AppLocalizations& texts, std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SharingException& failure) {
        return sharingFailureText(texts, failure.failure());
    } catch (...) {
    }
    return texts.somethingWentWrongTryLater();
}

QLabel* centredSharingNote(const QString& text, const char* name, QWidget* parent)
{
    auto* label = wrappedLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    styleLabel(label, appThemeOrLight(parent).text.bodyLarge);
    return label;
}

QVBoxLayout* sharingListColumn(QScrollArea* scroll, const char* name, int spacing)
{
    auto* content = setCentredScrollColumn(scroll, kSharingPageMaxWidth);
    content->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(spacing);
    return column;
}

// The stretch takes up the spare height below the note, so this has to be the last thing added to
// the column.
void endWithSharingNote(QVBoxLayout* column, const QString& text, const char* name)
{
    column->addWidget(centredSharingNote(text, name, column->parentWidget()));
    column->addStretch(1);
}

QLabel* sharingIconLabel(const QString& ligature, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(ligature, parent);
    QFont font(fonts::materialIcons);
    font.setPixelSize(24);
    label->setFont(font);
    // HexArgb writes the alpha too, so a translucent colour stays translucent.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

} // namespace brivane
