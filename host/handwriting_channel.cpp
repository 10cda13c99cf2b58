#include "handwriting_channel.h"

#include "platform/channels/method_channel.h"

#include <QImage>
#include <QPointer>
#include <QVariantMap>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <string>

namespace brivane {

namespace {

// The vertical distance, as a share of the image height, within which two boxes are one line.
constexpr double kSameLine = 0.02;

// The ink arrives as black on white at about 72 pixels a line; what matters to the engine is
// the size of the letters in pixels, and this keeps it from guessing a resolution.
constexpr int kSourceDpi = 300;

QString regionOf(const QString& language)
{
    if (language == u"it")
        return QStringLiteral("IT");
    if (language == u"fr")
        return QStringLiteral("FR");
    if (language == u"de")
        return QStringLiteral("DE");
    if (language == u"es")
        return QStringLiteral("ES");
    if (language == u"pl")
        return QStringLiteral("PL");
    return QStringLiteral("US");
}

double verticalCentre(const QRectF& box)
{
    return box.y() + box.height() / 2;
}

} // namespace

QString composeHandwritingLanguage(const QString& language)
{
    if (language.contains(u'-'))
        return language;
    return language + u'-' + regionOf(language);
}

QString traineddataForLanguage(const QString& composed)
{
    static const std::map<QString, QString> table{
        {QStringLiteral("it-IT"), QStringLiteral("ita")}, {QStringLiteral("en-US"), QStringLiteral("eng")},
        {QStringLiteral("fr-FR"), QStringLiteral("fra")}, {QStringLiteral("de-DE"), QStringLiteral("deu")},
        {QStringLiteral("es-ES"), QStringLiteral("spa")}, {QStringLiteral("pt-BR"), QStringLiteral("por")},
        {QStringLiteral("ro-RO"), QStringLiteral("ron")}, {QStringLiteral("pl-PL"), QStringLiteral("pol")},
    };
    const auto found = table.find(composed);
    return found == table.end() ? QStringLiteral("eng") : found->second;
}

bool readsBefore(const TextObservation& a, const TextObservation& b)
{
    const double ca = verticalCentre(a.box);
    const double cb = verticalCentre(b.box);
    if (std::abs(ca - cb) > kSameLine)
        return ca > cb;
    return a.box.x() < b.box.x();
}

std::vector<TextObservation> sortInReadingOrder(std::vector<TextObservation> observations)
{
    // An insertion sort: the rule is not transitive across lines of nearly equal height, which
    // std::stable_sort may not be given; moving each one left past those it reads before is
    // stable and well defined for any rule.
    for (size_t i = 1; i < observations.size(); ++i) {
        size_t j = i;
        while (j > 0 && readsBefore(observations[i], observations[j - 1]))
            --j;
        if (j != i) {
            TextObservation moving = std::move(observations[i]);
            observations.erase(observations.begin() + qsizetype(i));
            observations.insert(observations.begin() + qsizetype(j), std::move(moving));
        }
    }
    return observations;
}

TesseractEngines::TesseractEngines() = default;
TesseractEngines::~TesseractEngines() = default;

tesseract::TessBaseAPI* TesseractEngines::engineFor(const QString& traineddata)
{
    if (const auto found = engines_.find(traineddata); found != engines_.end())
        return found->second.get();
    if (missing_.contains(traineddata))
        return nullptr;
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // Language correction: the word lists of the traineddata guide the LSTM engine.
    const std::vector<std::string> names{"load_system_dawg", "load_freq_dawg", "debug_file"};
    const std::vector<std::string> values{"1", "1", "/dev/null"};
    const std::string language = traineddata.toStdString();
    if (engine->Init(nullptr, language.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0) {
        missing_[traineddata] = true;
        return nullptr;
    }
    engine->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    return engines_.emplace(traineddata, std::move(engine)).first->second.get();
}

QString TesseractEngines::loadedTraineddata(const QString& language)
{
    const QString wanted = traineddataForLanguage(composeHandwritingLanguage(language));
    if (engineFor(wanted))
        return wanted;
    return engineFor(QStringLiteral("eng")) ? QStringLiteral("eng") : QString();
}

QString TesseractEngines::recognize(const QByteArray& png, const QString& language)
{
    QImage image;
    if (!image.loadFromData(png) || image.isNull())
        return {};
    const QString traineddata = loadedTraineddata(language);
    if (traineddata.isEmpty())
        return {};
    tesseract::TessBaseAPI* engine = engines_.at(traineddata).get();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    engine->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    engine->SetSourceResolution(kSourceDpi);
    std::vector<TextObservation> observations;
    if (engine->Recognize(nullptr) == 0) {
        const std::unique_ptr<tesseract::ResultIterator> lines(engine->GetIterator());
        const double width = grey.width();
        const double height = grey.height();
        constexpr auto level = tesseract::RIL_TEXTLINE;
        if (lines && !lines->Empty(level)) {
            do {
                const std::unique_ptr<char[]> text(lines->GetUTF8Text(level));
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!text || !lines->BoundingBox(level, &left, &top, &right, &bottom))
                    continue;
                const QString line = QString::fromUtf8(text.get()).simplified();
                if (line.isEmpty())
                    continue;
                // Tesseract counts rows from the top; the rule reads boxes from the bottom.
                observations.push_back(
                    {line, QRectF(left / width, 1 - bottom / height, (right - left) / width, (bottom - top) / height)});
            } while (lines->Next(level));
        }
    }
    engine->Clear();
    QStringList texts;
    for (const TextObservation& observation : sortInReadingOrder(std::move(observations)))
        texts.append(observation.text);
    return texts.join(u' ');
}

HandwritingChannel* HandwritingChannel::registerChannel(MessengerEnd& messenger)
{
    return new HandwritingChannel(messenger);
}

HandwritingChannel::HandwritingChannel(MessengerEnd& messenger)
    : QObject(&messenger)
    , engines_(std::make_shared<TesseractEngines>())
{
    worker_.setObjectName(QStringLiteral("handwriting"));
    jobs_ = new QObject;
    jobs_->moveToThread(&worker_);
    worker_.start();

    QPointer<HandwritingChannel> self(this);
    messenger.setMessageHandler(QString::fromLatin1(kName), [self](const MethodCall& call, Reply reply) {
        if (!self)
            return reply.success();
        if (call.method == u"available")
            return reply.success(true);
        if (call.method != u"recognize")
            return reply.notImplemented();
        const QVariantMap arguments = call.arguments.toMap();
        const QVariant png = arguments.value(QStringLiteral("png"));
        const QVariant language = arguments.value(QStringLiteral("language"));
        if (call.arguments.typeId() != QMetaType::QVariantMap || png.typeId() != QMetaType::QByteArray ||
            language.typeId() != QMetaType::QString)
            return reply.error(QStringLiteral("args"), QString(), call.arguments);
        // The worker takes jobs in the order they were posted and answers on the channel's
        // thread. The channel outlives every job that runs (its destructor waits for the
        // worker); jobs still queued then are dropped, and their replies answer "not implemented".
        HandwritingChannel* channel = self.data();
        std::shared_ptr<TesseractEngines> engines = channel->engines_;
        QMetaObject::invokeMethod(
            channel->jobs_,
            [channel, engines, reply, bytes = png.toByteArray(), code = language.toString()] {
                QString text;
                try {
                    text = engines->recognize(bytes, code);
                } catch (...) {
                    text.clear();
                }
                QMetaObject::invokeMethod(
                    channel, [reply, text] { reply.success(text); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    });
}

HandwritingChannel::~HandwritingChannel()
{
    worker_.quit();
    worker_.wait();
    delete jobs_;
}

} // namespace brivane
