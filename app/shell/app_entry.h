#pragma once

// The entry function the host's engine resolves in the App library.

#include "platform/engine/engine.h"

extern "C" __attribute__((visibility("default"))) int brivane_app_main(brivane::EngineContext* context);
