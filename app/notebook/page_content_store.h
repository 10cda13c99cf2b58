#pragma once

// A page's content between the database and its canvas: strokes (with their recording links),
// typed text boxes and placed photos. Loading trusts nothing it reads: a row with a column that
// does not read (a z index of 'abc') and a stroke whose point blob does not decode are left out
// one by one (their rows stay), so the rest of the page still shows and stays editable; a
// stroke width out of the tools' range is bounded. Edits are written through the ink store, one
// change set per transaction.
//
//   auto strokes = co_await store.loadPageStrokes(pageId);   // ascending z order
//   auto unread = std::make_shared<UnreadRows>();             // to report what was left out
//   auto boxes = co_await store.loadPageTextBoxes(pageId, unread);
//   co_await loadPageIntoController(store, controller);

#include "app/core/app_database_provider.h"
#include "app/notebook/ink_page_store.h"
#include "app/notebook/ink_values.h"
#include "app/notebook/notebook_page.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <vector>

namespace brivane {

// The rows a load left out because a column did not read, with the first failure.
struct UnreadRows {
    int count = 0;
    std::exception_ptr first;
    void add(std::exception_ptr error)
    {
        if (!first)
            first = std::move(error);
        ++count;
    }
};

// The widths the app writes, in points: the tools draw from 0.5 to 80, and scaling a selection
// can make a stroke wider, up to the largest page side (the scaling stops there too). A stored
// width beyond them is bounded to them, one that is not a positive number reads as the pen's
// default.
inline constexpr double kMinStrokeWidth = 0.5;
inline constexpr double kMaxStrokeWidth = kMaxPageSide;
inline constexpr double kDefaultStrokeWidth = 2.5;
double boundedStrokeWidth(double width);

class PageContentStore final : public InkPageStore {
public:
    explicit PageContentStore(std::shared_ptr<AppDatabase> database);

    AppDatabase& database() const { return *database_; }

    // Each load counts the rows it leaves out in `unread` when one is given.
    // Strokes in ascending z order, each with its link when stroke_audio has one.
    QCoro::Task<std::vector<StrokePtr>> loadPageStrokes(QString pageId, std::shared_ptr<UnreadRows> unread = {}) const;
    // Text boxes top to bottom (ascending y); unknown font names read as sans.
    QCoro::Task<std::vector<TextBoxPtr>> loadPageTextBoxes(QString pageId,
                                                           std::shared_ptr<UnreadRows> unread = {}) const;
    // Photos in ascending z order.
    QCoro::Task<std::vector<ImagePtr>> loadPageImages(QString pageId, std::shared_ptr<UnreadRows> unread = {}) const;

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
