/*
 * Turns tools and their options into localized names and maps tools to keyboard letters and back.
 * One table serves both directions of the letter lookup, so a tooltip and the key it announces
 * can't drift apart. The name functions hold no state: each picks a text from the localizations
 * passed in, and the toast title is put together from them and the current settings.
 */
#include "app/ink/toolbar/tool_names.h"

#include "app/ink/ink_tool_settings.h"

#include <QKeySequence>

#include <array>
#include <utility>

namespace brivane {

namespace {

// Letters have to be unique and upper case: both lookups stop at the first match, so a second tool
// with the same letter would never be found by it. The array size is fixed at 6 and has to grow
// with a new entry.
constexpr std::array<std::pair<InkTool, char>, 6> kShortcutLetters{{{InkTool::pen, 'P'},
                                                                    {InkTool::highlighter, 'H'},
                                                                    {InkTool::eraser, 'E'},
                                                                    {InkTool::lasso, 'L'},
                                                                    {InkTool::text, 'T'},
                                                                    {InkTool::hand, 'M'}}};

} // namespace

QChar toolShortcutLetter(InkTool tool)
{
    for (const auto& [member, letter] : kShortcutLetters) {
        if (member == tool)
            return QChar::fromLatin1(letter);
    }
    // A null character stands for a tool that has no entry in the table.
    return {};
}

// The comparison is case-sensitive: 'P' gives the pen, 'p' gives nothing, so callers convert to
// upper case first.
std::optional<InkTool> toolForShortcutLetter(QChar upper)
{
    for (const auto& [member, letter] : kShortcutLetters) {
        if (upper == QChar::fromLatin1(letter))
            return member;
    }
    return std::nullopt;
}

QString labelWithShortcut(const QString& label, const QString& shortcut)
{
    return label + QStringLiteral(" (") + shortcut + QLatin1Char(')');
}

QString toolShortcutText(InkTool tool)
{
    return QString(toolShortcutLetter(tool));
}

// The native text of the key sequence: the desktop's own way of writing the command key.
QString undoShortcutText()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText);
}

QString redoShortcutText()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z).toString(QKeySequence::NativeText);
}

// The switch has no default, which lets a compiler that checks enum switches point out a missing
// tool. The empty string after it is reached only by a value outside the listed ones; the other
// name functions work the same way.
QString inkToolName(const AppLocalizations& t, InkTool tool)
{
    switch (tool) {
    case InkTool::pen:
        return t.inkToolPen();
    case InkTool::highlighter:
        return t.inkToolHighlighter();
    case InkTool::eraser:
        return t.inkToolEraser();
    case InkTool::lasso:
        return t.inkToolLasso();
    case InkTool::text:
        return t.inkToolText();
    case InkTool::hand:
        return t.inkToolMove();
    }
    return {};
}

QString penTypeName(const AppLocalizations& t, InkPenType type)
{
    switch (type) {
    case InkPenType::fountain:
        return t.inkPenFountain();
    case InkPenType::ballpoint:
        return t.inkPenBallpoint();
    case InkPenType::marker:
        return t.inkPenMarker();
    }
    return {};
}

QString eraserModeName(const AppLocalizations& t, InkEraserMode mode)
{
    switch (mode) {
    case InkEraserMode::partial:
        return t.inkEraserPartial();
    case InkEraserMode::stroke:
        return t.inkEraserWholeStroke();
    case InkEraserMode::lasso:
        return t.inkEraserLasso();
    }
    return {};
}

QString textFontName(const AppLocalizations& t, InkTextFont font)
{
    switch (font) {
    case InkTextFont::sans:
        return t.inkTextFontSimple();
    case InkTextFont::serif:
        return t.inkTextFontBook();
    case InkTextFont::handwriting:
        return t.inkTextFontHandwritten();
    case InkTextFont::print:
        return t.inkTextFontPrint();
    case InkTextFont::mono:
        return t.inkTextFontTypewriter();
    case InkTextFont::title:
        return t.inkTextFontHeading();
    }
    return {};
}

// Only the option of the tool asked for is read, so an eraser toast shows the eraser mode whatever
// pen type is set. The tool comes from the argument, not from the settings' current tool.
QString toolToastTitle(const AppLocalizations& t, const InkToolSettings& settings, InkTool tool)
{
    const QString name = inkToolName(t, tool);
    const QString separator = QStringLiteral(" · ");
    switch (tool) {
    case InkTool::pen:
        return name + separator + penTypeName(t, settings.penType);
    case InkTool::eraser:
        return name + separator + eraserModeName(t, settings.eraserMode);
    case InkTool::text:
        return name + separator + textFontName(t, settings.textFont);
    case InkTool::highlighter:
    case InkTool::lasso:
    case InkTool::hand:
        break;
    }
    return name;
}

} // namespace brivane
