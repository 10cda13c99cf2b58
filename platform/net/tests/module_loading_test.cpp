// Qt Network stays out of the process until the first request, then comes with the network
// module. A binary of its own that does not link Qt Network.

#include "platform/net/http_client.h"
#include "platform/testing/loaded_libraries.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::isLibraryLoaded;

TEST(NetworkModuleTest, QtNetworkComesWithTheFirstRequest)
{
    EXPECT_FALSE(isLibraryLoaded("libQt6Network.so")) << "Qt Network was loaded at the start";
    HttpClient http;
    EXPECT_FALSE(isLibraryLoaded("libQt6Network.so")) << "a client without requests loaded it";

    // Port 9 (discard) on loopback: nothing here listens, so the answer is a refusal.
    HttpReply* reply = http.send(HttpRequest{QUrl(QStringLiteral("http://127.0.0.1:9/"))});
    EXPECT_TRUE(isLibraryLoaded("libQt6Network.so"));
    bool finished = false;
    QObject::connect(reply, &HttpReply::finished, reply, [&finished] { finished = true; });
    ASSERT_TRUE(testing::spinUntil([&] { return finished; }, 20000));
    EXPECT_TRUE(isTransportFailure(reply->failure()));
}

} // namespace
} // namespace brivane
