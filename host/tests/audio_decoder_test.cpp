/*
 * Writes small wave files byte by byte, has them decoded over the method channel and compares the
 * raw 16-bit samples that come out. The fixture has a messenger of its own for each test and turns
 * the event loop until the answer is there. The last test uses the process's messenger instead,
 * and its steps build on each other: it registers the real decoder, replaces it with a handler
 * that gives no rate, and then takes the handler away.
 */
#include "app/lectures/pcm_decoder.h"
#include "host/audio_decoder.h"
#include "host/media_module.h"
#include "platform/channels/method_channel.h"
#include "platform/testing/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

using namespace brivane;
using brivane::testing::await;

namespace {

// Lowest byte first, whatever the machine's own order: 48000 (0xBB80) in four bytes becomes 80 BB
// 00 00.
void putLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A plain PCM wave file: interleaved 16-bit samples.
void writeWave(const QString& path, int rate, int channels, const std::vector<qint16>& samples)
{
    QByteArray data;
    for (qint16 s : samples)
        putLe(data, quint16(s), 2);
    QByteArray bytes("RIFF");
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data chunk's head make 36, then the samples. These are two bytes each, so the data never
    // has an odd length that would need padding.
    putLe(bytes, quint32(36 + data.size()), 4);
    bytes.append("WAVEfmt ");
    putLe(bytes, 16, 4);
    putLe(bytes, 1, 2);
    // Channels and rate go in unchecked, zeros included; the test of odd headers relies on that.
    putLe(bytes, quint32(channels), 2);
    putLe(bytes, quint32(rate), 4);
    // Bytes per second, then bytes per frame: 44100 Hz in stereo gives 176400 and 4.
    putLe(bytes, quint32(rate * channels * 2), 4);
    putLe(bytes, quint32(channels * 2), 2);
    putLe(bytes, 16, 2);
    bytes.append("data");
    putLe(bytes, quint32(data.size()), 4);
    bytes.append(data);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

std::vector<qint16> readPcm(const QString& path)
{
    QFile file(path);
    // An output that is missing reads as no samples, which differs from what any caller here
    // expects.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<qint16> samples;
    // A lone last byte is left out, not read past the end.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(qFromLittleEndian<qint16>(bytes.constData() + i));
    return samples;
}

class AudioDecoderChannel : public ::testing::Test {
protected:
    void SetUp() override { AudioDecoder::registerChannel(messenger.hostEnd()); }

    MethodResult call(const QVariant& arguments, const QString& method = QStringLiteral("decodeToPcm"))
    {
        std::optional<MethodResult> result;
        messenger.appEnd().send(QStringLiteral("varnelode/audio_decoder"), {method, arguments},
                                [&](const MethodResult& r) { result = r; });
        // An assertion that returns at once cannot stand in a function with a result, so a timeout
        // is recorded here and the caller gets "not implemented".
        EXPECT_TRUE(brivane::testing::spinUntil([&] { return result.has_value(); }, 30000));
        return result.value_or(MethodResult::notImplemented());
    }

    QVariantMap paths(const QString& input, const QString& output)
    {
        return {{QStringLiteral("input"), input}, {QStringLiteral("output"), output}};
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    Messenger messenger;
    QTemporaryDir dir;
};

TEST_F(AudioDecoderChannel, WritesTruncatedFrameAveragesAtTheInputsRate)
{
    struct Case {
        int rate;
        int channels;
        std::vector<qint16> input;
        std::vector<qint16> expected;
    };
    // A frame's samples are summed, divided by the channel count and cut towards zero: -3 and -4
    // give -7 / 2 = -3, and 1000 and -1001 give -1 / 2 = 0. The loudest frames need a sum wider
    // than 16 bits: three times 30000 is 90000 before the division.
    const Case cases[] = {
        {48000, 1, {0, 1, -1, 32767, -32768, 1234}, {0, 1, -1, 32767, -32768, 1234}},
        {44100, 2, {-3, -4, 1000, -1001, 3, 4, 32767, 32767, -32768, -32768}, {-3, 0, 3, 32767, -32768}},
        {22050, 3, {1, 1, 0, -1, -1, 0, 30000, 30000, 30000}, {0, 0, 30000}},
    };
    for (const Case& c : cases) {
        writeWave(path("in.wav"), c.rate, c.channels, c.input);
        // An existing output is replaced, not appended to.
        QFile stale(path("out.pcm"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // The longest expected output is 12 bytes, so a file overwritten from its start without
        // being emptied would show the rest of these 100.
        stale.write(QByteArray(100, 'x'));
        stale.close();

        const MethodResult result = call(paths(path("in.wav"), path("out.pcm")));
        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        EXPECT_EQ(result.value().typeId(), QMetaType::Int);
        EXPECT_EQ(result.value().toInt(), c.rate);
        EXPECT_EQ(readPcm(path("out.pcm")), c.expected) << c.rate;
    }
}

TEST_F(AudioDecoderChannel, LongInputIsWrittenWhole)
{
    // More than one 16384-frame chunk, stereo.
    std::vector<qint16> input;
    std::vector<qint16> expected;
    for (int i = 0; i < 40000; ++i) {
        // 40000 frames are two full chunks and one of 7232. The channels cancel out, so every
        // average is 0; if a chunk's edge shifted the pairing by one sample, -s would meet the
        // next s, mostly 7 higher, and give 3.
        const auto s = qint16((i * 7) % 20000 - 10000);
        input.push_back(s);
        input.push_back(qint16(-s));
        expected.push_back(0);
    }
    writeWave(path("long.wav"), 16000, 2, input);
    const MethodResult result = call(paths(path("long.wav"), path("long.pcm")));
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    EXPECT_EQ(readPcm(path("long.pcm")), expected);
}

TEST_F(AudioDecoderChannel, FailuresAnswerDecodeOrArgs)
{
    writeWave(path("in.wav"), 48000, 1, {1, 2, 3});

    struct Case {
        const char* name;
        QVariant arguments;
        const char* code;
        const char* message; // empty: any text
        // Null where no output file is looked for.
        const char* absentOutput;
    };
    // The first three are refused for their arguments, the last two fail while decoding, and the
    // code tells the two apart. A number given as the input is refused too, not turned into a file
    // name.
    const Case cases[] = {
        {"missing key", QVariantMap{{QStringLiteral("output"), path("a.pcm")}}, "args", "input e output obbligatori",
         "a.pcm"},
        {"not text", QVariantMap{{QStringLiteral("input"), 3}, {QStringLiteral("output"), path("b.pcm")}}, "args",
         "input e output obbligatori", "b.pcm"},
        {"not a map", QVariant(path("in.wav")), "args", "input e output obbligatori", nullptr},
        {"missing input", paths(path("missing.wav"), path("c.pcm")), "decode", "", "c.pcm"},
        {"absent folder", paths(path("in.wav"), path("none/d.pcm")), "decode", "output", nullptr},
    };
    for (const Case& c : cases) {
        const MethodResult result = call(c.arguments);
        ASSERT_TRUE(result.isError()) << c.name;
        EXPECT_EQ(result.error().code, QLatin1String(c.code)) << c.name;
        if (*c.message) {
            EXPECT_EQ(result.error().message, QString::fromUtf8(c.message)) << c.name;
        } else {
            EXPECT_FALSE(result.error().message.isEmpty()) << c.name;
        }
        EXPECT_FALSE(result.error().details.isValid()) << c.name;
        if (c.absentOutput) {
            EXPECT_FALSE(QFile::exists(path(c.absentOutput))) << c.name;
        }
    }
    // The arguments are good ones, so it is the method's name alone that is turned down.
    EXPECT_TRUE(call(paths(path("in.wav"), path("e.pcm")), QStringLiteral("encode")).isNotImplemented());
}

TEST_F(AudioDecoderChannel, HeadersWithoutChannelsOrRateAreDecodeErrors)
{
    // One field is zero at a time, so each has to be refused by itself; the samples are there in
    // both files.
    for (auto [rate, channels] : {std::pair{0, 1}, std::pair{48000, 0}}) {
        writeWave(path("odd.wav"), rate, channels, {1, 2, 3, 4});
        const MethodResult result = call(paths(path("odd.wav"), path("odd.pcm")));
        ASSERT_TRUE(result.isError()) << rate << " " << channels;
        EXPECT_EQ(result.error().code, QStringLiteral("decode"));
    }
}

TEST_F(AudioDecoderChannel, CallsAtOnceAreAllAnswered)
{
    // The two files differ in rate and in sample value, so an answer or an output that went to the
    // wrong call would show.
    writeWave(path("one.wav"), 8000, 1, std::vector<qint16>(20000, 5));
    writeWave(path("two.wav"), 32000, 1, std::vector<qint16>(20000, 6));
    std::optional<MethodResult> first, second;
    messenger.appEnd().send(QStringLiteral("varnelode/audio_decoder"),
                            {QStringLiteral("decodeToPcm"), paths(path("one.wav"), path("one.pcm"))},
                            [&](const MethodResult& r) { first = r; });
    // Sent without waiting for the first answer; the replies may come in either order.
    messenger.appEnd().send(QStringLiteral("varnelode/audio_decoder"),
                            {QStringLiteral("decodeToPcm"), paths(path("two.wav"), path("two.pcm"))},
                            [&](const MethodResult& r) { second = r; });
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return first && second; }, 30000));
    EXPECT_EQ(first->value().toInt(), 8000);
    EXPECT_EQ(second->value().toInt(), 32000);
    EXPECT_EQ(readPcm(path("one.pcm")), std::vector<qint16>(20000, 5));
    EXPECT_EQ(readPcm(path("two.pcm")), std::vector<qint16>(20000, 6));
}

// The app's side over the process's bridge, answered by the real decoder in the media module,
// which the host's stand-in loads on the first call.
TEST(DecodeAudioToPcm, AnswersTheRateOrThrowsTheChannelsError)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.wav"));
    writeWave(input, 44100, 2, {10, 20, 30, 40});
    // The app's function takes no messenger, so the decoder has to be registered on the one the
    // process shares.
    MessengerEnd& host = Messenger::instance().hostEnd();
    registerMediaChannel(host, QString::fromLatin1(AudioDecoder::kName));

    EXPECT_EQ(await(decodeAudioToPcm(input, dir.filePath(QStringLiteral("out.pcm")))), 44100);
    // (10 + 20) / 2 = 15 and (30 + 40) / 2 = 35.
    EXPECT_EQ(readPcm(dir.filePath(QStringLiteral("out.pcm"))), (std::vector<qint16>{15, 35}));
    try {
        await(decodeAudioToPcm(dir.filePath(QStringLiteral("missing.wav")), dir.filePath(QStringLiteral("x.pcm"))));
        // Reached only when the line above did not throw.
        ADD_FAILURE() << "a missing input decoded";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.error().code, QStringLiteral("decode"));
    }

    // A host that answers without a rate.
    MethodChannel(host, QStringLiteral("varnelode/audio_decoder")).setSyncMethodCallHandler([](const MethodCall&) {
        return MethodResult::success();
    });
    EXPECT_THROW(await(decodeAudioToPcm(input, dir.filePath(QStringLiteral("y.pcm")))), std::runtime_error);
    // An empty handler takes the channel away, which the app's side must report differently from a
    // bad answer. It also leaves the shared messenger without this test's handler.
    host.setMessageHandler(QStringLiteral("varnelode/audio_decoder"), {});
    EXPECT_THROW(await(decodeAudioToPcm(input, dir.filePath(QStringLiteral("z.pcm")))), MissingPluginException);
}

} // namespace
