// Handwriting from strokes to search on the real channel and Tesseract: the app's index draws a
// page's line for the host, the host reads it, and the words end in the full-text table.

#include "app/library/handwriting/native_handwriting_recognizer.h"
#include "app/library/handwriting/tests/handwriting_fixture.h"
#include "host/handwriting_channel.h"
#include "host/media_module.h"
#include "platform/channels/method_channel.h"

namespace brivane {
namespace {

using testing::await;
using testing::inkPath;

// "LUNA" in straight capital strokes, 30 units high, as a student would print it.
void writeLuna(const QString& pageId, const std::function<void(const QString&, const InkPoints&)>& add)
{
    add(pageId, inkPath({{100, 200}, {100, 230}, {118, 230}}));                                                 // L
    add(pageId, inkPath({{128, 200}, {128, 224}, {131, 229}, {137, 231}, {143, 229}, {146, 224}, {146, 200}})); // U
    add(pageId, inkPath({{156, 230}, {156, 200}, {174, 230}, {174, 200}}));                                     // N
    add(pageId, inkPath({{184, 230}, {193, 200}, {202, 230}}));                                                 // A
    add(pageId, inkPath({{188, 218}, {198, 218}}));
}

class HandwritingEndToEndTest : public testing::HandwritingDatabaseTest {
protected:
    void SetUp() override
    {
        HandwritingDatabaseTest::SetUp();
        // As the program registers it: a stand-in that loads the media module on the first call.
        registerMediaChannel(messenger.hostEnd(), QString::fromLatin1(HandwritingChannel::kName));
    }

    Messenger messenger;
};

TEST_F(HandwritingEndToEndTest, PrintedCapitalsBecomeSearchableText)
{
    addPage(QStringLiteral("p1"));
    writeLuna(QStringLiteral("p1"), [this](const QString& page, const InkPoints& points) { addStroke(page, points); });
    auto recognizer = std::make_shared<NativeHandwritingRecognizer>(true, &messenger.appEnd());
    HandwritingIndexer indexer(db, recognizer);
    EXPECT_TRUE(await(recognizer->isModelReady(QStringLiteral("en-US"))));
    ASSERT_TRUE(await(indexer.indexNextHandwritingPage(QStringLiteral("en-US"))));
    const auto stored = inkText(QStringLiteral("p1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->first, QStringLiteral("LUNA"));
    EXPECT_EQ(stored->second, QStringLiteral("en-US|5"));
    EXPECT_EQ(pagesMatching(QStringLiteral("\"luna\"*")), QStringList{QStringLiteral("p1")});
    EXPECT_FALSE(await(indexer.indexNextHandwritingPage(QStringLiteral("en-US"))));
}

} // namespace
} // namespace brivane
