/*
 * Builds the recorder's dialogs and the coroutines that show them and wait for their outcome. Each
 * ask function creates its dialog on the heap under dialogParent(context) and hands it to a
 * waiting helper. Where there is an answer, the buttons store it in answer_ before they close the
 * dialog, so an empty answer means the user left without deciding. The start dialog also listens
 * to the notebook list while it is open, so its notebook row can appear or change after the dialog
 * is on screen.
 */
#include "app/lectures/recorder_dialogs.h"

#include "app/base/app_state.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/await_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace brivane {

// Shows the consent text with two buttons that both record a decision. Cancel stores false instead
// of leaving the answer empty, so a caller can tell a refusal from a dialog that was merely
// closed.
RecorderNoticeDialog::RecorderNoticeDialog(QWidget* parent)
    : CardDialog(parent)
{
    const AppLocalizations& t = appTextsOrEnglish(parent);
    setObjectName(QStringLiteral("recorderNoticeDialog"));
    setTitle(t.lectureBeforeYouRecord());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(glyphText(icons::material::mic));
    icon->setObjectName(QStringLiteral("noticeIcon"));
    QFont iconFace(fonts::materialIcons);
    iconFace.setPixelSize(28);
    icon->setFont(iconFace);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(wrappedLabel(t.lectureRecordingConsent()));
    setContent(content, narrowedDialogWidth(parent, 400));
    addAction(cancelText(t), ThemedButton::Kind::text, [this] {
        // The answer is set before done(), because done() emits the dialog's finished signals and
        // whoever waits on them may read the answer at once.
        answer_ = false;
        done(QDialog::Rejected);
    })->setObjectName(QStringLiteral("noticeCancel"));
    addAction(t.gotIt(), ThemedButton::Kind::filled, [this] {
        answer_ = true;
        done(QDialog::Accepted);
    })->setObjectName(QStringLiteral("noticeConfirm"));
}

QCoro::Task<std::optional<bool>> askRecorderNotice(QWidget* context)
{
    auto* dialog = new RecorderNoticeDialog(dialogParent(context));
    co_return co_await awaitAnswer(dialog);
}

// The title field is built from defaultTitle_, not from the parameter, which has been moved from
// by then. This relies on defaultTitle_ being declared before titleField_ in the class, since
// members are initialized in declaration order.
LectureStartDialog::LectureStartDialog(ProviderContainer* scope, QString defaultTitle,
                                       std::optional<QString> initialNotebookId, QWidget* parent)
    : CardDialog(parent)
    , defaultTitle_(std::move(defaultTitle))
    , notebookId_(std::move(initialNotebookId))
    , titleField_(new QLineEdit(defaultTitle_))
{
    const AppLocalizations& t = appTextsOrEnglish(parent);
    setObjectName(QStringLiteral("lectureStartDialog"));
    setTitle(t.lectureNewRecording());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleLabel = new QLabel(t.lectureTitleLabel());
    column->addWidget(titleLabel);
    column->addSpacing(4);
    titleField_->setObjectName(QStringLiteral("lectureTitleField"));
    column->addWidget(titleField_);
    // Return in the field takes the same path as the start button, so both trim the title and fall
    // back to the default.
    connect(titleField_, &QLineEdit::returnPressed, this, &LectureStartDialog::submit);

    notebookRow_ = new QWidget;
    auto* notebookColumn = new QVBoxLayout(notebookRow_);
    notebookColumn->setContentsMargins(0, 16, 0, 0);
    notebookColumn->setSpacing(4);
    notebookColumn->addWidget(new QLabel(t.lectureLinkToNotebook()));
    notebookField_ = new QComboBox;
    notebookField_->setObjectName(QStringLiteral("lectureNotebookField"));
    notebookColumn->addWidget(notebookField_);
    // Hidden until showChoices() receives at least one notebook; without a scope nothing calls it,
    // so the row stays hidden and the initial notebook id is kept as given.
    notebookRow_->hide();
    column->addWidget(notebookRow_);
    // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex().
    // Refilling the list in showChoices() therefore does not overwrite notebookId_ through this
    // handler.
    connect(notebookField_, &QComboBox::activated, this, [this](int index) {
        // The "no notebook" entry is added without data, so its QVariant is invalid and the choice
        // becomes nullopt. The other entries carry the notebook's id.
        const QVariant id = notebookField_->itemData(index);
        notebookId_ = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
    });
    setContent(content, narrowedDialogWidth(parent, 420));

    // Cancel closes with Rejected and leaves answer_ empty, which the start flow takes as "do not
    // record".
    addAction(cancelText(t), ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("lectureStartCancel"));
    // The button calls submit() instead of closing with a plain Accepted, because the answer has
    // to be filled in first.
    ThemedButton* start = addAction(t.lectureStartRecording(), ThemedButton::Kind::filled, [this] { submit(); });
    start->setObjectName(QStringLiteral("lectureStartConfirm"));
    start->setIconGlyph(glyphText(icons::mic));

    // The subscription is tied to the dialog's lifetime, since its callback uses the dialog's
    // widgets through this.
    if (scope)
        keepWhileAlive(this,
                       scope->listen(
                           notebookChoicesProvider,
                           [this](const auto&, const AsyncValue<std::vector<NotebookChoice>>& next) {
                               showChoices(next.valueOr({}));
                           },
                           true));
    // Focus waits for the next turn of the event loop, when construction is over. The field is the
    // timer's context object, so nothing runs if it is destroyed first. With the whole default
    // title selected, typing replaces it.
    QTimer::singleShot(0, titleField_, [field = titleField_] {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
}

// Rebuilds the list from nothing on each update and keeps the chosen notebook by its id, not by
// its row, because rows can shift between updates.
void LectureStartDialog::showChoices(const std::vector<NotebookChoice>& choices)
{
    const AppLocalizations& t = appTextsOrEnglish(parentWidget());
    notebookField_->clear();
    notebookField_->addItem(t.lectureNoNotebook());
    for (const NotebookChoice& choice : choices)
        notebookField_->addItem(choice.title, choice.id);
    // Index 0 is the "no notebook" entry. With notebooks A and B and B chosen, findData() gives 2;
    // if B is no longer listed it gives -1, which selects entry 0 and clears the id below, so the
    // answer matches what the box shows.
    const int selected = notebookId_ ? notebookField_->findData(*notebookId_) : 0;
    notebookField_->setCurrentIndex(std::max(selected, 0));
    if (selected < 0)
        notebookId_.reset();
    notebookRow_->setVisible(!choices.empty());
    // With no notebooks the row is hidden, so a link kept here would be one the user can neither
    // see nor remove.
    if (choices.empty())
        notebookId_.reset();
}

// A title of blanks only counts as empty: "  " gives the default title, while " Algebra " gives
// "Algebra". The resulting title is empty only if the default is.
void LectureStartDialog::submit()
{
    const QString typed = titleField_->text().trimmed();
    answer_ = LectureStartChoice{notebookId_, typed.isEmpty() ? defaultTitle_ : typed};
    done(QDialog::Accepted);
}

QCoro::Task<std::optional<LectureStartChoice>> askLectureStart(QWidget* context, ProviderContainer* scope,
                                                               QString defaultTitle,
                                                               std::optional<QString> initialNotebookId)
{
    auto* dialog =
        new LectureStartDialog(scope, std::move(defaultTitle), std::move(initialNotebookId), dialogParent(context));
    co_return co_await awaitAnswer(dialog);
}

// Shows the install command in a box of its own, with a button that copies it and one that closes
// the dialog.
AudioToolsMissingDialog::AudioToolsMissingDialog(ProviderContainer* scope, QWidget* parent)
    : CardDialog(parent)
{
    const AppLocalizations& t = appTextsOrEnglish(parent);
    setObjectName(QStringLiteral("audioToolsMissingDialog"));
    setTitle(t.lectureAudioToolsMissing());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(wrappedLabel(t.lectureAudioToolsMissingText()));
    column->addSpacing(16);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("commandBox"));
    const AppTheme& theme = appThemeOrLight(parent);
    // The selector names the object because QLabel is itself a QFrame: a bare QFrame rule would
    // also give the command label inside its own background and rounded corners. HexArgb keeps the
    // colour's alpha.
    box->setStyleSheet(QStringLiteral("QFrame#commandBox { background: %1; border-radius: 8px; }")
                           .arg(theme.scheme.surfaceContainerHighest.name(QColor::HexArgb)));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    auto* command = new QLabel(QString::fromLatin1(kAudioToolsCommand));
    command->setWordWrap(true);
    command->setObjectName(QStringLiteral("audioToolsCommand"));
    // Lets the user select the command, or a part of it, by hand as well as through the copy
    // button.
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono(fonts::jetBrainsMono);
    mono.setPixelSize(13);
    command->setFont(mono);
    boxLayout->addWidget(command);
    column->addWidget(box);
    column->addSpacing(8);
    column->addWidget(wrappedLabel(t.lectureAudioToolsOtherDistros()));
    setContent(content, narrowedDialogWidth(parent, 440));

    // This action does not call done(), so the dialog stays open after copying and the command can
    // still be read while it is being typed or pasted.
    addAction(t.lectureCopyCommand(), ThemedButton::Kind::text, [this, scope] {
        QApplication::clipboard()->setText(QString::fromLatin1(kAudioToolsCommand));
        showAppMessage(scope, this, appTextsOrEnglish(parentWidget()).lectureCommandCopied());
    })->setObjectName(QStringLiteral("audioToolsCopy"));
    addAction(t.close(), ThemedButton::Kind::filled, QDialog::Accepted)
        ->setObjectName(QStringLiteral("audioToolsClose"));
}

// There is no answer to hand back; the task simply finishes once the dialog has been dealt with.
QCoro::Task<> showAudioToolsMissing(QWidget* context, ProviderContainer* scope)
{
    auto* dialog = new AudioToolsMissingDialog(scope, dialogParent(context));
    co_await awaitDialog(dialog);
}

} // namespace brivane
