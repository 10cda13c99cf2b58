/*
 * Edits and measures a concept map without changing the one passed in: move, add and delete each
 * return a new map. Node positions are slot centres measured from the middle of the canvas, and
 * the first node in the list serves as the root. Fitting turns these positions into canvas
 * coordinates, and the dash helper cuts a line into the strokes of a cross link.
 */
#include "app/study/study_concept_map.h"

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

constexpr double kChildDistance = 230;
constexpr double kChildTurn = 0.5;

} // namespace

// Returns the map with one node moved, its position held within the limits. An unknown id gives an
// unchanged copy.
ConceptMap moveConceptNode(const ConceptMap& map, const QString& id, QPointF position)
{
    // The slot itself inside the canvas and half of it again to spare.
    const double xLimit = kConceptCanvas / 2 - kConceptSlotWidth;
    const double yLimit = kConceptCanvas / 2 - kConceptSlotHeight;
    ConceptMap moved = map;
    for (ConceptNode& node : moved.nodes) {
        if (node.id == id) {
            node.x = std::clamp(position.x(), -xLimit, xLimit);
            node.y = std::clamp(position.y(), -yLimit, yLimit);
            break;
        }
    }
    return moved;
}

// Places the child 230 from its parent, turned half a radian off the line leading from the root
// through the parent, so branches grow outwards. The root's first child lands at about (110, 202)
// from it and the second at about (-110, 202).
ConceptMap addConceptChild(const ConceptMap& map, const ConceptNode& node, const QString& label, const QString& newId)
{
    const ConceptNode& root = map.nodes.isEmpty() ? node : map.nodes.first();
    double dx = node.x - root.x;
    double dy = node.y - root.y;
    // The root has no direction away from itself, so its children are spread around the positive y
    // axis.
    if (std::hypot(dx, dy) < 1) {
        dx = 0;
        dy = 1;
    }
    // Counts cross links as well, so one of those also switches the side the next child goes to.
    const auto outgoing = std::count_if(map.edges.begin(), map.edges.end(),
                                        [&](const ConceptEdge& edge) { return edge.from == node.id; });
    // Only two directions: a third child lands where the first did.
    const double angle = std::atan2(dy, dx) + (outgoing % 2 == 1 ? kChildTurn : -kChildTurn);
    ConceptMap grown = map;
    grown.nodes.append(ConceptNode{newId,
                                   label,
                                   node.x + kChildDistance * std::cos(angle),
                                   node.y + kChildDistance * std::sin(angle),
                                   std::min(node.level + 1, 2),
                                   {}});
    grown.edges.append(ConceptEdge{node.id, newId, false});
    return grown;
}

// Removes a node and hands its children to its parent: with A to B and B to C, deleting B leaves A
// to C. The node's cross links go with it. Without a parent, the children are left with no
// incoming tree edge from this node. The remaining nodes keep their order.
ConceptMap deleteConceptNode(const ConceptMap& map, const QString& id)
{
    std::optional<QString> parent;
    for (const ConceptEdge& edge : map.edges) {
        if (!edge.cross && edge.to == id) {
            parent = edge.from;
            break;
        }
    }
    ConceptMap pruned;
    for (const ConceptEdge& edge : map.edges)
        if (edge.from != id && edge.to != id)
            pruned.edges.append(edge);
    if (parent)
        for (const ConceptEdge& edge : map.edges)
            if (!edge.cross && edge.from == id)
                pruned.edges.append(ConceptEdge{*parent, edge.to, false});
    for (const ConceptNode& node : map.nodes)
        if (node.id != id)
            pruned.nodes.append(node);
    return pruned;
}

std::optional<ConceptMapFit> fitConceptMap(const ConceptMap& map, QSizeF viewport)
{
    if (viewport.width() <= 0 || viewport.height() <= 0 || map.nodes.isEmpty())
        return std::nullopt;
    // Start values beyond any real position, so the first node sets all four bounds.
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (const ConceptNode& node : map.nodes) {
        left = std::min(left, node.x - kConceptSlotWidth / 2);
        right = std::max(right, node.x + kConceptSlotWidth / 2);
        top = std::min(top, node.y - kConceptSlotHeight / 2);
        bottom = std::max(bottom, node.y + kConceptSlotHeight / 2);
    }
    // The 48 leaves 24 of margin on each side, and the tighter direction decides. Bounds 952 wide
    // in a viewport of 500 give 500 / 1000 = 0.5, if the height allows it.
    const double scale = std::clamp(
        std::min(viewport.width() / (right - left + 48), viewport.height() / (bottom - top + 48)), 0.25, 1.2);
    return ConceptMapFit{scale,
                         QPointF((left + right) / 2 + kConceptCanvas / 2, (top + bottom) / 2 + kConceptCanvas / 2)};
}

QList<QLineF> crossLinkDashes(QPointF a, QPointF b)
{
    QList<QLineF> dashes;
    const double length = QLineF(a, b).length();
    // Also guards the division below against two equal points.
    if (length <= 0)
        return dashes;
    const QPointF unit = (b - a) / length;
    // Strokes of 7 with gaps of 7, the last cut at the end point: a length of 20 gives 0 to 7 and
    // 14 to 20.
    for (double w = 0; w < length; w += 14)
        dashes.append(QLineF(a + unit * w, a + unit * std::min(w + 7, length)));
    return dashes;
}

} // namespace brivane
