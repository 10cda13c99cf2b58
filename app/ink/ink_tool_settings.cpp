/*
 * Applies changes to the tool options and converts them to and from JSON. Small typed readers
 * answer nullopt for a missing or wrongly typed member, which loadToolSettings mostly turns into
 * keeping the present value. Colours are 32-bit ARGB values held in a 64-bit integer, and choosing
 * a swatch or adopting a text box forces the alpha that belongs to the colour. Methods that change
 * settings notify once, after their fields agree with each other, and several return early without
 * notifying when nothing would change.
 */
#include "app/ink/ink_tool_settings.h"

#include "app/core/json_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace brivane {

namespace {

// Compares whole values, alpha included, so callers set the alpha before asking.
template <size_t N>
bool contains(const std::array<qint64, N>& colors, qint64 color)
{
    return std::find(colors.begin(), colors.end(), color) != colors.end();
}

using Json = nlohmann::ordered_json;

// A whole number within 64 bits, however it is written (4280229663, 4280229663.0 and
// 4.280229663e9 alike); a fraction counts as absent.
std::optional<qint64> readColor(const Json& json, const char* key)
{
    const Json* value = jsonMember(json, key);
    if (!value || !value->is_number())
        return std::nullopt;
    // Tested first because is_number_integer is also true for unsigned numbers, and a value above
    // the signed range must be refused before it is converted.
    if (value->is_number_unsigned()) {
        const std::uint64_t whole = value->get<std::uint64_t>();
        if (whole > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(whole) & 0xFFFFFFFFLL;
    }
    // The mask keeps the low 32 bits, so -1 reads as 0xFFFFFFFF.
    if (value->is_number_integer())
        return value->get<std::int64_t>() & 0xFFFFFFFFLL;
    const double number = value->get<double>();
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // The range test has to come before the cast, since converting an out-of-range double to an
    // integer is undefined. 2^63 itself does not fit and is excluded, while -2^63 does fit. NaN
    // differs from its own floor and is refused too.
    if (number != std::floor(number) || number < -kTwoTo63 || number >= kTwoTo63)
        return std::nullopt;
    return static_cast<qint64>(number) & 0xFFFFFFFFLL;
}

// A number outside the range is pulled to the nearest limit rather than dropped: a penWidth of 50
// loads as 30, while the string "50" counts as absent.
std::optional<double> readNumber(const Json& json, const char* key, double min, double max)
{
    const Json* value = jsonMember(json, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return std::clamp(value->get<double>(), min, max);
}

std::optional<bool> readBool(const Json& json, const char* key)
{
    const Json* value = jsonMember(json, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

template <class E, size_t N>
std::optional<E> readMember(const Json& json, const char* key, const EnumNames<E, N>& names)
{
    const Json* value = jsonMember(json, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return enumMember(names, jsonString(*value));
}

} // namespace

// Legacy colours match on the whole value, old alpha included: 0x66FFEB3B becomes 0x80FFFF00, but
// 0x80FFEB3B keeps its RGB. Results have alpha 0x80 and the legacy keys 0x66, so migrating twice
// changes nothing more.
std::optional<qint64> migrateHighlighterColor(std::optional<qint64> color)
{
    if (!color)
        return std::nullopt;
    for (const auto& [oldColor, newColor] : legacyHighlighterColors) {
        if (*color == oldColor)
            return newColor;
    }
    return (*color & 0xFFFFFF) | 0x80000000LL;
}

double toolWidth(const InkToolSettings& settings, InkTool tool)
{
    switch (tool) {
    case InkTool::highlighter:
        return settings.highlighterWidth;
    // The eraser is stored as a radius and a stroke width is a diameter, so radius 8 gives 16.
    case InkTool::eraser:
        return 2 * settings.eraserRadius;
    default:
        return settings.penWidth;
    }
}

// The callback should assign fields directly; calling another notifying method from inside it
// would notify listeners twice.
void InkToolSettings::changeToolSettings(const std::function<void(InkToolSettings&)>& change)
{
    change(*this);
    notifyListeners();
}

void InkToolSettings::setCurrentTool(InkTool newTool)
{
    if (newTool == tool || (newTool == InkTool::pen && !penInput))
        return;
    // Recorded only on a real switch, so choosing the current tool again cannot make previousTool
    // equal to it.
    previousTool = tool;
    tool = newTool;
    notifyListeners();
}

QString InkToolSettings::toolSettingsToJson() const
{
    // An ordered_json object keeps insertion order, so the order of these statements is the order
    // of the stored text.
    Json json = Json::object();
    json["penColor"] = penColor;
    json["highlighterColor"] = highlighterColor;
    if (customPenColor)
        json["customPenColor"] = *customPenColor;
    if (customHighlighterColor)
        json["customHighlighterColor"] = *customHighlighterColor;
    json["penType"] = enumName(inkPenTypeNames, penType).toStdString();
    json["lineStyle"] = enumName(inkLineStyleNames, lineStyle).toStdString();
    json["penWidth"] = jsonNumber(penWidth);
    json["highlighterWidth"] = jsonNumber(highlighterWidth);
    json["eraserMode"] = enumName(inkEraserModeNames, eraserMode).toStdString();
    json["eraserRadius"] = jsonNumber(eraserRadius);
    json["shapeRecognition"] = shapeRecognition;
    json["scribbleErase"] = scribbleErase;
    json["fingerDrawing"] = fingerDrawing;
    json["textFont"] = enumName(inkTextFontNames, textFont).toStdString();
    json["textSize"] = jsonNumber(textSize);
    json["textBold"] = textBold;
    return jsonText(json);
}

void InkToolSettings::loadToolSettings(const Json& json)
{
    penColor = readColor(json, "penColor").value_or(penColor);
    // The dereference holds because migration returns none only when given none.
    if (auto color = readColor(json, "highlighterColor"))
        highlighterColor = *migrateHighlighterColor(color);
    // Unlike the other options, an absent custom colour clears the present one. This matches
    // toolSettingsToJson, which leaves unset custom colours out.
    customPenColor = readColor(json, "customPenColor");
    customHighlighterColor = migrateHighlighterColor(readColor(json, "customHighlighterColor"));
    // Migration can turn an old custom colour into a preset, as 0x66FFEB3B becomes 0x80FFFF00; it
    // is then no longer custom and is dropped.
    if (customHighlighterColor && contains(highlighterPresetColors, *customHighlighterColor))
        customHighlighterColor.reset();
    penType = readMember(json, "penType", inkPenTypeNames).value_or(penType);
    lineStyle = readMember(json, "lineStyle", inkLineStyleNames).value_or(lineStyle);
    penWidth = readNumber(json, "penWidth", 0.5, 30).value_or(penWidth);
    highlighterWidth = readNumber(json, "highlighterWidth", 4, 80).value_or(highlighterWidth);
    eraserMode = readMember(json, "eraserMode", inkEraserModeNames).value_or(eraserMode);
    eraserRadius = readNumber(json, "eraserRadius", 2, 100).value_or(eraserRadius);
    shapeRecognition = readBool(json, "shapeRecognition").value_or(shapeRecognition);
    scribbleErase = readBool(json, "scribbleErase").value_or(scribbleErase);
    fingerDrawing = readBool(json, "fingerDrawing").value_or(fingerDrawing);
    textFont = readMember(json, "textFont", inkTextFontNames).value_or(textFont);
    textSize = readNumber(json, "textSize", 8, 72).value_or(textSize);
    textBold = readBool(json, "textBold").value_or(textBold);
    notifyListeners();
}

void InkToolSettings::chooseSwatchColor(qint64 color)
{
    if (tool == InkTool::highlighter) {
        highlighterColor = (color & 0xFFFFFF) | 0x80000000LL;
        // A preset choice leaves the custom colour alone, so the last custom one stays available.
        if (!contains(highlighterPresetColors, highlighterColor))
            customHighlighterColor = highlighterColor;
    } else {
        penColor = (color & 0xFFFFFF) | 0xFF000000LL;
        if (!contains(penPresetColors, penColor))
            customPenColor = penColor;
        // The tool is assigned here rather than through setCurrentTool, so colour and tool reach
        // listeners in one notification. Without pen input the text tool takes over, as the pen
        // may not be current then.
        if (tool == InkTool::eraser || tool == InkTool::lasso || tool == InkTool::hand) {
            previousTool = tool;
            tool = penInput ? InkTool::pen : InkTool::text;
        }
    }
    notifyListeners();
}

void InkToolSettings::adoptTextBoxStyle(const PageTextBox& box)
{
    changeToolSettings([&box](InkToolSettings& s) {
        s.textFont = box.font;
        s.textSize = std::clamp(box.fontSize, 8.0, 72.0);
        s.textBold = box.bold;
        // Forces full opacity and drops bits above the low 32, so that the value can compare equal
        // to a preset.
        s.penColor = (box.colorArgb | 0xFF000000LL) & 0xFFFFFFFFLL;
        if (!contains(penPresetColors, s.penColor))
            s.customPenColor = s.penColor;
    });
}

void InkToolSettings::toggleFingerDrawing()
{
    // Finger drawing counts as on only while touchSetup holds. With touchSetup false, the toggle
    // therefore gives true whatever the flag was.
    changeToolSettings([](InkToolSettings& s) { s.fingerDrawing = !(s.fingerDrawing && s.touchSetup); });
}

void InkToolSettings::applyInputSetup(InputSetup setup)
{
    const bool newPenInput = setup != InputSetup::keyboard;
    const bool newTouchSetup = setup == InputSetup::touch;
    const bool newMouseDraws = setup == InputSetup::keyboard;
    // The three flags start out all true, a combination that no setup yields, so the first call on
    // untouched flags gets past this test.
    if (newPenInput == penInput && newTouchSetup == touchSetup && newMouseDraws == mouseDraws)
        return;
    penInput = newPenInput;
    touchSetup = newTouchSetup;
    mouseDraws = newMouseDraws;
    // Assigned directly, so that the flags and the tool change are announced together;
    // previousTool is not updated on this path.
    if (!penInput && tool == InkTool::pen)
        tool = InkTool::text;
    notifyListeners();
}

void InkToolSettings::setRulerVisible(bool visible)
{
    if (rulerVisible == visible)
        return;
    rulerVisible = visible;
    notifyListeners();
}

} // namespace brivane
