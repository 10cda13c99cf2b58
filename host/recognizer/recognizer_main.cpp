// brivane-recognizer: recognizes one recorded segment on the device. The app runs it once per
// segment so that a model file the library cannot read, which makes sherpa-onnx end the
// process, or running out of memory, ends this helper and never the app that is recording.
//
// Input (stdin): the job as JSON. Output (stdout): {"pieces": [[startMs, endMs, text], ...]}
// with exit code 0, or {"error": text} with exit code 2.

#include "host/recognizer/recognition_job.h"
#include "host/recognizer/sherpa_runtime.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace brivane;

namespace {

int answer(const QByteArray& json, int code)
{
    QFile out;
    if (out.open(stdout, QIODevice::WriteOnly)) {
        out.write(json);
        out.write("\n");
        out.flush();
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return answer(recognition::errorJson(QStringLiteral("no job on the input")), 2);
    const QByteArray input = in.readAll();
    try {
        const recognition::Job job = recognition::parseJob(input);
        const sherpa::LoadedApi loaded = sherpa::loadApi(QCoreApplication::applicationDirPath());
        if (!loaded.api)
            return answer(recognition::errorJson(loaded.error), 2);
        return answer(recognition::piecesJson(recognition::transcribePcmOnDevice(*loaded.api, job)), 0);
    } catch (const std::exception& e) {
        return answer(recognition::errorJson(QString::fromUtf8(e.what())), 2);
    }
}
