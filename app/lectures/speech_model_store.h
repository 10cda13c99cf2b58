#pragma once

// The speech models on-device transcription can use: a fixed catalogue of two, which one this
// device uses, their files under "<support>/models/<id>", the voice-activity model copied out
// of the app's assets, and downloads from the model hub with resume, size limits, https-only
// redirects and SHA-256 checks. The observable model state belongs to the transcription queue.

#include "app/lectures/speech_model_paths.h"
#include "platform/providers/provider.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brivane {

class HttpClient;

struct SpeechModelFile {
    QString name;
    qint64 size = 0;
    QString sha256;
};

struct SpeechModelSpec {
    QString id;
    QString baseUrl; // empty when no model hub is configured
    SpeechModelKind kind = SpeechModelKind::whisper;
    SpeechModelFile encoder;
    SpeechModelFile decoder;
    std::optional<SpeechModelFile> joiner;
    SpeechModelFile tokens;
    QString label;
};

inline constexpr auto kParakeetModelId = "parakeet-tdt-0.6b-v3";
inline constexpr auto kWhisperBaseModelId = "whisper-base";

// Encoder, decoder, joiner when present, tokens: the download order.
std::vector<SpeechModelFile> speechModelFiles(const SpeechModelSpec& model);
qint64 speechModelDownloadSize(const SpeechModelSpec& model);

// The two models, with their files' addresses under `hub` ("<host>/<account>"); an empty hub
// leaves the addresses empty. Without an argument, the build's BRIVANE_SPEECH_MODEL_HUB.
std::vector<SpeechModelSpec> speechModelCatalogue(const QString& hub);
std::vector<SpeechModelSpec> speechModelCatalogue();

// A failed download; the texts are for the error report, the screens say their own.
class SpeechModelDownloadError : public std::runtime_error {
public:
    explicit SpeechModelDownloadError(const QString& message, QString address = {});
    const QString& address() const { return address_; }

private:
    QString address_;
};

struct SpeechModelStoreInputs {
    QString supportDirectory;               // the application support directory
    std::vector<SpeechModelSpec> catalogue; // in catalogue order
    QString configuredModelId;              // from the device's memory
    QString lightModelId = kWhisperBaseModelId;
    bool lightOn = false;                     // "transcription.light_model" at start-up
    std::function<QByteArray()> loadVadAsset; // the app asset "assets/models/silero_vad.onnx"
    QList<QByteArray> extraCaCertificates;    // PEM, trusted besides the system's (tests' servers)
};

class SpeechModelStore {
public:
    explicit SpeechModelStore(SpeechModelStoreInputs inputs);
    virtual ~SpeechModelStore();

    virtual qint64 selectedSpeechModelSize() const;
    virtual bool isPreciseModel() const;
    virtual bool offersLightModel() const;
    virtual bool lightOn() const { return inputs_.lightOn; }
    virtual void setLightOn(bool on) { inputs_.lightOn = on; }
    virtual bool isModelComplete(const SpeechModelSpec& model) const;
    virtual std::optional<SpeechModelSpec> findPresentModel() const;
    virtual bool hasAnyModel() const { return findPresentModel().has_value(); }
    virtual bool isUsingFallbackModel() const;
    // Throws when the voice-activity model cannot be written.
    virtual SpeechModelPaths modelPaths() const;
    virtual void removeOtherModels() const;
    virtual void deleteAllModels();
    // The build names a place to fetch the active model from.
    virtual bool canDownload() const { return !activeModel().baseUrl.isEmpty(); }
    // Downloads the active model; `progress` gets the fraction done, 0 to 1.
    virtual QCoro::Task<> downloadActiveModel(std::function<void(double)> progress);

    const SpeechModelSpec& activeModel() const;
    std::vector<SpeechModelSpec> otherCatalogueModels() const;
    QString speechModelDirectory(const SpeechModelSpec& model) const;
    QString vadModelPath() const;

    // One file into `partFile`; `progress` gets the bytes held, at most once per 256 KiB and
    // at the end.
    QCoro::Task<> downloadModelFile(HttpClient& client, SpeechModelSpec model, SpeechModelFile file, QString partFile,
                                    std::function<void(qint64)> progress);

protected:
    const SpeechModelSpec* model(const QString& id) const;
    SpeechModelStoreInputs inputs_;
};

// The default when start-up supplies no store: fixed names, nothing on disk, no downloads.
class InertSpeechModelStore : public SpeechModelStore {
public:
    InertSpeechModelStore();
    bool isModelComplete(const SpeechModelSpec&) const override { return false; }
    std::optional<SpeechModelSpec> findPresentModel() const override { return std::nullopt; }
    bool isUsingFallbackModel() const override { return false; }
    SpeechModelPaths modelPaths() const override;
    void removeOtherModels() const override { }
    void deleteAllModels() override { }
    QCoro::Task<> downloadActiveModel(std::function<void(double)> progress) override;
};

// The desktop's store: models under the app's data folder, the build's model hub, the
// voice-activity model from the app's resources.
std::shared_ptr<SpeechModelStore> makeSpeechModelStore(QString configuredModelId, bool lightOn);

inline const Provider<std::shared_ptr<SpeechModelStore>> speechModelStoreProvider{
    [](Ref&) -> std::shared_ptr<SpeechModelStore> { return std::make_shared<InertSpeechModelStore>(); }, KeepAlive::yes,
    "speechModelStore"};

} // namespace brivane
