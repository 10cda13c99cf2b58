/*
 * Turns one PCM file into timed text pieces by running a helper process for each call: a JSON job
 * goes in on its standard input, one JSON answer comes back on its standard output, and readAnswer
 * turns that and the exit code into segments or an exception. The exception type carries the
 * outcome: RecognizerInterruptedError when the helper crashed or gave no usable answer, a plain
 * runtime_error when it did not start or refused the job. The inert recognizer answers without any
 * process.
 */
#include "app/lectures/on_device_recognizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <QCoro/QCoroSignal>

#include <nlohmann/json.hpp>

using namespace std::chrono;

namespace brivane {

QCoro::Task<std::vector<TranscriptSegment>> InertSpeechRecognizer::transcribe(QString, QString, SpeechModelPaths, int)
{
    ++calls_;
    co_return std::vector<TranscriptSegment>{{seconds(1), seconds(3), QStringLiteral("Frase %1").arg(calls_)}};
}

OnDeviceRecognizer::OnDeviceRecognizer(QString helperPath)
    : helperPath_(std::move(helperPath))
{
    // The executable's directory is known only once the QCoreApplication exists, so a recognizer
    // without a path must be built after it.
    if (helperPath_.isEmpty())
        helperPath_ = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("brivane-recognizer"));
}

namespace {

using Json = nlohmann::ordered_json;

// The helper's answer: exit code 0 with the pieces, 2 with the reason it refused the job.
std::vector<TranscriptSegment> readAnswer(const QByteArray& output, int exitCode)
{
    // With exceptions turned off, broken or empty output parses to a discarded value, which is no
    // object and ends in the check below.
    const Json answer = Json::parse(output.toStdString(), nullptr, false);
    if (!answer.is_object())
        throw RecognizerInterruptedError("the recognizer ended without an answer (exit code " +
                                         std::to_string(exitCode) + ")");
    // Both signs are needed for a refusal: an "error" text with exit code 1 falls through and
    // counts as an interruption.
    if (const auto error = answer.find("error"); error != answer.end() && error->is_string() && exitCode == 2)
        throw std::runtime_error("recognition failed: " + error->get<std::string>());
    const auto pieces = answer.find("pieces");
    if (exitCode != 0 || pieces == answer.end() || !pieces->is_array())
        throw RecognizerInterruptedError("the recognizer answered out of shape (exit code " + std::to_string(exitCode) +
                                         ")");
    std::vector<TranscriptSegment> segments;
    for (const Json& piece : *pieces) {
        // One bad piece rejects the whole answer. [1200, 3400, "text"] passes; 1200.5 as a start
        // does not.
        if (!piece.is_array() || piece.size() != 3 || !piece[0].is_number_integer() || !piece[1].is_number_integer() ||
            !piece[2].is_string())
            throw RecognizerInterruptedError("the recognizer answered out of shape");
        segments.push_back({milliseconds(piece[0].get<qint64>()), milliseconds(piece[1].get<qint64>()),
                            QString::fromStdString(piece[2].get<std::string>())});
    }
    return segments;
}

} // namespace

QCoro::Task<std::vector<TranscriptSegment>> OnDeviceRecognizer::transcribe(QString pcmPath, QString language,
                                                                           SpeechModelPaths paths, int sampleRate)
{
    const Json job = {{"pcm", pcmPath.toStdString()},
                      {"sampleRate", sampleRate},
                      {"language", language.toStdString()},
                      {"kind", paths.kind == SpeechModelKind::transducer ? "transducer" : "whisper"},
                      {"encoder", paths.encoder.toStdString()},
                      {"decoder", paths.decoder.toStdString()},
                      {"joiner", paths.joiner.toStdString()},
                      {"tokens", paths.tokens.toStdString()},
                      {"vad", paths.vad.toStdString()}};

    // Owned by this call: when the caller goes away first, the helper is ended with it.
    auto process = std::make_unique<QProcess>();
    // The detector's diagnostics go nowhere; the answer comes on the output.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(helperPath_, QStringList{});
    if (!process->waitForStarted())
        throw std::runtime_error("the recognizer could not be started: " + process->errorString().toStdString());
    process->write(QByteArray::fromStdString(job.dump()));
    // Tells the helper that the job is complete; one that reads to the end of its input would
    // otherwise wait forever.
    process->closeWriteChannel();
    // A process that has already ended does not emit finished again, so waiting for it then would
    // never resume.
    if (process->state() != QProcess::NotRunning) {
        auto finished = qCoro(process.get(), &QProcess::finished);
        co_await std::move(finished);
    }
    const QByteArray output = process->readAllStandardOutput();
    // The exit code means something only after a normal exit, so a crash is sorted out before
    // readAnswer sees it.
    if (process->exitStatus() == QProcess::CrashExit)
        throw RecognizerInterruptedError("the recognizer ended abnormally: " + process->errorString().toStdString());
    co_return readAnswer(output, process->exitCode());
}

} // namespace brivane
