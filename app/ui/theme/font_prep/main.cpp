// Build step: turns the bundled WOFF files into plain sfnt files whose names are already those
// the app registers, so that start-up only hands ready bytes to the font database.
//
//   brivane_font_prep <output folder> <font file>...
//
// The extended Latin half of a face gets the family "<family> Ext" (two files of one family,
// weight and style would replace each other in Qt's font database); weight files join their
// family ("Figtree SemiBold" becomes "Figtree" at weight 600).

#include "app/ui/theme/internal/sfnt_font.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: brivane_font_prep <output folder> <font file>...\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "brivane_font_prep: cannot read %s\n", argv[i]);
            return 1;
        }
        const auto sfnt = brivane::fontfile::toSfnt(file.readAll());
        const auto names = sfnt ? brivane::fontfile::readFontNames(*sfnt) : std::nullopt;
        const bool extension = path.contains(QLatin1String("-latin-ext-"));
        const auto renamed = names ? brivane::fontfile::withFamilyName(
                                         *sfnt, extension ? names->family + QStringLiteral(" Ext") : names->family)
                                   : std::nullopt;
        if (!renamed) {
            std::fprintf(stderr, "brivane_font_prep: %s is not a usable font file\n", argv[i]);
            return 1;
        }
        QFile target(out + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".ttf"));
        if (!target.open(QIODevice::WriteOnly) || target.write(*renamed) != renamed->size()) {
            std::fprintf(stderr, "brivane_font_prep: cannot write %s\n", qPrintable(target.fileName()));
            return 1;
        }
    }
    return 0;
}
