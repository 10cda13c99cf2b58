#pragma once

// The recogniser of this desktop: the host's "varnelode/handwriting" channel. Each line goes as
// a PNG (renderInkLinePng) with the language; whether the host can recognise at all is asked
// once and kept for the recogniser's life (downloadModel asks again, as there is nothing to
// download here). Context, width and height stay on this side.

#include "app/library/handwriting/handwriting_recognizer.h"

#include <optional>

namespace brivane {

class MessengerEnd;

class NativeHandwritingRecognizer final : public HandwritingRecognizer {
public:
    static constexpr const char* kChannel = "varnelode/handwriting";

    // With `sendsPng` false each line goes as its points ("strokes") for hosts that want them.
    // Without an end the process's app end is used.
    explicit NativeHandwritingRecognizer(bool sendsPng = true, MessengerEnd* end = nullptr);

    QCoro::Task<bool> isModelReady(QString language) override;
    QCoro::Task<bool> downloadModel(QString language) override;
    QCoro::Task<> deleteModel(QString language) override;
    // A channel error reaches the caller; an absent answer is the empty text.
    QCoro::Task<QString> recognize(std::vector<InkPoints> strokes, QString language, QString context, double width,
                                   double height) override;

    bool sendsPng() const { return sendsPng_; }

private:
    bool sendsPng_;
    MessengerEnd* end_;
    std::optional<bool> available_;
};

} // namespace brivane
