#include "app/ink/ink_viewport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivane {

namespace {

double clampPan(double value, double content, double view)
{
    const double free = view - content;
    if (free > InkViewport::kMargin)
        return free / 2;
    return std::clamp(value, free - InkViewport::kPanSlack, InkViewport::kPanSlack);
}

QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

double InkViewport::pageFitScale() const
{
    if (viewSize.width() <= kMargin || viewSize.height() <= kMargin)
        return 1;
    return std::min((viewSize.width() - kMargin) / pageSize.width(), (viewSize.height() - kMargin) / pageSize.height());
}

QPointF InkViewport::clampPanOffset(QPointF offset) const
{
    const QSizeF scaled = pageSize * viewScale();
    return QPointF(clampPan(offset.x(), scaled.width(), viewSize.width()),
                   clampPan(offset.y(), scaled.height(), viewSize.height() - bottomInset));
}

void InkViewport::restoreView(std::optional<QPointF> centre, double newZoom)
{
    const PendingRestore restore{centre, newZoom};
    if (viewSize.width() > 0 && viewSize.height() > 0)
        applyRestore(restore);
    else
        pendingRestore = restore;
}

void InkViewport::applyRestore(const PendingRestore& restore)
{
    zoom = std::clamp(std::isfinite(restore.zoom) ? restore.zoom : 1.0, kMinZoom, kMaxZoom);
    const QPointF viewCentre(viewSize.width() / 2, viewSize.height() / 2);
    pan = clampPanOffset(restore.centre ? viewCentre - *restore.centre * viewScale() : QPointF(0, 0));
    pageTurnOffset = 0;
    notifyListeners();
}

void InkViewport::setViewSize(QSizeF size)
{
    viewSize = size;
    if (pendingRestore && size.width() > 0 && size.height() > 0) {
        const PendingRestore restore = *pendingRestore;
        pendingRestore.reset();
        applyRestore(restore);
    }
}

void InkViewport::jumpToPageEdge(bool top)
{
    pageTurnOffset = 0;
    const double far = std::numeric_limits<double>::infinity();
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
    QString text = QStringLiteral("{\"page\":") + QString::number(state.page) + QStringLiteral(",\"zoom\":")
                   + number(state.zoom);
    if (state.centre)
        text += QStringLiteral(",\"x\":") + number(state.centre->x()) + QStringLiteral(",\"y\":") + number(state.centre->y());
    return text + QLatin1Char('}');
}

std::optional<NotebookViewState> parseViewState(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    const QJsonValue page = json.value(QLatin1String("page"));
    if (!page.isDouble() || page.toVariant().typeId() != QMetaType::LongLong)
        return std::nullopt;
    NotebookViewState state;
    state.page = int(page.toInteger());
    const QJsonValue zoom = json.value(QLatin1String("zoom"));
    state.zoom = zoom.isDouble() ? zoom.toDouble() : 1.0;
    const QJsonValue x = json.value(QLatin1String("x"));
    const QJsonValue y = json.value(QLatin1String("y"));
    if (x.isDouble() && y.isDouble())
        state.centre = QPointF(x.toDouble(), y.toDouble());
    return state;
}

ViewStateSaver::ViewStateSaver(QString notebookId, const InkViewport& viewport, Writer writer, int delayMs)
    : notebookId_(std::move(notebookId)), viewport_(viewport), writer_(std::move(writer))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer); // never before the quiet time is over
    timer_.setInterval(delayMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { saveViewState(); });
}

ViewStateSaver::~ViewStateSaver()
{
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
    timer_.start();
}

void ViewStateSaver::saveViewState()
{
    timer_.stop();
    if (!page_ || viewport_.viewSize.width() <= 0 || viewport_.viewSize.height() <= 0)
        return;
    writer_(viewStateKey(notebookId_), viewStateToJson({*page_, viewport_.zoom, viewport_.viewCentreOnPage()}));
}

} // namespace brivane
