// A stand-in App library: its entry records the context it was given and answers 7.

#include "platform/engine/engine.h"

extern "C" __attribute__((visibility("default"))) int brivane_app_main(brivane::EngineContext* context)
{
    if (context->view)
        context->view->setObjectName(QStringLiteral("startedByFakeApp"));
    return 7;
}
