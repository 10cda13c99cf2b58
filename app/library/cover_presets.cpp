/*
 * Holds the fixed table of cover presets and the lookups on it. The name ties everything together:
 * findCoverPreset turns stored text into a table entry, and coverPresetLabel matches the same name
 * to a translated text. The table lives as long as the program, so the references and pointers
 * given out stay valid.
 */
#include "app/library/cover_presets.h"

#include "app/l10n/app_localizations.h"

#include <cstring>

namespace brivane {

QString coverPatternName(CoverPattern pattern)
{
    // Indexed by the enum's value, so the order must follow CoverPattern: zigzag is 6 and reads
    // names[6]. A member added to the enum without a name here would read the wrong entry or past
    // the end.
    static const char* const names[] = {"plain", "dots",     "stripes",   "grid",      "waves", "circles", "zigzag",
                                        "code",  "molecule", "mountains", "heartbeat", "curve", "swirls"};
    return QStringLiteral("CoverPattern.") + QString::fromLatin1(names[int(pattern)]);
}

const std::array<CoverPreset, kCoverPresetCount>& coverPresets()
{
    // Renaming an entry turns notebooks that stored the old name into ones without a cover. Too
    // many rows fail to compile, but too few leave entries with a null name, which strcmp in
    // coverPresetLabel can't take, so kCoverPresetCount must match.
    static const std::array<CoverPreset, kCoverPresetCount> presets{{
        {"lilac", 0xFFC9BDE9, 0xFFB9ACDF, CoverPattern::zigzag},
        {"code", 0xFF22304F, 0xFF17223E, CoverPattern::code},
        {"molecule", 0xFFE0E0EA, 0xFFCFCFDD, CoverPattern::molecule},
        {"mountains", 0xFF9F96CE, 0xFF7D75B0, CoverPattern::mountains},
        {"heartbeat", 0xFFC6D4D7, 0xFFB2C3C7, CoverPattern::heartbeat},
        {"curve", 0xFFF5E9DD, 0xFFEEDDCD, CoverPattern::curve},
        {"dream", 0xFFB3AFD9, 0xFF9C97C9, CoverPattern::swirls},
        {"indigo", 0xFF3F4BC9, 0xFF6E78F0, CoverPattern::plain},
        {"ocean", 0xFF0277BD, 0xFF26C6DA, CoverPattern::waves},
        {"sunset", 0xFFF4511E, 0xFFFFB74D, CoverPattern::plain},
        {"forest", 0xFF2E7D32, 0xFF81C784, CoverPattern::stripes},
        {"lavender", 0xFF7E57C2, 0xFFC5A8F0, CoverPattern::dots},
        {"cherry", 0xFFC2185B, 0xFFF48FB1, CoverPattern::circles},
        {"sand", 0xFFC9A26B, 0xFFF1E1C6, CoverPattern::grid},
        {"graphite", 0xFF263238, 0xFF607D8B, CoverPattern::grid},
        {"mint", 0xFF00897B, 0xFF9CE3C4, CoverPattern::dots},
        {"sky", 0xFF1E88E5, 0xFFA5D3FA, CoverPattern::circles},
        {"coral", 0xFFFF6F61, 0xFFFFB199, CoverPattern::stripes},
        {"midnight", 0xFF1A1F6B, 0xFF6A1B9A, CoverPattern::waves},
    }};
    return presets;
}

const CoverPreset& defaultCoverPreset()
{
    // Whatever stands first in the table is the default, so reordering the rows changes it.
    return coverPresets().front();
}

// The result points into the static table and must not be deleted. "ocean" finds its entry;
// "Ocean" and an empty optional give nullptr.
const CoverPreset* findCoverPreset(const std::optional<QString>& name)
{
    if (!name)
        return nullptr;
    for (const CoverPreset& preset : coverPresets())
        if (*name == QLatin1String(preset.name))
            return &preset;
    return nullptr;
}

QString coverPresetLabel(const CoverPreset& preset, const AppLocalizations& texts)
{
    using Text = const QString& (AppLocalizations::*)() const;
    // Holds member function pointers, not texts, so each call reads from the `texts` it is given
    // and a change of language needs no update here. The order of rows is free, since the match is
    // by name.
    static const std::pair<const char*, Text> labels[] = {
        {"lilac", &AppLocalizations::libraryCoverLilac},
        {"code", &AppLocalizations::libraryCoverCode},
        {"molecule", &AppLocalizations::libraryCoverMolecule},
        {"mountains", &AppLocalizations::libraryCoverMountains},
        {"heartbeat", &AppLocalizations::libraryCoverHeartbeat},
        {"curve", &AppLocalizations::libraryCoverCurve},
        {"dream", &AppLocalizations::libraryCoverDream},
        {"indigo", &AppLocalizations::libraryCoverIndigo},
        {"ocean", &AppLocalizations::libraryCoverOcean},
        {"sunset", &AppLocalizations::libraryCoverSunset},
        {"forest", &AppLocalizations::libraryCoverForest},
        {"lavender", &AppLocalizations::libraryCoverLavender},
        {"cherry", &AppLocalizations::libraryCoverCherry},
        {"sand", &AppLocalizations::libraryCoverSand},
        {"graphite", &AppLocalizations::libraryCoverGraphite},
        {"mint", &AppLocalizations::libraryCoverMint},
        {"sky", &AppLocalizations::libraryCoverSky},
        {"coral", &AppLocalizations::libraryCoverCoral},
        {"midnight", &AppLocalizations::libraryCoverMidnight},
    };
    // strcmp compares the characters; comparing the pointers would depend on whether equal
    // literals share an address.
    for (const auto& [name, text] : labels)
        if (std::strcmp(name, preset.name) == 0)
            return (texts.*text)();
    return preset.storedName();
}

} // namespace brivane
