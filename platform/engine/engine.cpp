/*
 * Starts the app's library and hosts its root widget. AppLibrary begins loading on a worker at
 * construction, Engine::run waits for that through entry() and calls the function with the
 * context, and finish() later runs what the app left there. The context holds plain pointers, so
 * the view, messenger end and registry must outlive the engine.
 */
#include "engine.h"

#include <QLibrary>
#include <QVBoxLayout>

#include <chrono>
#include <system_error>
#include <utility>

namespace brivane {

EngineView::EngineView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void EngineView::setRoot(QWidget* root)
{
    // Without this check, setting the current root again would schedule it for deletion and go on
    // showing it.
    if (root == root_)
        return;
    // Deletion waits for the event loop, so code of the old root that is still running can return
    // first.
    if (root_)
        root_->deleteLater();
    root_ = root;
    if (root_) {
        root_->setParent(this);
        layout()->addWidget(root_);
        root_->show();
    }
}

Engine::Engine(EngineView& view, MessengerEnd& appMessenger, PluginRegistry& plugins)
{
    context_.messenger = &appMessenger;
    context_.plugins = &plugins;
    context_.view = &view;
}

int Engine::run(AppLibrary& library, QString* error)
{
    const AppEntryFunction entry = library.entry(error);
    return entry ? entry(&context_) : -1;
}

void Engine::finish()
{
    // The callback is taken out before it runs, so a second call finds null and does nothing.
    if (auto finish = std::exchange(context_.finish, nullptr))
        finish();
}

AppLibrary::AppLibrary(const QString& path)
    : library_(std::make_unique<QLibrary>(path))
{
    // The object stays on this thread; only the loading runs on the worker.
    const auto load = [library = library_.get()] { return library->load(); };
    try {
        loading_ = std::async(std::launch::async, load);
    } catch (const std::system_error&) {
        // No thread to be had: entry() loads it.
        loading_ = std::async(std::launch::deferred, load);
    }
}

AppLibrary::~AppLibrary()
{
    // A load that never started is not started now.
    if (loading_.valid() && loading_.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
        loading_.wait();
}

AppEntryFunction AppLibrary::entry(QString* error)
{
    // get() waits for the worker, or runs a deferred load right here, and leaves the future
    // invalid, so later calls go straight to resolve(). Its result can be ignored: a failed load
    // shows as a null entry below.
    if (loading_.valid())
        loading_.get();
    auto entry = reinterpret_cast<AppEntryFunction>(library_->resolve(kAppEntrySymbol));
    if (!entry && error)
        *error = library_->errorString();
    return entry;
}

} // namespace brivane
