#include "app/ink/ink_tool_settings.h"

#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <algorithm>

namespace brivane {

namespace {

template <size_t N>
bool contains(const std::array<qint64, N>& colors, qint64 color)
{
    return std::find(colors.begin(), colors.end(), color) != colors.end();
}

// A JSON integer only: a number written with a fraction or an exponent counts as absent.
std::optional<qint64> readColor(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isDouble() || value.toVariant().typeId() != QMetaType::LongLong)
        return std::nullopt;
    return value.toInteger() & 0xFFFFFFFFLL;
}

std::optional<double> readNumber(const QJsonObject& json, const char* key, double min, double max)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    return std::clamp(value.toDouble(), min, max);
}

std::optional<bool> readBool(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

template <class E, size_t N>
std::optional<E> readMember(const QJsonObject& json, const char* key, const EnumNames<E, N>& names)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return enumMember(names, value.toString());
}

// Writes members in insertion order (a QJsonObject would sort its keys).
class OrderedJson {
public:
    void add(const char* key, const QString& rawValue)
    {
        if (!text_.isEmpty())
            text_ += QLatin1Char(',');
        text_ += QLatin1Char('"') + QLatin1String(key) + QLatin1String("\":") + rawValue;
    }
    void addInt(const char* key, qint64 value) { add(key, QString::number(value)); }
    void addNumber(const char* key, double value)
    {
        add(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
    }
    void addBool(const char* key, bool value) { add(key, value ? QStringLiteral("true") : QStringLiteral("false")); }
    void addName(const char* key, const QString& name) { add(key, QLatin1Char('"') + name + QLatin1Char('"')); }
    QString text() const { return QLatin1Char('{') + text_ + QLatin1Char('}'); }

private:
    QString text_;
};

} // namespace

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
    case InkTool::eraser:
        return 2 * settings.eraserRadius;
    default:
        return settings.penWidth;
    }
}

void InkToolSettings::changeToolSettings(const std::function<void(InkToolSettings&)>& change)
{
    change(*this);
    notifyListeners();
}

void InkToolSettings::setCurrentTool(InkTool newTool)
{
    if (newTool == tool || (newTool == InkTool::pen && !penInput))
        return;
    previousTool = tool;
    tool = newTool;
    notifyListeners();
}

QString InkToolSettings::toolSettingsToJson() const
{
    OrderedJson json;
    json.addInt("penColor", penColor);
    json.addInt("highlighterColor", highlighterColor);
    if (customPenColor)
        json.addInt("customPenColor", *customPenColor);
    if (customHighlighterColor)
        json.addInt("customHighlighterColor", *customHighlighterColor);
    json.addName("penType", enumName(inkPenTypeNames, penType));
    json.addName("lineStyle", enumName(inkLineStyleNames, lineStyle));
    json.addNumber("penWidth", penWidth);
    json.addNumber("highlighterWidth", highlighterWidth);
    json.addName("eraserMode", enumName(inkEraserModeNames, eraserMode));
    json.addNumber("eraserRadius", eraserRadius);
    json.addBool("shapeRecognition", shapeRecognition);
    json.addBool("scribbleErase", scribbleErase);
    json.addBool("fingerDrawing", fingerDrawing);
    json.addName("textFont", enumName(inkTextFontNames, textFont));
    json.addNumber("textSize", textSize);
    json.addBool("textBold", textBold);
    return json.text();
}

void InkToolSettings::loadToolSettings(const QJsonObject& json)
{
    penColor = readColor(json, "penColor").value_or(penColor);
    if (auto color = readColor(json, "highlighterColor"))
        highlighterColor = *migrateHighlighterColor(color);
    customPenColor = readColor(json, "customPenColor");
    customHighlighterColor = migrateHighlighterColor(readColor(json, "customHighlighterColor"));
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
        if (!contains(highlighterPresetColors, highlighterColor))
            customHighlighterColor = highlighterColor;
    } else {
        penColor = (color & 0xFFFFFF) | 0xFF000000LL;
        if (!contains(penPresetColors, penColor))
            customPenColor = penColor;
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
        s.penColor = (box.colorArgb | 0xFF000000LL) & 0xFFFFFFFFLL;
        if (!contains(penPresetColors, s.penColor))
            s.customPenColor = s.penColor;
    });
}

void InkToolSettings::toggleFingerDrawing()
{
    changeToolSettings([](InkToolSettings& s) { s.fingerDrawing = !(s.fingerDrawing && s.touchSetup); });
}

void InkToolSettings::applyInputSetup(InputSetup setup)
{
    const bool newPenInput = setup != InputSetup::keyboard;
    const bool newTouchSetup = setup == InputSetup::touch;
    const bool newMouseDraws = setup == InputSetup::keyboard;
    if (newPenInput == penInput && newTouchSetup == touchSetup && newMouseDraws == mouseDraws)
        return;
    penInput = newPenInput;
    touchSetup = newTouchSetup;
    mouseDraws = newMouseDraws;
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
