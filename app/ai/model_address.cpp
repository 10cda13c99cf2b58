#include "app/ai/model_address.h"

namespace brivane {

bool isSecureModelAddress(const QUrl& address)
{
    // QUrl keeps schemes in lower case, as schemes are case-insensitive.
    return address.scheme() == u"https";
}

} // namespace brivane
