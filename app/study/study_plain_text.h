#pragma once

// A saved material as one plain text, in a fixed layout, so that a copied, reported or exported
// material reads the same everywhere.

#include "app/ai/study_material.h"

#include <QString>

namespace brivane {

class AppLocalizations;

// Title, keywords (summaries and outlines), sections, the map as an indented tree, questions
// and cards; trailing white space removed.
QString studyMaterialToPlainText(const AppLocalizations& texts, const StudyDoc& doc);

} // namespace brivane
