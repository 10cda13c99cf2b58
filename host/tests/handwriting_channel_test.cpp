/*
 * Exercises handwriting recognition both through its message channel and by direct calls to the
 * helpers that choose a language and order the text found. The channel tests draw an image, pack
 * it as PNG bytes into an argument map and wait for the reply over an in-process messenger, whose
 * host end has to be registered before the first call. Content that can't be read is expected to
 * give an empty text, while arguments of the wrong shape give an error. The helper tests run
 * tables of cases and need no channel.
 */
#include "host/handwriting_channel.h"
#include "platform/channels/method_channel.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

using namespace brivane;
using brivane::testing::await;

namespace {

QByteArray encodePng(const QImage& image)
{
    QByteArray bytes;
    // The buffer writes into bytes without owning it, and has to be open before the image is saved
    // to it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so without the fill the page would not be blank.
    image.fill(Qt::white);
    return image;
}

QByteArray textPng(const QString& text)
{
    QImage image = whiteImage(520, 140);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the letters equally large whatever the screen's resolution.
    font.setPixelSize(72);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    // Drawing has to be finished before the image is read for encoding.
    painter.end();
    return encodePng(image);
}

// An invalid QVariant leaves its key out of the map altogether, which is how the tests below send
// a request without an image or a language.
QVariantMap recognizeArgs(QVariant png, QVariant language)
{
    QVariantMap args;
    if (png.isValid())
        args.insert(QStringLiteral("png"), png);
    if (language.isValid())
        args.insert(QStringLiteral("language"), language);
    return args;
}

class HandwritingChannelTest : public ::testing::Test {
protected:
    void SetUp() override { HandwritingChannel::registerChannel(messenger.hostEnd()); }

    // Waits for the reply and returns its value; an error reply comes out as an exception, which
    // the tests catch.
    QVariant call(const QString& method, const QVariant& args = {})
    {
        return await(channel.invokeMethod(method, args));
    }

    // Declared before the channel, which is built from its app end; members are initialised in
    // this order.
    Messenger messenger;
    MethodChannel channel{messenger.appEnd(), QString::fromLatin1(HandwritingChannel::kName)};
};

TEST_F(HandwritingChannelTest, RecognisesPrintedWordsAndAnswersEmptyForNothingReadable)
{
    EXPECT_EQ(call(QStringLiteral("available")), QVariant(true));
    EXPECT_EQ(call(QStringLiteral("recognize"), recognizeArgs(textPng(QStringLiteral("uno due")), u"it"_qs)).toString(),
              QStringLiteral("uno due"));
    EXPECT_EQ(call(QStringLiteral("recognize"), recognizeArgs(encodePng(whiteImage(400, 100)), u"en"_qs)).toString(),
              QString())
        << "a blank page";
    EXPECT_EQ(call(QStringLiteral("recognize"), recognizeArgs(QByteArray("not an image"), u"en"_qs)).toString(),
              QString())
        << "bytes that are no image";
    EXPECT_THROW(call(QStringLiteral("forget")), MissingPluginException);
}

TEST_F(HandwritingChannelTest, MalformedArgumentsAnswerArgsWithWhatWasSent)
{
    const QVariantList strokes{QVariantList{1.0, 2.0, 3.0, 4.0}};
    // Carries a language but no png, so it has to be refused like the other cases.
    QVariantMap strokeArgs{{QStringLiteral("strokes"), strokes}, {QStringLiteral("language"), u"it"_qs}};
    const std::vector<QVariant> cases{
        recognizeArgs(textPng(QStringLiteral("uno")), {}), // no language
        recognizeArgs({}, u"it"_qs),                       // no image
        recognizeArgs(u"text, not bytes"_qs, u"it"_qs),    // wrong type
        recognizeArgs(textPng(QStringLiteral("uno")), 3),  // language not a text
        strokeArgs,                                        // the strokes form
        QVariant(u"png"_qs),                               // not a map
    };
    for (const QVariant& args : cases) {
        // Caught by hand because the code, the message and the details are all checked, not just
        // the type. The details must equal the arguments sent, even when these are no map.
        try {
            call(QStringLiteral("recognize"), args);
            ADD_FAILURE() << "accepted " << args.toString().toStdString();
        } catch (const PlatformException& error) {
            EXPECT_EQ(error.error().code, QStringLiteral("args"));
            EXPECT_TRUE(error.error().message.isEmpty());
            EXPECT_EQ(error.error().details, args);
        }
    }
}

TEST_F(HandwritingChannelTest, RepliesComeInTheOrderOfTheRequests)
{
    // All three requests are sent before the first wait. The middle one is no image and may need
    // far less work, yet each reply must still belong to its own request.
    auto first = channel.invokeMethod(QStringLiteral("recognize"), recognizeArgs(textPng(u"uno"_qs), u"it"_qs));
    auto second = channel.invokeMethod(QStringLiteral("recognize"), recognizeArgs(QByteArray("x"), u"it"_qs));
    auto third = channel.invokeMethod(QStringLiteral("recognize"), recognizeArgs(textPng(u"due"_qs), u"it"_qs));
    EXPECT_EQ(await(std::move(first)).toString(), u"uno"_qs);
    EXPECT_EQ(await(std::move(second)).toString(), QString());
    EXPECT_EQ(await(std::move(third)).toString(), u"due"_qs);
}

TEST(HandwritingLanguage, BareCodesGetARegionAndUnknownOnesFallBackToEnglish)
{
    struct Case {
        QString sent;
        QString composed;
        QString traineddata;
    };
    // The region decides for Portuguese: pt-BR is known and gives por, while bare pt becomes pt-US
    // and falls back to eng, just as ja does. A code that already has a region stays as it is.
    const std::vector<Case> cases{
        {u"it"_qs, u"it-IT"_qs, u"ita"_qs},    {u"en-US"_qs, u"en-US"_qs, u"eng"_qs},
        {u"fr"_qs, u"fr-FR"_qs, u"fra"_qs},    {u"de"_qs, u"de-DE"_qs, u"deu"_qs},
        {u"es"_qs, u"es-ES"_qs, u"spa"_qs},    {u"pt-BR"_qs, u"pt-BR"_qs, u"por"_qs},
        {u"ro-RO"_qs, u"ro-RO"_qs, u"ron"_qs}, {u"pl"_qs, u"pl-PL"_qs, u"pol"_qs},
        {u"pt"_qs, u"pt-US"_qs, u"eng"_qs},    {u"en"_qs, u"en-US"_qs, u"eng"_qs},
        {u"ja"_qs, u"ja-US"_qs, u"eng"_qs},
    };
    TesseractEngines engines;
    for (const Case& c : cases) {
        EXPECT_EQ(composeHandwritingLanguage(c.sent), c.composed) << c.sent.toStdString();
        EXPECT_EQ(traineddataForLanguage(c.composed), c.traineddata) << c.sent.toStdString();
        // Takes the code as sent, not the composed one, and must arrive at the same data. This
        // also needs the data for these languages to be present on the machine.
        EXPECT_EQ(engines.loadedTraineddata(c.sent), c.traineddata) << "installed: " << c.sent.toStdString();
    }
}

TEST(HandwritingReadingOrder, UpperLinesFirstThenLeftToRight)
{
    // Boxes from the bottom-left corner: x, y (bottom), width, height.
    struct Case {
        const char* what;
        std::vector<TextObservation> given;
        QStringList expected;
    };
    // A centre is y plus half the height: 0.565 and 0.55 in the first case share a line, 0.45 and
    // 0.50 in the second do not. As y grows upwards, the larger centre is the upper line. In the
    // last case b2 and b1 are 0.01 apart, so x puts b1 first.
    const std::vector<Case> cases{
        {"centres 0.015 apart are one line, read left to right",
         {{u"right"_qs, QRectF(0.6, 0.515, 0.3, 0.1)}, {u"left"_qs, QRectF(0.1, 0.5, 0.3, 0.1)}},
         {u"left"_qs, u"right"_qs}},
        {"centres 0.05 apart are two lines, the upper first",
         {{u"lower"_qs, QRectF(0.1, 0.40, 0.3, 0.1)}, {u"upper"_qs, QRectF(0.6, 0.45, 0.3, 0.1)}},
         {u"upper"_qs, u"lower"_qs}},
        {"equal boxes keep the recogniser's order",
         {{u"a"_qs, QRectF(0.1, 0.5, 0.2, 0.1)}, {u"b"_qs, QRectF(0.1, 0.5, 0.2, 0.1)}},
         {u"a"_qs, u"b"_qs}},
        {"three lines given bottom up, two words on the middle one",
         {{u"c"_qs, QRectF(0.1, 0.1, 0.2, 0.1)},
          {u"b2"_qs, QRectF(0.5, 0.41, 0.2, 0.1)},
          {u"b1"_qs, QRectF(0.1, 0.4, 0.2, 0.1)},
          {u"a"_qs, QRectF(0.1, 0.7, 0.2, 0.1)}},
         {u"a"_qs, u"b1"_qs, u"b2"_qs, u"c"_qs}},
    };
    for (const Case& c : cases) {
        QStringList order;
        for (const TextObservation& observation : sortInReadingOrder(c.given))
            order.append(observation.text);
        EXPECT_EQ(order, c.expected) << c.what;
    }
}

} // namespace
