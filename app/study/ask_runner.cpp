#include "app/study/ask_runner.h"

namespace brivane {

QCoro::Task<AskAnswer> AskRunner::ask(QList<AskExchange> earlier, QString question, QList<StudySource> sources)
{
    // The service outlives this call even if the screen lets go of the runner meanwhile.
    std::shared_ptr<AskAiService> service = service_;
    co_return co_await service->askAboutSources(std::move(earlier), std::move(question), std::move(sources));
}

const Provider<std::shared_ptr<AskRunner>> askRunnerProvider{
    [](Ref& ref) { return std::make_shared<AskRunner>(ref.watch(askServiceProvider)); }, KeepAlive::no, "askRunner"};

} // namespace brivane
