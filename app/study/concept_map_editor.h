#pragma once

// The concept map on its 4000-unit canvas in a view the student pans and zooms, with the edits
// of the map: a long press then a drag moves a concept, a tap opens the concept's sheet (its
// sources, rename, add a linked concept, delete). The editor writes nothing: every edit becomes
// a new map handed to the host, which saves it.

#include "app/ai/study_material.h"
#include "platform/widgets/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QToolButton;

namespace brivane {

// The edges of the map: tree edges as slightly bent curves, cross links dashed in the accent.
void paintConceptEdges(QPainter& painter, const ConceptMap& map, QPointF origin, const QColor& edgeColour,
                       const QColor& crossColour);

// One concept's box, centred in its slot. `raised` runs from 0 (at rest) to 1 (selected: casting
// the card shadow and a little larger), so the change can be animated.
void paintConceptNodeBox(QPainter& painter, const QWidget* context, const ConceptNode& node, QPointF centre,
                         double raised);

enum class ConceptNodeAction { rename, addChild, remove };

// The sheet of one concept: its label, its sources (a tap opens one), then the actions.
class ConceptNodeSheet : public QWidget {
    Q_OBJECT
public:
    ConceptNodeSheet(const ConceptNode& node, bool deletable, std::function<void(ConceptNodeAction)> choose,
                     std::function<void(const SourceRef&)> openRef, QWidget* parent = nullptr);
};

class ConceptMapEditor : public QWidget {
    Q_OBJECT
public:
    ConceptMapEditor(ConceptMap map, std::function<void(ConceptMap)> onChanged,
                     std::function<void(const SourceRef&)> onOpenSource, QWidget* parent = nullptr);

    // A map from the host; ignored while a concept is being dragged, never fitted again.
    void setMap(ConceptMap map);
    const ConceptMap& current() const { return current_; }
    std::optional<QString> selected() const { return selected_; }
    double scale() const { return scale_; }
    // Where a canvas point is shown in the editor.
    QPointF toView(QPointF canvas) const { return offset_ + canvas * scale_; }
    QPointF toCanvas(QPointF view) const { return (view - offset_) / scale_; }
    QToolButton* fitButton() const { return fit_; }
    QTimer* longPressTimer() { return &longPress_; }
    // How far the concept's box is raised, 0 to 1; it moves there over 120 ms on a selection.
    double raisedAmount(const QString& nodeId) const { return raisedNode_ == nodeId ? raised_ : 0; }

    void fitConceptMap();
    void commitConceptMapEdit(ConceptMap map);
    QCoro::Task<> openConceptNodeActions(ConceptNode node);
    // The sheet last opened, while it is open.
    ModalBottomSheet* openSheet() const { return sheet_; }

    static constexpr double kMinZoom = 0.2;
    static constexpr double kMaxZoom = 2.5;
    static constexpr double kPanMargin = 200;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int nodeAt(QPointF viewPos) const;
    void zoomAround(QPointF viewPos, double factor);
    void clampOffset();
    void beginDrag();
    // Selects the concept, or none, and animates its box up or back down.
    void select(std::optional<QString> nodeId);
    QCoro::Task<std::optional<QString>> promptConceptLabel(QString initial);

    ConceptMap current_;
    std::function<void(ConceptMap)> onChanged_;
    std::function<void(const SourceRef&)> onOpenSource_;
    QToolButton* fit_ = nullptr;
    double scale_ = 1;
    QPointF offset_;
    bool fitted_ = false;
    std::optional<QString> selected_;
    // The box being raised or lowered; it stays named while it goes back down after a release.
    std::optional<QString> raisedNode_;
    double raised_ = 0;
    QVariantAnimation raise_;
    QPointF dragOrigin_;
    // The press in progress: where it began, on which concept, and whether it pans the view.
    QPointF pressPos_;
    QPointF lastPos_;
    std::optional<QString> pressNode_;
    bool pressing_ = false;
    bool panning_ = false;
    QTimer longPress_;
    QPointer<ModalBottomSheet> sheet_;
};

} // namespace brivane
