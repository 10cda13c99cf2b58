// Importing a 10-minute stereo 44.1 kHz WAV as a lecture against a bare libav loop over the
// same file. The import is the whole road: the app's converter over the channel, the host's
// worker decoding, resampling, encoding and muxing ADTS, its progress calls, then the split
// into segment files and the rows. The bare loop decodes, resamples to 16 kHz mono and encodes
// AAC at 48 kbit/s on this thread, keeping no output. Both take turns in each round, so both
// see the same machine; the best of each is compared (limit 1.2).

#include "app/core/app_database.h"
#include "app/lectures/import/audio_import_service.h"
#include "host/audio_import.h"
#include "host/tests/wave_file.h"
#include "platform/channels/method_channel.h"
#include "platform/testing/test_support.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace brivane {
namespace {

// Both sides start from one tone file written to a temporary folder: bareLoop() runs libav
// straight through on it, while the service sends the same path through an in-process messenger to
// the host's converter and stores the result in a database of its own. The bare run comes first in
// each round, and the imported recording is deleted before the next. The minimum times give the
// ratio, and the length of the last recording decides whether that ratio counts at all.
constexpr double kSeconds = 600;
// Rounds inside the single benchmark iteration: each side is timed twice and its faster run
// counts.
constexpr int kRounds = 2;

// Decode, resample and encode with nothing around them; answers the encoded bytes.
qint64 bareLoop(const QString& input)
{
    // A file that cannot be opened answers -1. Otherwise the result is the sum of the encoder's
    // packet sizes, about 3.6 million bytes for 600 s at 48 kbit/s.
    const QByteArray path = QFile::encodeName(input);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* decoderCodec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoderCodec, 0);
    AVCodecContext* decoder = avcodec_alloc_context3(decoderCodec);
    avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
    avcodec_open2(decoder, decoderCodec, nullptr);

    const AVCodec* encoderCodec = avcodec_find_encoder_by_name("aac");
    AVCodecContext* encoder = avcodec_alloc_context3(encoderCodec);
    // libav's own AAC encoder takes planar float only, so the resampler, the FIFO and the block
    // below use that format too.
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = 16000;
    encoder->bit_rate = 48000;
    // One tick is one sample at 16 kHz, which lets pts advance by the plain sample count of each
    // block.
    encoder->time_base = AVRational{1, 16000};
    av_channel_layout_default(&encoder->ch_layout, 1);
    avcodec_open2(encoder, encoderCodec, nullptr);

    SwrContext* resampler = nullptr;
    // Both codecs are open by now, so the resampler can take its input layout, format and rate
    // from the decoder.
    swr_alloc_set_opts2(&resampler, &encoder->ch_layout, AV_SAMPLE_FMT_FLTP, 16000, &decoder->ch_layout,
                        decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    swr_init(resampler);
    // The 4096 samples are only a starting size; av_audio_fifo_write() grows the FIFO when more
    // arrive.
    AVAudioFifo* fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, 4096);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* block = av_frame_alloc();
    block->format = AV_SAMPLE_FMT_FLTP;
    block->sample_rate = 16000;
    av_channel_layout_copy(&block->ch_layout, &encoder->ch_layout);
    // The encoder sets frame_size when it is opened, so this buffer can only be sized after
    // avcodec_open2().
    block->nb_samples = encoder->frame_size;
    av_frame_get_buffer(block, 0);
    std::vector<float> scratch;
    qint64 bytes = 0;
    int64_t pts = 0;

    // Takes out what the encoder has ready. It fills the same packet that the demuxing loop reads
    // into, so that loop must be done with its data first.
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            bytes += packet->size;
            av_packet_unref(packet);
        }
    };
    // The encoder wants blocks of exactly frame_size, and only the last may be shorter. With 1024
    // per block and 1500 samples waiting, a normal call sends 1024 and keeps 476; a final call
    // sends those 476 as well.
    auto encode = [&](bool final) {
        while (av_audio_fifo_size(fifo) >= encoder->frame_size || (final && av_audio_fifo_size(fifo) > 0)) {
            // The encoder may still hold a reference to the buffer of the previous block, so it
            // must not be overwritten in place.
            av_frame_make_writable(block);
            block->nb_samples = std::min(encoder->frame_size, av_audio_fifo_size(fifo));
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(block->data), block->nb_samples);
            block->pts = pts;
            pts += block->nb_samples;
            avcodec_send_frame(encoder, block);
            drain();
        }
    };
    auto resample = [&](const uint8_t** in, int count) {
        // This is an upper bound that includes samples held back inside the resampler;
        // swr_convert() answers the real count, and only that many go to the FIFO.
        const int room = swr_get_out_samples(resampler, count);
        if (room <= 0)
            return;
        scratch.resize(std::max(scratch.size(), std::size_t(room)));
        // Mono has a single plane, so the address of this one pointer serves as the plane array.
        auto* out = reinterpret_cast<uint8_t*>(scratch.data());
        const int got = swr_convert(resampler, &out, room, in, count);
        if (got > 0)
            av_audio_fifo_write(fifo, reinterpret_cast<void**>(&out), got);
    };
    auto receive = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            resample(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame);
            encode(false);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0) {
            // The decoder has taken its own reference, so the packet is released before receive(),
            // which ends in drain() and reuses it.
            av_packet_unref(packet);
            receive();
        } else {
            av_packet_unref(packet);
        }
    }
    // The flush follows the data: the null packet empties the decoder, the null input empties the
    // resampler, encode(true) sends the short last block, and the null frame makes the encoder
    // give up its delayed packets. In another order, the tail of one stage would miss the next.
    avcodec_send_packet(decoder, nullptr);
    receive();
    resample(nullptr, 0);
    encode(true);
    avcodec_send_frame(encoder, nullptr);
    drain();

    av_frame_free(&block);
    av_frame_free(&frame);
    av_packet_free(&packet);
    av_audio_fifo_free(fifo);
    swr_free(&resampler);
    avcodec_free_context(&encoder);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return bytes;
}

void BM_TenMinuteImportOverABareLibavLoop(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString root = folder.path();
    // The database locations and the import service are both handed this directory.
    QDir(root).mkpath(QStringLiteral("tmp"));
    const QString wave = root + QStringLiteral("/lecture.wav");
    if (!testing::writeToneWave(wave, 44100, 2, kSeconds)) {
        state.SkipWithError("the wave file cannot be written");
        return;
    }
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(
        DatabaseLocations{[root] { return root + QStringLiteral("/tmp"); }, [root] { return root; }}));

    // The converter keeps a pointer to the app end, so the messenger is declared before it and
    // destroyed after it.
    Messenger messenger;
    AudioImport::registerChannel(messenger.hostEnd());
    auto converter = std::make_shared<ChannelAudioConverter>(&messenger.appEnd());
    auto repository = std::make_shared<RecordingsRepository>(db);
    auto files = std::make_shared<RecordingFileStore>([root] { return root; });
    AudioImportService service(
        converter, repository, files, [root] { return root + QStringLiteral("/tmp"); }, std::chrono::seconds(300));

    // Larger than any real time, so the first round always replaces it.
    double bestImport = 1e30;
    double bestBare = 1e30;
    qint64 durationMs = 0;
    qint64 bareBytes = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            bareBytes = bareLoop(wave);
            bestBare = std::min(bestBare, double(clock.nsecsElapsed()));

            clock.restart();
            const Recording recording = testing::await(service.importAudio(
                                                           wave, [](double) {}, QStringLiteral("Bench")),
                                                       600000);
            bestImport = std::min(bestImport, double(clock.nsecsElapsed()));
            // The count is in microseconds: 600 s is 600,000,000 and becomes 600,000 ms.
            durationMs = qint64(recording.duration.count() / 1000);
            // Removed after the clock is read, so the cleanup is not timed and the next round does
            // not find the previous recording.
            testing::await(repository->deleteRecordingRow(recording.id));
            files->deleteRecordingFiles(recording.id);
        }
    }
    testing::await(db->close());
    const double ratio = bestImport / bestBare;
    state.counters["import_ms"] = bestImport / 1e6;
    state.counters["bare_ms"] = bestBare / 1e6;
    state.counters["ratio"] = ratio;
    // 600,150 ms passes and 600,200 ms does not. An import that lost audio would look cheap, so
    // this is tested before the ratio.
    const bool whole = std::abs(double(durationMs) - kSeconds * 1000) < 200;
    std::printf("%.0f s of stereo 44.1 kHz (recording %lld ms, bare output %lld bytes): import %.1f ms, "
                "bare libav %.1f ms; ratio %.3f (limit 1.2) %s\n",
                kSeconds, static_cast<long long>(durationMs), static_cast<long long>(bareBytes), bestImport / 1e6,
                bestBare / 1e6, ratio, ratio <= 1.2 && whole ? "PASS" : "FAIL");
    if (!whole)
        state.SkipWithError("the imported recording does not last the file's length");
    else if (ratio > 1.2)
        state.SkipWithError("the import costs more than 1.2 times a bare libav loop");
}
BENCHMARK(BM_TenMinuteImportOverABareLibavLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace brivane
