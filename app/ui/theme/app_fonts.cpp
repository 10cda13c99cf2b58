#include "app/ui/theme/app_fonts.h"

#include "app/ui/theme/internal/sfnt_font.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QResource>
#include <QSet>

#include <mutex>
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
    std::mutex lock;    // start-up adds the interface files on a worker
    QSet<QString> done; // file names already registered (or refused)
    QSet<QString> extended;
    int count = 0;
};

FontRegistry& fontRegistry()
{
    static FontRegistry registry;
    return registry;
}

// Puts the wanted files not yet registered into the font database, which may be used from any
// thread. Answers how many files are registered in all.
int addMatchingFiles(bool (*wanted)(const QString&))
{
    FontRegistry& registry = fontRegistry();
    const std::lock_guard guard(registry.lock);
    QStringList files;
    for (const QString& name : QDir(kFontDir).entryList(QDir::Files, QDir::Name)) {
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

// The families' substitutions, which QFont keeps without a lock: set on the thread that lays
// out text, before it lays out any.
void applySubstitutions()
{
    FontRegistry& registry = fontRegistry();
    const std::lock_guard guard(registry.lock);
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
    const int count = addMatchingFiles(wanted);
    applySubstitutions();
    return count;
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
    const auto add = [] { return addMatchingFiles(isInterfaceFont); };
    try {
        adding_ = std::async(std::launch::async, add);
    } catch (const std::system_error&) {
        // No thread to be had: finish() adds them itself.
        adding_ = std::async(std::launch::deferred, add);
    }
}

InterfaceFontsLoading::~InterfaceFontsLoading()
{
    if (!adding_.valid())
        return;
    try {
        finish();
    } catch (const std::exception& e) {
        qCWarning(lcFonts) << "interface fonts not registered:" << e.what();
    }
}

int InterfaceFontsLoading::finish()
{
    const int count = adding_.get();
    applySubstitutions();
    return count;
}

} // namespace brivane
