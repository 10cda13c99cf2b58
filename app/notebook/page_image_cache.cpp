/*
 * Serves decoded photos to the canvas without blocking it. A lookup that finds nothing starts a
 * detached load, which resolves the asset id to a path, decodes the file on a worker, files the
 * result under images_ or failed_, and notifies the listeners so that they can ask again. An id is
 * in loading_ while its load runs, which keeps repeated paints from starting a second one.
 */
#include "app/notebook/page_image_cache.h"

#include "app/notebook/image_decoding.h"
#include "platform/async/task_chain.h"

#include <QCoro/QCoroFuture>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace brivane {

QCoro::Task<QImage> decodeAssetImageFile(QString path)
{
    QFuture<std::optional<QImage>> decoding =
        QtConcurrent::run([path] { return decodeImageFile(path, longestSideRule(kMaxPagePhotoSide)); });
    std::optional<QImage> image = co_await decoding;
    if (!image)
        throw std::runtime_error("Cannot decode " + path.toStdString());
    co_return std::move(*image);
}

std::optional<QImage> PageImageCache::pageImageFor(const QString& assetId)
{
    if (auto found = images_.constFind(assetId); found != images_.constEnd())
        return *found;
    if (failed_.contains(assetId) || disposed_)
        return std::nullopt;
    if (!loading_.contains(assetId)) {
        // Marked before the load starts, since the coroutine may run to its end inside the call;
        // marked afterwards, the id would then stay in loading_ for good.
        loading_.insert(assetId);
        runDetached(loadAssetImage(assetId)); // its end notifies
    }
    return std::nullopt;
}

QCoro::Task<> PageImageCache::loadAssetImage(QString assetId)
{
    // The weak reference and the resolver are copied into the coroutine before it first suspends,
    // because the cache may be destroyed during either wait. No member is touched again until the
    // lock below succeeds.
    std::weak_ptr<PageImageCache> weak = weak_from_this();
    Resolver resolver = resolver_;
    std::optional<QImage> result;
    try {
        auto resolving = resolver(assetId);
        const std::optional<QString> path = co_await resolving;
        if (path) {
            auto decoding = decodeAssetImageFile(*path);
            result = co_await decoding;
        }
    } catch (...) {
        // An exception ends up like a missing path: no result, so the id is recorded as failed.
        result.reset();
    }
    const auto self = weak.lock();
    if (!self)
        co_return; // the cache is gone; the decoded photo goes with `result`
    self->loading_.remove(assetId);
    if (self->disposed_)
        co_return;
    if (result)
        self->images_.insert(assetId, std::move(*result));
    else
        self->failed_.insert(assetId);
    self->notifyListeners();
}

void PageImageCache::dispose()
{
    disposed_ = true;
    images_.clear();
}

void paintPageImage(PageImageCache& cache, QPainter& painter, const PageImageElement& element, const QRectF& target)
{
    const std::optional<QImage> image = cache.pageImageFor(element.assetId);
    if (!image) {
        painter.fillRect(target, QColor::fromRgba(0x14000000));
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, *image, QRectF(0, 0, image->width(), image->height()));
    painter.restore();
}

} // namespace brivane
