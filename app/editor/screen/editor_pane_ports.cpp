#include "app/editor/screen/editor_pane_ports.h"

#include "app/base/app_state.h"
#include "app/core/enum_names.h"
#include "app/l10n/app_texts_scope.h"

namespace brivane {

QCoro::Task<> aiReadingUnavailable(QWidget* screen, ProviderContainer* scope, QString)
{
    if (screen)
        showAppMessage(scope, screen, appTextsOf(screen).inkPageTextUnavailable());
    co_return;
}

QCoro::Task<> setPageBackground(std::shared_ptr<AppDatabase> database, QString pageId, PageBackground background)
{
    const QString name = enumName(pageBackgroundNames, background);
    // The page text of a former PDF page would otherwise stay searchable and show in the
    // page-text sheet of a page that no longer has that PDF page under it.
    auto task = database->transaction([pageId, name](SqlTransaction& tx) -> QCoro::Task<> {
        SqlArgs update{name, pageId};
        auto write = tx.customStatement(QStringLiteral("UPDATE pages SET background = ?, background_asset_id = NULL, "
                                                       "background_page_number = NULL WHERE id = ?"),
                                        update, {{QStringLiteral("pages"), UpdateKind::update}});
        co_await write;
        SqlArgs byPage{pageId};
        auto remove = tx.customStatement(QStringLiteral("DELETE FROM pdf_page_texts WHERE page_id = ?"), byPage,
                                         {{QStringLiteral("pdf_page_texts"), UpdateKind::delete_}});
        co_await remove;
    });
    co_await task;
}

} // namespace brivane
