#pragma once

// The text catalogue as the data files hold it, and the checks that every build runs on it.
// One JSON file per language ("en.json", "de.json"...), keys in the catalogue's order. The
// English file is the reference: it names every key and, under "@<key>", the key's parameters
// in order with their types ("int" or "text"). Every other file holds the same keys and may
// list, under "@@untranslated", the keys whose text is still the English one.

#include "app/l10n/generator/message_syntax.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace brivane::l10n::gen {

struct Parameter {
    enum class Type { integer, text };
    std::string name;
    Type type = Type::text;
};

struct CatalogueKey {
    std::string name;
    std::vector<Parameter> parameters; // in the order the accessor takes them
};

struct LanguageTexts {
    std::string language;                      // "de"
    std::map<std::string, MessageParts> texts; // by key, parsed
    std::vector<std::string> untranslated;     // keys still in English, in catalogue order
};

struct Catalogue {
    std::vector<CatalogueKey> keys;       // catalogue order
    std::vector<LanguageTexts> languages; // in the order asked for
};

struct CatalogueProblem {
    std::string file;
    std::string key; // empty for a problem of the whole file
    std::string message;
    std::string describe() const;
};

struct CatalogueLoad {
    Catalogue catalogue; // complete only when problems is empty
    std::vector<CatalogueProblem> problems;
    bool ok() const { return problems.empty(); }
};

// Reads "<language>.json" of each language from `folder` ("en" must be among them) and checks
// it: every key in every language and no other, the same parameters as English, plural cases
// only of categories the language has (or "=0") with "other" present, selections with an
// "other" case, no empty text or case, and, where a language's "one" also takes counts other
// than 1 (French and Portuguese take 0), no "one" form that writes a fixed 1.
CatalogueLoad loadCatalogue(const std::filesystem::path& folder, const std::vector<std::string>& languages);

} // namespace brivane::l10n::gen
