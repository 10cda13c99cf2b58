#pragma once

// What the library reaches of other areas only when the shell supplies it: the full-text search
// of notebook contents, the sharing of notebooks, and which notebooks are shared. Each default
// offers nothing, and the controls that need one stay hidden.
//
//   if (const ContentSearchOpener open = container.read(contentSearchOpenerProvider)) open(query);

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brivane {

// Opens the search of notebook contents and lectures with the query.
using ContentSearchOpener = std::function<void(QString query)>;
inline const Provider<ContentSearchOpener> contentSearchOpenerProvider{[](Ref&) { return ContentSearchOpener(); },
                                                                       KeepAlive::yes, "contentSearchOpener"};

struct SharingActions {
    std::function<QCoro::Task<>(QWidget* context, QString notebookId, QString title)> share;
    // Each gives the id of the notebook now on this device, or none.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> joinByCode;
    std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> openSharedNotebooks;
};
inline const Provider<std::shared_ptr<const SharingActions>> sharingActionsProvider{
    [](Ref&) { return std::shared_ptr<const SharingActions>(); }, KeepAlive::yes, "sharingActions"};

// The notebooks linked to a shared notebook.
inline const Provider<QSet<QString>> sharedNotebookIdsProvider{[](Ref&) { return QSet<QString>(); }, KeepAlive::yes,
                                                               "sharedNotebookIds"};

} // namespace brivane
