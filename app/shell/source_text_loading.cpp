#include "app/shell/source_text_loading.h"

#include "app/lectures/recordings_repository.h"

namespace brivane {

QCoro::Task<SourceText> loadAiSourceText(std::shared_ptr<RecordingsRepository> recordings, StudySource source)
{
    SourceText text{source.title, {}};
    if (source.kind == AiSourceKind::transcript && recordings) {
        auto loading = recordings->loadTranscriptSegments(source.id);
        const std::vector<TranscriptSegment> segments = co_await std::move(loading);
        for (const TranscriptSegment& segment : segments) {
            text.pieces.append(SourceTextPiece{segment.text,
                                               std::chrono::duration_cast<std::chrono::milliseconds>(segment.start),
                                               std::nullopt, std::nullopt, QString()});
        }
    }
    co_return text;
}

SourceTextLoader appSourceTextLoader(Ref& ref)
{
    std::shared_ptr<RecordingsRepository> recordings = ref.watch(recordingsRepositoryProvider);
    return [recordings](StudySource source) { return loadAiSourceText(recordings, std::move(source)); };
}

} // namespace brivane
