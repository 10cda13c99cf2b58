#pragma once

// Loads sherpa-onnx's C library from a folder (beside the executable in the app) and resolves
// the functions recognition calls. Only the version whose layout sherpa_onnx_api.h declares is
// accepted: any other would read the configuration structs at the wrong offsets.

#include "host/recognizer/sherpa_onnx_api.h"

#include <QString>

#include <optional>

namespace brivane::sherpa {

struct LoadedApi {
    std::optional<Api> api;
    QString error; // why not, when api is empty
};

// The library stays loaded for the rest of the process.
LoadedApi loadApi(const QString& folder);

} // namespace brivane::sherpa
