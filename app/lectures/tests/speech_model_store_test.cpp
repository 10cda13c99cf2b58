/*
 * Tests the model store at two levels: real downloads from a small HTTPS server on loopback, and
 * the choice among the catalogue's models by what lies on disk. The download tests build a store
 * for a made-up three-file model whose address points at the server, run a download to its end and
 * compare files, requests, progress and error texts. The server has no thread of its own, so it
 * answers while the test waits for the download in the event loop. The choice tests use the real
 * catalogue but place empty-content files of the right sizes, so they need no network.
 */
#include "app/lectures/speech_model_store.h"
#include "platform/testing/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace brivane;
using brivane::testing::await;

namespace {

// A certificate for 127.0.0.1 made for this run, trusted by the store under test only.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
};

// Made on first use and shared by all later tests in the process, so the slow key generation
// happens once. It needs the openssl command on the machine that runs the tests.
const TestCertificate& testCertificate()
{
    static const TestCertificate made = [] {
        QTemporaryDir dir;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                       dir.filePath(QStringLiteral("cert.pem")), QStringLiteral("-days"), QStringLiteral("1"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        openssl.waitForFinished(60000);
        QFile cert(dir.filePath(QStringLiteral("cert.pem")));
        QFile key(dir.filePath(QStringLiteral("key.pem")));
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        // Both files are read in full before the lambda returns, since the temporary directory is
        // deleted at that point.
        return TestCertificate{QSslCertificate(cert.readAll()), QSslKey(key.readAll(), QSsl::Rsa)};
    }();
    return made;
}

struct Request {
    QByteArray path;
    QByteArray range; // empty without the header
};

// HTTPS/1.1 on loopback: each request gets the whole answer the handler builds, then the
// connection closes.
class TlsServer {
public:
    using Handler = std::function<QByteArray(const Request&)>;

    // The handler runs inside the socket's readyRead callback and returns a complete HTTP answer
    // as bytes, headers included. Port 0 lets the system pick a free port, so base() and port()
    // are meaningful once the constructor has run.
    explicit TlsServer(Handler handler)
        : handler_(std::move(handler))
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(testCertificate().certificate);
        configuration.setPrivateKey(testCertificate().key);
        server_.setSslConfiguration(configuration);
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // A request can arrive in pieces. Bytes are collected per connection until the
                    // blank line that ends the headers; GET requests have no body to read after
                    // it.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    Request request;
                    const QList<QByteArray> lines = buffer->left(end).split('\n');
                    // The first line looks like "GET /repo/encoder.bin HTTP/1.1", so the second
                    // word is the path. The lines keep their trailing carriage return, which
                    // trimmed() removes from the range value.
                    request.path = lines.front().split(' ').value(1);
                    for (const QByteArray& line : lines)
                        if (line.toLower().startsWith("range:"))
                            request.range = line.mid(6).trimmed();
                    buffer->clear();
                    // Recorded before the handler runs, so failed and redirected requests count as
                    // well.
                    requests.push_back(request);
                    socket->write(handler_(request));
                    // Closes after the bytes written above have been sent, so large bodies are not
                    // cut short.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString base() const { return QStringLiteral("https://127.0.0.1:%1/repo").arg(server_.serverPort()); }
    quint16 port() const { return server_.serverPort(); }

    std::vector<Request> requests;

private:
    QSslServer server_;
    Handler handler_;
};

// `extraHeaders` must end each header with its own line break, because the blank line that closes
// the header block follows directly. Content-Length comes from the body, so a body that is too
// long is announced as such.
QByteArray answer(int status, const QByteArray& body, const QByteArray& extraHeaders = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// A pattern that repeats every 251 bytes and shifts with the seed: seed 1 begins 1, 32, 63. A
// resumed download joined at the wrong place shows up, since offset 250000 falls 4 bytes into a
// period and not on its start.
QByteArray content(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) % 251);
    return bytes;
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class SpeechModelDownload : public ::testing::Test {
protected:
    // Larger than two progress steps, so a single file can show partial progress, while the other
    // files stay small.
    const QByteArray big = content(600000, 1);
    const QByteArray small = content(1000, 2);

    // Decoder and tokens share the same bytes, so the server has to tell just the encoder apart.
    // Sizes and hashes are taken from those bytes, and the store checks the download against them.
    SpeechModelSpec smallModel(const QString& base)
    {
        SpeechModelSpec model;
        model.id = QStringLiteral("tiny");
        model.baseUrl = base;
        model.kind = SpeechModelKind::whisper;
        model.encoder = {QStringLiteral("encoder.bin"), big.size(), sha256(big)};
        model.decoder = {QStringLiteral("decoder.bin"), small.size(), sha256(small)};
        model.tokens = {QStringLiteral("tokens.txt"), small.size(), sha256(small)};
        model.label = QStringLiteral("Tiny (MIT)");
        return model;
    }

    // Each call makes a new store over the same directory, so files from an earlier store in the
    // same test are still there. Configured and light model are the same, which leaves no choice
    // to make.
    std::unique_ptr<SpeechModelStore> storeFor(const QString& base)
    {
        SpeechModelStoreInputs inputs;
        inputs.supportDirectory = dir.path();
        inputs.catalogue = {smallModel(base)};
        inputs.configuredModelId = QStringLiteral("tiny");
        inputs.lightModelId = QStringLiteral("tiny");
        inputs.extraCaCertificates = {testCertificate().certificate.toPem()};
        return std::make_unique<SpeechModelStore>(inputs);
    }

    // Serves the files by name; ranges are answered with 206 unless `ignoreRanges`.
    QByteArray serveFiles(const Request& request, bool ignoreRanges = false)
    {
        const QByteArray name = request.path.mid(request.path.lastIndexOf('/') + 1);
        const QByteArray body = name == "encoder.bin" ? big : small;
        if (!request.range.isEmpty() && !ignoreRanges) {
            // For "bytes=250000-" the prefix "bytes=" is 6 long and the dash is at index 12, so
            // six digits are read and the answer holds the remaining 350000 bytes of the encoder.
            const qsizetype from = request.range.mid(6, request.range.indexOf('-') - 6).toLongLong();
            return answer(206, body.mid(from));
        }
        return answer(200, body);
    }

    QString folder() const { return dir.filePath(QStringLiteral("models/tiny")); }
    QString file(const char* name) const { return QDir(folder()).filePath(QString::fromLatin1(name)); }

    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // A missing file reads as empty, so comparing it with the expected bytes fails without a
    // separate check.
    QByteArray readFile(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The download's error text, empty when it succeeded.
    QString download(SpeechModelStore& store, std::vector<double>* progress = nullptr)
    {
        try {
            await(store.downloadActiveModel([&](double value) {
                if (progress)
                    progress->push_back(value);
            }));
            return {};
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }

    QTemporaryDir dir;
};

TEST_F(SpeechModelDownload, FetchesEveryFileWithSparseProgress)
{
    TlsServer server([&](const Request& r) { return serveFiles(r); });
    auto store = storeFor(server.base());
    std::vector<double> progress;
    ASSERT_EQ(download(*store, &progress), QString());

    EXPECT_EQ(readFile(file("encoder.bin")), big);
    EXPECT_EQ(readFile(file("tokens.txt")), small);
    EXPECT_FALSE(QFile::exists(file("encoder.bin.part")));
    EXPECT_TRUE(store->isModelComplete(store->activeModel()));
    // One request for each of the three files, the encoder first and without a range, because no
    // part file was there to continue.
    ASSERT_EQ(server.requests.size(), 3u);
    EXPECT_TRUE(server.requests[0].range.isEmpty());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // 600,000 bytes: two steps of 256 KiB, the end of the body and the renamed file; then two
    // small files with their end and rename each.
    EXPECT_LE(progress.size(), 8u);

    // All files in place: nothing is fetched again.
    ASSERT_EQ(download(*store), QString());
    EXPECT_EQ(server.requests.size(), 3u);
}

TEST_F(SpeechModelDownload, ResumesAPartFileOrRestartsIt)
{
    // The first pass gets a 206 and appends the missing 350000 bytes. The second gets the whole
    // file with 200, so the store has to drop the 250000 bytes it had; appending would give a file
    // of 850000.
    for (bool ignoreRanges : {false, true}) {
        TlsServer server([&](const Request& r) { return serveFiles(r, ignoreRanges); });
        auto store = storeFor(server.base());
        // Clears the finished model of the first pass, with which nothing would be requested. It
        // has to come before the part file is written.
        store->deleteAllModels();
        writeFile(file("encoder.bin.part"), big.left(250000));
        ASSERT_EQ(download(*store), QString()) << ignoreRanges;
        EXPECT_EQ(server.requests.front().range, QByteArray("bytes=250000-")) << ignoreRanges;
        EXPECT_EQ(readFile(file("encoder.bin")), big) << ignoreRanges;
    }
}

// With 700000 bytes on disk and 600000 expected there is nothing left to ask for, so the first
// request must go out without a range and the old bytes must not remain.
TEST_F(SpeechModelDownload, APartFileLongerThanTheFileStartsOver)
{
    TlsServer server([&](const Request& r) { return serveFiles(r); });
    auto store = storeFor(server.base());
    writeFile(file("encoder.bin.part"), content(700000, 9));
    ASSERT_EQ(download(*store), QString());
    EXPECT_TRUE(server.requests.front().range.isEmpty());
    EXPECT_EQ(readFile(file("encoder.bin")), big);
}

TEST_F(SpeechModelDownload, FailuresSayWhatWentWrong)
{
    struct Case {
        const char* name;
        // Gets the port because the redirect to plain http must point back at the server's own
        // port, which is unknown when the table is built.
        std::function<QByteArray(const Request&, quint16 port)> handler;
        const char* error;
        bool partRemains;
    };
    const Case cases[] = {
        {"body past the size", [&](const Request&, quint16) { return answer(200, big + "more"); },
         "File più grande del previsto", false},
        {"wrong bytes", [&](const Request&, quint16) { return answer(200, content(600000, 5)); },
         "File del modello rovinato: encoder.bin", false},
        {"to plain http",
         [&](const Request&, quint16 port) {
             return answer(302, {}, "Location: http://127.0.0.1:" + QByteArray::number(port) + "/x\r\n");
         },
         "Redirect non sicuro", false},
        {"no location", [&](const Request&, quint16) { return answer(301, {}); }, "Redirect senza meta", false},
        {"endless redirects", [&](const Request&, quint16) { return answer(302, {}, "Location: /repo/again\r\n"); },
         "HTTP 302", false},
        {"not found", [&](const Request&, quint16) { return answer(404, "gone"); }, "HTTP 404", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TlsServer> server;
        // The lambda refers to the variable `server`, which is declared first and filled here. It
        // is read when a request arrives, and by then it holds the server.
        server = std::make_unique<TlsServer>([&](const Request& r) { return c.handler(r, server->port()); });
        auto store = storeFor(server->base());
        store->deleteAllModels();
        EXPECT_EQ(download(*store), QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(QFile::exists(file("encoder.bin.part")), c.partRemains) << c.name;
        EXPECT_FALSE(QFile::exists(file("encoder.bin"))) << c.name;
        if (QByteArray(c.name) == "endless redirects") {
            // Six redirects are followed; the seventh answer is final.
            EXPECT_EQ(server->requests.size(), 7u);
        }
    }
}

TEST_F(SpeechModelDownload, RelativeRedirectsAreFollowed)
{
    TlsServer server([&](const Request& r) {
        // The first request for each file is sent on to "/moved/" with the same file name. The
        // Location has no scheme or host, so the store has to complete it from the address it
        // asked.
        if (!r.path.startsWith("/moved/"))
            return answer(307, {}, "Location: /moved/" + r.path.mid(r.path.lastIndexOf('/') + 1) + "\r\n");
        return serveFiles(r);
    });
    auto store = storeFor(server.base());
    ASSERT_EQ(download(*store), QString());
    EXPECT_EQ(readFile(file("encoder.bin")), big);
}

TEST_F(SpeechModelDownload, WithoutAHubOrOverPlainHttpNothingIsFetched)
{
    auto noHub = storeFor(QString());
    EXPECT_FALSE(download(*noHub).isEmpty());
    // No server is started here. The expected text shows that the address itself was refused, as a
    // failed connection would give another message.
    auto plain = storeFor(QStringLiteral("http://127.0.0.1:9/repo"));
    EXPECT_EQ(download(*plain), QStringLiteral("Indirizzo non sicuro"));
}

class SpeechModelChoice : public ::testing::Test {
protected:
    // Unlike the download fixture this uses the real catalogue, and 5000 bytes of 'v' take the
    // place of the voice-activity asset.
    SpeechModelStore store(const QString& configured, bool light)
    {
        SpeechModelStoreInputs inputs;
        inputs.supportDirectory = dir.path();
        inputs.catalogue = speechModelCatalogue(QStringLiteral("hub.example/account"));
        inputs.configuredModelId = configured;
        inputs.lightOn = light;
        inputs.loadVadAsset = [] { return QByteArray(5000, 'v'); };
        return SpeechModelStore(inputs);
    }

    // A model's files at their catalogue sizes, sparse.
    void placeModel(const SpeechModelSpec& model)
    {
        const QString folder = dir.filePath(QStringLiteral("models/") + model.id);
        QDir().mkpath(folder);
        for (const SpeechModelFile& f : speechModelFiles(model)) {
            QFile out(QDir(folder).filePath(f.name));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_TRUE(out.resize(f.size));
        }
    }

    QTemporaryDir dir;
};

TEST_F(SpeechModelChoice, CatalogueSizesAndAddresses)
{
    const auto catalogue = speechModelCatalogue(QStringLiteral("hub.example/account"));
    // The order matters to the tests below: index 0 is the large model and index 1 the light one.
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(speechModelDownloadSize(catalogue[0]), 670478772);
    EXPECT_EQ(speechModelDownloadSize(catalogue[1]), 160609290);
    EXPECT_EQ(catalogue[1].baseUrl,
              QStringLiteral("https://hub.example/account/sherpa-onnx-whisper-base/resolve/"
                             "bb53ee204431c90d314c1cc08d28d23e5b7927cc"));
    EXPECT_TRUE(speechModelCatalogue(QString())[0].baseUrl.isEmpty());

    InertSpeechModelStore inert;
    // The inert store reports round figures of its own, not the catalogue's sums, and follows the
    // light switch in the same way.
    EXPECT_EQ(inert.selectedSpeechModelSize(), 670000000);
    inert.setLightOn(true);
    EXPECT_EQ(inert.selectedSpeechModelSize(), 161000000);
    EXPECT_EQ(inert.modelPaths().encoder, QStringLiteral("encoder"));
    EXPECT_TRUE(inert.modelPaths().joiner.isEmpty());
    EXPECT_FALSE(inert.hasAnyModel());
}

// The store is asked again after each change on disk and must answer by what is there now. With
// the light model wanted and just the large one placed, it reports the fallback and returns the
// large model's paths; once the light files exist, it switches to them without being rebuilt.
TEST_F(SpeechModelChoice, LightModelFallsBackToWhatIsOnDisk)
{
    const auto small = store(QString::fromLatin1(kWhisperBaseModelId), false);
    EXPECT_FALSE(small.offersLightModel());
    EXPECT_FALSE(small.isPreciseModel());

    auto light = store(QString::fromLatin1(kParakeetModelId), true);
    EXPECT_TRUE(light.offersLightModel());
    EXPECT_FALSE(light.hasAnyModel());
    placeModel(speechModelCatalogue(QString())[0]);
    EXPECT_TRUE(light.isUsingFallbackModel());
    EXPECT_EQ(light.modelPaths().kind, SpeechModelKind::transducer);
    EXPECT_TRUE(light.modelPaths().encoder.contains(QLatin1String("/models/parakeet-tdt-0.6b-v3/")));
    light.removeOtherModels(); // the active model is not complete: nothing goes
    EXPECT_TRUE(light.hasAnyModel());

    placeModel(speechModelCatalogue(QString())[1]);
    EXPECT_FALSE(light.isUsingFallbackModel());
    EXPECT_EQ(light.modelPaths().kind, SpeechModelKind::whisper);
    // Now the active model is complete, so the same call that kept everything before removes the
    // large model's folder.
    light.removeOtherModels();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("models/parakeet-tdt-0.6b-v3"))));
    light.deleteAllModels();
    EXPECT_FALSE(light.hasAnyModel());
}

TEST_F(SpeechModelChoice, ATornVoiceActivityCopyIsWrittenAgain)
{
    const auto s = store(QString::fromLatin1(kParakeetModelId), false);
    // Asking for the paths also writes the asset to disk, even with no model placed.
    const QString vad = s.modelPaths().vad;
    QFile copy(vad);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray(5000, 'v'));
    copy.close();
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Leaves 4 bytes where 5000 belong. The next modelPaths() must replace the copy, and the
    // directory listing checks that no temporary file stays beside it.
    copy.write("torn");
    copy.close();
    s.modelPaths();
    EXPECT_EQ(QFileInfo(vad).size(), 5000);
    EXPECT_EQ(QDir(QFileInfo(vad).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("silero_vad.onnx")});
}

} // namespace
