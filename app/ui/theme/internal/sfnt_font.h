#pragma once

// Small operations on font files: unpacking WOFF 1.0 into a plain TrueType/OpenType file and
// rewriting the naming table so that one file can be registered under a chosen family.

#include <QByteArray>
#include <QString>

#include <optional>

namespace brivane::fontfile {

// The sfnt (TrueType/OpenType) bytes of a WOFF 1.0 file; a plain sfnt is returned as it is.
// Nothing for data that is neither, or whose tables do not unpack.
std::optional<QByteArray> toSfnt(const QByteArray& data);

// The typographic family (name 16, else 1) and subfamily (name 17, else 2) of an sfnt.
struct FontNames {
    QString family;
    QString subfamily;
};
std::optional<FontNames> readFontNames(const QByteArray& sfnt);

// The sfnt with its names set to `family`: the legacy family names become the typographic
// family (so a "Figtree SemiBold" file joins "Figtree" at weight 600, the weight coming from
// its OS/2 table), the subfamily becomes the typographic subfamily, full and PostScript names
// follow, and the typographic names are dropped. Nothing when the font cannot be read.
std::optional<QByteArray> withFamilyName(const QByteArray& sfnt, const QString& family);

} // namespace brivane::fontfile
