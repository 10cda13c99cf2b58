/*
 * Picks one of two speech models, reports whether its files are on disk, and fetches what is
 * missing. The light switch and the two model ids in the store's inputs decide which model is
 * active; size, completeness, paths, deletion and download all start from that choice. Nothing is
 * cached: completeness is read from the file system at each call. A download goes file by file
 * through a ".part" file, which gets its final name only after its hash matches. When the active
 * model is incomplete, another complete one stands in, and cleaning up the others waits until the
 * active one is whole.
 */
#include "app/lectures/speech_model_store.h"

#include "app/core/app_database.h"
#include "platform/net/http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

namespace brivane {

namespace {

// Bytes that must arrive between two progress reports. The 652184281-byte encoder fetched from
// zero gives at most 2487 of them, plus the final one.
constexpr qint64 kProgressStep = 262144;
// Counts hops, not requests: replies 0 to 5 may redirect, and a seventh redirect in a row ends as
// a plain "HTTP 3xx" error.
constexpr int kRedirectsFollowed = 6;

// The revision is part of the path, so the sizes and hashes in the catalogue belong to exactly
// that revision and must change together with it. An empty hub gives an empty base, which is how
// the store knows that it cannot download.
QString hubBase(const QString& hub, const char* repository, const char* revision)
{
    if (hub.isEmpty())
        return {};
    return QStringLiteral("https://%1/%2/resolve/%3").arg(hub, QLatin1String(repository), QLatin1String(revision));
}

// Gives lowercase hex, and the caller compares case-sensitively, so catalogue hashes must be
// lowercase too. A file that cannot be opened or read gives an empty string, which the caller
// treats like a wrong hash.
QString fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// A folder that does not exist counts as removed, so deleting twice is fine. A failed removal
// throws, and by then some of the files may already be gone.
void removeFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    if (!QDir(path).removeRecursively())
        throw std::runtime_error(("Delete failed: " + path).toStdString());
}

} // namespace

SpeechModelDownloadError::SpeechModelDownloadError(const QString& message, QString address)
    : std::runtime_error(message.toStdString())
    , address_(std::move(address))
{
}

std::vector<SpeechModelFile> speechModelFiles(const SpeechModelSpec& model)
{
    std::vector<SpeechModelFile> files{model.encoder, model.decoder};
    if (model.joiner)
        files.push_back(*model.joiner);
    files.push_back(model.tokens);
    return files;
}

// Parakeet adds up to 670478772 bytes and Whisper to 160609290, shown as 670 MB and 161 MB once
// rounded.
qint64 speechModelDownloadSize(const SpeechModelSpec& model)
{
    qint64 total = 0;
    for (const SpeechModelFile& file : speechModelFiles(model))
        total += file.size;
    return total;
}

// Order matters: the store falls back to the first entry for an unknown configured id and to the
// last for an unknown light id, and the inert store edits the entries by index. Sizes and hashes
// are checked against the fetched files, so each must match its file exactly.
std::vector<SpeechModelSpec> speechModelCatalogue(const QString& hub)
{
    SpeechModelSpec parakeet;
    parakeet.id = QString::fromLatin1(kParakeetModelId);
    parakeet.baseUrl =
        hubBase(hub, "sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8", "2bda32ec70b097a55adaa07d9a7173915b43cc78");
    parakeet.kind = SpeechModelKind::transducer;
    parakeet.encoder = {QStringLiteral("encoder.int8.onnx"), 652184281,
                        QStringLiteral("acfc2b4456377e15d04f0243af540b7fe7c992f8d898d751cf134c3a55fd2247")};
    parakeet.decoder = {QStringLiteral("decoder.int8.onnx"), 11845275,
                        QStringLiteral("179e50c43d1a9de79c8a24149a2f9bac6eb5981823f2a2ed88d655b24248db4e")};
    parakeet.joiner =
        SpeechModelFile{QStringLiteral("joiner.int8.onnx"), 6355277,
                        QStringLiteral("3164c13fc2821009440d20fcb5fdc78bff28b4db2f8d0f0b329101719c0948b3")};
    parakeet.tokens = {QStringLiteral("tokens.txt"), 93939,
                       QStringLiteral("d58544679ea4bc6ac563d1f545eb7d474bd6cfa467f0a6e2c1dc1c7d37e3c35d")};
    parakeet.label = QStringLiteral("NVIDIA Parakeet TDT 0.6B v3 (CC BY 4.0)");

    SpeechModelSpec whisper;
    whisper.id = QString::fromLatin1(kWhisperBaseModelId);
    whisper.baseUrl = hubBase(hub, "sherpa-onnx-whisper-base", "bb53ee204431c90d314c1cc08d28d23e5b7927cc");
    whisper.kind = SpeechModelKind::whisper;
    whisper.encoder = {QStringLiteral("base-encoder.int8.onnx"), 29120534,
                       QStringLiteral("0b8fb1304b6109976038efff5ace81720e00386f3ff6b54ee8c75291ca0a1e11")};
    whisper.decoder = {QStringLiteral("base-decoder.int8.onnx"), 130672026,
                       QStringLiteral("9759d217388a01b3a4c7c15533201067b48ae819c4daafc8624e64b9409dc02d")};
    whisper.tokens = {QStringLiteral("base-tokens.txt"), 816730,
                      QStringLiteral("b34b360dbb493e781e479794586d661700670d65564001f23024971d1f2fa126")};
    whisper.label = QStringLiteral("OpenAI Whisper base (MIT)");
    return {parakeet, whisper};
}

std::vector<SpeechModelSpec> speechModelCatalogue()
{
    return speechModelCatalogue(QStringLiteral(BRIVANE_SPEECH_MODEL_HUB));
}

// The catalogue must hold at least one model. Unknown ids are replaced here, so both ids name a
// catalogue entry from now on, and activeModel() relies on that when it dereferences the lookup
// without a check.
SpeechModelStore::SpeechModelStore(SpeechModelStoreInputs inputs)
    : inputs_(std::move(inputs))
{
    if (!model(inputs_.configuredModelId))
        inputs_.configuredModelId = inputs_.catalogue.front().id;
    if (!model(inputs_.lightModelId))
        inputs_.lightModelId = inputs_.catalogue.back().id;
}

SpeechModelStore::~SpeechModelStore() = default;

// The pointer leads into the store's own catalogue, so it is valid only as long as the store lives
// and the catalogue is unchanged.
const SpeechModelSpec* SpeechModelStore::model(const QString& id) const
{
    for (const SpeechModelSpec& spec : inputs_.catalogue)
        if (spec.id == id)
            return &spec;
    return nullptr;
}

const SpeechModelSpec& SpeechModelStore::activeModel() const
{
    return *model(inputs_.lightOn ? inputs_.lightModelId : inputs_.configuredModelId);
}

qint64 SpeechModelStore::selectedSpeechModelSize() const
{
    return speechModelDownloadSize(activeModel());
}

// False when the light switch is on, and also when the configured model is itself the light one.
bool SpeechModelStore::isPreciseModel() const
{
    return activeModel().id != inputs_.lightModelId;
}

// With the same id on both sides the switch would change nothing, so there is no choice to offer.
bool SpeechModelStore::offersLightModel() const
{
    return inputs_.configuredModelId != inputs_.lightModelId;
}

std::vector<SpeechModelSpec> SpeechModelStore::otherCatalogueModels() const
{
    std::vector<SpeechModelSpec> others;
    for (const SpeechModelSpec& spec : inputs_.catalogue)
        if (spec.id != activeModel().id)
            others.push_back(spec);
    return others;
}

QString SpeechModelStore::speechModelDirectory(const SpeechModelSpec& model) const
{
    return inputs_.supportDirectory + QStringLiteral("/models/") + model.id;
}

QString SpeechModelStore::vadModelPath() const
{
    return inputs_.supportDirectory + QStringLiteral("/models/silero_vad.onnx");
}

// Compares sizes only, which is cheap enough to repeat often; the hash was checked when the
// download gave the file its final name. One missing or wrongly sized file makes the whole model
// incomplete.
bool SpeechModelStore::isModelComplete(const SpeechModelSpec& model) const
{
    const QDir folder(speechModelDirectory(model));
    for (const SpeechModelFile& file : speechModelFiles(model)) {
        const QFileInfo info(folder.filePath(file.name));
        if (!info.isFile() || info.size() != file.size)
            return false;
    }
    return true;
}

// The active model wins even if others are complete too; after it, catalogue order decides. If
// light is switched on while only Parakeet is on disk, Parakeet is returned until Whisper has been
// downloaded.
std::optional<SpeechModelSpec> SpeechModelStore::findPresentModel() const
{
    if (isModelComplete(activeModel()))
        return activeModel();
    for (const SpeechModelSpec& other : otherCatalogueModels())
        if (isModelComplete(other))
            return other;
    return std::nullopt;
}

bool SpeechModelStore::isUsingFallbackModel() const
{
    return !isModelComplete(activeModel()) && findPresentModel().has_value();
}

SpeechModelPaths SpeechModelStore::modelPaths() const
{
    // The copy is written whole under a temporary name and renamed, and copied again when its
    // size differs from the asset's: a copy torn by a crash would otherwise stay for good.
    const QString vad = vadModelPath();
    const QByteArray asset = inputs_.loadVadAsset ? inputs_.loadVadAsset() : QByteArray();
    // A missing file also reports size 0, so the isFile() test is what tells it apart from an
    // empty one.
    if (QFileInfo(vad).size() != asset.size() || !QFileInfo(vad).isFile()) {
        if (!QDir().mkpath(QFileInfo(vad).absolutePath()))
            throw std::runtime_error(("Cannot create " + QFileInfo(vad).absolutePath()).toStdString());
        QSaveFile out(vad);
        if (!out.open(QIODevice::WriteOnly) || out.write(asset) != asset.size() || !out.commit())
            throw std::runtime_error(("Cannot write " + vad).toStdString());
    }

    // With no complete model the paths name the active model's files, which may not exist. Getting
    // paths back is therefore no proof of a model; hasAnyModel() answers that.
    const SpeechModelSpec spec = findPresentModel().value_or(activeModel());
    const QDir folder(speechModelDirectory(spec));
    SpeechModelPaths paths;
    paths.encoder = folder.filePath(spec.encoder.name);
    paths.decoder = folder.filePath(spec.decoder.name);
    paths.joiner = spec.joiner ? folder.filePath(spec.joiner->name) : QString();
    paths.tokens = folder.filePath(spec.tokens.name);
    paths.vad = vad;
    paths.kind = spec.kind;
    paths.label = spec.label;
    return paths;
}

// Does nothing until the active model is complete, because one of the others may be the fallback
// in use.
void SpeechModelStore::removeOtherModels() const
{
    if (!isModelComplete(activeModel()))
        return;
    for (const SpeechModelSpec& other : otherCatalogueModels())
        removeFolder(speechModelDirectory(other));
}

// Removing whole folders also drops unfinished ".part" files. The voice-activity model lies beside
// these folders and stays.
void SpeechModelStore::deleteAllModels()
{
    removeFolder(speechModelDirectory(activeModel()));
    for (const SpeechModelSpec& other : otherCatalogueModels())
        removeFolder(speechModelDirectory(other));
}

QCoro::Task<> SpeechModelStore::downloadActiveModel(std::function<void(double)> progress)
{
    // A copy, because the light switch may change while the download is suspended; one run stays
    // with one model.
    const SpeechModelSpec spec = activeModel();
    if (spec.baseUrl.isEmpty())
        throw SpeechModelDownloadError(QStringLiteral("Nessun archivio di modelli configurato"));
    const QDir folder(speechModelDirectory(spec));
    if (!QDir().mkpath(folder.path()))
        throw std::runtime_error(("Cannot create " + folder.path()).toStdString());
    const double total = double(speechModelDownloadSize(spec));
    qint64 done = 0;
    HttpClient client;
    for (const SpeechModelFile& file : speechModelFiles(spec)) {
        const QString target = folder.filePath(file.name);
        // Files already in place count towards the fraction. With Whisper's encoder present, the
        // first report is 29120534 / 160609290, about 0.18.
        const QFileInfo present(target);
        if (present.isFile() && present.size() == file.size) {
            done += file.size;
            progress(double(done) / total);
            continue;
        }
        const QString part = target + QStringLiteral(".part");
        auto fetching =
            downloadModelFile(client, spec, file, part, [&](qint64 bytes) { progress(double(done + bytes) / total); });
        co_await std::move(fetching);

        // Hashing hundreds of megabytes would block the calling thread, so it runs on the thread
        // pool.
        QFuture<QString> hashing = QtConcurrent::run(fileSha256, part);
        const QString digest = co_await std::move(hashing);
        if (digest != file.sha256) {
            // The part file has to go: at full length it would be accepted without a request on
            // the next try and fail the same hash again.
            QFile::remove(part);
            throw SpeechModelDownloadError(QStringLiteral("File del modello rovinato: ") + file.name);
        }
        // QFile::rename does not overwrite, so an old file of the wrong size must go first. If the
        // app stops between the two steps, the full part file is still there and the next run only
        // hashes and renames it.
        QFile::remove(target);
        if (!QFile::rename(part, target))
            throw std::runtime_error(("Cannot rename " + part).toStdString());
        done += file.size;
        progress(double(done) / total);
    }
}

// The specs, path and callback are taken by value so that they live in the coroutine across
// suspensions; the client is a reference and must outlive the task. Bytes from an earlier attempt
// are kept and only the rest is requested: with 90000 of 93939 bytes held, the range starts at
// 90000. The content is not checked here; the caller does that by hash.
QCoro::Task<> SpeechModelStore::downloadModelFile(HttpClient& client, SpeechModelSpec model, SpeechModelFile file,
                                                  QString partFile, std::function<void(qint64)> progress)
{
    qint64 have = QFileInfo(partFile).isFile() ? QFileInfo(partFile).size() : 0;
    // A part longer than the file cannot be its beginning, so the download starts from zero.
    if (have > file.size) {
        QFile::remove(partFile);
        have = 0;
    }
    if (have == file.size) {
        progress(have);
        co_return;
    }
    QUrl address(model.baseUrl + QLatin1Char('/') + file.name);
    if (address.scheme() != u"https")
        throw SpeechModelDownloadError(QStringLiteral("Indirizzo non sicuro"), address.toString());

    for (int redirect = 0;; ++redirect) {
        HttpRequest request{address};
        request.extraCaCertificates = inputs_.extraCaCertificates;
        if (have > 0)
            request.headers.append({"range", "bytes=" + QByteArray::number(have) + "-"});
        std::unique_ptr<HttpReply> reply(client.send(request));

        // The body is written as it arrives, once the status says where it goes.
        QFile out(partFile);
        std::optional<int> status;
        bool redirected = false;
        bool oversize = false;
        qint64 lastEmitted = have;
        // Runs once per reply, on the first data or after the end, whichever comes first. Status
        // 206 continues the part file; 200 means the server sends the whole file despite the
        // range, so the count and the file restart. For redirects and errors the file stays
        // closed, which keeps their bodies out of the model.
        auto takeHead = [&] {
            if (status)
                return;
            status = reply->status().value_or(0);
            redirected = *status >= 300 && *status < 400 && redirect < kRedirectsFollowed;
            if (redirected || (*status != 200 && *status != 206))
                return;
            if (*status == 200)
                have = 0;
            if (!out.open(*status == 200 ? QIODevice::WriteOnly | QIODevice::Truncate
                                         : QIODevice::WriteOnly | QIODevice::Append))
                reply->abort();
        };
        QObject::connect(reply.get(), &HttpReply::readyRead, reply.get(), [&] {
            takeHead();
            const QByteArray chunk = reply->readAll();
            if (!out.isOpen() || oversize)
                return;
            // Counted before writing, so the part file cannot outgrow the expected size. With
            // 90000 of 93939 bytes held, a 5000-byte chunk makes 95000 and ends the transfer. The
            // file is closed first because some platforms refuse to delete an open one.
            have += chunk.size();
            if (have > file.size) {
                oversize = true;
                out.close();
                QFile::remove(partFile);
                reply->abort();
                return;
            }
            out.write(chunk);
            if (have - lastEmitted >= kProgressStep) {
                lastEmitted = have;
                progress(have);
            }
        });
        // No time limit: a model file is hundreds of megabytes on whatever line the student has.
        if (!reply->isFinished()) {
            auto finished = qCoro(reply.get(), &HttpReply::finished);
            co_await std::move(finished);
        }
        // Tested before failure(), so that the abort made above is reported as an oversized file
        // and not as a network error.
        if (oversize)
            throw SpeechModelDownloadError(QStringLiteral("File più grande del previsto"), address.toString());
        // No status means that no HTTP answer came. This must precede takeHead(), which stores 0
        // for a missing status and would turn the error text into "HTTP 0".
        if (reply->failure() != HttpFailure::none && !reply->status())
            throw SpeechModelDownloadError(reply->errorString(), address.toString());
        // A reply without a body may never signal readyRead, so its status is first handled here.
        takeHead();
        if (redirected) {
            const QList<QByteArray> locations = [&] {
                QList<QByteArray> values;
                for (const auto& [name, value] : reply->rawHeaderPairs())
                    if (name.compare("location", Qt::CaseInsensitive) == 0)
                        values.append(value);
                return values;
            }();
            if (locations.size() > 1)
                throw SpeechModelDownloadError(QStringLiteral("Redirect con più mete"), address.toString());
            if (locations.isEmpty())
                throw SpeechModelDownloadError(QStringLiteral("Redirect senza meta"), address.toString());
            // Location may be relative, so it is resolved against the address just asked. The next
            // round sends the same range there, since a redirect leaves the bytes held untouched.
            const QUrl next = address.resolved(QUrl(QString::fromUtf8(locations.front())));
            if (next.scheme() != u"https")
                throw SpeechModelDownloadError(QStringLiteral("Redirect non sicuro"), next.toString());
            address = next;
            continue;
        }
        if (*status != 200 && *status != 206)
            throw SpeechModelDownloadError(QStringLiteral("HTTP %1").arg(*status), address.toString());
        // The connection broke during the body. The part file stays, so the next attempt resumes
        // from it.
        if (reply->failure() != HttpFailure::none)
            throw SpeechModelDownloadError(reply->errorString(), address.toString());
        // Closing flushes buffered bytes; the caller hashes and renames the file by its path right
        // after this.
        out.close();
        progress(have);
        co_return;
    }
}

// An unknown configured id ends up as Parakeet, the first catalogue entry. The light model id
// keeps its default, Whisper base.
std::shared_ptr<SpeechModelStore> makeSpeechModelStore(QString configuredModelId, bool lightOn)
{
    SpeechModelStoreInputs inputs;
    inputs.supportDirectory = appDataDirectory();
    inputs.catalogue = speechModelCatalogue();
    inputs.configuredModelId = std::move(configuredModelId);
    inputs.lightOn = lightOn;
    inputs.loadVadAsset = [] {
        QFile asset(QStringLiteral(":/assets/models/silero_vad.onnx"));
        return asset.open(QIODevice::ReadOnly) ? asset.readAll() : QByteArray();
    };
    return std::make_shared<SpeechModelStore>(std::move(inputs));
}

// The sizes add up to exactly 670000000 and 161000000 bytes, so the texts read 670 MB and 161 MB.
// The empty hub leaves the base addresses empty, which makes canDownload() false.
InertSpeechModelStore::InertSpeechModelStore()
    : SpeechModelStore([] {
        SpeechModelStoreInputs inputs;
        inputs.catalogue = speechModelCatalogue(QString());
        // Round sizes: nothing is ever fetched by this store.
        auto& parakeet = inputs.catalogue[0];
        parakeet.encoder.size = 670000000 - 3;
        parakeet.decoder.size = 1;
        parakeet.joiner->size = 1;
        parakeet.tokens.size = 1;
        auto& whisper = inputs.catalogue[1];
        whisper.encoder.size = 161000000 - 2;
        whisper.decoder.size = 1;
        whisper.tokens.size = 1;
        inputs.configuredModelId = QString::fromLatin1(kParakeetModelId);
        return inputs;
    }())
{
}

// The values are bare names, not paths on disk. Kind, label and the presence of a joiner still
// follow the light switch.
SpeechModelPaths InertSpeechModelStore::modelPaths() const
{
    const SpeechModelSpec& spec = activeModel();
    const bool transducer = spec.kind == SpeechModelKind::transducer;
    return {QStringLiteral("encoder"),
            QStringLiteral("decoder"),
            transducer ? QStringLiteral("joiner") : QString(),
            QStringLiteral("tokens"),
            QStringLiteral("vad"),
            spec.kind,
            spec.label};
}

QCoro::Task<> InertSpeechModelStore::downloadActiveModel(std::function<void(double)>)
{
    throw SpeechModelDownloadError(QStringLiteral("Nessun archivio di modelli configurato"));
    // Never reached, but it makes the function a coroutine: the error is then kept in the task and
    // thrown where the caller awaits it, as with the real store.
    co_return;
}

} // namespace brivane
