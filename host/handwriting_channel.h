#pragma once

// "varnelode/handwriting": the app sends one line of handwriting drawn into a PNG with a
// language code and gets the recognised words back as one line of text, in reading order.
// Recognition is Tesseract's LSTM engine with its dictionaries, on one worker thread that keeps
// one engine per traineddata file, made on first use; jobs run and are answered in the order
// they came. The app asks "available" once and caches the answer.
//
//   "available"  -> true
//   "recognize"  {"png": bytes, "language": "it" | "pt-BR" | ...} -> text ("" on any failure)
//
// A "recognize" argument without both entries (the app's older "strokes" form included) is
// answered at once with the error "args" carrying the arguments received.

#include <QByteArray>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QThread>

#include <map>
#include <memory>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace brivane {

class MessengerEnd;

// A bare language code completed with its region: "it" -> "it-IT", "en" -> "en-US"; a code
// holding "-" is used as it comes. Regions: it IT, fr FR, de DE, es ES, pl PL, anything else US.
QString composeHandwritingLanguage(const QString& language);

// The traineddata for a composed code (it-IT ita, en-US eng, fr-FR fra, de-DE deu, es-ES spa,
// pt-BR por, ro-RO ron, pl-PL pol); any other code gets "eng", the default language.
QString traineddataForLanguage(const QString& composed);

// One recognised text line: its text and its box in normalised image coordinates, 0 to 1 with
// the origin at the lower-left corner (y grows upwards).
struct TextObservation {
    QString text;
    QRectF box; // left, bottom as x, y; width, height
};

// Whether `a` reads before `b`: an upper line first when the vertical centres differ by more
// than 0.02, else the one further left.
bool readsBefore(const TextObservation& a, const TextObservation& b);

// The observations in reading order. Stable: those that neither rule puts first keep their order.
std::vector<TextObservation> sortInReadingOrder(std::vector<TextObservation> observations);

// The engines of one thread, one per traineddata, made on first use. Not thread-safe: it
// lives on the channel's worker (and in the benchmark, on the thread that measures).
class TesseractEngines {
public:
    TesseractEngines();
    ~TesseractEngines();
    TesseractEngines(const TesseractEngines&) = delete;
    TesseractEngines& operator=(const TesseractEngines&) = delete;

    // The recognised text of an encoded image for a language code as the app sends it; the
    // empty text when the bytes are no image, nothing was read or anything failed.
    QString recognize(const QByteArray& png, const QString& language);

    // The traineddata actually used for a language code: its own when installed, else "eng".
    QString loadedTraineddata(const QString& language);

private:
    tesseract::TessBaseAPI* engineFor(const QString& traineddata);

    std::map<QString, std::unique_ptr<tesseract::TessBaseAPI>> engines_;
    std::map<QString, bool> missing_;
};

class HandwritingChannel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "varnelode/handwriting";

    // Installs the handler; the channel belongs to `messenger` and stops its worker with it.
    static HandwritingChannel* registerChannel(MessengerEnd& messenger);
    ~HandwritingChannel() override;

private:
    explicit HandwritingChannel(MessengerEnd& messenger);

    QThread worker_;
    // Lives on the worker thread; the jobs are posted to it.
    QObject* jobs_ = nullptr;
    std::shared_ptr<TesseractEngines> engines_;
};

} // namespace brivane
