#pragma once

// What the handwriting index asks of a recogniser, and the language it asks in. The recogniser
// is a port: absent by default (handwriting search is then unavailable); the shell installs the
// host's recogniser (native_handwriting_recognizer.h).
//
//   std::shared_ptr<HandwritingRecognizer> recognizer = ref.watch(handwritingRecognizerProvider);
//   QString text = co_await recognizer->recognize(line.strokes, language, context, line.width, line.height);

#include "app/base/app_state.h"
#include "app/notebook/ink_points.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace brivane {

class HandwritingRecognizer {
public:
    virtual ~HandwritingRecognizer() = default;

    // Whether recognition in `language` can run now.
    virtual QCoro::Task<bool> isModelReady(QString language) = 0;
    // Makes the model available; true when it is.
    virtual QCoro::Task<bool> downloadModel(QString language) = 0;
    // Drops a downloaded model.
    virtual QCoro::Task<> deleteModel(QString language) = 0;
    // The text of one line of strokes (page units), with the text read before it on the page.
    virtual QCoro::Task<QString> recognize(std::vector<InkPoints> strokes, QString language, QString context,
                                           double width, double height) = 0;
};

inline const Provider<std::shared_ptr<HandwritingRecognizer>> handwritingRecognizerProvider{
    [](Ref&) { return std::shared_ptr<HandwritingRecognizer>(); }, KeepAlive::yes, "handwritingRecognizer"};

// The recognition language of an app locale: its canonical language ("mo" is "ro"), then it,
// es, fr, de, pl kept, pt -> pt-BR, ro -> ro-RO, anything else en-US.
QString handwritingLanguageFor(const QString& appLocale);

inline const Provider<QString> handwritingLanguageProvider{
    [](Ref& ref) { return handwritingLanguageFor(ref.watch(appLocaleProvider)); }, KeepAlive::no,
    "handwritingLanguage"};

} // namespace brivane
