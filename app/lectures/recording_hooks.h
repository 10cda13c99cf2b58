#pragma once

// What the lecture screens reach of other features: the notebooks to offer, and hooks to open a
// notebook, replay a recording in one and study a transcript. Every hook is absent by default;
// a control whose hook is absent is hidden. Start-up fills them.

#include "platform/async/stream.h"
#include "platform/providers/provider.h"
#include "platform/providers/stream_provider.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace brivane {

class ProviderContainer;

struct NotebookChoice {
    QString id;
    QString title;
    bool operator==(const NotebookChoice&) const = default;
};

inline const StreamProvider<std::vector<NotebookChoice>> notebookChoicesProvider{
    [](Ref&) { return Stream<std::vector<NotebookChoice>>::value({}); }, KeepAlive::no, "notebookChoices"};

using OpenNotebookHook = std::function<void(QWidget* context, QString notebookId)>;
using ReplayInNotebookHook = std::function<void(QWidget* context, QString notebookId, QString recordingId)>;
using TranscriptHook = std::function<void(QWidget* context, QString recordingId, QString title)>;
// The study materials of a recording, built in the screen's provider scope.
using LectureStudyPanelHook =
    std::function<QWidget*(ProviderContainer& scope, QString recordingId, QString title, QWidget* parent)>;

inline const Provider<std::optional<OpenNotebookHook>> openNotebookHookProvider{
    [](Ref&) { return std::optional<OpenNotebookHook>(); }, KeepAlive::yes, "openNotebookHook"};
inline const Provider<std::optional<ReplayInNotebookHook>> replayInNotebookHookProvider{
    [](Ref&) { return std::optional<ReplayInNotebookHook>(); }, KeepAlive::yes, "replayInNotebookHook"};
inline const Provider<std::optional<TranscriptHook>> studyTranscriptHookProvider{
    [](Ref&) { return std::optional<TranscriptHook>(); }, KeepAlive::yes, "studyTranscriptHook"};
inline const Provider<std::optional<TranscriptHook>> askTranscriptHookProvider{
    [](Ref&) { return std::optional<TranscriptHook>(); }, KeepAlive::yes, "askTranscriptHook"};
inline const Provider<std::optional<LectureStudyPanelHook>> lectureStudyPanelHookProvider{
    [](Ref&) { return std::optional<LectureStudyPanelHook>(); }, KeepAlive::yes, "lectureStudyPanelHook"};

// The platform's share sheet. This desktop has none: sharing is unavailable and fails.
class ShareService {
public:
    virtual ~ShareService() = default;
    virtual bool available() const { return false; }
    virtual QCoro::Task<> shareFiles(QStringList paths, QString subject, QRect anchor);
};

inline const Provider<std::shared_ptr<ShareService>> shareServiceProvider{
    [](Ref&) { return std::make_shared<ShareService>(); }, KeepAlive::yes, "shareService"};

} // namespace brivane
