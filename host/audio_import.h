#pragma once

// "varnelode/audio_import": converts an audio file the student picked, in any format libavformat
// reads, into the recorder's format: AAC-LC at 48 kbit/s, 16 kHz mono (all channels mixed down),
// ADTS-framed, at the output path. Conversions run one at a time on a worker thread of their own.
// While one runs the host calls "progress" on the same channel with the fraction read so far
// (of the stream's duration, else of the file's bytes), once per whole percentage; every such
// call reaches the app before the reply. A failed or cancelled conversion leaves no output.
//
// A file that holds less audio than its header promises (cut short, or with a damaged stretch the
// decoder had to drop) is refused with the code "import": importing what is left would give a
// shorter lecture, with the audio after the damage earlier than it was said. A file longer than
// `kMaxImportSeconds` (by its header, or once that much has been converted) is refused with the
// code "too_long" before it takes hours to convert.

#include <QString>

#include <functional>
#include <memory>

namespace brivane {

class MessengerEnd;

namespace AudioImport {

inline constexpr const char* kName = "varnelode/audio_import";
// Twelve hours: far beyond any lecture the recorder makes in one go.
inline constexpr double kMaxImportSeconds = 12 * 3600;

// Where the converter reads its input from: the file by default, another source in tests.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Up to `size` bytes into `buffer`: how many were read, 0 at the end, below 0 on a read error.
    virtual int read(char* buffer, int size) = 0;
    // Moves to `offset`; false when that fails.
    virtual bool seek(qint64 offset) = 0;
    virtual qint64 size() const = 0;
};

// The input as a file; null when it cannot be opened.
std::unique_ptr<InputSource> openInputFile(const QString& path);

using InputOpener = std::function<std::unique_ptr<InputSource>(const QString& path)>;

// Installs the channel's handler on `messenger`; `opener` gives each conversion its input
// (openInputFile when empty).
void registerChannel(MessengerEnd& messenger, InputOpener opener = {});

struct ConvertHooks {
    // Called with the fraction read so far after every packet, and with 1.0 at the end.
    std::function<void(double fraction)> progress;
    // Asked between packets; true ends the conversion as cancelled.
    std::function<bool()> cancelled;
};

enum class ConvertResult { done, cancelled, failed, tooLong };

struct ConvertOutcome {
    ConvertResult result = ConvertResult::failed;
    QString error; // the failure's text when failed
};

// Converts `input` into the file at `output`. Leaves what it wrote on failure: the caller
// removes it.
ConvertOutcome convert(InputSource& input, const QString& output, const ConvertHooks& hooks);

} // namespace AudioImport

} // namespace brivane
