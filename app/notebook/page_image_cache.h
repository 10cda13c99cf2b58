#pragma once

// The open editor's decoded page photos, by asset id. A photo is loaded at most once while the
// cache lives: a lookup that misses starts the load and answers none (the canvas paints a
// placeholder), the load notifies the listeners when it ends, and a photo that failed stays a
// placeholder until the editor closes. Photos are decoded at most 2048 pixels on the longer
// side, on a worker. Keep the cache in a shared_ptr: loads hold only a weak reference.

#include "app/notebook/ink_notifier.h"
#include "app/notebook/ink_values.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace brivane {

inline constexpr int kMaxPagePhotoSide = 2048;

// Decodes a photo file on a worker; throws when it cannot be read or decoded.
QCoro::Task<QImage> decodeAssetImageFile(QString path);

class PageImageCache : public InkNotifier, public std::enable_shared_from_this<PageImageCache> {
public:
    using Resolver = std::function<QCoro::Task<std::optional<QString>>(QString assetId)>;

    explicit PageImageCache(Resolver resolver)
        : resolver_(std::move(resolver))
    {
    }

    // The decoded photo, or none (starting its load when none is under way); never waits.
    std::optional<QImage> pageImageFor(const QString& assetId);
    // Resolves and decodes; never fails. Stores nothing once the cache is disposed.
    QCoro::Task<> loadAssetImage(QString assetId);
    // Releases every photo; later loads drop what they decode.
    void dispose();

    bool isLoading(const QString& assetId) const { return loading_.contains(assetId); }
    bool hasFailed(const QString& assetId) const { return failed_.contains(assetId); }
    bool disposed() const { return disposed_; }

private:
    Resolver resolver_;
    QHash<QString, QImage> images_;
    QSet<QString> loading_;
    QSet<QString> failed_;
    bool disposed_ = false;
};

// One photo stretched into `target`, or the placeholder (black at alpha 20) while it has none.
void paintPageImage(PageImageCache& cache, QPainter& painter, const PageImageElement& element, const QRectF& target);

} // namespace brivane
