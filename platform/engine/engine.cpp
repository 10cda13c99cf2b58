#include "engine.h"

#include "platform/engine/bind_ahead.h"

#include <QLibrary>
#include <QVBoxLayout>

#include <chrono>
#include <system_error>

#include <dlfcn.h>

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
    if (root == root_)
        return;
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

AppLibrary::AppLibrary(const QString& path)
    : library_(std::make_unique<QLibrary>(path))
{
#ifndef __SANITIZE_ADDRESS__
    // Its own scope first: most of the load is the dynamic loader looking up the library's
    // process-wide objects, which it would otherwise seek through every library the executable
    // brought (about sixty) before reaching this one. Each symbol still binds where it did (the
    // loader's binding log is the same either way): the executable and the libraries before this
    // one define none of the app's own objects, and one they share with it (an inline variable, a
    // template's static) is unique, which the loader keeps to one copy whichever scope it searches
    // first. Not under AddressSanitizer, whose allocator must come before every library's.
    library_->setLoadHints(QLibrary::DeepBindHint);
#endif
    // The object stays on this thread; only the loading runs on the worker.
    const auto load = [library = library_.get()] { return library->load(); };
    try {
        loading_ = std::async(std::launch::async, load);
    } catch (const std::system_error&) {
        // No thread to be had: entry() loads it.
        loading_ = std::async(std::launch::deferred, load);
    }
}

void AppLibrary::bindAhead()
{
#ifndef __SANITIZE_ADDRESS__
    // Under AddressSanitizer the library is loaded in the process's scope, not its own first.
    const QByteArray path = library_->fileName().toLocal8Bit();
    try {
        binding_ = std::jthread([path] {
            if (void* handle = ::dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD)) {
                bindCallsAhead(handle);
                ::dlclose(handle);
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the loader binds each call as it first runs.
    }
#endif
}

AppLibrary::~AppLibrary()
{
    // A load that never started is not started now.
    if (loading_.valid() && loading_.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
        loading_.wait();
}

bool AppLibrary::loading() const
{
    return loading_.valid() && loading_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
}

AppEntryFunction AppLibrary::entry(QString* error)
{
    if (loading_.valid() && loading_.get())
        bindAhead();
    auto entry = reinterpret_cast<AppEntryFunction>(library_->resolve(kAppEntrySymbol));
    if (!entry && error)
        *error = library_->errorString();
    return entry;
}

} // namespace brivane
