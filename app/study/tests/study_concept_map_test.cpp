/*
 * Checks the functions that edit, draw and fit a concept map, called on plain values without a
 * widget. The edits return the changed map, and the tests compare its positions, levels and edge
 * lists with the expected ones. Map coordinates are centred on (0, 0), while the centre that a fit
 * returns is shifted by 2000 each way.
 */
#include "app/study/study_concept_map.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

ConceptNode node(const char* id, double x, double y, int level)
{
    return ConceptNode{QString::fromLatin1(id), QString::fromLatin1(id), x, y, level, {}};
}

TEST(ConceptMapEdits, ChildrenOfABareRootAlternateBetweenTwoDirections)
{
    ConceptMap map{{node("root", 0, 0, 0)}, {}};
    // Both spots are 230 away from the root, half a radian to either side of straight down: 230 *
    // sin 0.5 = 110.27 and 230 * cos 0.5 = 201.84. The third child lands where the first did.
    const QPointF expected[] = {{110.27, 201.84}, {-110.27, 201.84}, {110.27, 201.84}};
    for (int i = 0; i < 3; ++i) {
        map = addConceptChild(map, map.nodes.first(), QStringLiteral("child"), QStringLiteral("u%1").arg(i));
        const ConceptNode& child = map.nodes.last();
        EXPECT_NEAR(child.x, expected[i].x(), 0.01) << i;
        EXPECT_NEAR(child.y, expected[i].y(), 0.01) << i;
        EXPECT_EQ(child.level, 1);
        EXPECT_EQ(map.edges.last(), (ConceptEdge{QStringLiteral("root"), child.id, false}));
    }
    // The level stops at 2: a child of a level 2 node gets 2, not 3.
    const ConceptMap deeper =
        addConceptChild(map, node("detail", 300, 300, 2), QStringLiteral("x"), QStringLiteral("d"));
    EXPECT_EQ(deeper.nodes.last().level, 2);
}

TEST(ConceptMapEdits, DragsStopAtTheCanvasEdge)
{
    const ConceptMap map{{node("root", 0, 0, 0), node("a", 10, 10, 1)}, {}};
    const ConceptMap far = moveConceptNode(map, QStringLiteral("a"), QPointF(5000, -5000));
    EXPECT_EQ(far.nodes[1].x, 1820);
    EXPECT_EQ(far.nodes[1].y, -1936);
    const ConceptMap other = moveConceptNode(map, QStringLiteral("a"), QPointF(-5000, 5000));
    EXPECT_EQ(other.nodes[1].x, -1820);
    EXPECT_EQ(other.nodes[1].y, 1936);
    EXPECT_EQ(other.nodes[0], map.nodes[0]);
}

TEST(ConceptMapEdits, DeletingATopicRelinksItsChildrenAndDropsItsCrossLinks)
{
    const ConceptMap map{{node("root", 0, 0, 0), node("topic", 0, 200, 1), node("c1", 0, 400, 2),
                          node("c2", 100, 400, 2), node("other", 300, 0, 1)},
                         {{QStringLiteral("root"), QStringLiteral("topic"), false},
                          {QStringLiteral("topic"), QStringLiteral("c1"), false},
                          {QStringLiteral("root"), QStringLiteral("other"), false},
                          {QStringLiteral("topic"), QStringLiteral("c2"), false},
                          {QStringLiteral("other"), QStringLiteral("topic"), true}}};
    // Untouched edges keep their order and the new links follow in the order of the children, so
    // root to other comes first although topic to c1 stood before it. The edge marked true is not
    // relinked.
    const ConceptMap pruned = deleteConceptNode(map, QStringLiteral("topic"));
    EXPECT_EQ(pruned.edges,
              (QList<ConceptEdge>{{QStringLiteral("root"), QStringLiteral("other"), false},
                                  {QStringLiteral("root"), QStringLiteral("c1"), false},
                                  {QStringLiteral("root"), QStringLiteral("c2"), false}}));
    EXPECT_EQ(pruned.nodes.size(), 4);
}

TEST(ConceptMapEdits, CrossLinkDashesAreCutAtTheEnd)
{
    // Dashes and gaps are 7 long, so dashes start at 0, 14 and 28; the last would reach 35 and is
    // cut at 30.
    const QList<QLineF> dashes = crossLinkDashes(QPointF(0, 0), QPointF(30, 0));
    ASSERT_EQ(dashes.size(), 3);
    EXPECT_EQ(dashes[0], QLineF(0, 0, 7, 0));
    EXPECT_EQ(dashes[1], QLineF(14, 0, 21, 0));
    EXPECT_EQ(dashes[2], QLineF(28, 0, 30, 0));
    EXPECT_TRUE(crossLinkDashes(QPointF(5, 5), QPointF(5, 5)).isEmpty());
}

TEST(ConceptMapEdits, FitKeepsTheScaleBetweenAQuarterAndOnePointTwo)
{
    const ConceptMap small{{node("root", 0, 0, 0)}, {}};
    EXPECT_EQ(fitConceptMap(small, QSizeF(1000, 800))->scale, 1.2);
    const ConceptMap wide{{node("root", -1800, 0, 0), node("far", 1800, 0, 1)}, {}};
    // Fitting 3600 across into 400 would need a scale near 0.11, which is raised to 0.25.
    const auto fit = fitConceptMap(wide, QSizeF(400, 800));
    EXPECT_EQ(fit->scale, 0.25);
    EXPECT_EQ(fit->centre, QPointF(2000, 2000));
    EXPECT_FALSE(fitConceptMap(small, QSizeF(0, 800)).has_value());
    EXPECT_FALSE(fitConceptMap(ConceptMap{}, QSizeF(400, 800)).has_value());
}

} // namespace
} // namespace brivane
