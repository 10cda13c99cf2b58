/*
 * Turns the study screens' destinations into locations, reads the query parts back, and opens
 * sources outside these screens. The location functions write the query names that
 * studySourceFromQuery and studyOutputFromQuery look up, so both sides must change together. The
 * open functions add the push itself, read from the scope's navigator. openStudySourceAt first
 * checks the candidate lists and then hands the source to the opener in studySourceOpenerProvider.
 */
#include "app/study/study_navigation.h"

#include "app/ai/study_run.h"
#include "app/base/app_state.h"
#include "app/base/navigator.h"
#include "app/core/enum_names.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_selection.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"

#include <algorithm>

namespace brivane {

namespace {

// Writes the three items studySourceFromQuery reads. The kind goes by its name in
// aiSourceKindNames, so renaming an entry there breaks locations written before.
void addSource(QueryItems& query, const std::optional<StudySource>& source)
{
    if (!source)
        return;
    query.append({QStringLiteral("kind"), enumName(aiSourceKindNames, source->kind)});
    query.append({QStringLiteral("id"), source->id});
    query.append({QStringLiteral("title"), source->title});
}

// A value that is present but empty is still written; only an absent one leaves the key out.
void addOptional(QueryItems& query, const char* key, const std::optional<QString>& value)
{
    if (value)
        query.append({QString::fromLatin1(key), *value});
}

void push(ProviderContainer& scope, const QString& location)
{
    pushDetached(scope.read(navigatorProvider), location);
}

} // namespace

QString newStudyLocation(const std::optional<StudySource>& source, std::optional<AiOutputKind> output)
{
    QueryItems query;
    addSource(query, source);
    if (output)
        query.append({QStringLiteral("output"), enumName(aiOutputKindNames, *output)});
    return Location::fromParts(u"/study/new", std::move(query)).toString();
}

QString allStudyMaterialsLocation(const std::optional<QString>& select)
{
    QueryItems query;
    addOptional(query, "select", select);
    return Location::fromParts(u"/ai/all", std::move(query)).toString();
}

// The id is handed over as a path segment of its own, not joined into a string here.
QString studyDocLocation(const QString& id)
{
    return Location(QStringList{QStringLiteral("study"), id}, {}).toString();
}

QString oralExamLocation(const std::optional<QString>& doc)
{
    QueryItems query;
    addOptional(query, "doc", doc);
    return Location::fromParts(u"/study/oral", std::move(query)).toString();
}

QString askAiLocation(const std::optional<StudySource>& source, const std::optional<QString>& doc)
{
    QueryItems query;
    addSource(query, source);
    addOptional(query, "doc", doc);
    return Location::fromParts(u"/study/ask", std::move(query)).toString();
}

std::optional<StudySource> studySourceFromQuery(const Location& location)
{
    const std::optional<QString> kindName = location.queryValue(u"kind");
    const std::optional<QString> id = location.queryValue(u"id");
    if (!kindName || !id)
        return std::nullopt;
    // A kind name missing from the table gives no source at all, rather than one with a guessed
    // kind.
    const std::optional<AiSourceKind> kind = enumMember(aiSourceKindNames, *kindName);
    if (!kind)
        return std::nullopt;
    return StudySource{*id, *kind, location.queryValue(u"title").value_or(QString())};
}

std::optional<AiOutputKind> studyOutputFromQuery(const Location& location)
{
    const std::optional<QString> name = location.queryValue(u"output");
    if (!name)
        return std::nullopt;
    return enumMember(aiOutputKindNames, *name);
}

void openNewStudy(ProviderContainer& scope, const std::optional<StudySource>& source,
                  std::optional<AiOutputKind> output)
{
    push(scope, newStudyLocation(source, output));
}

void openAllStudyMaterials(ProviderContainer& scope, const std::optional<QString>& select)
{
    push(scope, allStudyMaterialsLocation(select));
}

void showStudyDoc(ProviderContainer& scope, const QString& id)
{
    push(scope, studyDocLocation(id));
}

void openOralExam(ProviderContainer& scope, const std::optional<QString>& doc)
{
    push(scope, oralExamLocation(doc));
}

void openAskAi(ProviderContainer& scope, const std::optional<StudySource>& source, const std::optional<QString>& doc)
{
    push(scope, askAiLocation(source, doc));
}

void openStudyDoc(ProviderContainer& scope, const QString& id)
{
    const std::shared_ptr<Router> navigator = scope.read(navigatorProvider);
    if (!navigator)
        return;
    // The lambda captures nothing on purpose: it is a temporary gone after this statement, while
    // the coroutine may still be suspended. Parameters are copied into the coroutine's frame, so
    // router and location live until the replacement is done.
    runDetached([](std::shared_ptr<Router> router, QString location) -> QCoro::Task<> {
        auto pushing = router->pushReplacement(location);
        co_await std::move(pushing);
    }(navigator, studyDocLocation(id)));
}

// The default is an empty function, which openStudySourceAt tests for before calling.
const Provider<StudySourceOpener> studySourceOpenerProvider{[](Ref&) { return StudySourceOpener(); }, KeepAlive::yes,
                                                            "studySourceOpener"};

void openStudySourceAt(ProviderContainer& scope, QWidget* screen, const StudySource& source,
                       std::optional<std::chrono::milliseconds> position, std::optional<int> page)
{
    // An image is offered by no list, so the lists cannot tell whether it still exists.
    if (source.kind != AiSourceKind::image) {
        const AsyncValue<QList<StudySourceOption>> lists[] = {scope.read(transcriptSourceOptionsProvider),
                                                              scope.read(pdfSourceOptionsProvider),
                                                              scope.read(noteSourceOptionsProvider)};
        // A list without a value proves nothing, so a source is called gone only once all three
        // have one. The check also comes first because `offers` reads value().
        const bool allLoaded =
            std::all_of(std::begin(lists), std::end(lists), [](const auto& list) { return list.hasValue(); });
        const auto offers = [&source](const AsyncValue<QList<StudySourceOption>>& list) {
            return std::any_of(list.value().begin(), list.value().end(), [&source](const StudySourceOption& option) {
                return sameStudySource(option.source, source);
            });
        };
        // With all lists loaded, a PDF that none of them offers ends here with the message. Were
        // the notes still loading, the same PDF would go on to the opener.
        if (allLoaded && std::none_of(std::begin(lists), std::end(lists), offers)) {
            showAppMessage(&scope, screen, appTextsOf(screen).studySourceGone());
            return;
        }
    }
    // While no opener is installed, the call ends here without any message.
    if (const StudySourceOpener opener = scope.read(studySourceOpenerProvider))
        opener(screen, source, position, page);
}

} // namespace brivane
