#include "app_entry.h"

#include "app/settings/preference_store.h"
#include "app/shell/placeholder_root.h"
#include "platform/engine/engine.h"

#include <QDebug>

#include <memory>

int brivane_app_main(brivane::EngineContext* context)
{
    using namespace brivane;
    // The one preference store of the process; the start-up sequence hands it to the container.
    static std::unique_ptr<PreferenceStore> store;
    try {
        store = std::make_unique<PreferenceStore>();
    } catch (const std::exception& e) {
        qCritical("Brivane cannot start: %s", e.what());
        return 1;
    }
    auto* view = static_cast<EngineView*>(context->view);
    view->setRoot(new PlaceholderRoot);
    return 0;
}
