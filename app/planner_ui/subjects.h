#pragma once

// Subjects on screen: the drop-down every editor picks a subject with (and creates one from on
// the spot), the dialog that names, colours and ties a subject to a notebook folder, the sheet
// that lists them all, and the flows that write through the planner repository.

#include "app/planner/planner_model.h"
#include "app/planner_ui/planner_values.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "platform/widgets/card_dialog.h"

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;

namespace brivane {

class ColorSwatchPicker;
class ProviderContainer;

inline const QString kNewSubjectValue = QStringLiteral("__new__");

// "None", the subjects in list order, "New subject…". The shown value is the given one only
// while the list holds it.
class SubjectPicker : public QWidget {
    Q_OBJECT
public:
    SubjectPicker(ProviderContainer* scope, std::optional<QString> value, QWidget* parent = nullptr);
    void setValue(std::optional<QString> value);
    std::optional<QString> value() const { return value_; }
    // "subject-<counter>-<shown value or null>".
    QString fieldKey() const;
    int rebuildCounter() const { return counter_; }
    QComboBox* combo() const { return combo_; }
    std::function<void(std::optional<QString>)> onChanged;

private:
    void rebuild();
    void chooseIndex(int index);

    ProviderContainer* scope_;
    std::optional<QString> value_;
    std::vector<Subject> subjects_;
    QComboBox* combo_ = nullptr;
    int counter_ = 0;
};

struct SubjectDraft {
    quint32 colorArgb = kDefaultSubjectColor;
    std::optional<QString> folderId;
    QString name; // trimmed, never empty
};

class SubjectEditorDialog : public CardDialog {
    Q_OBJECT
public:
    SubjectEditorDialog(std::optional<Subject> subject, std::vector<FolderOption> folders, QWidget* parent);
    QLineEdit* nameField() const { return name_; }
    ColorSwatchPicker* colors() const { return colors_; }
    // None without notebook folders.
    QComboBox* folderField() const { return folder_; }
    ThemedButton* confirmButton() const { return confirm_; }
    quint32 currentColor() const { return color_; }
    std::optional<QString> currentFolder() const { return folderId_; }
    const std::optional<SubjectDraft>& answer() const { return answer_; }
    // A new subject's colour while the student has picked none (no swatch, no folder's colour);
    // askSubject offers the first palette colour no subject has yet, again as the list changes.
    void offerColor(quint32 color);

private:
    void confirm();
    void chooseFolder(int index);
    void takeColor(quint32 color);

    bool isNew_;
    std::vector<FolderOption> folders_;
    QLineEdit* name_;
    ColorSwatchPicker* colors_;
    QComboBox* folder_ = nullptr;
    ThemedButton* confirm_ = nullptr;
    quint32 color_;
    bool colorChosen_ = false;
    std::optional<QString> folderId_;
    std::optional<SubjectDraft> answer_;
};

QCoro::Task<std::optional<SubjectDraft>> askSubject(QWidget* context, ProviderContainer* scope,
                                                    std::optional<Subject> subject);
// The new subject, or none when cancelled.
QCoro::Task<std::optional<Subject>> createSubjectWithDialog(QWidget* context, ProviderContainer* scope);
QCoro::Task<> editSubjectWithDialog(QWidget* context, ProviderContainer* scope, Subject subject);
QCoro::Task<> confirmAndDeleteSubject(QWidget* context, ProviderContainer* scope, Subject subject);

// Every subject with its colour and folder; rows edit, their bin deletes.
class SubjectsSheet : public QWidget {
    Q_OBJECT
public:
    SubjectsSheet(ProviderContainer* scope, QWidget* parent = nullptr);

private:
    void rebuild();

    ProviderContainer* scope_;
    QWidget* list_;
};
// Opens the sheet over the window and completes when it closes.
QCoro::Task<> showSubjectsSheet(QWidget* context, ProviderContainer* scope);

} // namespace brivane
