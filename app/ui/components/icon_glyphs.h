/*
 * Gives screens compile-time constants for picking an icon out of a font, in two sets: the outer
 * namespace for Lucide and the nested material one for the Material faces. A constant is only a
 * number and carries no record of its font, so the caller must pair it with a face of its own set;
 * the compiler accepts a wrong pairing and the wrong picture appears. Every value lies in the
 * Unicode private use area (0xE000 to 0xF8FF), where ordinary text fonts share no agreed meaning.
 * No include is needed, since char32_t is a built-in type.
 */
#pragma once

// The icon glyphs the screens draw, by code point in the bundled icon fonts and named by what
// each icon shows. The Lucide glyphs are drawn with components::iconFont; the Material ones
// with a Material face (components::IconFace::material or materialOutlined, which share their
// code points). A screen gives a glyph its own name where its role differs from its picture
// (a record button drawn as a plus).

namespace brivane::icons {

// Being inline, each constant is one entity across the program, so the header can be included
// anywhere without duplicate definitions. The value must become text before a painter can draw it;
// all of them fit in a single UTF-16 unit, so no surrogate pair arises.
inline constexpr char32_t arrowLeft = 0xE048;
inline constexpr char32_t arrowRight = 0xE049;
inline constexpr char32_t arrowUp = 0xE04A;
inline constexpr char32_t atom = 0xE3D7;
inline constexpr char32_t audioLines = 0xE55A;
inline constexpr char32_t bell = 0xE059;
inline constexpr char32_t bellOff = 0xE05A;
inline constexpr char32_t book = 0xE05E;
inline constexpr char32_t bookOpen = 0xE05F;
inline constexpr char32_t bookmark = 0xE060;
// Related names need not have neighbouring codes: bookmark is 0xE060, this one 0xE23D. Look a new
// glyph up in the font rather than counting on from its plain form.
inline constexpr char32_t bookmarkPlus = 0xE23D;
inline constexpr char32_t brain = 0xE3C6;
inline constexpr char32_t calendar = 0xE063;
inline constexpr char32_t calendarCheck = 0xE2B7;
inline constexpr char32_t calendarDays = 0xE2B9;
inline constexpr char32_t calendarX = 0xE2BE;
inline constexpr char32_t check = 0xE06C;
inline constexpr char32_t checkCheck = 0xE38E;
// The four chevrons are consecutive in the order down, left, right, up, so stepping by one does
// not turn clockwise.
inline constexpr char32_t chevronDown = 0xE06D;
inline constexpr char32_t chevronLeft = 0xE06E;
inline constexpr char32_t chevronRight = 0xE06F;
inline constexpr char32_t chevronUp = 0xE070;
inline constexpr char32_t circleAlert = 0xE077;
inline constexpr char32_t circleCheck = 0xE226;
inline constexpr char32_t circleQuestionMark = 0xE082;
inline constexpr char32_t circleX = 0xE084;
inline constexpr char32_t clock = 0xE087;
inline constexpr char32_t cloud = 0xE088;
inline constexpr char32_t cloudOff = 0xE08D;
inline constexpr char32_t code = 0xE093;
inline constexpr char32_t copy = 0xE09E;
inline constexpr char32_t cpu = 0xE0A9;
inline constexpr char32_t download = 0xE0B2;
inline constexpr char32_t ellipsisVertical = 0xE0B7;
inline constexpr char32_t file = 0xE0C0;
inline constexpr char32_t filePlusCorner = 0xE0CA;
inline constexpr char32_t fileText = 0xE0CC;
inline constexpr char32_t files = 0xE0CF;
inline constexpr char32_t flag = 0xE0D1;
inline constexpr char32_t flaskConical = 0xE0D5;
inline constexpr char32_t folder = 0xE0D7;
inline constexpr char32_t folderPlus = 0xE0D9;
inline constexpr char32_t graduationCap = 0xE234;
inline constexpr char32_t hand = 0xE1D7;
inline constexpr char32_t headphones = 0xE0F1;
inline constexpr char32_t house = 0xE0F5;
inline constexpr char32_t image = 0xE0F6;
inline constexpr char32_t imagePlus = 0xE1F7;
inline constexpr char32_t keyboard = 0xE284;
inline constexpr char32_t layers = 0xE529;
inline constexpr char32_t library = 0xE100;
inline constexpr char32_t listChecks = 0xE1D0;
inline constexpr char32_t listTodo = 0xE4C3;
inline constexpr char32_t mapPin = 0xE111;
inline constexpr char32_t maximize2 = 0xE113;
inline constexpr char32_t mic = 0xE118;
inline constexpr char32_t move = 0xE121;
inline constexpr char32_t network = 0xE125;
inline constexpr char32_t notebook = 0xE595;
inline constexpr char32_t palette = 0xE1DD;
inline constexpr char32_t pause = 0xE12E;
inline constexpr char32_t pencil = 0xE1F9;
inline constexpr char32_t play = 0xE13C;
inline constexpr char32_t plus = 0xE13D;
inline constexpr char32_t presentation = 0xE4AE;
inline constexpr char32_t refreshCcw = 0xE144;
// Shares 0xE145 with material::add. Drawn in a Material face this shows a plus, and material::add
// in the Lucide font shows the refresh arrows.
inline constexpr char32_t refreshCw = 0xE145;
inline constexpr char32_t repeat = 0xE146;
inline constexpr char32_t rotateCcw = 0xE148;
inline constexpr char32_t rotateCw = 0xE149;
inline constexpr char32_t search = 0xE151;
inline constexpr char32_t send = 0xE152;
inline constexpr char32_t settings = 0xE154;
inline constexpr char32_t share2 = 0xE156;
inline constexpr char32_t shuffle = 0xE15E;
inline constexpr char32_t skipBack = 0xE15F;
inline constexpr char32_t skipForward = 0xE160;
inline constexpr char32_t sparkles = 0xE412;
inline constexpr char32_t square = 0xE167;
inline constexpr char32_t squareDashed = 0xE1CB;
inline constexpr char32_t squareDashedX = 0xE785;
inline constexpr char32_t stickyNote = 0xE303;
inline constexpr char32_t textAlignStart = 0xE185;
inline constexpr char32_t textSearch = 0xE5AD;
inline constexpr char32_t timer = 0xE1E0;
inline constexpr char32_t trash2 = 0xE18E;
inline constexpr char32_t trophy = 0xE373;
inline constexpr char32_t upload = 0xE19E;
inline constexpr char32_t user = 0xE19F;
inline constexpr char32_t voicemail = 0xE1A8;
inline constexpr char32_t volume2 = 0xE1AB;
inline constexpr char32_t volumeX = 0xE1AC;
inline constexpr char32_t workflow = 0xE425;
inline constexpr char32_t x = 0xE1B2;

namespace material {
// This set reuses five names of the outer one with other codes: chevronRight, image, mic, palette
// and pause. Importing both namespaces with using directives makes those names ambiguous, so
// qualify them, as in material::mic. A qualified name is not looked up in the enclosing namespace:
// material::plus does not compile, and the plus here is add.
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t arrowBack = 0xE5C4;
inline constexpr char32_t autoAwesome = 0xE65F;
inline constexpr char32_t brush = 0xE3AE;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t contentCopy = 0xE14D;
inline constexpr char32_t contentCut = 0xE14E;
inline constexpr char32_t create = 0xE150;
inline constexpr char32_t description = 0xE873;
// doNotTouch, draw and manageSearch lie above 0xF000, so a font subset or range check that ends at
// 0xEFFF would lose them.
inline constexpr char32_t doNotTouch = 0xF1B0;
inline constexpr char32_t draw = 0xF1C5;
inline constexpr char32_t edit = 0xE3C9;
inline constexpr char32_t editNote = 0xE745;
inline constexpr char32_t eventRepeat = 0xEB7B;
inline constexpr char32_t fitScreen = 0xEA10;
// Same code as the Lucide square, 0xE167.
inline constexpr char32_t fontDownload = 0xE167;
inline constexpr char32_t gesture = 0xE155;
inline constexpr char32_t graphicEq = 0xE1B8;
inline constexpr char32_t helpOutline = 0xE8FD;
inline constexpr char32_t highlightAlt = 0xEF52;
inline constexpr char32_t history = 0xE889;
inline constexpr char32_t historyEdu = 0xEA3E;
inline constexpr char32_t image = 0xE3F4;
inline constexpr char32_t lock = 0xE897;
inline constexpr char32_t lockOpen = 0xE898;
inline constexpr char32_t manageSearch = 0xF02F;
inline constexpr char32_t memory = 0xE322;
inline constexpr char32_t mic = 0xE029;
inline constexpr char32_t micNone = 0xE02A;
inline constexpr char32_t moreVert = 0xE5D4;
inline constexpr char32_t palette = 0xE40A;
inline constexpr char32_t panTool = 0xE925;
inline constexpr char32_t pause = 0xE034;
inline constexpr char32_t pictureAsPdf = 0xE415;
inline constexpr char32_t playArrow = 0xE037;
inline constexpr char32_t questionAnswer = 0xE8AF;
inline constexpr char32_t redo = 0xE15A;
inline constexpr char32_t searchOff = 0xEA76;
inline constexpr char32_t straighten = 0xE41C;
// Same code as the Lucide arrowLeft, 0xE048. With 0xE145 and 0xE167 it makes three values that
// both sets use, so a bare code cannot tell which font it belongs to.
inline constexpr char32_t subtitles = 0xE048;
inline constexpr char32_t textFields = 0xE262;
inline constexpr char32_t touchApp = 0xE913;
inline constexpr char32_t trashCan = 0xE872;
inline constexpr char32_t tune = 0xE429;
inline constexpr char32_t undo = 0xE166;
inline constexpr char32_t verticalSplit = 0xE949;
inline constexpr char32_t wifi = 0xE63E;
} // namespace material

} // namespace brivane::icons
