#pragma once

// What stands in home's study place: by default its own card; the app shell may wrap that card,
// so that a student without study material is invited to make a first one.

#include "platform/providers/provider.h"

#include <functional>

class QWidget;

namespace brivane {

// Given the content widget and home's study card, the widget to place where the card goes.
using HomeStudySlot = std::function<QWidget*(QWidget* parent, QWidget* studyCard)>;

inline const Provider<HomeStudySlot> homeStudySlotProvider{[](Ref&) { return HomeStudySlot(); }, KeepAlive::yes,
                                                           "homeStudySlot"};

} // namespace brivane
