#pragma once

// How one editor pane shows its current page: page size, pane size, zoom (1..10), pan and the
// vertical over-drag that turns pages, with the maps between page points and pane pixels. The
// page is fitted with a 16-pixel margin and may be dragged 8 pixels past an edge, no further.
// A notebook's last view is stored as JSON {"page", "zoom", "x", "y"} under
// "notebook.view." + its id, 600 ms after the view stops changing (ViewStateSaver).

#include "app/notebook/ink_notifier.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace brivane {

class InkViewport : public InkNotifier {
public:
    static constexpr double kMargin = 16;
    static constexpr double kPanSlack = 8;
    static constexpr double kMinZoom = 1;
    static constexpr double kMaxZoom = 10;

    QSizeF pageSize{595, 842};
    QSizeF viewSize{0, 0};
    double bottomInset = 0;
    double zoom = 1.0;
    QPointF pan{0, 0};
    bool interacting = false;
    double pageTurnOffset = 0;
    bool hasPreviousPage = false;
    bool hasNextPage = false;
    struct PendingRestore {
        std::optional<QPointF> centre;
        double zoom = 1;
    };
    std::optional<PendingRestore> pendingRestore;

    double pageFitScale() const { return fitScaleFor(pageSize); }
    // The fit of a page of that size in this view (neighbouring pages have their own).
    double fitScaleFor(QSizeF page) const;
    // One axis of the placement: centred when the content is more than the margin smaller
    // than the view, else kept within the pan slack of both edges.
    static double clampPan(double value, double content, double view);
    double viewScale() const { return pageFitScale() * zoom; }
    QPointF pageOrigin() const { return pan + QPointF(0, pageTurnOffset); }
    QPointF pageToView(QPointF p) const { return p * viewScale() + pageOrigin(); }
    QPointF viewToPage(QPointF q) const { return (q - pageOrigin()) / viewScale(); }
    QRectF pageRectInView() const { return QRectF(pageOrigin(), pageSize * viewScale()); }
    QPointF viewCentreOnPage() const { return viewToPage(QPointF(viewSize.width() / 2, viewSize.height() / 2)); }
    QPointF clampPanOffset(QPointF offset) const;

    // Shows a saved view now, or once the view size is known (applyPendingRestore).
    void restoreView(std::optional<QPointF> centre, double zoom);
    // Sets the pane's size and applies a waiting restore once the size is valid.
    void setViewSize(QSizeF size);
    void jumpToPageEdge(bool top);
    void setPageNeighbours(bool hasNext, bool hasPrevious);
    void setPageSize(QSizeF size);

private:
    void applyRestore(const PendingRestore& restore);
};

// The part of the page visible in the view, in page points; empty when none is visible (or the
// view is not measured yet).
QRectF visiblePageArea(const InkViewport& viewport);

struct NotebookViewState {
    int page = 0;
    double zoom = 1;
    std::optional<QPointF> centre;

    bool operator==(const NotebookViewState& other) const = default;
};

QString viewStateKey(const QString& notebookId); // "notebook.view." + id
QString viewStateToJson(const NotebookViewState& state);
// None for a value that is no JSON object or whose "page" is no integer ("2" is not, nor is a
// page written with a fraction or exponent, 2.0); zoom defaults to 1; the centre only when "x"
// and "y" are both numbers. Other members are ignored and nothing is clamped (the editor clamps
// page and zoom when it applies the state).
std::optional<NotebookViewState> viewStateFromJson(const nlohmann::ordered_json& json);
// The same for stored text; text that is no JSON gives none.
std::optional<NotebookViewState> parseViewState(const QString& text);

// Writes a notebook's view state 600 ms after the last change, without waiting for the write.
// Nothing is written before the pane has decided its first page or while its size is unknown.
class ViewStateSaver {
public:
    using Writer = std::function<void(QString key, QString value)>;
    ViewStateSaver(QString notebookId, const InkViewport& viewport, Writer writer, int delayMs = 600);
    ~ViewStateSaver(); // writes once more when a save is pending

    // The page shown; the first call decides the first page.
    void setCurrentPage(int index);
    void scheduleViewStateSave();
    void saveViewState();
    // The quiet time after a change, for tests to end at once instead of waiting it out.
    QTimer& saveTimer() { return timer_; }

private:
    QString notebookId_;
    const InkViewport& viewport_;
    Writer writer_;
    std::optional<int> page_;
    QTimer timer_;
};

} // namespace brivane
