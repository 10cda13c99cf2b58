/*
 * Shows a notebook's cover through one of two child widgets: drawn art for a preset or a photo, or
 * a preview of the first page when there is neither. Each call to setNotebook switches to the
 * child that fits and removes the other, and a subscription feeds the photo's thumbnail into the
 * art as it arrives.
 */
#include "app/library/notebook_cover.h"

#include "app/library/cover_art.h"
#include "app/library/cover_presets.h"
#include "app/library/page_preview.h"
#include "app/pages/pdf/pdf_backgrounds.h"
#include "platform/providers/provider_container.h"

namespace brivane {

NotebookCover::NotebookCover(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void NotebookCover::setNotebook(const NotebookSummary& notebook, bool showTitle)
{
    const CoverPreset* preset = findCoverPreset(notebook.cover);
    const QString title = showTitle ? notebook.title : QString();
    const bool photo = notebook.coverAssetId.has_value();

    if (!photo && !preset) {
        // The listener draws into art_, so the subscription is closed before art_ is deleted.
        // Clearing the id makes a later return to the same photo subscribe again.
        photo_.close();
        photoAssetId_.reset();
        delete art_;
        art_ = nullptr;
        if (!firstPage_) {
            firstPage_ = new FirstPagePreview(scope_, this);
            firstPage_->setGeometry(rect());
            firstPage_->show();
        }
        firstPage_->setNotebook(notebook);
        return;
    }

    delete firstPage_;
    firstPage_ = nullptr;
    const CoverPreset& shown = preset ? *preset : defaultCoverPreset();
    if (!art_) {
        art_ = new CoverArt(shown, this);
        art_->setGeometry(rect());
        art_->show();
    }
    art_->setPreset(shown);
    art_->setTitle(title);
    if (!photo) {
        photo_.close();
        photoAssetId_.reset();
        art_->setBackground(std::nullopt);
        return;
    }
    // An unchanged photo keeps its subscription, so a new title does not flash the placeholder.
    if (photoAssetId_ != notebook.coverAssetId)
        watchPhoto(*notebook.coverAssetId);
}

void NotebookCover::watchPhoto(const QString& assetId)
{
    photoAssetId_ = assetId;
    // Set before listening, so that it cannot cover a thumbnail delivered during the call.
    art_->setBackground(CoverLayer::flat(QColor::fromRgba(kCoverPhotoPlaceholder)));
    photo_ = scope_.listen(
        assetImageThumbnailProvider(assetId),
        [this](const auto&, const AsyncValue<QImage>& next) {
            // Loading and failure both keep the flat layer; nothing is reported.
            if (next.hasValue() && !next.hasError() && !next.value().isNull())
                art_->setBackground(CoverLayer::photo(next.value()));
            else
                art_->setBackground(CoverLayer::flat(QColor::fromRgba(kCoverPhotoPlaceholder)));
        },
        true);
}

void NotebookCover::resizeEvent(QResizeEvent* event)
{
    if (art_)
        art_->setGeometry(rect());
    if (firstPage_)
        firstPage_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

QWidget* notebookCoverWidget(ProviderContainer& scope, const NotebookSummary& notebook)
{
    // Created without a parent: the caller has to take ownership.
    auto* cover = new NotebookCover(scope);
    cover->setNotebook(notebook, false);
    return cover;
}

} // namespace brivane
