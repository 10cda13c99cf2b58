#pragma once

// The previous or next page, shown above or below the current one while the student pulls the
// page past its edge (the viewport's page-turn offset): the previous page while the offset is
// positive, the next while it is negative, 24 pixels beyond the current page's edge, each at its
// own fitted size. A page is a white sheet with a faint shadow showing its template, or for a
// PDF or photo page the background's thumbnail when a provider scope is given. The peek lies
// over the canvas (same geometry) and lets every pointer through.

#include "app/ink/ink_viewport.h"
#include "app/notebook/notebook_page.h"
#include "platform/providers/provider_subscription.h"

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

    void setPage(std::optional<NotebookPage> page, ProviderContainer* scope);
    const std::optional<NotebookPage>& page() const { return page_; }
    // The background thumbnail shown (PDF and photo pages), null until it arrives.
    const QImage& backgroundImage() const { return background_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void watchBackground(ProviderContainer* scope);

    std::optional<NotebookPage> page_;
    ProviderContainer* scope_ = nullptr;
    QImage background_;
    ProviderSubscription subscription_;
};

class NeighbourPagePeek : public QWidget {
    Q_OBJECT
public:
    // The viewport must outlive the peek.
    NeighbourPagePeek(InkViewport* viewport, QWidget* parent = nullptr);
    ~NeighbourPagePeek() override;

    void setNeighbours(std::optional<NotebookPage> previous, std::optional<NotebookPage> next);
    // Where PDF and photo pages find their thumbnails; without one they stay white. The scope
    // must outlive the peek.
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
    NeighbourPageSheet* previous_;
    NeighbourPageSheet* next_;
};

} // namespace brivane
