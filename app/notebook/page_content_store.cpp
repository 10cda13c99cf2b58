#include "app/notebook/page_content_store.h"

#include "app/core/rows/rows.h"

#include <cmath>

namespace brivane {

PageContentStore::PageContentStore(std::shared_ptr<AppDatabase> database)
    : database_(std::move(database))
    , writer_(database_)
{
}

QCoro::Task<std::vector<StrokePtr>> PageContentStore::loadPageStrokes(QString pageId) const
{
    const QString sql = QStringLiteral("SELECT %1, %2 FROM strokes LEFT OUTER JOIN stroke_audio "
                                       "ON stroke_audio.stroke_id = strokes.id WHERE strokes.page_id = ? "
                                       "ORDER BY strokes.z_index ASC")
                            .arg(prefixedColumnsSql(StrokeRow::table(), QStringLiteral("strokes")),
                                 prefixedColumnsSql(StrokeAudioRow::table(), QStringLiteral("stroke_audio")));
    SqlArgs args{pageId};
    auto select = database_->customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    std::vector<StrokePtr> strokes;
    strokes.reserve(size_t(rows.size()));
    for (const SqlRow row : rows) {
        const StrokeRow stroke = StrokeRow::read(row, u"strokes");
        std::optional<InkPoints> points = decodeInkPointsOrNull(stroke.points);
        if (!points || !std::isfinite(stroke.baseWidth))
            continue;
        std::optional<StrokeAudioRow> audio;
        if (!row.value(u"stroke_audio.stroke_id").isNull())
            audio = StrokeAudioRow::read(row, u"stroke_audio");
        strokes.push_back(std::make_shared<const InkStroke>(strokeFromRow(stroke, audio, std::move(*points))));
    }
    co_return strokes;
}

QCoro::Task<std::vector<TextBoxPtr>> PageContentStore::loadPageTextBoxes(QString pageId) const
{
    const QString sql = QStringLiteral("SELECT * FROM page_texts WHERE page_id = ? ORDER BY y ASC");
    SqlArgs args{pageId};
    auto select = database_->customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    std::vector<TextBoxPtr> boxes;
    for (const PageTextRow& row : readRows<PageTextRow>(rows))
        boxes.push_back(std::make_shared<const PageTextBox>(textBoxFromRow(row)));
    co_return boxes;
}

QCoro::Task<std::vector<ImagePtr>> PageContentStore::loadPageImages(QString pageId) const
{
    const QString sql = QStringLiteral("SELECT * FROM page_images WHERE page_id = ? ORDER BY z_index ASC");
    SqlArgs args{pageId};
    auto select = database_->customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    std::vector<ImagePtr> images;
    for (const PageImageRow& row : readRows<PageImageRow>(rows))
        images.push_back(std::make_shared<const PageImageElement>(imageFromRow(row)));
    co_return images;
}

QCoro::Task<> PageContentStore::persistPageChanges(QString pageId, InkEdit edit)
{
    auto write = writer_.persistPageChanges(std::move(pageId), std::move(edit));
    co_await write;
}

} // namespace brivane
