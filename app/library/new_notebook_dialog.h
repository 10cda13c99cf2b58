#pragma once

// The new-notebook dialog: a page over the whole window where the student types a title and
// chooses a cover (none, a photo or a preset) and the paper of the first page. It only collects
// the choice; the blank-notebook flow creates the notebook from it. Nothing is written before
// Create, and closing it gives nothing.
//
//   auto asking = runNewNotebookDialog(screen, pickPhoto);
//   std::optional<NewNotebookForm> form = co_await asking;

#include "app/core/temporary_directory.h"
#include "app/pages/import/import_ports.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;

namespace brivane {

class CoverPicker;
class PaperPicker;
class ThemedButton;

// One photo for a cover: a copy of the picked file, at most 1200 x 1200 pixels, as JPEG of
// quality 85, in the app's temporary folder (so the flow may delete it once stored, and the
// student's own file is never touched); none when the student cancels or the file cannot be
// read as an image.
QCoro::Task<std::optional<QString>> pickCoverPhoto(QWidget* screen, ImportPickers pickers,
                                                   TemporaryDirectory temporaryDirectory);

using CoverPhotoPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget* screen)>;

class NewNotebookDialog : public QDialog {
    Q_OBJECT
public:
    // Over `window`, whose theme and texts it takes.
    NewNotebookDialog(QWidget* window, CoverPhotoPicker pickPhoto);

    // Set once Create (or Enter in the title) closed the dialog.
    const std::optional<NewNotebookForm>& choice() const { return choice_; }

    QLineEdit* titleField() const { return title_; }
    CoverPicker* coverPicker() const { return covers_; }
    PaperPicker* paperPicker() const { return paper_; }
    ThemedButton* createButton() const { return create_; }
    QAbstractButton* closeButton() const { return close_; }

    // The state the page shows.
    const std::optional<QString>& cover() const { return cover_; }
    const std::optional<QString>& photoPath() const { return photoPath_; }
    PageBackground background() const { return background_; }

    void submit();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void choosePreset(std::optional<QString> name);
    void choosePhoto();
    void fitToWindow();

    CoverPhotoPicker pickPhoto_;
    QLineEdit* title_;
    CoverPicker* covers_;
    PaperPicker* paper_;
    ThemedButton* create_;
    QAbstractButton* close_;
    QWidget* list_;

    PageBackground background_ = PageBackground::ruled;
    std::optional<QString> cover_;
    std::optional<QString> photoPath_;
    std::optional<NewNotebookForm> choice_;
};

// Shows the dialog over the screen's window; none when it was closed without Create.
QCoro::Task<std::optional<NewNotebookForm>> runNewNotebookDialog(QWidget* screen, CoverPhotoPicker pickPhoto);

// The form the app installs in newNotebookFormProvider: the dialog, its photos through the
// import's photo picker.
NewNotebookFormRunner newNotebookDialogRunner(Ref& ref);

} // namespace brivane
