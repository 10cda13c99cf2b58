#pragma once

// The eleven scenes of the feature demos, each drawn at progress t on the design canvas.

#include "app/ui/art/feature_demo_kit.h"

#include <QStringList>

namespace brivane::art {

void paintWriteDemo(const DemoCanvas& canvas, double t);
void paintScribbleDemo(const DemoCanvas& canvas, double t, const QStringList& labels);
void paintRulerDemo(const DemoCanvas& canvas, double t);
void paintHighlightDemo(const DemoCanvas& canvas, double t);
void paintKeyboardDemo(const DemoCanvas& canvas, double t);
void paintMoveDemo(const DemoCanvas& canvas, double t);
void paintSplitDemo(const DemoCanvas& canvas, double t);
void paintSharedDemo(const DemoCanvas& canvas, double t, const QStringList& labels);
void paintRecordDemo(const DemoCanvas& canvas, double t);
void paintPlannerDemo(const DemoCanvas& canvas, double t);
void paintStudyDemo(const DemoCanvas& canvas, double t);

// Where the split scene's divider stands at t: 150, right to 198, left to 102, back to 150.
double splitDividerPosition(double t);

} // namespace brivane::art
