#pragma once

// The small modal dialogs that several areas share: a one-line name prompt, the rename of a
// recording, the name and colour of a folder, and the progress of an audio import. Each is a
// card dialog over the window; the ask functions open one without blocking and answer what it
// closed with (nothing when it was cancelled or closed otherwise).
//
//   const std::optional<QString> name = co_await promptForName(screen, doc.title, texts.rename());

#include "platform/widgets/await_dialog.h"
#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>
#include <QRgb>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace brivane {

class AppLocalizations;
class ColorSwatchPicker;

// The window a dialog opened from `context` belongs to; none for no context.
QWidget* dialogParent(QWidget* context);
// The toolkit's "Cancel" in the catalogue's language.
QString cancelText(const AppLocalizations& texts);
// The preferred width, narrowed to leave a margin in a small window (200 at the least).
int narrowedDialogWidth(const QWidget* parent, int preferred);

// Opens a dialog that keeps its answer in answer() without blocking and, once it has finished,
// gives that answer. A dialog destroyed while open (its window closed) gives an empty answer.
template <class Dialog>
QCoro::Task<std::decay_t<decltype(std::declval<const Dialog&>().answer())>> awaitAnswer(Dialog* dialog)
{
    using Answer = std::decay_t<decltype(std::declval<const Dialog&>().answer())>;
    auto answer = std::make_shared<Answer>();
    // Connected before awaitDialog's own handler, which deletes the dialog afterwards.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int) { *answer = dialog->answer(); });
    co_await awaitDialog(dialog);
    co_return *answer;
}

// One line of text: cancel closes with nothing, save (or Enter) with the field's text as typed.
class NameInputDialog : public CardDialog {
    Q_OBJECT
public:
    // The hint is shown only when it is not empty.
    NameInputDialog(const QString& title, const QString& initial, const QString& hint, QWidget* parent);
    // The same with a label above the field, so that the field keeps saying what it holds
    // once text fills it.
    NameInputDialog(const QString& title, const QString& initial, const QString& hint, const QString& fieldLabel,
                    QWidget* parent);

    QLineEdit* field() const { return field_; }
    ThemedButton* saveButton() const { return save_; }
    const std::optional<QString>& answer() const { return answer_; }

protected:
    NameInputDialog(const QString& title, const QString& initial, const QString& hint, int contentWidth,
                    QWidget* parent, const QString& fieldLabel = QString());
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* field_;
    ThemedButton* save_ = nullptr;
    std::optional<QString> answer_;
};

// A yes-or-no question on a card: the title, a plain-text body, cancel and a filled confirm
// button. The dialog and its buttons are named `name` + "Dialog", "Cancel" and "Confirm".
struct QuestionTexts {
    QString name;
    QString title;
    QString body;
    QString confirm;
};
// True when confirmed; false when cancelled or closed otherwise.
QCoro::Task<bool> askQuestion(QWidget* context, QuestionTexts question);

// The prompt that asks for one line of text under a title, its field labelled when a label is given.
using NamePromptDialog = NameInputDialog;

// The trimmed text, or nothing when cancelled or blank; `hint` also labels the field.
QCoro::Task<std::optional<QString>> promptForName(QWidget* context, QString initial, QString title,
                                                  QString hint = QString());

// The rename of a recording: its current title, no automatic capitals, no hint.
class RenameRecordingDialog : public NameInputDialog {
    Q_OBJECT
public:
    RenameRecordingDialog(const QString& currentTitle, QWidget* parent);
};

// The field's text as typed (the lecture screens apply it), or nothing when cancelled.
QCoro::Task<std::optional<QString>> askRecordingTitle(QWidget* context, QString currentTitle);

struct FolderDraft {
    QString name;
    std::optional<QRgb> color; // none: the default colour
};
struct FolderAnswer {
    QRgb color;
    QString name; // trimmed, never empty
    bool operator==(const FolderAnswer&) const = default;
};

// A new folder (no draft) or one being edited: the name field, then the colour to pick. Submit
// (the filled button or Enter) closes only with a name that is not blank.
class FolderDialog : public CardDialog {
    Q_OBJECT
public:
    FolderDialog(const QString& title, std::optional<FolderDraft> folder, QWidget* parent);

    QLineEdit* field() const { return field_; }
    ColorSwatchPicker* picker() const { return picker_; }
    ThemedButton* confirmButton() const { return confirm_; }
    QRgb currentColor() const { return color_; }
    const std::optional<FolderAnswer>& answer() const { return answer_; }
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* field_;
    ColorSwatchPicker* picker_;
    ThemedButton* confirm_;
    QRgb color_;
    std::optional<FolderAnswer> answer_;
};

QCoro::Task<std::optional<FolderAnswer>> askFolder(QWidget* context, QString title, std::optional<FolderDraft> folder);

// The progress card of a long step, which only its opener closes: a title, an optional
// explanation, a thin bar that moves without a value until steps or a fraction are given, a
// status line under it and, for a step that can stop, a Cancel that asks once: it disables
// itself and calls the owner. Every flow's progress is one of these.
class ProgressCardDialog : public CardDialog {
    Q_OBJECT
public:
    // The width is narrowed in a small window (narrowedDialogWidth).
    ProgressCardDialog(const QString& title, int preferredWidth, QWidget* parent);

    // Text above the bar; none while empty.
    void setExplanation(const QString& text);
    // Adds "Cancel" in the window's language.
    ThemedButton* addCancel(std::function<void()> onCancel);
    // The bar moves without a value.
    void showBusy();
    // done of total steps; a total of 0 or less shows the moving bar.
    void setSteps(int done, int total);
    // A fraction from 0 to 1 (others are clamped); 0 shows the moving bar.
    void setFraction(double fraction);
    void setStatus(const QString& text);

    bool cancelRequested() const { return cancelRequested_; }
    QProgressBar* bar() const { return bar_; }
    QLabel* explanationLabel() const { return explanation_; }
    QLabel* statusLabel() const { return status_; }
    ThemedButton* cancelButton() const { return cancel_; }

private:
    QLabel* explanation_;
    QProgressBar* bar_;
    QLabel* status_;
    ThemedButton* cancel_ = nullptr;
    bool cancelRequested_ = false;
};

// Shown while an audio file is converted, with the share done as a percentage.
class AudioImportProgressDialog : public ProgressCardDialog {
    Q_OBJECT
public:
    AudioImportProgressDialog(std::function<void()> cancelImport, QWidget* parent);

    // A fraction from 0 to 1; 0 shows a moving bar without a value.
    void setProgress(double fraction);
    double progress() const { return progress_; }
    bool isCancelling() const { return cancelRequested(); }
    QLabel* percentLabel() const { return statusLabel(); }

private:
    double progress_ = 0;
    QString locale_;
};

// The fraction as a percentage in the language's percent format ("42%", "42 %").
QString formatPercent(double fraction, const QString& locale);

} // namespace brivane
