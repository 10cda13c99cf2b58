#pragma once

// A page's content between the database and its canvas: strokes (with their recording links),
// typed text boxes and placed photos. Loading trusts nothing it reads: a stroke whose point
// blob does not decode, or whose base width is not finite, is left out (its row stays). Edits
// are written through the ink store, one change set per transaction.
//
//   auto strokes = co_await store.loadPageStrokes(pageId);   // ascending z order
//   co_await loadPageIntoController(store, controller);

#include "app/core/app_database_provider.h"
#include "app/notebook/ink_page_store.h"
#include "app/notebook/ink_values.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace brivane {

class PageContentStore final : public InkPageStore {
public:
    explicit PageContentStore(std::shared_ptr<AppDatabase> database);

    AppDatabase& database() const { return *database_; }

    // Strokes in ascending z order, each with its link when stroke_audio has one.
    QCoro::Task<std::vector<StrokePtr>> loadPageStrokes(QString pageId) const;
    // Text boxes top to bottom (ascending y); unknown font names read as sans.
    QCoro::Task<std::vector<TextBoxPtr>> loadPageTextBoxes(QString pageId) const;
    // Photos in ascending z order.
    QCoro::Task<std::vector<ImagePtr>> loadPageImages(QString pageId) const;

    // Deletes and upserts by id; the whole change set or nothing.
    QCoro::Task<> persistPageChanges(QString pageId, InkEdit edit) override;

private:
    std::shared_ptr<AppDatabase> database_;
    SqlInkPageStore writer_;
};

// The app's content store over its database.
inline const Provider<std::shared_ptr<PageContentStore>> pageContentStoreProvider{
    [](Ref& ref) { return std::make_shared<PageContentStore>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "pageContentStore"};

} // namespace brivane
