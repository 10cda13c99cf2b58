/*
 * Pairs each enumeration with a constexpr table of its members' names. For the stroke and text box
 * enumerations, enumName and enumFromName use these tables in ink_values.cpp to turn a member into
 * stored text and back. The member that closes a table is the one an unmatched name falls back to.
 * A new member needs its pair here and a higher count in the table's type.
 */
#pragma once

// The ink enumerations that strokes and text boxes store by member name (member order is
// declaration order and matters). A stored name that is no member reads as pen, fountain,
// solid and sans.

#include "app/core/enum_names.h"

namespace brivane {

enum class InkTool { pen, highlighter, eraser, text, lasso, hand };
enum class InkPenType { fountain, ballpoint, marker };
enum class InkLineStyle { solid, dashed, dotted };
enum class InkTextFont { sans, serif, handwriting, print, mono, title };
// A tool setting only; never stored with ink.
enum class InkEraserMode { partial, stroke, lasso };

// These strings are the stored form, so changing one affects rows already written: if
// "highlighter" were spelled differently here, strokes saved under the old spelling would load as
// pen.
inline constexpr EnumNames<InkTool, 6> inkToolNames{{{{InkTool::pen, "pen"},
                                                      {InkTool::highlighter, "highlighter"},
                                                      {InkTool::eraser, "eraser"},
                                                      {InkTool::text, "text"},
                                                      {InkTool::lasso, "lasso"},
                                                      {InkTool::hand, "hand"}}},
                                                    InkTool::pen};

inline constexpr EnumNames<InkPenType, 3> inkPenTypeNames{
    {{{InkPenType::fountain, "fountain"}, {InkPenType::ballpoint, "ballpoint"}, {InkPenType::marker, "marker"}}},
    InkPenType::fountain};

inline constexpr EnumNames<InkLineStyle, 3> inkLineStyleNames{
    {{{InkLineStyle::solid, "solid"}, {InkLineStyle::dashed, "dashed"}, {InkLineStyle::dotted, "dotted"}}},
    InkLineStyle::solid};

inline constexpr EnumNames<InkTextFont, 6> inkTextFontNames{{{{InkTextFont::sans, "sans"},
                                                              {InkTextFont::serif, "serif"},
                                                              {InkTextFont::handwriting, "handwriting"},
                                                              {InkTextFont::print, "print"},
                                                              {InkTextFont::mono, "mono"},
                                                              {InkTextFont::title, "title"}}},
                                                            InkTextFont::sans};

// The row conversions do not use this table. Its "lasso" is separate from the one in inkToolNames,
// which names a tool and not a way of erasing.
inline constexpr EnumNames<InkEraserMode, 3> inkEraserModeNames{
    {{{InkEraserMode::partial, "partial"}, {InkEraserMode::stroke, "stroke"}, {InkEraserMode::lasso, "lasso"}}},
    InkEraserMode::partial};

} // namespace brivane
