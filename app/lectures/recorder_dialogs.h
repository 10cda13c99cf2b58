#pragma once

// The recorder's dialogs: the consent notice before the first recording, the lecture start
// dialog (title and notebook) and the dialog that names the audio programs to install.

#include "app/lectures/recording_hooks.h"
#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;

namespace brivane {

class ProviderContainer;

inline constexpr char kAudioToolsCommand[] = "sudo apt install ffmpeg pulseaudio-utils";

// Cancel answers false, the confirm button true; closing it otherwise answers nothing.
class RecorderNoticeDialog : public CardDialog {
    Q_OBJECT
public:
    explicit RecorderNoticeDialog(QWidget* parent);
    std::optional<bool> answer() const { return answer_; }

private:
    std::optional<bool> answer_;
};
QCoro::Task<std::optional<bool>> askRecorderNotice(QWidget* context);

struct LectureStartChoice {
    std::optional<QString> notebookId;
    QString title;
    bool operator==(const LectureStartChoice&) const = default;
};

class LectureStartDialog : public CardDialog {
    Q_OBJECT
public:
    LectureStartDialog(ProviderContainer* scope, QString defaultTitle, std::optional<QString> initialNotebookId,
                       QWidget* parent);

    QLineEdit* titleField() const { return titleField_; }
    // Absent while there are no notebooks to offer.
    QComboBox* notebookField() const { return notebookField_; }
    void submit();
    const std::optional<LectureStartChoice>& answer() const { return answer_; }

private:
    void showChoices(const std::vector<NotebookChoice>& choices);

    QString defaultTitle_;
    std::optional<QString> notebookId_;
    QLineEdit* titleField_;
    QComboBox* notebookField_ = nullptr;
    QWidget* notebookRow_ = nullptr;
    std::optional<LectureStartChoice> answer_;
};
QCoro::Task<std::optional<LectureStartChoice>> askLectureStart(QWidget* context, ProviderContainer* scope,
                                                               QString defaultTitle,
                                                               std::optional<QString> initialNotebookId);

class AudioToolsMissingDialog : public CardDialog {
    Q_OBJECT
public:
    AudioToolsMissingDialog(ProviderContainer* scope, QWidget* parent);
};
QCoro::Task<> showAudioToolsMissing(QWidget* context, ProviderContainer* scope);

} // namespace brivane
