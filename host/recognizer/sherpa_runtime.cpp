/*
 * Turns a library file into a filled function table, or into a text saying why there is none.
 * Loading, resolving and the version check run in that order, and a failure at any of them returns
 * an empty api, so callers must test it before use.
 */
#include "host/recognizer/sherpa_runtime.h"

#include <QDir>
#include <QLibrary>

#include <cstring>
#include <memory>
#include <vector>

namespace brivane::sherpa {

LoadedApi loadApi(const QString& folder)
{
    // Kept for the life of the process, reachable from here: the functions resolved from it are
    // called until the process ends.
    static std::vector<std::unique_ptr<QLibrary>> loaded;
    auto library = std::make_unique<QLibrary>(QDir(folder).filePath(QStringLiteral("libsherpa-onnx-c-api.so")));
    if (!library->load())
        return {std::nullopt, library->errorString()};
    // From here on the library stays loaded even if a later check refuses it.
    loaded.push_back(std::move(library));
    // Taken from the vector because the move emptied the local pointer. It points at the QLibrary
    // itself, which stays put when the vector grows.
    QLibrary* const kept = loaded.back().get();
    Api api{};
    QString missing;
    auto resolve = [&](auto& function, const char* name) {
        // The cast takes its type from the Api member, so nothing verifies the signature: a wrong
        // declaration there would compile and fail only when called.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(kept->resolve(name));
        // Only the first missing name is kept for the message.
        if (!function && missing.isEmpty())
            missing = QString::fromLatin1(name);
    };
    resolve(api.GetVersionStr, "SherpaOnnxGetVersionStr");
    resolve(api.CreateOfflineRecognizer, "SherpaOnnxCreateOfflineRecognizer");
    resolve(api.DestroyOfflineRecognizer, "SherpaOnnxDestroyOfflineRecognizer");
    resolve(api.CreateOfflineStream, "SherpaOnnxCreateOfflineStream");
    resolve(api.DestroyOfflineStream, "SherpaOnnxDestroyOfflineStream");
    resolve(api.AcceptWaveformOffline, "SherpaOnnxAcceptWaveformOffline");
    resolve(api.DecodeOfflineStream, "SherpaOnnxDecodeOfflineStream");
    resolve(api.GetOfflineStreamResult, "SherpaOnnxGetOfflineStreamResult");
    resolve(api.DestroyOfflineRecognizerResult, "SherpaOnnxDestroyOfflineRecognizerResult");
    resolve(api.CreateVoiceActivityDetector, "SherpaOnnxCreateVoiceActivityDetector");
    resolve(api.DestroyVoiceActivityDetector, "SherpaOnnxDestroyVoiceActivityDetector");
    resolve(api.VoiceActivityDetectorAcceptWaveform, "SherpaOnnxVoiceActivityDetectorAcceptWaveform");
    resolve(api.VoiceActivityDetectorEmpty, "SherpaOnnxVoiceActivityDetectorEmpty");
    resolve(api.VoiceActivityDetectorFront, "SherpaOnnxVoiceActivityDetectorFront");
    resolve(api.DestroySpeechSegment, "SherpaOnnxDestroySpeechSegment");
    resolve(api.VoiceActivityDetectorPop, "SherpaOnnxVoiceActivityDetectorPop");
    resolve(api.VoiceActivityDetectorFlush, "SherpaOnnxVoiceActivityDetectorFlush");
    // Must come before the version call, since GetVersionStr may itself be the null pointer.
    if (!missing.isEmpty())
        return {std::nullopt, QStringLiteral("sherpa-onnx lacks ") + missing};
    const char* version = api.GetVersionStr();
    // The null test comes first because strcmp must not be given a null pointer; such a version is
    // reported as "?".
    if (!version || std::strcmp(version, kSupportedVersion) != 0)
        return {std::nullopt,
                QStringLiteral("sherpa-onnx %1 is not the supported %2")
                    .arg(QString::fromUtf8(version ? version : "?"), QString::fromLatin1(kSupportedVersion))};
    return {api, {}};
}

} // namespace brivane::sherpa
