#pragma once

// The engine: loads the App library, resolves its one exported entry function and calls it with
// what the app may use of the host (the app end of the bridge, the plug-in registry and the view
// in which the app mounts its root widget).

#include <QString>
#include <QWidget>

namespace brivane {

class MessengerEnd;
class PluginRegistry;

struct EngineContext {
    MessengerEnd* messenger = nullptr;
    PluginRegistry* plugins = nullptr;
    QWidget* view = nullptr;
};

// The entry function every App library exports under kAppEntrySymbol. Returns 0 when the app
// started; anything else stops the host with that exit code.
using AppEntryFunction = int (*)(EngineContext*);
inline constexpr const char* kAppEntrySymbol = "brivane_app_main";

// The host's view that owns the engine: the main window's content.
class EngineView : public QWidget {
    Q_OBJECT
public:
    explicit EngineView(QWidget* parent = nullptr);

    // Shows `root` as the only content, replacing an earlier root (which is deleted).
    void setRoot(QWidget* root);
    QWidget* root() const { return root_; }

private:
    QWidget* root_ = nullptr;
};

class Engine {
public:
    Engine(EngineView& view, MessengerEnd& appMessenger, PluginRegistry& plugins);

    // Loads `library` (a name or path as QLibrary takes it) and runs its entry function.
    // Returns the entry function's result, or -1 with `error` set when it cannot be loaded.
    int run(const QString& library, QString* error = nullptr);

    EngineContext& context() { return context_; }

private:
    EngineContext context_;
};

} // namespace brivane
