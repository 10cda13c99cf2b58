#pragma once

// Asking before the speech model downloads, and managing it: the Wi-Fi question and the
// download confirmation, the two flows that run them (the banner's and the update card's), the
// banner that follows the model's state, and the settings section with the online switch, the
// update card, the paused card and the deletion confirmation.
//
// The model is hundreds of megabytes, so nothing downloads without the student's yes; off Wi-Fi
// the student may ask the queue to wait for Wi-Fi instead.

#include "app/lectures/transcription_queue.h"
#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace brivane {

class ProviderContainer;

// Bytes as whole megabytes (10^6, halves away from zero): "512 MB".
QString formatMegabytes(qint64 bytes);

enum class NetworkChoice { wifi, now };

// Off Wi-Fi: cancel (nothing), download now, or the filled wait-for-Wi-Fi.
class SpeechModelWifiDialog : public CardDialog {
    Q_OBJECT
public:
    SpeechModelWifiDialog(const QString& sizeText, QWidget* parent);
    std::optional<NetworkChoice> answer() const { return answer_; }

private:
    std::optional<NetworkChoice> answer_;
};

// Cancel answers false, the filled download true; dismissing it answers false.
class SpeechModelDownloadDialog : public CardDialog {
    Q_OBJECT
public:
    SpeechModelDownloadDialog(const QString& sizeText, QWidget* parent);
    bool answer() const { return answer_; }

private:
    bool answer_ = false;
};

// Cancel answers false, the filled delete true.
class SpeechModelDeleteDialog : public CardDialog {
    Q_OBJECT
public:
    explicit SpeechModelDeleteDialog(QWidget* parent);
    bool answer() const { return answer_; }

private:
    bool answer_ = false;
};

// The size text of the model this device downloads.
QString speechModelSizeText(ProviderContainer& scope);

// The Wi-Fi question; "wifi" asks the queue to wait for Wi-Fi, but only while `context` is
// still shown. True only for "now".
QCoro::Task<bool> askNetworkChoice(QWidget* context, ProviderContainer* scope, QString sizeText);
// The banner's flow: off Wi-Fi the question, otherwise the confirmation.
QCoro::Task<> promptSpeechModelDownload(QWidget* context, ProviderContainer* scope);
// The update card's flow: off Wi-Fi the question, otherwise the download at once.
QCoro::Task<> promptSpeechModelUpdate(QWidget* context, ProviderContainer* scope);

// Missing, failed, waiting for Wi-Fi or downloading; hidden while checking and once ready.
class SpeechModelBanner : public QWidget {
    Q_OBJECT
public:
    SpeechModelBanner(ProviderContainer& scope, QWidget* parent = nullptr);
    void showState(const TranscriptionState& state);
    QLabel* progressLabel() const { return progressLabel_; }
    QProgressBar* progressBar() const { return progressBar_; }

private:
    void clear();
    ProviderContainer& scope_;
    QVBoxLayout* layout_;
    QPointer<QLabel> progressLabel_;
    QPointer<QProgressBar> progressBar_;
    std::optional<TranscriptionState> shown_;
};

// The "Transcript" section of the settings page. It rebuilds for each new state, except that a
// new download progress only moves the percentages and bars already shown.
class SpeechModelSettingsSection : public QWidget {
    Q_OBJECT
public:
    SpeechModelSettingsSection(ProviderContainer& scope, QWidget* parent = nullptr);
    void showState(const TranscriptionState& state);
    // Builds the rows again for the state shown.
    void rebuild();
    int rebuildCount() const { return rebuilds_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build(const TranscriptionState& state);
    void showProgress(double progress);
    QWidget* cloudSwitch(const TranscriptionState& state);
    QWidget* updateCard(const TranscriptionState& state);
    QWidget* pausedCard(const TranscriptionState& state);

    ProviderContainer& scope_;
    QVBoxLayout* layout_;
    QWidget* rows_ = nullptr;
    QPointer<SpeechModelBanner> banner_;
    QPointer<QLabel> progressLabel_;
    QList<QPointer<QProgressBar>> progressBars_;
    std::optional<TranscriptionState> shown_;
    int rebuilds_ = 0;
};

QWidget* buildSpeechModelSettingsSection(QWidget* parent, ProviderContainer& container);

} // namespace brivane
