/*
 * Loads a module from the executable's directory at the first resolve() and looks its entries up
 * in the handle kept from then on.
 */
#include "platform/engine/lazy_module.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

#include <utility>

namespace brivane {

LazyModule::LazyModule(QString fileName)
    : fileName_(std::move(fileName))
{
}

void* LazyModule::resolve(const char* symbol)
{
    // Set before the attempt, so a failed load is not repeated: later calls return null and error_
    // keeps the first reason.
    if (!tried_) {
        tried_ = true;
        const QString path = QCoreApplication::applicationDirPath() + u'/' + fileName_;
        handle_ = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            error_ = QString::fromLocal8Bit(::dlerror());
    }
    if (!handle_)
        return nullptr;
    void* entry = ::dlsym(handle_, symbol);
    // error_ is written only on failure and not cleared by a later success, so it is meaningful
    // only after a null.
    if (!entry)
        error_ = QString::fromLocal8Bit(::dlerror());
    return entry;
}

} // namespace brivane
