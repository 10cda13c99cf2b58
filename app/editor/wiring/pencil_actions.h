#pragma once

// What a stylus's own gesture (double tap, squeeze) does in the editor, and the small tool menu
// it may ask for. The source of those gestures is a port: on this desktop nothing sends them,
// so the default source never emits; a platform that has them overrides the provider.
//
//   auto sub = ref.read(pencilActionSourceProvider)->events().listen([&](const PencilEvent& e) {
//       if (editorShortcutsActive()) handlePencilAction(screen, &settings, e);
//   });

#include "app/ink/ink_tool_settings.h"
#include "platform/async/stream.h"
#include "platform/providers/providers.h"

#include <QPoint>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace brivane {

// The stylus's preferred actions; the ones other than `ignore` are acted upon.
enum class PencilAction {
    ignore,
    switchEraser,
    switchPrevious,
    showColorPalette,
    showInkAttributes,
    showContextualPalette
};
QString pencilActionName(PencilAction action); // "PencilAction.switchEraser"

struct PencilEvent {
    PencilAction action = PencilAction::ignore;
    std::optional<QPointF> position; // in the editor screen's coordinates, when the stylus says
};

// A service that delivers the stylus's actions.
class PencilActionSource {
public:
    virtual ~PencilActionSource();
    // The default stream ends at once without an event.
    virtual Stream<PencilEvent> events() const;
};

inline const Provider<std::shared_ptr<const PencilActionSource>> pencilActionSourceProvider{
    [](Ref&) { return std::shared_ptr<const PencilActionSource>(std::make_shared<const PencilActionSource>()); },
    KeepAlive::yes, "pencilActionSource"};

// Acts on one stylus action for the screen. The caller checks that the editor's shortcuts are
// active (a covered, replayed or read-only editor takes no stylus actions).
void handlePencilAction(QWidget* screen, InkToolSettings* settings, const PencilEvent& event);

// The sheets a stylus action may open, for callers (and tests) that open their own.
struct PencilSheets {
    std::function<void(QWidget* screen, InkToolSettings* settings)> toolOptions;
    std::function<void(QWidget* screen, InkToolSettings* settings)> colorPalette;
};
void handlePencilAction(QWidget* screen, InkToolSettings* settings, const PencilEvent& event,
                        const PencilSheets& sheets);

// The tool menu: pen (only with pen input), highlighter, eraser, lasso, text and move, each with
// its 24 px tool picture and name, the current tool checked. It opens with its top-left corner
// at the global position (the screen's centre when none); picking an entry selects its tool,
// dismissing changes nothing. The menu belongs to the screen and deletes itself once closed.
void showContextualToolMenu(QWidget* screen, InkToolSettings* settings, std::optional<QPoint> globalPosition);
// The same menu, built but not shown; `parent` gives its texts and colours and owns it.
QMenu* buildContextualToolMenu(QWidget* parent, InkToolSettings* settings);

} // namespace brivane
