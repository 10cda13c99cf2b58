#pragma once

// A module beside the executable ("libBrivaneMedia.so", "libBrivaneSpeech.so", "libBrivanePdf.so"),
// loaded the first time one of its entries is asked for: the libraries it brings stay out of the
// program's start. Never unloaded, not even when this object goes, since the Qt objects it makes
// and the state of the libraries under it live as long as the process. A module that cannot be
// loaded is remembered with the loader's reason. One thread at a time.

#include <QString>

namespace brivane {

class LazyModule {
public:
    explicit LazyModule(QString fileName);

    // The entry `symbol`, loading the module first; null with error() telling why.
    void* resolve(const char* symbol);
    QString error() const { return error_; }

private:
    QString fileName_;
    bool tried_ = false;
    void* handle_ = nullptr;
    QString error_;
};

} // namespace brivane
