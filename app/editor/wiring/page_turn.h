#pragma once

// Turning pages in the notebook editor: a step by a number of pages, clamped to the notebook,
// and the pull past the page's top or bottom edge. Once the pull is let go, a pull of at least a
// seventh of the view's height (64 to 160 pixels) towards an existing page slides that page in
// where it will be shown and turns to it; a shorter one springs back. Both glide for 260 ms,
// easing out; the viewport counts as interacting meanwhile, so the layers keep their rasters
// and no second settling starts.
//
//   settler.settleIfNeeded([&](bool forward) { return neighbourSize(forward); },
//                          [&](bool forward) { turnDirection = forward; setCurrentPage(page + (forward ? 1 : -1)); });

#include "app/ink/ink_viewport.h"

#include <QObject>
#include <QSizeF>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace brivane {

// current + delta clamped into the notebook's pages; current when there are none.
int stepPageTarget(int current, int delta, int pageCount);

// How far the page must be pulled to turn: the view height / 7, clamped to 64..160 pixels.
double pageTurnThreshold(double viewHeight);

// The overscroll at which the neighbouring page (drawn 24 pixels beyond the current one) stands
// exactly where it will be shown once it is the current page.
double pageTurnTarget(const InkViewport& viewport, QSizeF neighbourSize, bool forward);

// The page-turn glide of one editor. The viewport must outlive the settler.
class PageTurnSettler : public QObject {
public:
    static constexpr int kDurationMs = 260;

    PageTurnSettler(InkViewport* viewport, QObject* parent);
    ~PageTurnSettler() override; // cancels

    bool running() const { return running_; }

    // Call from the viewport listener. When no glide runs, the viewport is not interacting and
    // there is overscroll: glides to the neighbour (`neighbour(forward)` gives its page size, or
    // none when there is no such page) or back to 0. After a turn, `turn(forward)` is called
    // and the interacting flag is cleared on the next turn of the event loop, once the new page
    // has been laid out at its edge (overscroll 0, InkViewport::jumpToPageEdge); after a
    // spring-back it is cleared at once.
    void settleIfNeeded(std::function<std::optional<QSizeF>(bool forward)> neighbour,
                        std::function<void(bool forward)> turn);
    // Stops a glide where it is, with no further change (the editor is closing).
    void cancel();

private:
    void finish();

    InkViewport* viewport_;
    QVariantAnimation* animation_;
    bool running_ = false;
    bool turning_ = false;
    bool forward_ = false;
    double goal_ = 0;
    int generation_ = 0; // ends pending completions on cancel
    std::function<void(bool)> turn_;
};

} // namespace brivane
