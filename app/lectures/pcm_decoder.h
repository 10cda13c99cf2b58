#pragma once

// The host's audio decoder ("varnelode/audio_decoder"): a recorded segment into a raw PCM
// file of 16-bit mono samples at the segment's own rate, which is the answer.

#include <QCoro/QCoroTask>
#include <QString>

namespace brivane {

// Fails with the channel's error (code "decode" with the failure's text, "args" for a bad call),
// as not implemented when no host answers, and with a runtime error for an answer without a
// rate.
QCoro::Task<int> decodeAudioToPcm(QString input, QString output);

} // namespace brivane
