/*
 * Builds the AI services as a chain: the server address leads to the client, the client to the
 * generation service, and the cloud study generator and the oral examiner rest on that service. An
 * empty address yields a null client and then a null service, and the providers at the end of the
 * chain replace null with a disabled implementation. Users of the generators, the examiner and the
 * report client thus get an object in either case, while direct users of the client or the service
 * must check for null.
 */
#include "app/ai/ai_providers.h"

#include "app/account/installation_id.h"
#include "app/account/server_base.h"
#include "app/ai/local/local_study_generator.h"
#include "app/settings/ai_switches.h"

namespace brivane {

const Provider<TokenGetter> aiTokenGetterProvider{[](Ref& ref) { return installTokenGetter(ref); }, KeepAlive::yes,
                                                  "aiTokenGetter"};

const Provider<AiModelPair> aiModelPairProvider{[](Ref&) { return AiModelPair{}; }, KeepAlive::yes, "aiModelPair"};

const Provider<std::shared_ptr<AiClient>> aiClientProvider{
    [](Ref& ref) -> std::shared_ptr<AiClient> {
        const QString base = ref.watch(serverBaseUrlProvider);
        if (base.isEmpty())
            return nullptr;
        AiClientConfig config;
        config.baseUrl = base;
        config.tokenGetter = ref.watch(aiTokenGetterProvider);
        config.models = ref.watch(aiModelPairProvider);
        config.sessionGetter = ref.watch(sessionGetterProvider);
        // Read at each request, so a changed age band counts from the next one on.
        std::weak_ptr<AgeBandNotifier> ageBand = ref.read(ageBandProvider.notifier());
        // The weak pointer keeps the client from prolonging the notifier's life. A notifier that
        // is gone or unmounted counts as not adult, and its state is read only after both checks.
        config.adultFlag = [ageBand] {
            const auto notifier = ageBand.lock();
            return notifier && notifier->mounted() && isAdultBand(notifier->state());
        };
        auto client = std::make_shared<AiClient>(std::move(config));
        // The callback shares ownership, so the client still exists when it runs. Others may hold
        // the client longer, but their running requests end with AiTransportError.
        ref.onDispose([client] { client->close(); });
        return client;
    },
    KeepAlive::yes, "aiClient"};

const Provider<std::shared_ptr<AiGenerationService>> aiGenerationServiceProvider{
    [](Ref& ref) -> std::shared_ptr<AiGenerationService> {
        auto client = ref.watch(aiClientProvider);
        if (!client)
            return nullptr;
        // The model pair comes from the same provider as the client's, so the names modelOrder
        // hands out are those the client was configured with.
        return std::make_shared<AiGenerationService>(std::move(client), ref.watch(aiModelPairProvider), timerWait);
    },
    KeepAlive::yes, "aiGenerationService"};

const Provider<std::shared_ptr<AiReportClient>> aiReportClientProvider{
    [](Ref& ref) -> std::shared_ptr<AiReportClient> {
        const QString base = ref.watch(serverBaseUrlProvider);
        if (base.isEmpty())
            return std::make_shared<DisabledAiReportClient>();
        // The lambda is needed because a std::function over the bare function would lose the
        // default argument: JsonPoster passes three values, and the limits are then 15 s to
        // connect and 30 s in all.
        return std::make_shared<ServerAiReportClient>(
            base, ref.watch(aiTokenGetterProvider),
            [](QString url, QString token, QString json) { return postJsonWithBearer(url, token, json); });
    },
    KeepAlive::yes, "aiReportClient"};

const Provider<SourceTextLoader> sourceTextLoaderProvider{[](Ref&) -> SourceTextLoader { return titleOnlySourceText; },
                                                          KeepAlive::yes, "sourceTextLoader"};

const Provider<std::shared_ptr<StudyGenerator>> cloudStudyGeneratorProvider{
    [](Ref& ref) -> std::shared_ptr<StudyGenerator> {
        auto service = ref.watch(aiGenerationServiceProvider);
        if (!service)
            return std::make_shared<UnconfiguredStudyGenerator>();
        return std::make_shared<CloudStudyGenerator>(ref.watch(sourceTextLoaderProvider), std::move(service));
    },
    KeepAlive::yes, "cloudStudyGenerator"};

const Provider<bool> localStudyInBackgroundProvider{[](Ref&) { return true; }, KeepAlive::yes,
                                                    "localStudyInBackground"};

const Provider<std::shared_ptr<StudyGenerator>> localStudyGeneratorProvider{
    [](Ref& ref) -> std::shared_ptr<StudyGenerator> {
        return std::make_shared<LocalStudyGenerator>(ref.watch(sourceTextLoaderProvider),
                                                     ref.watch(localStudyInBackgroundProvider));
    },
    KeepAlive::yes, "localStudyGenerator"};

// The one provider here without KeepAlive::yes, so an exam's prepared material is not held for the
// container's whole life.
const Provider<std::shared_ptr<OralExaminer>> oralExaminerProvider{
    [](Ref& ref) -> std::shared_ptr<OralExaminer> {
        auto service = ref.watch(aiGenerationServiceProvider);
        if (!service)
            return std::make_shared<DisabledOralExaminer>();
        return std::make_shared<AiOralExaminer>(ref.watch(sourceTextLoaderProvider), std::move(service));
    },
    KeepAlive::no, "oralExaminer"};

QList<StudyDoc> readStudyDocRows(const QList<StudyDocRow>& rows, const ErrorReporter& reporter)
{
    // The callback refers to `reporter` by reference, so it is valid only during this call and
    // must not be stored.
    return studyDocsFromRows(rows, [&reporter](std::exception_ptr error) {
        reporter.reportError(error, QString(), QStringLiteral("study_docs"));
    });
}

} // namespace brivane
