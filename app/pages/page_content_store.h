#pragma once

// A page's content between the database and its canvas: strokes (with their recording links),
// typed text boxes and placed photos. Loading trusts nothing it reads: a stroke whose point
// blob does not decode, or whose base width is not finite, is left out (its row stays). Edits
// are written through the ink store, one change set per transaction.
//
//   auto strokes = co_await store.loadPageStrokes(pageId);   // ascending z order
//   co_await loadPageIntoController(store, controller);

#include "app/core/app_database_provider.h"
#include "app/ink/ink_page_store.h"
#include "app/ink/ink_values.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace brivane {

class InkCanvasController;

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

// Reads strokes, then text boxes, then photos of the controller's page and hands them to it,
// unless it was disposed meanwhile (then nothing is set and nobody is notified). Query errors
// pass to the caller. The controller must be alive when this starts.
QCoro::Task<> loadPageIntoController(std::shared_ptr<const PageContentStore> store,
                                     std::weak_ptr<InkCanvasController> controller);

// The app's content store over its database.
inline const Provider<std::shared_ptr<PageContentStore>> pageContentStoreProvider{
    [](Ref& ref) { return std::make_shared<PageContentStore>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "pageContentStore"};

} // namespace brivane
