#include "platform/net/network_module.h"

#include "platform/engine/lazy_module.h"

#include <QMutex>
#include <QMutexLocker>

namespace brivane {

void* resolveNetworkEntry(const char* symbol, QString* error)
{
    // Any thread may make the first request; LazyModule itself is for one thread at a time.
    static QMutex mutex;
    static LazyModule module(QStringLiteral("libBrivaneNetwork.so"));
    const QMutexLocker lock(&mutex);
    void* entry = module.resolve(symbol);
    if (!entry && error)
        *error = module.error();
    return entry;
}

} // namespace brivane
