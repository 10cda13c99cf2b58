/*
 * Loads the files of the bundled font folder into Qt's font database and tells Qt which family to
 * try after which. Each file is turned into sfnt data, given its family name and registered from
 * memory. Families whose extended half was accepted are collected on the way, and that set then
 * drives the substitutions, so the scan has to finish before they are made.
 */
#include "app/shell/theme/app_fonts.h"

#include "app/shell/theme/internal/sfnt_font.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QSet>

namespace brivane {

namespace {

Q_LOGGING_CATEGORY(lcFonts, "brivane.fonts")

// Where the build puts the font files (see this folder's CMakeLists.txt).
const QString kFontDir = QStringLiteral(":/brivane/fonts");

const QString kExtSuffix = QStringLiteral(" Ext");

// Spellings without spaces that text-box styles use for some of the faces.
struct Alias {
    const char* alias;
    // The address rather than the text: the string is read only when registerBundledFonts() runs,
    // so the table does not depend on the order in which statics are constructed.
    const QString* family;
};
const Alias kAliases[] = {
    {"DMSerifDisplay", &fonts::dmSerifDisplay}, {"DMSerifText", &fonts::dmSerifText},
    {"PatrickHand", &fonts::patrickHand},       {"JetBrainsMono", &fonts::jetBrainsMono},
    {"Lucide", &fonts::lucide},                 {"MaterialIcons", &fonts::materialIcons},
};

bool registerFile(const QString& path, QSet<QString>& extended)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcFonts) << "cannot read" << path;
        return false;
    }
    const auto sfnt = fontfile::toSfnt(file.readAll());
    const auto names = sfnt ? fontfile::readFontNames(*sfnt) : std::nullopt;
    if (!names) {
        qCWarning(lcFonts) << "not a font file" << path;
        return false;
    }
    // The extended Latin half of a face gets a family of its own: two files of one family,
    // weight and style would replace each other in Qt's font database.
    const bool isExtension = path.contains(QLatin1String("-latin-ext-"));
    const QString family = isExtension ? names->family + kExtSuffix : names->family;
    const auto renamed = fontfile::withFamilyName(*sfnt, family);
    if (!renamed || QFontDatabase::addApplicationFontFromData(*renamed) < 0) {
        qCWarning(lcFonts) << "font not accepted" << path;
        return false;
    }
    // Noted only once Qt has accepted the file, and under the name without the suffix, so no
    // substitution points to an extended family that failed to load.
    if (isExtension)
        extended.insert(names->family);
    return true;
}

} // namespace

QStringList bundledFontFamilies()
{
    return {fonts::figtree,       fonts::dmSerifDisplay, fonts::dmSerifText,           fonts::kalam,
            fonts::nunito,        fonts::lora,           fonts::caveat,                fonts::patrickHand,
            fonts::jetBrainsMono, fonts::lucide,         fonts::materialIcons,         fonts::materialIconsOutlined};
}

int registerBundledFonts()
{
    // The scan runs on the first call; later calls return the same count, even when it was 0. Qt
    // needs its application object before fonts can be added.
    static const int registered = [] {
        int count = 0;
        QSet<QString> extended;
        const QStringList files = QDir(kFontDir).entryList(QDir::Files, QDir::Name);
        for (const QString& name : files) {
            if (registerFile(kFontDir + u'/' + name, extended))
                ++count;
        }
        for (const QString& family : std::as_const(extended))
            QFont::insertSubstitution(family, family + kExtSuffix);
        for (const Alias& alias : kAliases) {
            // For a family X with an extended half, the alias leads to X and then X Ext; without
            // one, to X alone.
            QStringList targets{*alias.family};
            if (extended.contains(*alias.family))
                targets.append(*alias.family + kExtSuffix);
            QFont::insertSubstitutions(QString::fromLatin1(alias.alias), targets);
        }
        if (count == 0)
            qCWarning(lcFonts) << "no bundled fonts found under" << kFontDir;
        return count;
    }();
    return registered;
}

} // namespace brivane
