/*
 * Builds the shared modal cards and turns the way each one closes into a value that a coroutine
 * returns. The name and folder cards store their answer before they call done(), and awaitAnswer
 * copies it when finished is emitted; cancelling leaves it empty. The yes-or-no question has no
 * stored answer and is read from the dialog's result code. Progress cards return nothing: their
 * owner feeds them steps, a fraction or a status while the work runs. Texts come from the
 * catalogue found through the parent, so a card without a parent uses built-in defaults.
 */
#include "app/ui/small_dialogs.h"

#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/color_swatch_picker.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/toolkit_labels.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <unicode/unum.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace brivane {

namespace {

QString cancelLabel(const AppLocalizations* texts)
{
    // Without a catalogue the label falls back to English, like the other fixed words of these
    // dialogs.
    return toolkitLabelsFor(QLocale(texts ? texts->localeName() : QStringLiteral("en"))).cancel;
}

QLineEdit* nameField(const QString& initial, const QString& hint)
{
    auto* field = new QLineEdit(initial);
    field->setObjectName(QStringLiteral("nameField"));
    if (!hint.isEmpty())
        field->setPlaceholderText(hint);
    return field;
}

// The field has the keyboard as soon as the dialog is up, its text selected for replacing.
void focusSoon(QLineEdit* field)
{
    // The zero timer runs once control is back in the event loop, after the show event has been
    // handled. The field is also the timer's context, so the call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, field, [field] {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
}

} // namespace

QWidget* dialogParent(QWidget* context)
{
    return context ? context->window() : nullptr;
}

QString cancelText(const AppLocalizations& texts)
{
    return cancelLabel(&texts);
}

int narrowedDialogWidth(const QWidget* parent, int preferred)
{
    // With 420 preferred, a parent 400 wide gives 336 and one 240 wide gives 200. The lower limit
    // is applied last, so with a parent even a preferred width under 200 is raised to it; without
    // one the preferred width is returned unchanged.
    return parent ? std::max(200, std::min(preferred, parent->width() - 64)) : preferred;
}

NameInputDialog::NameInputDialog(const QString& title, const QString& initial, const QString& hint, QWidget* parent)
    : NameInputDialog(title, initial, hint, 400, parent)
{
}

// An empty fieldLabel gives the same bare field as the constructor without a label.
NameInputDialog::NameInputDialog(const QString& title, const QString& initial, const QString& hint,
                                 const QString& fieldLabel, QWidget* parent)
    : NameInputDialog(title, initial, hint, 400, parent, fieldLabel)
{
}

NameInputDialog::NameInputDialog(const QString& title, const QString& initial, const QString& hint, int contentWidth,
                                 QWidget* parent, const QString& fieldLabel)
    : CardDialog(parent)
    , field_(nameField(initial, hint))
{
    setObjectName(QStringLiteral("nameInputDialog"));
    setTitle(title);
    if (fieldLabel.isEmpty()) {
        setContent(field_, contentWidth);
    } else {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* label = new QLabel(fieldLabel, box);
        label->setObjectName(QStringLiteral("nameFieldLabel"));
        // The buddy ties the label to the field, so a mnemonic in the label would move the focus
        // there.
        label->setBuddy(field_);
        column->addWidget(label);
        column->addWidget(field_);
        setContent(box, contentWidth);
    }
    const AppLocalizations* texts = parent ? findAppTexts(parent) : nullptr;
    addAction(cancelLabel(texts), ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("dialogCancel"));
    // Enter in the field presses this default button, so both close with the field's text.
    save_ = addAction(texts ? texts->save() : QStringLiteral("Save"), ThemedButton::Kind::filled, [this] {
        // The answer has to be stored before done(), which emits finished: awaitAnswer reads
        // answer() in that signal and would otherwise get nothing. Text is kept untrimmed, and an
        // empty field still counts as an answer.
        answer_ = field_->text();
        done(QDialog::Accepted);
    });
    save_->setObjectName(QStringLiteral("dialogSave"));
}

void NameInputDialog::showEvent(QShowEvent* event)
{
    CardDialog::showEvent(event);
    focusSoon(field_);
}

// The context must not be null here, unlike in the functions that go through dialogParent: its
// texts and its window are used at once.
QCoro::Task<bool> askQuestion(QWidget* context, QuestionTexts question)
{
    constexpr int kConfirm = 1;
    constexpr int kCancel = 2;
    const QLocale locale(appTextsOf(context).localeName());
    auto* dialog = new CardDialog(context->window());
    dialog->setObjectName(question.name + QStringLiteral("Dialog"));
    dialog->setTitle(question.title);
    auto* body = new QLabel(question.body);
    body->setWordWrap(true);
    // A QLabel guesses the format by default; plain text shows a body holding something like <b>
    // literally instead of as markup.
    body->setTextFormat(Qt::PlainText);
    dialog->setContent(body, 420);
    dialog->addAction(toolkitLabelsFor(locale).cancel, ThemedButton::Kind::text, kCancel)
        ->setObjectName(question.name + QStringLiteral("Cancel"));
    dialog->addAction(question.confirm, ThemedButton::Kind::filled, kConfirm)
        ->setObjectName(question.name + QStringLiteral("Confirm"));
    auto asking = awaitDialog(dialog);
    // Only kConfirm counts as yes. Every other result, be it kCancel or QDialog::Rejected, is a
    // no.
    co_return co_await std::move(asking) == kConfirm;
}

QCoro::Task<std::optional<QString>> promptForName(QWidget* context, QString initial, QString title, QString hint)
{
    // The hint is passed twice, as the placeholder and as the label above the field; an empty one
    // leaves out both.
    auto* dialog = new NamePromptDialog(title, initial, hint, hint, dialogParent(context));
    auto answering = awaitAnswer(dialog);
    const std::optional<QString> answer = co_await std::move(answering);
    if (!answer)
        co_return std::nullopt;
    // "  Notes " comes back as "Notes". A field of spaces gives nothing, so the caller cannot tell
    // a blank name from a cancelled prompt.
    const QString trimmed = answer->trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    co_return trimmed;
}

// The catalogue is looked up inside the initializer because the base constructor already needs the
// title.
RenameRecordingDialog::RenameRecordingDialog(const QString& currentTitle, QWidget* parent)
    : NameInputDialog(parent && findAppTexts(parent) ? findAppTexts(parent)->lectureRenameRecording()
                                                     : QStringLiteral("Rename recording"),
                      currentTitle, QString(), 420, parent)
{
    // Replaces the object name that the base constructor has just set.
    setObjectName(QStringLiteral("renameRecordingDialog"));
    field()->setInputMethodHints(Qt::ImhNoAutoUppercase);
}

QCoro::Task<std::optional<QString>> askRecordingTitle(QWidget* context, QString currentTitle)
{
    auto* dialog = new RenameRecordingDialog(currentTitle, dialogParent(context));
    auto answering = awaitAnswer(dialog);
    // Nothing is trimmed or rejected on the way: a cleared field arrives as an empty string,
    // distinct from the empty optional of a cancel. The caller has to handle both.
    co_return co_await std::move(answering);
}

// color_ starts at the draft's colour, or at the default when there is no draft or it has no
// colour, so an answer carries a valid choice even if the picker is never touched.
FolderDialog::FolderDialog(const QString& title, std::optional<FolderDraft> folder, QWidget* parent)
    : CardDialog(parent)
    , field_(nullptr)
    , picker_(nullptr)
    , confirm_(nullptr)
    , color_(folder && folder->color ? *folder->color : kDefaultFolderColor)
{
    setObjectName(QStringLiteral("folderDialog"));
    setTitle(title);
    const AppLocalizations* texts = parent ? findAppTexts(parent) : nullptr;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* label = new QLabel(texts ? texts->libraryName() : QStringLiteral("Name"));
    column->addWidget(label);
    column->addSpacing(4);
    field_ = nameField(folder ? folder->name : QString(), texts ? texts->libraryShortNameHint() : QString());
    column->addWidget(field_);
    column->addSpacing(16);
    auto* caption = new QLabel(texts ? texts->libraryColor() : QStringLiteral("Color"));
    column->addWidget(caption);
    column->addSpacing(8);
    // A stored colour that is none of the swatches marks none until one is picked.
    picker_ = new ColorSwatchPicker(color_);
    // The dialog keeps its own copy of the colour for submit() and moves the picker's mark to
    // match.
    connect(picker_, &ColorSwatchPicker::colorPicked, this, [this](QRgb color) {
        color_ = color;
        picker_->setSelectedColor(color);
    });
    column->addWidget(picker_);
    setContent(content, 360);
    const AppPalette& palette = appPaletteOf(parent);
    styleLabel(label, captionTextStyle(palette));
    styleLabel(caption, smallTextStyle(palette));

    addAction(cancelLabel(texts), ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("dialogCancel"));
    // Whether a draft was given decides the wording: Save for an existing folder, Create for a new
    // one.
    const QString confirm = texts ? (folder ? texts->save() : texts->create())
                                  : (folder ? QStringLiteral("Save") : QStringLiteral("Create"));
    confirm_ = addAction(confirm, ThemedButton::Kind::filled, [this] { submit(); });
    confirm_->setObjectName(QStringLiteral("dialogConfirm"));
}

// A blank name returns before answer_ or the dialog changes, so the user can go on typing.
// Otherwise the answer is set before done(), since awaitAnswer reads it while the dialog finishes.
void FolderDialog::submit()
{
    const QString name = field_->text().trimmed();
    if (name.isEmpty())
        return; // stays open
    answer_ = FolderAnswer{color_, name};
    done(QDialog::Accepted);
}

void FolderDialog::showEvent(QShowEvent* event)
{
    CardDialog::showEvent(event);
    focusSoon(field_);
}

QCoro::Task<std::optional<FolderAnswer>> askFolder(QWidget* context, QString title, std::optional<FolderDraft> folder)
{
    auto* dialog = new FolderDialog(title, std::move(folder), dialogParent(context));
    auto answering = awaitAnswer(dialog);
    co_return co_await std::move(answering);
}

// Formats through ICU, whose percent style multiplies by 100 and places the sign as the locale
// asks. If ICU cannot open the format or write the text, a plain form is used: 0.42 becomes "42%".
QString formatPercent(double fraction, const QString& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.toLatin1();
    // The unique_ptr closes the formatter on every return path.
    std::unique_ptr<UNumberFormat, void (*)(UNumberFormat*)> format(
        unum_open(UNUM_PERCENT, nullptr, 0, name.constData(), nullptr, &status), unum_close);
    if (U_FAILURE(status) || !format)
        return QString::number(std::lround(fraction * 100)) + QLatin1Char('%');
    UChar buffer[64];
    // A text longer than 64 units sets an overflow error, which leads to the plain form below
    // rather than to a cut-off string.
    const int32_t length = unum_formatDouble(format.get(), fraction, buffer, 64, nullptr, &status);
    if (U_FAILURE(status))
        return QString::number(std::lround(fraction * 100)) + QLatin1Char('%');
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), std::min(length, 64));
}

ProgressCardDialog::ProgressCardDialog(const QString& title, int preferredWidth, QWidget* parent)
    : CardDialog(parent)
    , explanation_(new QLabel)
    , bar_(new QProgressBar)
    , status_(new QLabel)
{
    // The user cannot dismiss the card; even Cancel only notifies the owner, who closes it.
    setDismissible(false);
    setTitle(title);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // A hidden explanation or status takes neither its place nor its gap.
    column->setSpacing(12);
    explanation_->setObjectName(QStringLiteral("progressExplanation"));
    explanation_->setWordWrap(true);
    explanation_->hide();
    column->addWidget(explanation_);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    column->addWidget(bar_);
    status_->setObjectName(QStringLiteral("progressStatus"));
    status_->setWordWrap(true);
    status_->hide();
    column->addWidget(status_);
    // The width is measured against the whole window, as the parent may be a small widget inside
    // it.
    setContent(content, narrowedDialogWidth(parent ? parent->window() : nullptr, preferredWidth));
    const AppPalette& palette = appPaletteOf(parent);
    styleLabel(explanation_, bodyTextStyle(palette, true));
    styleLabel(status_, smallTextStyle(palette));
    showBusy();
}

void ProgressCardDialog::setExplanation(const QString& text)
{
    explanation_->setText(text);
    explanation_->setVisible(!text.isEmpty());
}

// Pressing the button does not close the card. The flag is set and the button disabled before
// onCancel runs, so a second press, even one during the callback, does not call it again. An empty
// onCancel is allowed.
ThemedButton* ProgressCardDialog::addCancel(std::function<void()> onCancel)
{
    const AppLocalizations* texts = parentWidget() ? findAppTexts(parentWidget()) : nullptr;
    cancel_ = addAction(cancelLabel(texts), ThemedButton::Kind::text, [this, onCancel = std::move(onCancel)] {
        if (cancelRequested_)
            return;
        cancelRequested_ = true;
        cancel_->setEnabled(false);
        if (onCancel)
            onCancel();
    });
    cancel_->setObjectName(QStringLiteral("progressCancel"));
    return cancel_;
}

void ProgressCardDialog::showBusy()
{
    // An equal minimum and maximum of 0 is how QProgressBar is told to show its busy indicator.
    bar_->setRange(0, 0);
}

void ProgressCardDialog::setSteps(int done, int total)
{
    if (total <= 0) {
        showBusy();
        return;
    }
    // The range goes first because QProgressBar ignores a value outside its current range: going
    // from 5 steps to 10, a value of 8 would be lost. A done count beyond the total is held at the
    // total, so 7 of 5 shows a full bar.
    bar_->setRange(0, total);
    bar_->setValue(std::clamp(done, 0, total));
}

void ProgressCardDialog::setFraction(double fraction)
{
    // NaN and both infinities become 0 and so show the moving bar; a finite value above 1 shows a
    // full one.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (clamped <= 0) {
        showBusy();
        return;
    }
    // The bar counts integers, so the fraction is spread over 1000 steps: 0.4256 becomes 426. A
    // tiny fraction such as 0.0004 rounds to 0 and shows an empty bar, not the moving one.
    bar_->setRange(0, 1000);
    bar_->setValue(static_cast<int>(std::lround(clamped * 1000)));
}

void ProgressCardDialog::setStatus(const QString& text)
{
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

AudioImportProgressDialog::AudioImportProgressDialog(std::function<void()> cancelImport, QWidget* parent)
    : ProgressCardDialog(QString(), 420, parent)
{
    setObjectName(QStringLiteral("audioImportProgress"));
    const AppLocalizations* texts = parent ? findAppTexts(parent) : nullptr;
    // Kept so that each progress update can format its percentage without another catalogue
    // lookup. It has to be set before the setProgress(0) below.
    locale_ = texts ? texts->localeName() : QStringLiteral("en");
    setTitle(texts ? texts->lectureImportSavedRecording() : QString());
    setExplanation(texts ? texts->lectureImportExplanation() : QString());
    statusLabel()->setObjectName(QStringLiteral("importPercent"));
    // The names given here and to the status label replace the generic ones set by the base class.
    addCancel(std::move(cancelImport))->setObjectName(QStringLiteral("dialogCancel"));
    setProgress(0);
}

void AudioImportProgressDialog::setProgress(double fraction)
{
    // The percentage and the bar are both drawn from this one cleaned value. At 0 the text reads
    // as zero percent while the bar moves without a value.
    progress_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    setStatus(formatPercent(progress_, locale_));
    setFraction(progress_);
}

} // namespace brivane
