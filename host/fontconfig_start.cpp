#include "host/fontconfig_start.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

namespace brivane::fontconfig_start {

namespace {

// Constant-initialised: the reading starts before the program's own initialisers run.
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t readCondition = PTHREAD_COND_INITIALIZER;
bool started = false;
bool done = false;

void markRead()
{
    pthread_mutex_lock(&mutex);
    done = true;
    pthread_cond_broadcast(&readCondition);
    pthread_mutex_unlock(&mutex);
}

void* readFontconfig(void*)
{
    FcInit();
    // Qt makes fontconfig's set of application fonts, the first time it adds one, by asking
    // fontconfig to add a file that does not exist, which makes the set first: a tenth of a
    // millisecond on the way to the first text. Asked the same here, the set is there already.
    if (FcConfig* config = FcConfigGetCurrent()) {
        if (!FcConfigGetFonts(config, FcSetApplication))
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(""));
        // The configuration is the process's for its whole life. Qt's font database gives its
        // hold on it back as the application object goes, and without this reference fontconfig
        // would free every rule and pattern of it there, a quarter of a millisecond of the
        // process's end that hands back only memory the end hands back anyway.
        FcConfigReference(config);
    }
    markRead();
    return nullptr;
}

void start()
{
    pthread_mutex_lock(&mutex);
    const bool first = !started;
    started = true;
    pthread_mutex_unlock(&mutex);
    if (!first)
        return;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, readFontconfig, nullptr) == 0)
        pthread_detach(thread);
    else
        readFontconfig(nullptr); // no thread to be had: read here
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void startAtPreinit(int, char**, char**)
{
    start();
}
[[gnu::section(".preinit_array"), gnu::used]] void (*const preinitStart)(int, char**, char**) = startAtPreinit;
#endif

} // namespace

void ensureStarted()
{
    start();
}

void waitUntilRead()
{
    start();
    pthread_mutex_lock(&mutex);
    while (!done)
        pthread_cond_wait(&readCondition, &mutex);
    pthread_mutex_unlock(&mutex);
}

} // namespace brivane::fontconfig_start
