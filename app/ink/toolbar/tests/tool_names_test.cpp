// The tool letters, the shortcut tooltips and the names the toasts show.

#include "app/ink/toolbar/tool_names.h"

#include "app/ink/ink_tool_settings.h"
#include "app/l10n/app_texts_lookup.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

// Each pair is checked from tool to letter and back. If two tools shared a letter, the reverse
// lookup could return one of them at most, so the other's row would fail. The hand answers to M
// here, as H belongs to the highlighter.
TEST(ToolNamesTest, EveryToolHasItsOwnLetterBothWays)
{
    const struct {
        InkTool tool;
        char letter;
    } cases[] = {{InkTool::pen, 'P'},   {InkTool::highlighter, 'H'}, {InkTool::eraser, 'E'},
                 {InkTool::lasso, 'L'}, {InkTool::text, 'T'},        {InkTool::hand, 'M'}};
    for (const auto& c : cases) {
        // Puts the letter into the failure message, since the checks below are the same two lines
        // for all six rows.
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(toolShortcutLetter(c.tool), QChar::fromLatin1(c.letter));
        EXPECT_EQ(toolForShortcutLetter(QChar::fromLatin1(c.letter)), c.tool);
    }
    // Only the upper-case letters name tools; other keys name none.
    for (QChar other : {QChar('p'), QChar('X'), QChar('1'), QChar()})
        EXPECT_EQ(toolForShortcutLetter(other), std::nullopt) << int(other.unicode());
}

TEST(ToolNamesTest, TooltipsCarryTheShortcutInParentheses)
{
    // The expected strings are English, so the table is looked up by language code instead of
    // depending on the machine's locale.
    const auto t = lookupAppTexts(QStringLiteral("en"));
    EXPECT_EQ(labelWithShortcut(inkToolName(*t, InkTool::pen), toolShortcutText(InkTool::pen)), "Pen (P)");
    EXPECT_EQ(labelWithShortcut(inkToolName(*t, InkTool::hand), toolShortcutText(InkTool::hand)), "Move (M)");
    // This desktop writes the command key as Control.
    EXPECT_EQ(labelWithShortcut(t->undo(), undoShortcutText()), "Undo (Ctrl+Z)");
    EXPECT_EQ(labelWithShortcut(t->inkRedo(), redoShortcutText()), "Redo (Ctrl+Shift+Z)");
}

TEST(ToolNamesTest, ToastsNameTheToolWithItsMainOption)
{
    const auto t = lookupAppTexts(QStringLiteral("en"));
    // Three options are set by hand so that the titles below do not rest on default values. The
    // highlighter, lasso and hand rows expect the bare name, with no dot and nothing after it.
    InkToolSettings settings;
    settings.penType = InkPenType::marker;
    settings.eraserMode = InkEraserMode::stroke;
    settings.textFont = InkTextFont::mono;
    const struct {
        InkTool tool;
        const char* title;
    } cases[] = {{InkTool::pen, "Pen · Marker"},
                 {InkTool::eraser, "Eraser · Whole stroke"},
                 {InkTool::text, "Text · Typewriter"},
                 {InkTool::highlighter, "Highlighter"},
                 {InkTool::lasso, "Lasso"},
                 {InkTool::hand, "Move"}};
    for (const auto& c : cases)
        EXPECT_EQ(toolToastTitle(*t, settings, c.tool), QString::fromUtf8(c.title));
}

TEST(ToolNamesTest, OptionNamesFollowTheMembers)
{
    const auto t = lookupAppTexts(QStringLiteral("en"));
    EXPECT_EQ(penTypeName(*t, InkPenType::fountain), "Fountain pen");
    EXPECT_EQ(penTypeName(*t, InkPenType::ballpoint), "Ballpoint");
    EXPECT_EQ(eraserModeName(*t, InkEraserMode::partial), "Only where it touches");
    EXPECT_EQ(eraserModeName(*t, InkEraserMode::lasso), "Lasso");
    const char* fonts[] = {"Simple", "Book", "Handwritten", "Print", "Typewriter", "Heading"};
    // The cast relies on the fonts being numbered 0 to 5 in the order of this array. Reordering
    // the members breaks this loop even if each name still fits its font.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(textFontName(*t, InkTextFont(i)), fonts[i]);
}

} // namespace
} // namespace brivane
