/*
 * Two dialogs for reporting content. The first sends the report itself: picking a reason enables
 * Send, sendReport() awaits the caller's function, and the dialog closes on success or stays open
 * with a failure line. The second sends nothing and leaves a reason code and comment behind as its
 * answer. Both are opened through coroutines that await the close and take the outcome from the
 * finish code or from a copy made as the dialog finishes, since the dialog is deleted by then.
 */
#include "app/study/content_report_dialog.h"

#include "app/base/error_reporting.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brivane {

namespace {

// Exit codes for done(). kCancelled differs from QDialog::Rejected (0), so the Cancel button and a
// plain dismissal end with different codes, though showContentReportDialog turns both into false.
constexpr int kDelivered = 1;
constexpr int kCancelled = 2;
// Counted in QString's UTF-16 units, so an emoji outside the basic plane uses two. Both dialogs
// share the limit.
constexpr int kCommentLimit = 500;

} // namespace

ContentReportDialog::ContentReportDialog(QString content, QString about, ContentReportSend send,
                                         std::shared_ptr<const ErrorReporter> reporter, QWidget* parent)
    : CardDialog(parent)
    , content_(std::move(content))
    , about_(std::move(about))
    , sendFn_(std::move(send))
    , reporter_(std::move(reporter))
{
    setObjectName(QStringLiteral("contentReportDialog"));
    const AppLocalizations& texts = appTextsOf(parent);
    const AppTheme& theme = appThemeOrLight(parent);
    const AppPalette& palette = appPaletteOf(parent);
    setTitle(texts.aiReportTitle());
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* intro = new QLabel(texts.aiReportQuestion(), form);
    intro->setWordWrap(true);
    column->addWidget(intro);
    const QString labels[4] = {texts.aiReportReasonWrong(), texts.aiReportReasonOffensive(),
                               texts.aiReportReasonDangerous(), texts.aiReportReasonOther()};
    // The index doubles as the ReportReason value, here and in reasonButton(), so the order of the
    // labels must match the order of the enum. The buttons exclude one another because they share
    // the parent `form`.
    for (int i = 0; i < 4; ++i) {
        reasons_[i] = new QRadioButton(labels[i], form);
        column->addWidget(reasons_[i]);
        // toggled also fires for the button being switched off; only the one switched on sets the
        // reason.
        connect(reasons_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !sending_) {
                reason_ = static_cast<ReportReason>(i);
                refresh();
            }
        });
    }
    comment_ = new QPlainTextEdit(form);
    comment_->setPlaceholderText(texts.aiReportCommentHint());
    comment_->setTabChangesFocus(true);
    const int line = comment_->fontMetrics().lineSpacing();
    // Room for one to four lines plus 16 pixels: with a line spacing of 18, from 34 to 88.
    comment_->setMinimumHeight(line + 16);
    comment_->setMaximumHeight(line * 4 + 16);
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = comment_->toPlainText();
        // setPlainText() emits textChanged again, and the nested call stops here because the text
        // now fits: 520 units are cut to 500, and 500 is not over the limit. It also puts the
        // cursor at the start, hence the move to the end.
        if (text.size() > kCommentLimit) {
            comment_->setPlainText(text.left(kCommentLimit));
            comment_->moveCursor(QTextCursor::End);
        }
    });
    column->addWidget(comment_);
    auto* note = new QLabel(texts.aiReportPrivacyNote(), form);
    note->setWordWrap(true);
    styleLabel(note, theme.text.bodySmall, palette.secondaryText);
    column->addWidget(note);
    failure_ = new QLabel(texts.aiReportFailed(), form);
    failure_->setWordWrap(true);
    styleLabel(failure_, theme.text.bodySmall, theme.scheme.error);
    failure_->hide();
    column->addWidget(failure_);
    setContent(form, 420);
    const ToolkitLabels toolkit = toolkitLabelsFor(QLocale(texts.localeName()));
    cancel_ = addAction(toolkit.cancel, ThemedButton::Kind::text, [this] { finish(false); });
    send_ = addAction(texts.studyOralSend(), ThemedButton::Kind::filled, [this] { runDetached(sendReport()); });
    // Must follow both addAction() calls, as refresh() dereferences the two buttons. With no
    // reason chosen yet, Send starts disabled.
    refresh();
}

ContentReportDialog::~ContentReportDialog() = default;

// Derives the state of the controls from sending_, reason_ and failed_, so call it after changing
// any of them.
void ContentReportDialog::refresh()
{
    cancel_->setEnabled(!sending_);
    send_->setEnabled(!sending_ && reason_.has_value());
    comment_->setEnabled(!sending_);
    for (QRadioButton* button : reasons_)
        button->setEnabled(!sending_);
    failure_->setVisible(failed_);
}

void ContentReportDialog::finish(bool delivered)
{
    // Set before done(), which emits finished, so that handlers of that signal can already read
    // result().
    result_ = delivered;
    done(delivered ? kDelivered : kCancelled);
}

QCoro::Task<> ContentReportDialog::sendReport()
{
    if (!reason_ || sending_ || !sendFn_)
        co_return;
    // Set before the first suspension, so a second call during delivery returns at the guard
    // above.
    sending_ = true;
    failed_ = false;
    refresh();
    // Built before the wait and kept in the coroutine frame, so it stays valid for the sender even
    // if the dialog goes away.
    const ContentReport report{*reason_, content_, about_, comment_->toPlainText()};
    // The dialog can be destroyed while the send is awaited. After the wait no member may be
    // touched until this pointer has been checked, which is why an unexpected exception is only
    // stored in the catch block: reporter_ is a member too.
    QPointer<ContentReportDialog> open(this);
    bool delivered = false;
    std::exception_ptr unexpected;
    try {
        auto sending = sendFn_(report);
        co_await std::move(sending);
        delivered = true;
    } catch (const ContentReportException&) {
    } catch (...) {
        // Not a delivery failure the senders name: it is still told as one, and reported.
        unexpected = std::current_exception();
    }
    if (!open)
        co_return;
    if (delivered) {
        finish(true);
        co_return;
    }
    if (unexpected && reporter_)
        reporter_->reportError(unexpected, QString(), QStringLiteral("content_report"));
    // The reason and comment are left as they were, so the next send repeats them unless the
    // student edits them.
    sending_ = false;
    failed_ = true;
    refresh();
}

QCoro::Task<bool> showContentReportDialog(QWidget* screen, QString content, QString about, ContentReportSend send,
                                          std::shared_ptr<const ErrorReporter> reporter)
{
    auto* dialog =
        new ContentReportDialog(std::move(content), std::move(about), std::move(send), std::move(reporter), screen);
    auto asking = awaitDialog(dialog);
    const int code = co_await std::move(asking);
    // The code is all that is used after the wait; the dialog pointer is no longer valid.
    co_return code == kDelivered;
}

SharedContentReportDialog::SharedContentReportDialog(QWidget* parent)
    : CardDialog(parent)
{
    setObjectName(QStringLiteral("sharedContentReportDialog"));
    const AppLocalizations& texts = appTextsOf(parent);
    setTitle(texts.aiReportContent());
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // "Spam" reads the same in every language the app speaks.
    const std::pair<QString, QString> options[] = {{QStringLiteral("offensive"), texts.sharingReportOffensive()},
                                                   {QStringLiteral("harassment"), texts.sharingReportBullying()},
                                                   {QStringLiteral("spam"), QStringLiteral("Spam")},
                                                   {QStringLiteral("other"), texts.sharingReportOther()}};
    auto* group = new QButtonGroup(form);
    for (const auto& [code, label] : options) {
        auto* button = new QRadioButton(label, form);
        // Checks the button matching the preset reason_, so there is always a reason and Send
        // needs no enabling. It happens before the connect, so the handler does not run for it.
        button->setChecked(code == reason_);
        group->addButton(button);
        column->addWidget(button);
        reasons_.append({code, button});
        // `code` is captured by value because `options` ends with the constructor.
        connect(button, &QRadioButton::toggled, this, [this, code](bool on) {
            if (on)
                reason_ = code;
        });
    }
    auto* commentLabel = new QLabel(texts.sharingReportDetailsHint(), form);
    column->addWidget(commentLabel);
    comment_ = new QPlainTextEdit(form);
    comment_->setTabChangesFocus(true);
    comment_->setInputMethodHints(Qt::ImhNoAutoUppercase);
    comment_->setFixedHeight(comment_->fontMetrics().lineSpacing() * 3 + 16);
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = comment_->toPlainText();
        if (text.size() > kCommentLimit) {
            comment_->setPlainText(text.left(kCommentLimit));
            comment_->moveCursor(QTextCursor::End);
        }
    });
    commentLabel->setBuddy(comment_);
    column->addWidget(comment_);
    setContent(form, 420);
    const ToolkitLabels toolkit = toolkitLabelsFor(QLocale(texts.localeName()));
    addAction(toolkit.cancel, ThemedButton::Kind::text, QDialog::Rejected);
    send_ = addAction(texts.studyOralSend(), ThemedButton::Kind::filled, [this] {
        // Stored before done(), since askSharedContentReport copies the answer while finished is
        // being emitted.
        answer_ = std::make_pair(reason_, comment_->toPlainText().trimmed());
        done(QDialog::Accepted);
    });
}

// Returns null for a code that is not among the options.
QRadioButton* SharedContentReportDialog::reasonButton(const QString& code) const
{
    for (const auto& [each, button] : reasons_)
        if (each == code)
            return button;
    return nullptr;
}

QCoro::Task<std::optional<std::pair<QString, QString>>> askSharedContentReport(QWidget* context)
{
    auto* dialog = new SharedContentReportDialog(context ? context->window() : nullptr);
    // Shared by the handler and this coroutine, so the answer outlives the dialog. Slots run in
    // the order they were connected, so the connect has to come before awaitDialog().
    auto answer = std::make_shared<std::optional<std::pair<QString, QString>>>();
    // Read before awaitDialog's own handler deletes the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int) { *answer = dialog->answer(); });
    co_await awaitDialog(dialog);
    co_return *answer;
}

} // namespace brivane

namespace brivane {

ContentReportDialogFn contentReportDialogFor(ProviderContainer* scope)
{
    // Read once, here: the returned function holds the reporter and not the scope. A null scope
    // gives a null reporter, which sendReport() checks for.
    std::shared_ptr<const ErrorReporter> reporter = scope ? scope->read(errorReporterProvider) : nullptr;
    return [reporter](QWidget* screen, const QString& content, const QString& about,
                      const ContentReportSend& send) -> QCoro::Task<bool> {
        // The lambda is a plain function passing on the task. showContentReportDialog takes its
        // parameters by value, so the references and the captured reporter are copied into its
        // frame before the first suspension. With a co_await in the lambda itself, they would have
        // to outlive the wait.
        return showContentReportDialog(screen, content, about, send, reporter);
    };
}

} // namespace brivane
