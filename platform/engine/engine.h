#pragma once

// The engine: loads the App library, resolves its one exported entry function and calls it with
// what the app may use of the host (the app end of the bridge, the plug-in registry and the view
// in which the app mounts its root widget).

#include <QString>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>

class QLibrary;

namespace brivane {

class MessengerEnd;
class PluginRegistry;

struct EngineContext {
    MessengerEnd* messenger = nullptr;
    PluginRegistry* plugins = nullptr;
    QWidget* view = nullptr;
    // Set by the app: its last work once the event loop has ended, while the window still
    // stands and events can still be delivered.
    std::function<void()> finish;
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

// The App library, loaded on a worker from construction on: the dynamic loader spends several
// milliseconds on the app's symbols, which overlap the host opening its window. Threads the
// process starts while the loader works wait for it, so they are best started before. The
// library stays loaded for the life of the process, also after this object: the app's code runs
// from it.
class AppLibrary {
public:
    // `path`: a name or path as QLibrary takes it.
    explicit AppLibrary(const QString& path);
    // Waits for a load still under way.
    ~AppLibrary();
    AppLibrary(const AppLibrary&) = delete;
    AppLibrary& operator=(const AppLibrary&) = delete;

    // Waits for the load; the entry function, or null with `error` set when the library or its
    // entry cannot be loaded.
    AppEntryFunction entry(QString* error = nullptr);

private:
    // Deleting it leaves the library loaded: only an unload() would drop it.
    std::unique_ptr<QLibrary> library_;
    std::future<bool> loading_;
};

class Engine {
public:
    Engine(EngineView& view, MessengerEnd& appMessenger, PluginRegistry& plugins);

    // Runs the library's entry function. Returns its result, or -1 with `error` set when the
    // library cannot be loaded.
    int run(AppLibrary& library, QString* error = nullptr);
    // Runs the app's finish, if it set one; called once, after the event loop has ended.
    void finish();

    EngineContext& context() { return context_; }

private:
    EngineContext context_;
};

} // namespace brivane
