/*
 * Places a page inside its pane and saves and restores that placement as JSON. The scale is the
 * page's fit scale times the zoom, and new pan values pass through clampPanOffset, which depends
 * on page size, pane size and zoom being set first. A restore that arrives before the pane has a
 * size waits until setViewSize supplies one. ViewStateSaver reads the viewport by reference when
 * its timer fires or when it is destroyed, so the viewport must outlive it.
 */
#include "app/ink/ink_viewport.h"

#include "app/core/json_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace brivane {

double InkViewport::fitScaleFor(QSizeF page) const
{
    // A pane no larger than the margin would give a zero or negative scale, and viewToPage divides
    // by the scale.
    if (viewSize.width() <= kMargin || viewSize.height() <= kMargin)
        return 1;
    return std::min((viewSize.width() - kMargin) / page.width(), (viewSize.height() - kMargin) / page.height());
}

// With view 1000 and content 900 the free space is 100 and the result 50, whatever the value. With
// content 1200 it is -200, and the value is held within -208 to 8. At exactly 16 free both limits
// are 8, the centred position, so the two cases meet without a jump and the clamp's limits never
// cross.
double InkViewport::clampPan(double value, double content, double view)
{
    const double free = view - content;
    if (free > kMargin)
        return free / 2;
    return std::clamp(value, free - kPanSlack, kPanSlack);
}

QPointF InkViewport::clampPanOffset(QPointF offset) const
{
    const QSizeF scaled = pageSize * viewScale();
    // Taking the inset off the height lets the bottom of the page be dragged clear of the covered
    // strip.
    return QPointF(clampPan(offset.x(), scaled.width(), viewSize.width()),
                   clampPan(offset.y(), scaled.height(), viewSize.height() - bottomInset));
}

void InkViewport::restoreView(std::optional<QPointF> centre, double newZoom)
{
    // Turning a centre into a pan needs the pane's size. A later call replaces a restore that is
    // still waiting.
    const PendingRestore restore{centre, newZoom};
    if (viewSize.width() > 0 && viewSize.height() > 0)
        applyRestore(restore);
    else
        pendingRestore = restore;
}

void InkViewport::applyRestore(const PendingRestore& restore)
{
    // NaN would pass through clamp unchanged, hence the finite test. The zoom is set before the
    // pan because viewScale uses it.
    zoom = std::clamp(std::isfinite(restore.zoom) ? restore.zoom : 1.0, kMinZoom, kMaxZoom);
    const QPointF viewCentre(viewSize.width() / 2, viewSize.height() / 2);
    // Inverts viewCentreOnPage: at scale 2 in an 800 by 600 pane, centre (200, 150) gives pan (0,
    // 0) before clamping.
    pan = clampPanOffset(restore.centre ? viewCentre - *restore.centre * viewScale() : QPointF(0, 0));
    pageTurnOffset = 0;
    notifyListeners();
}

void InkViewport::setViewSize(QSizeF size)
{
    viewSize = size;
    if (pendingRestore && size.width() > 0 && size.height() > 0) {
        // Copied and cleared before it is applied, so listeners notified by applyRestore no longer
        // see a waiting restore.
        const PendingRestore restore = *pendingRestore;
        pendingRestore.reset();
        applyRestore(restore);
    }
}

void InkViewport::jumpToPageEdge(bool top)
{
    pageTurnOffset = 0;
    const double far = std::numeric_limits<double>::infinity();
    // The clamp turns infinity into the limit on that side: 8 for the top, the free height less 8
    // for the bottom. A page that fits the height is centred either way.
    pan = clampPanOffset(QPointF(pan.x(), top ? far : -far));
    notifyListeners();
}

void InkViewport::setPageNeighbours(bool hasNext, bool hasPrevious)
{
    hasNextPage = hasNext;
    hasPreviousPage = hasPrevious;
}

void InkViewport::setPageSize(QSizeF size)
{
    // The pan is clamped again for the new size, but listeners are not notified here.
    if (size == pageSize)
        return;
    pageSize = size;
    pan = clampPanOffset(pan);
}

QString viewStateKey(const QString& notebookId)
{
    return QStringLiteral("notebook.view.") + notebookId;
}

QString viewStateToJson(const NotebookViewState& state)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["page"] = state.page;
    json["zoom"] = jsonNumber(state.zoom);
    if (state.centre) {
        json["x"] = jsonNumber(state.centre->x());
        json["y"] = jsonNumber(state.centre->y());
    }
    return jsonText(json);
}

std::optional<NotebookViewState> viewStateFromJson(const nlohmann::ordered_json& json)
{
    // A page written with a fraction or an exponent (2.0, 2e0) is no integer.
    const nlohmann::ordered_json* page = jsonMember(json, "page");
    if (!page || !page->is_number_integer())
        return std::nullopt;
    // Each stored kind is compared in its own type before the narrowing, so 3000000000 is refused
    // instead of wrapping into some other page.
    const bool fitsInt = page->is_number_unsigned()
        ? page->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
        : page->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
            page->get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fitsInt)
        return std::nullopt;
    NotebookViewState state;
    state.page = page->get<int>();
    const nlohmann::ordered_json* zoom = jsonMember(json, "zoom");
    state.zoom = zoom && zoom->is_number() ? zoom->get<double>() : 1.0;
    const nlohmann::ordered_json* x = jsonMember(json, "x");
    const nlohmann::ordered_json* y = jsonMember(json, "y");
    if (x && y && x->is_number() && y->is_number())
        state.centre = QPointF(x->get<double>(), y->get<double>());
    return state;
}

std::optional<NotebookViewState> parseViewState(const QString& text)
{
    return viewStateFromJson(tryDecodeJsonObject(text)); // text that is no JSON object has no page
}

ViewStateSaver::ViewStateSaver(QString notebookId, const InkViewport& viewport, Writer writer, int delayMs)
    : notebookId_(std::move(notebookId))
    , viewport_(viewport)
    , writer_(std::move(writer))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer); // never before the quiet time is over
    timer_.setInterval(delayMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { saveViewState(); });
}

ViewStateSaver::~ViewStateSaver()
{
    if (timer_.isActive())
        saveViewState();
}

void ViewStateSaver::setCurrentPage(int index)
{
    page_ = index;
    scheduleViewStateSave();
}

void ViewStateSaver::scheduleViewStateSave()
{
    if (!page_)
        return;
    // Starting a running timer begins its wait again: with a 600 ms delay, changes at 0 and 400 ms
    // lead to one write at about 1000 ms.
    timer_.start();
}

void ViewStateSaver::saveViewState()
{
    // Stopped first, so that a direct call is not followed by a second write from the timer. When
    // the test below fails, the pending save is dropped until something schedules another.
    timer_.stop();
    if (!page_ || viewport_.viewSize.width() <= 0 || viewport_.viewSize.height() <= 0)
        return;
    writer_(viewStateKey(notebookId_), viewStateToJson({*page_, viewport_.zoom, viewport_.viewCentreOnPage()}));
}

QRectF visiblePageArea(const InkViewport& viewport)
{
    const QRectF shown = QRectF(QPointF(0, 0), viewport.viewSize).intersected(viewport.pageRectInView());
    // Written as negated comparisons so that a NaN size also counts as nothing visible.
    if (!(shown.width() > 0) || !(shown.height() > 0))
        return QRectF(0, 0, 0, 0);
    return QRectF(viewport.viewToPage(shown.topLeft()), viewport.viewToPage(shown.bottomRight()));
}

} // namespace brivane
