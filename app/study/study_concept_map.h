#pragma once

// The edits of a concept map on its 4000-unit canvas, as pure functions over the map: where a
// new child goes, where a dragged node may go, how a deleted topic's children are linked again,
// how a view fits the map and where a cross link's dashes lie.

#include "app/ai/study_material.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSizeF>

namespace brivane {

inline constexpr double kConceptCanvas = 4000;
inline constexpr double kConceptSlotWidth = 180;
inline constexpr double kConceptSlotHeight = 64;

// The node placed at the position, its slot kept inside the canvas with half a slot to spare.
ConceptMap moveConceptNode(const ConceptMap& map, const QString& id, QPointF position);

// A child 230 units from the node, half a radian either side of the direction away from the
// root (odd counts of outgoing edges to one side, even to the other); level at most 2.
ConceptMap addConceptChild(const ConceptMap& map, const ConceptNode& node, const QString& label, const QString& newId);

// The node gone with its edges; its children hang from its parent at the end of the edges, its
// cross links are dropped.
ConceptMap deleteConceptNode(const ConceptMap& map, const QString& id);

// The scale and the canvas point shown at the viewport's middle; none for an empty map or view.
struct ConceptMapFit {
    double scale = 1;
    QPointF centre;
};
std::optional<ConceptMapFit> fitConceptMap(const ConceptMap& map, QSizeF viewport);

// The dashes of a cross link from a to b: 7 long, every 14, the last one cut at b.
QList<QLineF> crossLinkDashes(QPointF a, QPointF b);

} // namespace brivane
