#include "app/shell/app_scope.h"

#include "app/base/navigator.h"
#include "app/shell/app_root.h"
#include "app/shell/routes.h"

#include <QVBoxLayout>

namespace brivane {

AppScope::AppScope(std::vector<Override> overrides, StartupValues values, QWidget* parent)
    : QWidget(parent)
    , values_(std::move(values))
{
    auto self = std::make_shared<ProviderContainer*>(nullptr);
    overrides.push_back(appContainerProvider.overrideWith([self](Ref&) { return *self; }));
    overrides.push_back(navigatorProvider.overrideWith([](Ref& ref) { return ref.watch(appRouterProvider); }));
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    *self = container_.get();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

AppScope::~AppScope()
{
    // Widgets hold subscriptions and the router view holds the router: they go before the
    // container that owns what they point to.
    const QObjectList kids = children();
    for (QObject* child : kids) {
        if (child->isWidgetType())
            delete child;
    }
    container_.reset();
}

void AppScope::mountRoot()
{
    if (root_)
        return;
    root_ = new AppRoot(*container_, this);
    layout()->addWidget(root_);
}

} // namespace brivane
