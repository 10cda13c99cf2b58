#include "app/ui/theme/app_fonts.h"

#include "app/ui/theme/internal/sfnt_font.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QResource>
#include <QSet>

#include <chrono>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <system_error>

namespace brivane {

namespace {

Q_LOGGING_CATEGORY(lcFonts, "brivane.fonts")

// Where the build puts the font files (see this folder's CMakeLists.txt).
const QString kFontDir = QStringLiteral(":/brivane/fonts");

const QString kExtSuffix = QStringLiteral(" Ext");

// Spellings without spaces that text-box styles use for some of the faces.
struct Alias {
    const char* alias;
    const QString* family;
};
const Alias kAliases[] = {
    {"DMSerifDisplay", &fonts::dmSerifDisplay},
    {"DMSerifText", &fonts::dmSerifText},
    {"PatrickHand", &fonts::patrickHand},
    {"JetBrainsMono", &fonts::jetBrainsMono},
    {"Lucide", &fonts::lucide},
    {"MaterialIcons", &fonts::materialIcons},
};

// One font file as the build prepared it (unpacked and renamed, see font_prep/main.cpp).
struct PreparedFont {
    QString path;
    QString family; // the face's own family name ("Figtree" also for its extended half)
    bool isExtension = false;
    QByteArray data; // empty when the file is unusable
};

PreparedFont prepareFile(const QString& path)
{
    PreparedFont prepared{path, {}, path.contains(QLatin1String("-latin-ext-")), {}};
    // The files are stored uncompressed in the library, which stays loaded: the font database
    // can keep pointing at them instead of a copy of every file made at each start.
    QByteArray data;
    if (const QResource resource(path);
        resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        data = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
    if (data.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return prepared;
        data = file.readAll();
    }
    const auto names = fontfile::readFontNames(data);
    if (!names)
        return prepared;
    prepared.family = names->family;
    if (prepared.isExtension && prepared.family.endsWith(kExtSuffix))
        prepared.family.chop(kExtSuffix.size());
    prepared.data = std::move(data);
    return prepared;
}

bool registerPrepared(const PreparedFont& font, QSet<QString>& extended)
{
    if (font.data.isEmpty() || QFontDatabase::addApplicationFontFromData(font.data) < 0) {
        qCWarning(lcFonts) << "font not accepted" << font.path;
        return false;
    }
    if (font.isExtension)
        extended.insert(font.family);
    return true;
}

} // namespace

QStringList bundledFontFamilies()
{
    return {fonts::figtree,       fonts::dmSerifDisplay, fonts::dmSerifText,   fonts::kalam,
            fonts::nunito,        fonts::lora,           fonts::caveat,        fonts::patrickHand,
            fonts::jetBrainsMono, fonts::lucide,         fonts::materialIcons, fonts::materialIconsOutlined};
}

namespace {

// The faces the first screens are set in; the rest (text-box faces, Material icons) can follow
// once the first frame is on screen.
bool isInterfaceFont(const QString& fileName)
{
    // Kalam writes the frame's section description and the first-run hints.
    return fileName.startsWith(QLatin1String("figtree")) || fileName.startsWith(QLatin1String("dm-serif")) ||
        fileName.startsWith(QLatin1String("kalam")) || fileName.startsWith(QLatin1String("lucide"));
}

struct FontRegistry {
    // Start-up adds the interface files on a worker. Registrations hold it alone; the warm-ups,
    // which only read the font database, share it.
    std::shared_mutex lock;
    QSet<QString> done; // file names already registered (or refused)
    QSet<QString> extended;
    int count = 0;
};

FontRegistry& fontRegistry()
{
    static FontRegistry registry;
    return registry;
}

// The names in the font folder, which holds only files, in name order. Read from the resource
// itself: a QDir listing makes a file information, and so a resource lookup, for every entry,
// a good part of the interface faces' registration at start.
QStringList fontFileNames()
{
    struct Folder : QResource {
        using QResource::children;
        using QResource::QResource;
    };
    QStringList names = Folder(kFontDir).children();
    names.sort();
    return names;
}

// Puts the wanted files not yet registered into the font database, which may be used from any
// thread. Answers how many files are registered in all. The caller holds the registry's lock.
int addMatchingFilesLocked(FontRegistry& registry, bool (*wanted)(const QString&))
{
    QStringList files;
    for (const QString& name : fontFileNames()) {
        if (!registry.done.contains(name) && (!wanted || wanted(name))) {
            files << kFontDir + u'/' + name;
            registry.done.insert(name);
        }
    }
    if (files.isEmpty())
        return registry.count;
    // In name order, so that a family's files are added in the same order at every start.
    for (const QString& path : std::as_const(files)) {
        if (registerPrepared(prepareFile(path), registry.extended))
            ++registry.count;
    }
    if (registry.count == 0)
        qCWarning(lcFonts) << "no bundled fonts found under" << kFontDir;
    return registry.count;
}

// The families' substitutions, which QFont keeps without a lock: set before the threads that lay
// out text lay out any (or on the one thread that does), and never while another thread reads
// them. The caller holds the registry's lock.
void applySubstitutionsLocked(const FontRegistry& registry)
{
    for (const QString& family : std::as_const(registry.extended))
        QFont::insertSubstitution(family, family + kExtSuffix);
    for (const Alias& alias : kAliases) {
        QStringList targets{*alias.family};
        if (registry.extended.contains(*alias.family))
            targets.append(*alias.family + kExtSuffix);
        QFont::insertSubstitutions(QString::fromLatin1(alias.alias), targets);
    }
}

int registerMatching(bool (*wanted)(const QString&))
{
    FontRegistry& registry = fontRegistry();
    const std::lock_guard guard(registry.lock);
    const int count = addMatchingFilesLocked(registry, wanted);
    applySubstitutionsLocked(registry);
    return count;
}

// Loads each interface text face once, on the calling thread. Its engines stay with that thread,
// but the fallback list Qt works out for a family with its first engine (a fontconfig sort over
// every installed font, a good part of a millisecond each) is kept for the whole process, so the
// thread that draws the first screen finds it ready.
void warmInterfaceFallbacks()
{
    for (const QString* family : {&fonts::figtree, &fonts::dmSerifDisplay, &fonts::dmSerifText, &fonts::kalam}) {
        QFont font(*family);
        font.setPixelSize(13);
        QFontMetricsF(font).horizontalAdvance(QStringLiteral("Aa"));
    }
}

// The interface files, for InterfaceFontsLoading; false when their registration failed.
bool addInterfaceFiles(std::promise<int>& ready)
{
    try {
        FontRegistry& registry = fontRegistry();
        const std::lock_guard guard(registry.lock);
        ready.set_value(addMatchingFilesLocked(registry, isInterfaceFont));
        return true;
    } catch (...) {
        ready.set_exception(std::current_exception());
        return false;
    }
}

} // namespace

int registerInterfaceFonts()
{
    return registerMatching(isInterfaceFont);
}

int registerBundledFonts()
{
    return registerMatching(nullptr);
}

InterfaceFontsLoading::InterfaceFontsLoading()
{
    auto ready = std::make_shared<std::promise<int>>();
    ready_ = ready->get_future();
    std::shared_future<void> applied = applied_.get_future().share();
    const auto addAndWarm = [ready, applied] {
        if (!addInterfaceFiles(*ready))
            return;
        // The substitutions, which loading a face reads, are set by finish() on its own thread.
        applied.wait();
        // Held throughout: a later registration, which sets substitutions again, waits for it.
        const std::shared_lock guard(fontRegistry().lock);
        warmInterfaceFallbacks();
    };
    try {
        loading_ = std::async(std::launch::async, addAndWarm);
    } catch (const std::system_error&) {
        // No thread to be had: finish() adds the files itself, without the warm-up.
        loading_ = std::async(std::launch::deferred, [ready] { addInterfaceFiles(*ready); });
    }
}

InterfaceFontsLoading::~InterfaceFontsLoading()
{
    try {
        finish();
    } catch (const std::exception& e) {
        qCWarning(lcFonts) << "interface fonts not registered:" << e.what();
    }
    // The warm-up uses the font database and the application; it ends before this does.
    if (loading_.valid())
        loading_.wait();
}

int InterfaceFontsLoading::finish()
{
    if (!ready_.valid())
        return count_;
    if (loading_.wait_for(std::chrono::seconds(0)) == std::future_status::deferred)
        loading_.wait();
    count_ = ready_.get();
    // Lets the warm-up go on, also when setting the substitutions fails.
    struct Release {
        std::promise<void>& applied;
        ~Release() { applied.set_value(); }
    } release{applied_};
    const std::lock_guard guard(fontRegistry().lock);
    applySubstitutionsLocked(fontRegistry());
    return count_;
}

} // namespace brivane
