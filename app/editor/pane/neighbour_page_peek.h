#pragma once

// The previous or next page, shown above or below the current one while the student pulls the
// page past its edge (the viewport's page-turn offset): the previous page while the offset is
// positive, the next while it is negative, 24 pixels beyond the current page's edge, each at its
// own fitted size. A page is a white sheet with a faint shadow showing its preview (background,
// template, photos, ink and text) when a provider scope is given, else only its template. The
// peek lies over the canvas (same geometry) and lets every pointer through.

#include "app/ink/ink_viewport.h"
#include "app/library/page_preview.h"
#include "app/notebook/notebook_page.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace brivane {

class ProviderContainer;

// Where a neighbouring page of `pageSize` (points) stands in the view: scaled by its own fit
// times the zoom, placed across like the current page, its top 24 pixels below the current
// page's bottom (next) or its bottom 24 pixels above the current page's top (previous).
QRectF neighbourPageRect(const InkViewport& viewport, QSizeF pageSize, bool next);

// One neighbour's sheet.
class NeighbourPageSheet : public QWidget {
    Q_OBJECT
public:
    explicit NeighbourPageSheet(QWidget* parent = nullptr);

    // The page's content is read again for each new revision.
    void setPage(std::optional<NotebookPage> page, ProviderContainer* scope, qint64 revision = 0);
    const std::optional<NotebookPage>& page() const { return preview_->page(); }
    // The background thumbnail shown (PDF and photo pages), null until it arrives.
    const QImage& backgroundImage() const { return preview_->content().background; }
    PagePreviewSource* preview() const { return preview_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PagePreviewSource* preview_;
};

class NeighbourPagePeek : public QWidget {
    Q_OBJECT
public:
    // The viewport must outlive the peek.
    NeighbourPagePeek(InkViewport* viewport, QWidget* parent = nullptr);
    ~NeighbourPagePeek() override;

    // Without a revision the peek makes a new one whenever the neighbours change, so a page
    // edited while it was the current one shows its ink once it becomes a neighbour.
    void setNeighbours(std::optional<NotebookPage> previous, std::optional<NotebookPage> next,
                       std::optional<qint64> revision = std::nullopt);
    // Where the previews find the pages' content and thumbnails; without one only templates
    // show. The scope must outlive the peek.
    void setThumbnailScope(ProviderContainer* scope);

    NeighbourPageSheet* previousSheet() const { return previous_; }
    NeighbourPageSheet* nextSheet() const { return next_; }

    static constexpr double kGap = 24;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void place(NeighbourPageSheet* sheet, bool next, bool visible);

    InkViewport* viewport_;
    int listener_ = 0;
    ProviderContainer* scope_ = nullptr;
    qint64 revision_ = 0;
    NeighbourPageSheet* previous_;
    NeighbourPageSheet* next_;
};

} // namespace brivane
