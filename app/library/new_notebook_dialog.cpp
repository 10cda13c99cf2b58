/*
 * Collects a new notebook's title, cover and paper in a modal page laid over the whole window, and
 * returns them as a form. The cover and paper pickers report into the dialog's own state;
 * submitting packs that state with the typed title, and a coroutine hands the result on once the
 * dialog has finished. A cover photo takes a longer way: it is picked, copied as a JPEG on a
 * worker thread, and shown only if the dialog is still open by then.
 */
#include "app/library/new_notebook_dialog.h"

#include "app/l10n/app_texts_scope.h"
#include "app/library/cover_picker.h"
#include "app/library/paper_picker.h"
#include "app/notebook/image_decoding.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace brivane {

namespace {

constexpr int kCoverPhotoSide = 1200;
constexpr int kCoverPhotoQuality = 85;
constexpr int kListSpacing = 24;
constexpr int kAppBarHeight = 64;
constexpr char32_t kMaterialClose = icons::material::close;

// Decodes, downsizes and writes the copy; none when the file is no readable image. Runs on a
// worker: it touches nothing but its arguments.
std::optional<QString> writeCoverCopy(const QString& source, const QString& folder)
{
    std::optional<QImage> photo = decodeImageFile(source, longestSideRule(kCoverPhotoSide));
    if (!photo)
        return std::nullopt;
    // JPEG has no alpha: transparent parts go white, as they look on a cover.
    QImage opaque(photo->size(), QImage::Format_RGB32);
    // A new QImage starts with undefined pixels, so the fill has to come before the photo is drawn
    // over it.
    opaque.fill(Qt::white);
    {
        // The block ends the painter before the image is handed to the writer; painting on it must
        // be finished by then.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, *photo);
    }
    // mkpath also succeeds when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Cannot create the temporary folder");
    // A fresh UUID for each copy keeps a second pick from overwriting the file that the dialog may
    // still be showing.
    const QString target = QDir(folder).filePath(
        QStringLiteral("cover-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
    QImageWriter writer(target, "jpeg");
    writer.setQuality(kCoverPhotoQuality);
    if (!writer.write(opaque)) {
        // A failed write may leave part of a file behind; it is removed before the error is
        // reported.
        QFile::remove(target);
        throw std::runtime_error("Cannot write the cover photo: " + writer.errorString().toStdString());
    }
    return target;
}

} // namespace

// Gives none in three cases: no photo picker is set, the student cancels, or the file does not
// decode. A folder or file that cannot be written is an exception instead. The screen is used only
// to start the picker, so it may go away while the copy is being made.
QCoro::Task<std::optional<QString>> pickCoverPhoto(QWidget* screen, ImportPickers pickers,
                                                   TemporaryDirectory temporaryDirectory)
{
    if (!pickers.pickPhoto)
        co_return std::nullopt;
    auto picking = pickers.pickPhoto(screen);
    const std::optional<PickedFile> picked = co_await picking;
    if (!picked)
        co_return std::nullopt;
    // Asked for here, before the worker starts; the worker then receives two strings of its own
    // and shares nothing with this coroutine.
    const QString folder = temporaryDirectory();
    QFuture<std::optional<QString>> writing =
        QtConcurrent::run([source = picked->path, folder] { return writeCoverCopy(source, folder); });
    co_return co_await writing;
}

// Builds the page from top to bottom: the bar with close and create, then a scrolling column with
// title, cover and paper. The theme is installed first because the labels below are styled from
// the one found on the dialog itself. Signals are connected last, when the widgets they join
// exist.
NewNotebookDialog::NewNotebookDialog(QWidget* window, CoverPhotoPicker pickPhoto)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint)
    , pickPhoto_(std::move(pickPhoto))
{
    setObjectName(QStringLiteral("newNotebookDialog"));
    setModal(true);
    // A window of its own takes neither the palette nor the style sheet of the one below.
    if (const AppTheme* theme = appThemeOf(window))
        installAppTheme(this, *theme);
    const AppLocalizations& texts = appTextsOf(window);
    const AppTheme& theme = appThemeOrLight(this);
    setWindowTitle(texts.libraryNewNotebook());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("newNotebookBar"));
    bar->setFixedHeight(kAppBarHeight);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    barRow->setSpacing(8);
    QToolButton* close =
        appBarButton(glyphText(kMaterialClose), toolkitLabelsFor(QLocale(texts.localeName())).cancel, bar);
    close->setObjectName(QStringLiteral("newNotebookClose"));
    close_ = close;
    barRow->addWidget(close);
    auto* heading = new QLabel(texts.libraryNewNotebook());
    heading->setTextFormat(Qt::PlainText);
    styleLabel(heading, theme.appBarTitle, theme.scheme.onSurface);
    barRow->addWidget(heading, 1);
    create_ = new ThemedButton(texts.create(), ThemedButton::Kind::filled);
    create_->setObjectName(QStringLiteral("newNotebookCreate"));
    create_->setDefault(true);
    barRow->addWidget(create_);
    outer->addWidget(bar);

    // Inside the dialog from the start, so that what the list builds finds the dialog's theme.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(this);
    list_->setObjectName(QStringLiteral("newNotebookList"));
    // Holds the focus when the dialog opens, so that the title field is not focused.
    list_->setFocusPolicy(Qt::StrongFocus);
    setSeeThroughScrollContent(scroll, list_);
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(kListSpacing, kListSpacing, kListSpacing, kListSpacing);
    column->setSpacing(0);

    auto* nameLabel = new QLabel(texts.libraryName());
    nameLabel->setTextFormat(Qt::PlainText);
    styleLabel(nameLabel, theme.text.bodySmall, theme.scheme.onSurfaceVariant);
    column->addWidget(nameLabel);
    column->addSpacing(4);
    title_ = new QLineEdit;
    title_->setObjectName(QStringLiteral("newNotebookTitle"));
    title_->setPlaceholderText(texts.libraryNotebookNameHint());
    title_->setAccessibleName(texts.libraryName());
    // Limits the text as typed; submit trims it afterwards, so the stored title can only be
    // shorter.
    title_->setMaxLength(200);
    column->addWidget(title_);

    column->addSpacing(kListSpacing);
    auto* coverHeading = new QLabel(texts.libraryCover());
    coverHeading->setTextFormat(Qt::PlainText);
    styleLabel(coverHeading, theme.text.titleMedium, theme.scheme.onSurface);
    column->addWidget(coverHeading);
    column->addSpacing(8);
    covers_ = new CoverPicker(texts, list_);
    // The picker does not own the selection: it reports the choice, and the dialog stores it and
    // sets it back through setSelection.
    covers_->onPreset = [this](std::optional<QString> name) { choosePreset(std::move(name)); };
    covers_->onPhoto = [this] { choosePhoto(); };
    column->addWidget(covers_);

    column->addSpacing(kListSpacing);
    // background_ already holds its default from the class, ruled, so the paper picker opens with
    // a valid selection and an untouched dialog still submits one.
    paper_ = new PaperPicker(background_, texts, list_);
    paper_->onChanged = [this](PageBackground background) {
        background_ = background;
        paper_->setSelected(background);
    };
    column->addWidget(paper_);
    column->addStretch(1);
    scroll->setWidget(list_);
    outer->addWidget(scroll, 1);

    // Rejecting leaves choice_ empty, which is how the caller tells closing from creating.
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(create_, &QAbstractButton::clicked, this, &NewNotebookDialog::submit);
    // Enter in the title creates, even with the title empty.
    connect(title_, &QLineEdit::returnPressed, this, &NewNotebookDialog::submit);
}

// Choosing a preset, or none when the name is empty, also drops a photo taken earlier; otherwise
// submit would still prefer the photo.
void NewNotebookDialog::choosePreset(std::optional<QString> name)
{
    cover_ = std::move(name);
    photoPath_.reset();
    covers_->setSelection(cover_, photoPath_);
}

void NewNotebookDialog::choosePhoto()
{
    if (!pickPhoto_)
        return;
    QPointer<NewNotebookDialog> self(this);
    // The lambda captures nothing because the coroutine outlives it: choosePhoto returns while the
    // picker is still open. What is needed after the wait travels as parameters, which the
    // coroutine keeps. The QPointer turns null if the dialog is destroyed meanwhile.
    const auto pick = [](QPointer<NewNotebookDialog> dialog, CoverPhotoPicker picker) -> QCoro::Task<> {
        auto picking = picker(dialog);
        const std::optional<QString> path = co_await picking;
        // A photo that arrives after the dialog closed is dropped.
        if (!path || !dialog || dialog->choice_ || !dialog->isVisible())
            co_return;
        // The cover stays as it was; the photo takes its place while one is set.
        dialog->photoPath_ = *path;
        dialog->covers_->setSelection(dialog->cover_, dialog->photoPath_);
    };
    // Nothing awaits this task, so its failure ends here as a warning and the dialog keeps the
    // cover it had.
    runDetached(pick(self, pickPhoto_), [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            qWarning("Cover photo not taken: %s", failure.what());
        } catch (...) {
        }
    });
}

void NewNotebookDialog::submit()
{
    // Enter in the title can arrive twice, through returnPressed and through the default button;
    // the second call must not build another form.
    if (choice_)
        return;
    // A title of only spaces counts as empty and becomes the localized "untitled" text.
    QString title = title_->text().trimmed();
    if (title.isEmpty())
        title = appTextsOf(this).libraryUntitled();
    NewNotebookForm form;
    form.pageTemplate = background_;
    form.coverImagePath = photoPath_;
    // The form carries a photo or a preset, not both. With a preset chosen first and a photo added
    // later, cover_ is still set here but is left out.
    form.cover = photoPath_ ? std::nullopt : cover_;
    form.title = title;
    // Has to be stored before accept, which emits finished; runNewNotebookDialog reads the choice
    // in that signal.
    choice_ = std::move(form);
    accept();
}

void NewNotebookDialog::fitToWindow()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner)
        return;
    // Maps the owner's client area to the screen, because a dialog is a window with global
    // coordinates. An owner whose content starts at (100, 130) and measures 800 x 600 gives
    // exactly that rectangle.
    setGeometry(QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()));
}

void NewNotebookDialog::showEvent(QShowEvent* event)
{
    // Placed before the base class handles the event, on every show, so the page follows a window
    // that was moved or resized since it was built.
    fitToWindow();
    QDialog::showEvent(event);
    list_->setFocus(Qt::OtherFocusReason);
}

void NewNotebookDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), appThemeOrLight(this).scheme.surface);
}

QCoro::Task<std::optional<NewNotebookForm>> runNewNotebookDialog(QWidget* screen, CoverPhotoPicker pickPhoto)
{
    auto* dialog = new NewNotebookDialog(screen->window(), std::move(pickPhoto));
    auto result = std::make_shared<std::optional<NewNotebookForm>>();
    // The choice is copied into shared storage while the dialog surely exists, so nothing after
    // the wait touches the dialog. The connection is made before the dialog is awaited and cannot
    // miss the signal.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, result](int) { *result = dialog->choice(); });
    auto asking = awaitDialog(dialog);
    co_await asking;
    co_return *result;
}

NewNotebookFormRunner newNotebookDialogRunner(Ref& ref)
{
    const ImportPickers pickers = ref.watch(importPickersProvider);
    const TemporaryDirectory temporary = ref.watch(temporaryDirectoryProvider);
    // Holds copies of both provider values, so the returned runner works without the ref after
    // this function has returned.
    CoverPhotoPicker pickPhoto = [pickers, temporary](QWidget* screen) {
        return pickCoverPhoto(screen, pickers, temporary);
    };
    return [pickPhoto](QWidget* screen) { return runNewNotebookDialog(screen, pickPhoto); };
}

} // namespace brivane
