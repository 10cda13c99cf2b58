#pragma once

// An app scope: the widget that owns one provider container, built from the override list
// start-up made, with the app root as its only child. Deleting the scope deletes the root first
// and then disposes the container, which closes the database and every other service the
// container's providers own.

#include "app/shell/startup_values.h"
#include "platform/providers/providers.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace brivane {

// The container of the scope it is read in, for code that builds screens (the router's page
// builders hand it to the screens they make).
inline const Provider<ProviderContainer*> appContainerProvider{[](Ref&) -> ProviderContainer* { return nullptr; },
                                                               KeepAlive::yes, "appContainer"};

class AppScope : public QWidget {
    Q_OBJECT
public:
    // Makes the container; nothing in it is built yet.
    AppScope(std::vector<Override> overrides, StartupValues values, QWidget* parent = nullptr);
    ~AppScope() override;

    ProviderContainer& container() { return *container_; }
    const StartupValues& startupValues() const { return values_; }

    // Builds the app root inside the scope, once (the restartable root does it when it shows
    // the scope). Throws what building the root throws.
    void mountRoot();
    QWidget* root() const { return root_; }

private:
    StartupValues values_;
    std::unique_ptr<ProviderContainer> container_;
    QWidget* root_ = nullptr;
};

} // namespace brivane
