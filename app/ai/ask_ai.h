#pragma once

// Questions on the student's sources: the sources are loaded and cut into numbered passages
// once per set of sources, the conversation the model sees is written from them, the earlier
// exchanges and the new question, and the reply becomes an answer with its source references.
//
//   auto service = ref.watch(askServiceProvider);
//   AskAnswer answer = co_await service->askAboutSources(history, question, sources);

#include "app/ai/ai_generation.h"
#include "app/ai/source_bundle.h"
#include "app/ai/study_generator.h"
#include "app/ai/study_material.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace brivane {

struct AskAnswer {
    QString text;
    QList<SourceRef> refs;
    bool found = true;
    friend bool operator==(const AskAnswer&, const AskAnswer&) = default;
};

// One earlier question and its answer, oldest first.
struct AskExchange {
    QString question;
    AskAnswer answer;
};

inline constexpr int kAskHistoryLimit = 6;
inline constexpr int kAskRefLimit = 4;

// "transcript:rec-1|note:nb-2": the sources in their order.
QString askSourceKey(const QList<StudySource>& sources);

// The sources travel in the first user turn only, with the oldest kept question; then one
// model/user pair per kept exchange, so the last turn always asks the new question.
nlohmann::ordered_json buildAskContents(const AiSourceBundle& bundle, const QString& question,
                                        const QList<AskExchange>& earlier);
nlohmann::ordered_json askResponseSchema();
QString askSystemInstruction();
// Throws ReplyFormatError for a reply the chat cannot show.
AskAnswer parseAskAnswer(const AiSourceBundle& bundle, const QString& reply);

class AskAiService {
public:
    AskAiService(SourceTextLoader loader, std::shared_ptr<AiGenerationService> service)
        : loader_(std::move(loader))
        , service_(std::move(service))
    {
    }
    virtual ~AskAiService() = default;

    // Throws NoSourceTextException (nothing sent) when the sources give no passage, and
    // CloudAiException for every failure of the request. The same set of sources asked again
    // reuses what was loaded for it.
    virtual QCoro::Task<AskAnswer> askAboutSources(QList<AskExchange> earlier, QString question,
                                                   QList<StudySource> sources);

protected:
    AskAiService() = default;

private:
    SourceTextLoader loader_;
    std::shared_ptr<AiGenerationService> service_;
    std::optional<QString> cachedKey_;
    std::shared_ptr<const AiSourceBundle> cachedBundle_;
};

// Without an AI service: every question fails at once as not configured.
class DisabledAskAiService final : public AskAiService {
public:
    DisabledAskAiService() = default;
    QCoro::Task<AskAnswer> askAboutSources(QList<AskExchange> earlier, QString question,
                                           QList<StudySource> sources) override;
};

// One service per open ask screen (released with the last one), so its cache of prepared sources
// lasts as long as the conversation.
extern const Provider<std::shared_ptr<AskAiService>> askServiceProvider;

} // namespace brivane
