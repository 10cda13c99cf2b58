/*
 * Loads a page's strokes, text boxes and photos as shared, immutable elements and hands edits to
 * the ink store's writer. Each load queries its rows in display order and passes them to readEach,
 * which drops what it cannot use and keeps the order of the rest. Strokes are read on the thread
 * pool into a tally of their own, merged into the caller's afterwards; text boxes and photos are
 * read where the coroutine resumes and count into the caller's tally directly.
 */
#include "app/notebook/page_content_store.h"

#include "app/core/rows/rows.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

// Each row read on its own: one that does not read is counted and left out, the others stay.
template <class Element, class Read>
std::vector<std::shared_ptr<const Element>> readEach(const SqlRows& rows, UnreadRows* unread, Read read)
{
    std::vector<std::shared_ptr<const Element>> elements;
    elements.reserve(size_t(rows.size()));
    for (const SqlRow row : rows) {
        try {
            // A reader has two ways to leave a row out: answering nullopt drops it without
            // counting, while an exception also goes into the tally. A stroke whose points do not
            // decode takes the first way, so the count can be lower than the number of missing
            // strokes.
            if (std::optional<Element> element = read(row))
                elements.push_back(std::make_shared<const Element>(std::move(*element)));
        } catch (const std::exception&) {
            if (unread)
                unread->add(std::current_exception());
        }
    }
    return elements;
}

} // namespace

double boundedStrokeWidth(double width)
{
    // Checked before the clamp, because std::clamp hands NaN back unchanged and would turn
    // infinity into the maximum. So NaN, infinity, 0 and -3 all become 2.5, while 0.2 is raised to
    // 0.5.
    if (!std::isfinite(width) || width <= 0)
        return kDefaultStrokeWidth;
    return std::clamp(width, kMinStrokeWidth, kMaxStrokeWidth);
}

// writer_ is built from the member, as the parameter has been moved from by then. This relies on
// database_ being declared before writer_ in the class.
PageContentStore::PageContentStore(std::shared_ptr<AppDatabase> database)
    : database_(std::move(database))
    , writer_(database_)
{
}

QCoro::Task<std::vector<StrokePtr>> PageContentStore::loadPageStrokes(QString pageId,
                                                                      std::shared_ptr<UnreadRows> unread) const
{
    // The outer join keeps strokes that have no recording link. Both tables' columns are selected
    // under a table prefix, and the two row reads below must name the same prefixes.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM strokes LEFT OUTER JOIN stroke_audio "
                                       "ON stroke_audio.stroke_id = strokes.id WHERE strokes.page_id = ? "
                                       "ORDER BY strokes.z_index ASC")
                            .arg(prefixedColumnsSql(StrokeRow::table(), QStringLiteral("strokes")),
                                 prefixedColumnsSql(StrokeAudioRow::table(), QStringLiteral("stroke_audio")));
    SqlArgs args{pageId};
    auto select = database_->customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    // Read on the thread pool: a dense page's thousands of strokes, their points decoded, held
    // this thread for over ten milliseconds. What does not read is counted here afterwards, so the
    // caller's tally is touched on its own thread only.
    struct Read {
        std::vector<StrokePtr> strokes;
        UnreadRows unread;
    };
    // The lambda owns its copy of the rows and touches neither the store nor the caller's tally,
    // so the worker shares no mutable state with this coroutine.
    QFuture<Read> reading = QtConcurrent::run([rows] {
        Read read;
        read.strokes = readEach<InkStroke>(rows, &read.unread, [](const SqlRow& row) -> std::optional<InkStroke> {
            StrokeRow stroke = StrokeRow::read(row, u"strokes");
            std::optional<InkPoints> points = decodeInkPointsOrNull(stroke.points);
            if (!points)
                return std::nullopt;
            stroke.baseWidth = boundedStrokeWidth(stroke.baseWidth);
            std::optional<StrokeAudioRow> audio;
            // For a stroke without a link the join fills the stroke_audio columns with nulls, so
            // the null id has to be tested before that half of the row is read.
            if (!row.value(u"stroke_audio.stroke_id").isNull())
                audio = StrokeAudioRow::read(row, u"stroke_audio");
            return strokeFromRow(stroke, audio, std::move(*points));
        });
        return read;
    });
    Read read = co_await std::move(reading);
    // A tally may be passed through several loads: with 2 rows already counted and 3 left out here
    // it ends at 5, and the earliest failure stays in first.
    if (unread) {
        if (!unread->first)
            unread->first = read.unread.first;
        unread->count += read.unread.count;
    }
    co_return std::move(read.strokes);
}

QCoro::Task<std::vector<TextBoxPtr>> PageContentStore::loadPageTextBoxes(QString pageId,
                                                                         std::shared_ptr<UnreadRows> unread) const
{
    const QString sql = QStringLiteral("SELECT * FROM page_texts WHERE page_id = ? ORDER BY y ASC");
    SqlArgs args{pageId};
    auto select = database_->customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    co_return readEach<PageTextBox>(rows, unread.get(), [](const SqlRow& row) -> std::optional<PageTextBox> {
        return textBoxFromRow(PageTextRow::read(row));
    });
}

QCoro::Task<std::vector<ImagePtr>> PageContentStore::loadPageImages(QString pageId,
                                                                    std::shared_ptr<UnreadRows> unread) const
{
    const QString sql = QStringLiteral("SELECT * FROM page_images WHERE page_id = ? ORDER BY z_index ASC");
    SqlArgs args{pageId};
    auto select = database_->customSelect(sql, std::move(args));
    const SqlRows rows = co_await select;
    co_return readEach<PageImageElement>(rows, unread.get(), [](const SqlRow& row) -> std::optional<PageImageElement> {
        return imageFromRow(PageImageRow::read(row));
    });
}

QCoro::Task<> PageContentStore::persistPageChanges(QString pageId, InkEdit edit)
{
    auto write = writer_.persistPageChanges(std::move(pageId), std::move(edit));
    co_await write;
}

} // namespace brivane
