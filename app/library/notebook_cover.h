#pragma once

// The cover of one notebook, filling the box it is given: its preset's art; or its photo with
// the preset's spine (the default preset's when it names none), a flat placeholder while the
// photo loads or when it cannot be shown; or, with neither, a miniature of its first page.
//
//   auto* cover = new NotebookCover(container, parent);
//   cover->setNotebook(summary, /*showTitle=*/false);

#include "app/notebook/notebook_repository.h"
#include "platform/providers/provider_subscription.h"

#include <QWidget>

namespace brivane {

class CoverArt;
class FirstPagePreview;
class ProviderContainer;

// The photo cover's layer until its thumbnail is there, and after it failed.
inline constexpr QRgb kCoverPhotoPlaceholder = 0xFFE8E9F2;

class NotebookCover : public QWidget {
    Q_OBJECT
public:
    // The container must outlive the cover.
    explicit NotebookCover(ProviderContainer& scope, QWidget* parent = nullptr);

    // The title is printed on the cover only with showTitle (the drag feedback); cards that
    // print it under the cover pass false.
    void setNotebook(const NotebookSummary& notebook, bool showTitle);

    // Exactly one of the two is shown.
    CoverArt* art() const { return art_; }
    FirstPagePreview* firstPage() const { return firstPage_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void watchPhoto(const QString& assetId);

    ProviderContainer& scope_;
    CoverArt* art_ = nullptr;
    FirstPagePreview* firstPage_ = nullptr;
    std::optional<QString> photoAssetId_;
    ProviderSubscription photo_;
};

// A cover without title for choosers outside the library (the import's notebook cover factory).
QWidget* notebookCoverWidget(ProviderContainer& scope, const NotebookSummary& notebook);

} // namespace brivane
