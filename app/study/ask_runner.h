#pragma once

// What the ask screen calls to put a question on a set of sources.
//
//   auto runner = ref.watch(askRunnerProvider);
//   AskAnswer answer = co_await runner->ask(history, question, sources);

#include "app/ai/ask_ai.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace brivane {

class AskRunner {
public:
    explicit AskRunner(std::shared_ptr<AskAiService> service)
        : service_(std::move(service))
    {
    }
    // Fails as the ask service does: CloudAiException, NoSourceTextException or another error.
    QCoro::Task<AskAnswer> ask(QList<AskExchange> earlier, QString question, QList<StudySource> sources);
    const std::shared_ptr<AskAiService>& service() const { return service_; }

private:
    std::shared_ptr<AskAiService> service_;
};

// Released with the last ask screen, together with the ask service it holds.
extern const Provider<std::shared_ptr<AskRunner>> askRunnerProvider;

} // namespace brivane
