#pragma once

// What the notebook editor needs from features that are not its own, each as a provider with a
// harmless default that the shell may replace: which shared notebooks the student may only
// view, the stroke-to-recording link of a lecture being recorded, and reading pages with the
// online AI. Also the one write of the editor's own: a page's template.

#include "app/core/app_database.h"
#include "app/notebook/ink_values.h"
#include "app/notebook/page_background.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brivane {

class PlaybackBinding;
class ProviderContainer;

// Notebook id -> whether the student may edit it. Only shared notebooks have an entry; a
// notebook without one is editable.
using NotebookEditRights = QHash<QString, bool>;
inline const Provider<NotebookEditRights> notebookEditRightsProvider{[](Ref&) { return NotebookEditRights{}; },
                                                                     KeepAlive::yes, "notebookEditRights"};
inline bool notebookEditable(const NotebookEditRights& rights, const QString& notebookId)
{
    return rights.value(notebookId, true);
}

// Notebook id -> the link of the recording running now, so new strokes point into it.
using StrokeAudioLinkSource = std::function<std::optional<StrokeAudioLink>(const QString& notebookId)>;
inline const Provider<StrokeAudioLinkSource> strokeAudioLinkSourceProvider{[](Ref&) { return StrokeAudioLinkSource{}; },
                                                                           KeepAlive::yes, "strokeAudioLinkSource"};

// The lecture player's bar of a notebook opened to replay a recording, for the recording id and
// the screen's replay state, whose position it keeps and whose seek it sets; none by default, and
// then the replay has no sound.
using ReplayAudioBarBuilder =
    std::function<QWidget*(ProviderContainer& scope, QString recordingId, PlaybackBinding& replay, QWidget* parent)>;
inline const Provider<ReplayAudioBarBuilder> replayAudioBarProvider{[](Ref&) { return ReplayAudioBarBuilder{}; },
                                                                    KeepAlive::yes, "replayAudioBar"};

// The lecture recorder's button in the editor's bar, for a notebook (its id and a getter of its
// current title); none by default, and then the bar has no record button.
using NotebookRecordButtonBuilder = std::function<QWidget*(ProviderContainer& scope, QString notebookId,
                                                           std::function<QString()> title, QWidget* parent)>;
inline const Provider<NotebookRecordButtonBuilder> notebookRecordButtonProvider{
    [](Ref&) { return NotebookRecordButtonBuilder{}; }, KeepAlive::yes, "notebookRecordButton"};

// What a shared notebook adds to the editor's bar (who is present, the page comments), for the
// notebook id, a getter of the page on screen and the way to open a page by id; none by default.
using SharedNotebookBarBuilder =
    std::function<QWidget*(ProviderContainer& scope, QString notebookId, std::function<QString()> currentPageId,
                           std::function<void(const QString& pageId)> openPage, QWidget* parent)>;
inline const Provider<SharedNotebookBarBuilder> sharedNotebookBarProvider{
    [](Ref&) { return SharedNotebookBarBuilder{}; }, KeepAlive::yes, "sharedNotebookBar"};

// Reads the text of a notebook's pages with the online AI and stores it. The default tells the
// student that this version has no AI reading.
using NotebookAiReader = std::function<QCoro::Task<>(QWidget* screen, ProviderContainer* scope, QString notebookId)>;
QCoro::Task<> aiReadingUnavailable(QWidget* screen, ProviderContainer* scope, QString notebookId);
inline const Provider<NotebookAiReader> notebookAiReaderProvider{
    [](Ref&) { return NotebookAiReader(aiReadingUnavailable); }, KeepAlive::yes, "notebookAiReader"};

// Gives the page a drawn template: background set, its PDF or photo asset and page number
// cleared, and the text extracted from its former PDF page removed, in one transaction.
QCoro::Task<> setPageBackground(std::shared_ptr<AppDatabase> database, QString pageId, PageBackground background);

} // namespace brivane
