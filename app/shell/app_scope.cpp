#include "app/shell/app_scope.h"

#include "app/base/navigator.h"
#include "app/shell/app_root.h"
#include "app/shell/routes.h"

#include <QPointer>
#include <QVBoxLayout>

#include <vector>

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
    // container that owns what they point to. Deleting one child can take another with it (a
    // dialog closed by the page that opened it), so each is checked again before it goes.
    std::vector<QPointer<QObject>> kids;
    for (QObject* child : children())
        kids.emplace_back(child);
    for (const QPointer<QObject>& child : kids) {
        if (child && child->isWidgetType())
            delete child.data();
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
