#include "engine.h"

#include <QLibrary>
#include <QVBoxLayout>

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

int Engine::run(const QString& library, QString* error)
{
    // The library stays loaded for the life of the process: the app's code runs from it.
    auto* lib = new QLibrary(library);
    auto entry = reinterpret_cast<AppEntryFunction>(lib->resolve(kAppEntrySymbol));
    if (!entry) {
        if (error)
            *error = lib->errorString();
        delete lib;
        return -1;
    }
    return entry(&context_);
}

} // namespace brivane
