#pragma once

// Everything of the provider layer in one include: the container, the provider kinds, families
// and AsyncValue.

#include "platform/providers/async_value.h"
#include "platform/providers/family.h"
#include "platform/providers/future_provider.h"
#include "platform/providers/notifier_provider.h"
#include "platform/providers/provider.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/stream_provider.h"
