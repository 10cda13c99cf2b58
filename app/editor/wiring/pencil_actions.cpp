/*
 * Carries out pencil events as tool switches, option sheets or a pop-up tool menu. The dispatcher
 * shares its two switching functions with the keyboard shortcuts, and reaches the sheets through
 * callbacks that a caller can replace. The menu is built afresh from the settings each time it is
 * shown, and writes the chosen tool back to them. Its entries hold the settings by plain pointer,
 * so the settings must live as long as the screen and its open menu.
 */
#include "app/editor/wiring/pencil_actions.h"

#include "app/editor/wiring/editor_shortcuts.h"
#include "app/ink/layers/canvas_painters.h"
#include "app/ink/toolbar/tool_names.h"
#include "app/ink/toolbar/tool_option_sheets.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/theme/app_theme.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>

#include <vector>

namespace brivane {

namespace {

constexpr int kIconSize = 24;

// Menu icons at the tool pictures' size rather than the style's small icon size.
class ToolMenuStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // QMenu takes the size of its icons from this metric; every other metric passes through
        // unchanged.
        if (metric == PM_SmallIconSize)
            return kIconSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QColor opaque(qint64 argb)
{
    // Keeps the low 32 bits and forces alpha to full: 0x80FF0000 becomes 0xFFFF0000. A translucent
    // highlighter colour would otherwise look faint in the small picture.
    return QColor::fromRgb(QRgb(quint32(argb) | 0xFF000000u));
}

// The tool picture for pen, highlighter and eraser; an empty square for the other tools.
QIcon toolIcon(const QWidget* context, const InkToolSettings& settings, InkTool tool)
{
    // The pixmap is sized in device pixels but painted in logical ones: at ratio 2 it holds 48 ×
    // 48 pixels while the drawing still uses 24 × 24. Without a widget the ratio is 1.
    const qreal ratio = context ? context->devicePixelRatioF() : 1.0;
    QPixmap pixmap(QSize(kIconSize, kIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it must be cleared even for the tools that get no
    // picture.
    pixmap.fill(Qt::transparent);
    if (tool == InkTool::pen || tool == InkTool::highlighter || tool == InkTool::eraser) {
        const AppTheme* theme = appThemeOf(context);
        const AppColorScheme& scheme = theme ? theme->scheme : lightAppTheme().scheme;
        // The eraser has no ink colour of its own and keeps this one.
        QColor ink = scheme.onSurface;
        if (tool == InkTool::pen)
            ink = opaque(settings.penColor);
        else if (tool == InkTool::highlighter)
            ink = opaque(settings.highlighterColor);
        // The menu is a card: an ink too close to it (the default black pen in the dark theme) is
        // ringed so the picture still stands out.
        const QColor menu = theme && theme->palette ? theme->palette->cardSurface : lightAppPalette().cardSurface;
        // The painter ends with this block, before the pixmap is copied into the icon; a pixmap
        // should not be copied while it is still being painted on.
        QPainter painter(&pixmap);
        paintToolIcon(painter, QRectF(0, 0, kIconSize, kIconSize), tool,
                      tool == InkTool::pen ? settings.penType : InkPenType::fountain, ink, scheme.onSurfaceVariant,
                      scheme.surface, inkOutlineFor(ink, menu, scheme.onSurface));
    }
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::On); // the checked entry keeps its picture
    return icon;
}

} // namespace

// The switch has no default, so compilers can warn when an enumerator is added without a name. A
// value outside the enum gives a null string.
QString pencilActionName(PencilAction action)
{
    switch (action) {
    case PencilAction::ignore:
        return QStringLiteral("PencilAction.ignore");
    case PencilAction::switchEraser:
        return QStringLiteral("PencilAction.switchEraser");
    case PencilAction::switchPrevious:
        return QStringLiteral("PencilAction.switchPrevious");
    case PencilAction::showColorPalette:
        return QStringLiteral("PencilAction.showColorPalette");
    case PencilAction::showInkAttributes:
        return QStringLiteral("PencilAction.showInkAttributes");
    case PencilAction::showContextualPalette:
        return QStringLiteral("PencilAction.showContextualPalette");
    }
    return {};
}

PencilActionSource::~PencilActionSource() = default;

Stream<PencilEvent> PencilActionSource::events() const
{
    return Stream<PencilEvent>();
}

void handlePencilAction(QWidget* screen, InkToolSettings* settings, const PencilEvent& event)
{
    // Only the choice of sheets is made here; the overload below does all the dispatching.
    handlePencilAction(screen, settings, event, PencilSheets{showToolOptionsSheet, showColorPaletteSheet});
}

void handlePencilAction(QWidget* screen, InkToolSettings* settings, const PencilEvent& event,
                        const PencilSheets& sheets)
{
    // Without settings every action is dropped, including the sheets and the menu.
    if (!settings)
        return;
    switch (event.action) {
    case PencilAction::switchEraser:
        switchToEraser(*settings);
        break;
    case PencilAction::switchPrevious:
        switchToPreviousTool(*settings);
        break;
    case PencilAction::showColorPalette:
        // An unset callback is skipped, since calling an empty std::function throws.
        if (sheets.colorPalette)
            sheets.colorPalette(screen, settings);
        break;
    case PencilAction::showInkAttributes:
        if (sheets.toolOptions)
            sheets.toolOptions(screen, settings);
        break;
    case PencilAction::showContextualPalette: {
        // The event's position is relative to the screen widget, while a pop-up needs global
        // coordinates. It stays empty when either is missing, and the menu then opens at the
        // screen's centre.
        std::optional<QPoint> global;
        if (event.position && screen)
            global = screen->mapToGlobal(event.position->toPoint());
        showContextualToolMenu(screen, settings, global);
        break;
    }
    case PencilAction::ignore:
        break;
    }
}

// The settings must not be null here; showContextualToolMenu checks that before calling. The
// parent owns the menu, and without a parent the entries do nothing when triggered.
QMenu* buildContextualToolMenu(QWidget* parent, InkToolSettings* settings)
{
    auto* menu = new QMenu(parent);
    auto* style = new ToolMenuStyle;
    // setStyle does not take ownership, so the style is made a child of the menu and is freed with
    // it.
    style->setParent(menu);
    menu->setStyle(style);
    const AppLocalizations* texts = findAppTexts(parent);
    std::vector<InkTool> tools;
    // Without pen input the menu has five entries instead of six, in line with the keyboard, which
    // refuses the pen letter then.
    if (settings->penInput)
        tools.push_back(InkTool::pen);
    tools.insert(tools.end(), {InkTool::highlighter, InkTool::eraser, InkTool::lasso, InkTool::text, InkTool::hand});
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    // Becomes null when the screen is destroyed, so a late trigger does not touch the settings.
    QPointer<QWidget> screen(parent);
    for (InkTool tool : tools) {
        QAction* action = menu->addAction(toolIcon(parent, *settings, tool),
                                          texts ? inkToolName(*texts, tool) : enumName(inkToolNames, tool));
        action->setCheckable(true);
        // The mark reflects the settings at build time. If the pen is current while pen input is
        // off, no entry is checked.
        action->setChecked(tool == settings->tool);
        action->setData(int(tool));
        group->addAction(action);
        // With the menu as context object, the connection ends when the menu is deleted.
        QObject::connect(action, &QAction::triggered, menu, [screen, settings, tool] {
            if (screen)
                settings->setCurrentTool(tool);
        });
    }
    return menu;
}

void showContextualToolMenu(QWidget* screen, InkToolSettings* settings, std::optional<QPoint> globalPosition)
{
    if (!screen || !settings)
        return;
    QMenu* menu = buildContextualToolMenu(screen, settings);
    // popup() returns while the menu is still open, so it cannot be deleted here; closing it does
    // that, and menus do not pile up on the screen.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint at = globalPosition.value_or(screen->mapToGlobal(screen->rect().center()));
    menu->popup(at);
}

} // namespace brivane
