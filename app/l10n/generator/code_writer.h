#pragma once

// Writes the C++ of a checked catalogue: the abstract `AppLocalizations` with one accessor per
// key, one subclass per language, and a plain-text list of the keys still untranslated.

#include "app/l10n/generator/catalogue.h"

#include <filesystem>

namespace brivane::l10n::gen {

// Writes into `folder` (created if needed): app_localizations.h, app_localizations_<lang>.h and
// .cpp for each language, untranslated_texts.txt. Files whose content is unchanged are left
// alone so that the build does not recompile them. Throws std::runtime_error on a write error.
void writeCatalogueCode(const Catalogue& catalogue, const std::filesystem::path& folder);

} // namespace brivane::l10n::gen
