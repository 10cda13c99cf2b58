#pragma once

// The names the ink tools and their options go by in the toolbar, its toasts and the option
// sheets, and the keyboard letters of the tools (the same letters the editor's shortcuts use).

#include "app/l10n/app_localizations.h"
#include "app/notebook/ink_enums.h"

#include <QChar>
#include <QString>

#include <optional>

namespace brivane {

class InkToolSettings;

// Pen P, highlighter H, eraser E, lasso L, text T, hand M.
QChar toolShortcutLetter(InkTool tool);
// The tool of an upper-case letter, none for any other character.
std::optional<InkTool> toolForShortcutLetter(QChar upper);

// "Pen (P)": the label, " (", the shortcut and ")".
QString labelWithShortcut(const QString& label, const QString& shortcut);
// The tool's letter as a tooltip shortcut.
QString toolShortcutText(InkTool tool);
// Undo and redo as this platform writes them: "Ctrl+Z" and "Ctrl+Shift+Z" where Control is the
// command key, the command-key glyphs on a Mac.
QString undoShortcutText();
QString redoShortcutText();

// Pen "Pen", highlighter "Highlighter", eraser "Eraser", lasso "Lasso", text "Text", hand "Move".
QString inkToolName(const AppLocalizations& t, InkTool tool);
QString penTypeName(const AppLocalizations& t, InkPenType type);
QString eraserModeName(const AppLocalizations& t, InkEraserMode mode);
QString textFontName(const AppLocalizations& t, InkTextFont font);

// The toast shown when the tool becomes current: the pen, eraser and text tool with their
// option ("Pen · Fountain pen"), the other tools by name alone.
QString toolToastTitle(const AppLocalizations& t, const InkToolSettings& settings, InkTool tool);

} // namespace brivane
