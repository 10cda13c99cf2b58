/*
 * Forwards recognition to the host over a method channel and turns its loosely typed answers into
 * a plain bool or text. Availability is asked on first need and remembered, while each recognition
 * packs its strokes into a new call.
 */
#include "app/library/handwriting/native_handwriting_recognizer.h"

#include "app/library/handwriting/ink_lines.h"
#include "platform/channels/method_channel.h"

#include <QVariantList>
#include <QVariantMap>

namespace brivane {

NativeHandwritingRecognizer::NativeHandwritingRecognizer(bool sendsPng, MessengerEnd* end)
    : sendsPng_(sendsPng)
    , end_(end ? end : &Messenger::instance().appEnd())
{
}

QCoro::Task<bool> NativeHandwritingRecognizer::isModelReady(QString)
{
    if (!available_) {
        const MethodChannel channel(*end_, QString::fromLatin1(kChannel));
        const QString method = QStringLiteral("available");
        auto asking = channel.invokeMethod(method);
        const QVariant answer = co_await std::move(asking);
        // Anything but a true bool counts as unavailable. If the call throws, nothing is stored
        // and the next caller asks again.
        available_ = answer.typeId() == QMetaType::Bool && answer.toBool();
    }
    co_return *available_;
}

QCoro::Task<bool> NativeHandwritingRecognizer::downloadModel(QString language)
{
    // Forgetting the kept answer makes isModelReady() go to the host again, so a retry can succeed
    // after an earlier no.
    available_.reset();
    auto asking = isModelReady(std::move(language));
    co_return co_await std::move(asking);
}

QCoro::Task<> NativeHandwritingRecognizer::deleteModel(QString)
{
    co_return;
}

QCoro::Task<QString> NativeHandwritingRecognizer::recognize(std::vector<InkPoints> strokes, QString language, QString,
                                                            double, double)
{
    // The vector is this call's own copy, so the caller's strokes are untouched. With no points
    // left the host is not asked at all.
    std::erase_if(strokes, [](const InkPoints& stroke) { return stroke.isEmpty(); });
    if (strokes.empty())
        co_return QString();
    QVariantMap arguments;
    if (sendsPng_) {
        arguments.insert(QStringLiteral("png"), renderInkLinePng(strokes));
    } else {
        QVariantList lines;
        for (const InkPoints& stroke : strokes) {
            // Each stroke is flattened to alternating x and y: the points (1, 2) and (3, 4) become
            // 1, 2, 3, 4.
            QVariantList coordinates;
            coordinates.reserve(stroke.size() * 2);
            for (const InkPoint& point : stroke) {
                coordinates.append(point.x);
                coordinates.append(point.y);
            }
            // The explicit QVariant keeps the stroke as one nested element; appending the list
            // itself would splice its numbers into the outer list and lose the stroke borders.
            lines.append(QVariant(coordinates));
        }
        arguments.insert(QStringLiteral("strokes"), lines);
    }
    arguments.insert(QStringLiteral("language"), language);
    const MethodChannel channel(*end_, QString::fromLatin1(kChannel));
    const QString method = QStringLiteral("recognize");
    auto asking = channel.invokeMethod(method, QVariant(arguments));
    const QVariant answer = co_await std::move(asking);
    // An answer of another type becomes the empty text, the same result as for no ink.
    co_return answer.typeId() == QMetaType::QString ? answer.toString() : QString();
}

} // namespace brivane
