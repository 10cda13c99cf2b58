#pragma once

// Downloads of speech models go over TLS only: the address of every model file, and of every
// redirect on the way, must name the https scheme. Nothing else of the address is checked.

#include <QUrl>

namespace brivane {

bool isSecureModelAddress(const QUrl& address);

} // namespace brivane
